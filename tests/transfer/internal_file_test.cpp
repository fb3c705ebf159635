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
