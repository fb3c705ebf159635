// T, TL, TR and X: moves to the left into written text and to the right over it, on input and
// output, on a sequential file and on an internal file.
#include <string>
#include <vector>

#include "format_helpers.h"

namespace {

using fmttest::chr;
using fmttest::Out;

struct OutCase {
  const char* name;
  const char* format;
  std::vector<Out> items;
  const char* record;  // the text of the one record written
};

void PrintTo(const OutCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<OutCase> kOutCases = {
    {"TabLeftOverwrites", "(A5, T2, A2)", {chr("abcde"), chr("XY")}, "aXYde"},
    {"TabLeftThenRecordEnd", "(A5, T2, A1)", {chr("abcde"), chr("X")}, "aXcde"},
    {"TabLeftByTL", "(A5, TL3, A1)", {chr("abcde"), chr("X")}, "abXde"},
    {"TabRightLeavesBlanks", "(A5, TR2, A1)", {chr("abcde"), chr("X")}, "abcde  X"},
    {"SkipLeavesBlanks", "(A3, 5X, A1)", {chr("abc"), chr("X")}, "abc     X"},
    {"TabForwardThenBack", "(T5, A1, T1, A1)", {chr("A"), chr("B")}, "B   A"},
    {"RightOverWrittenTextKeepsIt", "(A5, T1, TR2, A1)", {chr("abcde"), chr("X")}, "abXde"},
    // From inside the text to beyond its end: over the text, then a blank gap.
    {"RightOutOfTheText", "(A3, TL2, TR4, A1)", {chr("abc"), chr("X")}, "abc  X"},
    {"LeftInsideTheGap", "(A2, T9, TL3, A1)", {chr("ab"), chr("X")}, "ab   X"},
    {"TrailingTabWritesNothing", "(A2, T10)", {chr("ab")}, "ab"},
    {"LiteralAfterTab", "(A4, T2, 'xy')", {chr("abcd")}, "axyd"},
    {"SkipNotBelowColumnOne", "(A2, TL9, A1)", {chr("ab"), chr("X")}, "Xb"},
    // Numeric fields written back into the text keep what follows them in the window.
    {"NumberIntoTheText", "(A12, T2, I3)", {chr("abcdefghijkl"), fmttest::i4(42)}, "a 42efghijkl"},
    {"NumbersIntoTheText",
     "(A12, T4, F5.1, I2)",
     {chr("abcdefghijkl"), fmttest::r8(2.5), fmttest::i4(7)},
     "abc  2.5 7kl"},
};

class PositionsOutput : public ::testing::TestWithParam<OutCase> {};

TEST_P(PositionsOutput, OnAnInternalFile) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  auto records = fmttest::internal_write(GetParam().format, GetParam().items, &status, 1, 12);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(fmttest::pad(GetParam().record, 12), records[0]);
}

TEST_P(PositionsOutput, OnASequentialFile) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("out.txt");
  ASSERT_EQ(0, fmttest::open_file(10, path, "REPLACE"));
  EXPECT_EQ(0, fmttest::write_unit(10, GetParam().format, GetParam().items));
  EXPECT_EQ(0, fmttest::write_unit(10, "('next')", {}));
  ASSERT_EQ(0, fmttest::close_unit(10));
  EXPECT_BYTES_EQ(std::string(GetParam().record) + "\r\nnext\r\n",
                  nvtest::read_file(path).value_or("?"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionsOutput, ::testing::ValuesIn(kOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Moving around inside a record far longer than the unit's buffer: the text written before
// the buffer was written out is kept.
TEST(PositionsOutput, LeftAcrossTheBufferStart) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("long.txt");
  std::string text(10000, 'a');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(0, fmttest::open_file(10, path, "REPLACE"));
  EXPECT_EQ(0, fmttest::write_unit(10, "(A, T3, A2, T9000, A1)", {chr(text), chr("XY"), chr("Z")}));
  ASSERT_EQ(0, fmttest::close_unit(10));
  std::string expected = text;
  expected[2] = 'X';
  expected[3] = 'Y';
  expected[8999] = 'Z';
  EXPECT_EQ(expected + "\r\n", nvtest::read_file(path).value_or("?"));
}

struct InCase {
  const char* name;
  const char* format;
  std::vector<std::int32_t> widths;  // one CHARACTER item per width
  std::vector<const char*> values;
  // An internal record is a fixed-length record: a move beyond it stops at its last column.
  std::vector<const char*> internal_values = {};
};

void PrintTo(const InCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<InCase> kInCases = {
    {"TabAndBack", "(T3, A2, TL4, A1, TR2, A1, X, A1)", {2, 1, 1, 1}, {"cd", "a", "d", "f"}},
    {"TabLeftToColumnOne", "(A4, T1, A2)", {4, 2}, {"abcd", "ab"}},
    {"SkipOverText", "(2X, A1, 3X, A2)", {1, 2}, {"c", "gh"}},
    {"TabBeyondTheRecord", "(T20, A2)", {2}, {"  "}, {"h "}},
    {"BackFromBeyondTheRecord", "(T20, A1, T2, A2)", {1, 2}, {" ", "bc"}, {"h", "bc"}},
};

class PositionsInput : public ::testing::TestWithParam<InCase> {};

std::vector<std::string> read_chars(const InCase& c) {
  std::vector<std::string> got;
  for (std::size_t i = 0; i < c.widths.size(); ++i) {
    std::string v(static_cast<std::size_t>(c.widths[i]), '?');
    if (nv_inchr(v.data(), c.widths[i], 1) != 0) break;
    got.push_back(v);
  }
  return got;
}

TEST_P(PositionsInput, OnAnInternalFile) {
  nvtest::start_runtime();
  const InCase& c = GetParam();
  auto e = fmttest::encoded(c.format);
  char text[] = "abcdefgh";
  std::int32_t records = 1;
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 8));
  auto got = read_chars(c);
  EXPECT_EQ(0, nv_indnf());
  const auto& want = c.internal_values.empty() ? c.values : c.internal_values;
  EXPECT_EQ(std::vector<std::string>(want.begin(), want.end()), got);
}

// Reads one character of the file's first record, then the second record by the case's
// format, then the third record.
void read_second_record(const InCase& c, const std::string& file) {
  nvtest::TempDir dir;
  std::string path = dir.file("in.txt");
  nvtest::write_file(path, file);
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
  auto skip = fmttest::encoded("(A1)");
  char first = 0;
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(skip), nvfmt::size(skip), nullptr, 0, 0));
  ASSERT_EQ(0, nv_inchr(&first, 1, 1));
  ASSERT_EQ(0, nv_indnf());
  ASSERT_EQ('z', first);
  auto e = fmttest::encoded(c.format);
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  auto got = read_chars(c);
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(std::vector<std::string>(c.values.begin(), c.values.end()), got);
  // The statement ended its record wherever the moves left it: the next one follows.
  auto i2 = fmttest::encoded("(I2)");
  std::int32_t v = 0;
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(i2), nvfmt::size(i2), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inint4(&v, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(12, v);
  EXPECT_EQ(0, fmttest::close_unit(10));
}

// The record read is the second of the file, so a move back stops at its own start, whether
// lines end in CR LF, in a CR alone or in a LF alone.
TEST_P(PositionsInput, OnASequentialFile) {
  for (const std::string eol : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(nvtest::escape(eol));
    nvtest::start_runtime();
    read_second_record(GetParam(), "zzzz" + eol + "abcdefgh" + eol + "12" + eol);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionsInput, ::testing::ValuesIn(kInCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line feed ends an A field's record; a move back from there stays in that record.
TEST(PositionsInput, BackFromARecordEndedByALineFeed) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("in.txt");
  nvtest::write_file(path, "zz\r\nab\ncd\r\n");
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
  auto skip = fmttest::encoded("(A1)");
  char first = 0;
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(skip), nvfmt::size(skip), nullptr, 0, 0));
  ASSERT_EQ(0, nv_inchr(&first, 1, 1));
  ASSERT_EQ(0, nv_indnf());
  auto e = fmttest::encoded("(A5, T1, A2)");
  std::string a(5, '?'), b(2, '?');
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inchr(a.data(), 5, 1));
  EXPECT_EQ(0, nv_inchr(b.data(), 2, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ("ab   ", a);
  EXPECT_EQ("ab", b);
  EXPECT_EQ(0, fmttest::close_unit(10));
}

// The first record of the file: a move back ends at the start of the file.
TEST(PositionsInput, BackToTheStartOfTheFile) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("in.txt");
  nvtest::write_file(path, "abcdef\r\n");
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
  auto e = fmttest::encoded("(A6, T2, A3)");
  std::string a(6, '?'), b(3, '?');
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inchr(a.data(), 6, 1));
  EXPECT_EQ(0, nv_inchr(b.data(), 3, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ("abcdef", a);
  EXPECT_EQ("bcd", b);
  EXPECT_EQ(0, fmttest::close_unit(10));
}

}  // namespace
