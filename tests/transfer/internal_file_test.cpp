// Internal files: records by record length, blank filling, the end of the variable, the
// pseudo-unit's control block, and list-directed transfers.
#include <cstring>
#include <string>

#include "format_helpers.h"
#include "units/units.h"

namespace {

using fmttest::chr;
using fmttest::i4;

TEST(InternalWrite, FillsEachRecordItReaches) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  // The last two arguments give three records of four characters. The slash ends the first record,
  // and each record reached is padded to its full length.
  auto records = fmttest::internal_write("(A/A)", {chr("ab"), chr("c")}, &status, 3, 4);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ("ab  ", records[0]);
  EXPECT_BYTES_EQ("c   ", records[1]);
  EXPECT_BYTES_EQ("####", records[2]);  // never reached: left as it was
}

TEST(InternalWrite, PastTheLastRecordIsEndOfFile) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  // The format holds one item, so each further value starts it again on a new record. The third
  // value finds no record left, and the two already written stay.
  auto records = fmttest::internal_write("(I2)", {i4(1), i4(2), i4(3)}, &status, 2, 2);
  EXPECT_EQ(0x485d, status);
  EXPECT_BYTES_EQ(" 1", records[0]);
  EXPECT_BYTES_EQ(" 2", records[1]);
}

TEST(InternalWrite, LongerThanTheRecordFails) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  // Six characters do not fit a record of four. What the first record then holds is not checked.
  auto records = fmttest::internal_write("(A)", {chr("abcdef")}, &status, 2, 4);
  EXPECT_EQ(0x585c, status);
  EXPECT_BYTES_EQ("####", records[1]);  // nothing spills into the next record
}

// A variable without records: nothing is written anywhere, nothing is read.
TEST(InternalFile, NoRecords) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  auto e = fmttest::encoded("(I2)");
  std::int32_t none = 0;
  char storage[4] = {'#', '#', '#', '#'};
  // The opening call already reports the end of the variable. The item and closing calls are made
  // all the same, and the closing call must return the same status.
  EXPECT_EQ(0x485d, nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &none, storage, 4));
  std::int32_t one = 1;
  nv_otint4(&one, 1);
  status = nv_otdnf();
  EXPECT_EQ(0x485d, status);
  EXPECT_EQ(0, std::memcmp(storage, "####", 4));
  std::int32_t v = 5;
  // The same condition on a read gives -1 instead of 0x485d.
  EXPECT_EQ(-1, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &none, storage, 4));
  nv_inint4(&v, 1);
  EXPECT_EQ(-1, nv_indnf());
  EXPECT_EQ(5, v);
}

TEST(InternalRead, RecordByRecord) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(A4)");
  char text[] = "ab  cd  ";
  std::int32_t records = 2;
  char v[2][4];
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 4));
  // One call reads two elements. The format is used up after the first, so the second comes from
  // the next four characters.
  EXPECT_EQ(0, nv_inchr(&v[0][0], 4, 2));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ("ab  ", std::string(v[0], 4));
  EXPECT_EQ("cd  ", std::string(v[1], 4));
}

TEST(InternalRead, PastTheLastRecordIsEndOfFile) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(I2/I2)");
  char text[] = "12";
  std::int32_t records = 1;
  std::int32_t v[2] = {0, 9};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 2));
  // The first value is stored before the slash moves past the only record, so v[0] is 12 while
  // v[1] keeps its 9.
  EXPECT_EQ(-1, nv_inint4(v, 2));
  EXPECT_EQ(-1, nv_indnf());
  EXPECT_EQ(12, v[0]);
  EXPECT_EQ(9, v[1]);
}

TEST(InternalFile, ListDirected) {
  nvtest::start_runtime();
  // Two records of seven characters, "1 2,   " and "  3    ". The comma and the record end after
  // it make one separator, so the third item is 3 and not a null value.
  char text[] = "1 2,     3    ";
  std::int32_t records = 2;
  std::int32_t v[3] = {};
  // A null format of length 0 selects list-directed transfer.
  ASSERT_EQ(0, nv_dcode(0, nullptr, 0, &records, text, 7));
  EXPECT_EQ(0, nv_inint4(v, 3));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(1, v[0]);
  EXPECT_EQ(2, v[1]);
  EXPECT_EQ(3, v[2]);

  char out[24];
  std::int32_t one = 1;
  ASSERT_EQ(0, nv_ncode(0, nullptr, 0, &one, out, 24));
  std::int32_t n = 5;
  EXPECT_EQ(0, nv_otint4(&n, 1));
  EXPECT_EQ(0, nv_otdnf());
  // The integer takes 12 columns, with no carriage-control blank before it, and the rest of the 24
  // characters is filled with blanks.
  EXPECT_BYTES_EQ(fmttest::pad("           5", 24), std::string(out, 24));
}

// The pseudo-unit's block is made once, kept, and closed at the stop without touching the
// variable it last described.
TEST(InternalFile, ControlBlockKeptUntilStop) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  fmttest::internal_write("(I2)", {i4(1)}, &status, 1, 4);
  ASSERT_EQ(0, status);
  std::string storage = "    ";
  std::int32_t one = 1;
  auto e = fmttest::encoded("(A2)");
  // A second statement on a different variable: the count below must still be 1, so the block was
  // used again and not added to the list.
  ASSERT_EQ(0, nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &one, storage.data(), 4));
  nv_otchr("ok", 2, 1);
  ASSERT_EQ(0, nv_otdnf());
  int count = 0;
  for (nv::Fcb* f = nv::nv_fcb_list; f != nullptr; f = f->next) {
    if (f->unit != nv::kUnitInternal) continue;
    ++count;
    EXPECT_STREQ("<INTERNAL>", nv::fcb_name(f));
    EXPECT_EQ(nv::kDirectAccess, f->direct_flag & nv::kDirectAccess);
    EXPECT_EQ(1, f->internal_flag);
    EXPECT_EQ(nv::kFormFormatted, f->form_flags & nv::kFormFormatted);
  }
  EXPECT_EQ(1, count);
  // No block stays current between statements.
  EXPECT_EQ(nullptr, nv::nv_curfcb);
  EXPECT_EQ(0, nv_stop1(nullptr, 0));
  // Checked after the stop, so a write made while closing the block would show here.
  EXPECT_BYTES_EQ("ok  ", storage);
}

TEST(InternalFile, WhileAnotherStatementRuns) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(I2)");
  char a[2] = {'1', '2'};
  char b[2];
  std::int32_t one = 1;
  // The read is left open on purpose, with no nv_indnf. The write that follows must be refused
  // with 115.
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &one, a, 2));
  EXPECT_EQ(115, nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &one, b, 2));
}

}  // namespace

namespace {

// Internal records longer than a file's 16-bit window: every transfer reaches every column.
class LongInternalRecord : public ::testing::TestWithParam<std::int32_t> {
 protected:
  // Text without a repeat near 65,536, so a position that wrapped reads other bytes.
  static std::string pattern(std::int32_t n) {
    std::string s(static_cast<std::size_t>(n), ' ');
    std::uint32_t x = 12345;
    for (char& c : s) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
  }
  // Where two long texts first differ, or -1: a readable failure for ten million bytes.
  static std::int64_t first_difference(const std::string& a, const std::string& b) {
    if (a == b) return -1;
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return static_cast<std::int64_t>(i);
  }
};

TEST_P(LongInternalRecord, FormattedWriteAndRead) {
  nvtest::start_runtime();
  const std::int32_t length = GetParam();
  const std::string text = pattern(length);
  std::int32_t one = 1;
  std::string record(static_cast<std::size_t>(length), '#');

  // The record written whole, its last characters placed by TL and TR across the far end.
  auto w = fmttest::encoded("(A,TL3,A2,TR1,A)");
  ASSERT_EQ(0, nv_ncode(0, nvfmt::data(w), nvfmt::size(w), &one, record.data(), length));
  EXPECT_EQ(0, nv_otchr(text.data(), length - 1, 1));
  EXPECT_EQ(0, nv_otchr("XY", 2, 1));
  EXPECT_EQ(0, nv_otchr("Z", 1, 1));
  EXPECT_EQ(0, nv_otdnf());
  // TR moves over the text already there.
  std::string expected = text.substr(0, static_cast<std::size_t>(length - 4)) + "XY" +
                         text[static_cast<std::size_t>(length - 2)] + "Z";
  EXPECT_EQ(-1, first_difference(expected, record));

  // Read back: the whole record, then the far end again after moving left and right.
  std::string whole(static_cast<std::size_t>(length), '-');
  char tail[3] = {};
  char back = 0;
  std::int32_t rest = -1;
  auto r = fmttest::encoded("(A,TL4,A2,Q,TL3,A1)");
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(r), nvfmt::size(r), &one, record.data(), length));
  EXPECT_EQ(0, nv_inchr(whole.data(), length, 1));
  EXPECT_EQ(0, nv_inchr(tail, 2, 1));
  EXPECT_EQ(0, nv_inint4(&rest, 1));
  EXPECT_EQ(0, nv_inchr(&back, 1, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(-1, first_difference(expected, whole));
  EXPECT_EQ("XY", std::string(tail, 2));
  EXPECT_EQ(2, rest);
  EXPECT_EQ(expected[static_cast<std::size_t>(length - 5)], back);

  // An array of two such records: the slash reaches the second one whole.
  std::int32_t two = 2;
  std::string records(2 * static_cast<std::size_t>(length), '#');
  auto slash = fmttest::encoded("(A1 / A)");
  ASSERT_EQ(0, nv_ncode(0, nvfmt::data(slash), nvfmt::size(slash), &two, records.data(), length));
  EXPECT_EQ(0, nv_otchr("p", 1, 1));
  EXPECT_EQ(0, nv_otchr(text.data(), length, 1));
  EXPECT_EQ(0, nv_otdnf());
  EXPECT_EQ(-1, first_difference(
                    "p" + std::string(static_cast<std::size_t>(length) - 1, ' ') + text, records));

  // One character more than the record holds fails, and nothing lands past it.
  std::string wider = text + "!";
  std::string fenced(static_cast<std::size_t>(length) + 1, '#');
  auto a = fmttest::encoded("(A)");
  ASSERT_EQ(0, nv_ncode(0, nvfmt::data(a), nvfmt::size(a), &one, fenced.data(), length));
  nv_otchr(wider.data(), length + 1, 1);
  EXPECT_EQ(0x585c, nv_otdnf());
  EXPECT_EQ('#', fenced.back());
}

TEST_P(LongInternalRecord, ListDirectedWriteAndRead) {
  nvtest::start_runtime();
  const std::int32_t length = GetParam();
  std::int32_t one = 1;

  // A value behind a long run of blanks: the scan crosses 65,536 to reach it.
  std::string record(static_cast<std::size_t>(length), ' ');
  record.replace(static_cast<std::size_t>(length - 6), 5, "-4321");
  std::int32_t v = 0;
  ASSERT_EQ(0, nv_dcode(0, nullptr, 0, &one, record.data(), length));
  EXPECT_EQ(0, nv_inint4(&v, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(-4321, v);

  // A quoted text as long as the record allows, read into a variable of its length.
  const std::string quoted = pattern(length - 3);
  std::string source = "'" + quoted + "' ";
  std::string got(quoted.size(), '-');
  ASSERT_EQ(0, nv_dcode(0, nullptr, 0, &one, source.data(), length));
  EXPECT_EQ(0, nv_inchr(got.data(), length - 3, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(-1, first_difference(quoted, got));

  // A long text, then a number that still fits at the record's end.
  const std::string text = pattern(length - 12);
  std::string out(static_cast<std::size_t>(length), '#');
  std::int32_t n = 7;
  ASSERT_EQ(0, nv_ncode(0, nullptr, 0, &one, out.data(), length));
  EXPECT_EQ(0, nv_otchr(text.data(), length - 12, 1));
  EXPECT_EQ(0, nv_otint4(&n, 1));
  EXPECT_EQ(0, nv_otdnf());
  EXPECT_EQ(-1, first_difference(text + "           7", out));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongInternalRecord,
                         ::testing::Values(65535, 65536, 70000, 10000000));

}  // namespace
