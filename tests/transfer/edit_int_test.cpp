// Integer, logical, binary, octal and hexadecimal editing, written through a real file unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output_capture.h"

namespace {

using nv::EditFmt;

// Builds the edit descriptor by hand, so no format text is parsed. The trailing 0, 2 and 0 are the
// exponent letter, exponent digits and scale factor, which stay fixed for the cases here. The
// casts are needed because brace initialisation refuses to narrow an int to 16 bits.
EditFmt fmt(std::uint8_t kind, int w, int d) {
  return EditFmt{kind, static_cast<std::int16_t>(w), static_cast<std::int16_t>(d), 0, 2, 0};
}

struct Case {
  const char* what;
  EditFmt f;
  // Decides how many low bytes of value count: 0x100 is false as LOGICAL*1, whose one byte is 0,
  // and 0xABCD as INTEGER*2 is the two bytes AB CD.
  nv::FmtFlag type;
  std::int64_t value;  // stored in the type's width
  const char* expected;
};

// Runs one complete WRITE with a single item, so each call adds one record, even when the edit
// yields no characters. The file unit must already be open. The result is the status of the edit,
// not of the end of the statement.
std::int32_t edit_one(const Case& c, bool plus = false) {
  nvtest::begin_list_write(nvtest::kFileUnit);
  EditFmt f = c.f;
  // The sign mode travels inside the descriptor, hence the local copy of the const case.
  f.modes.plus_sign = plus ? 1 : 0;
  // Little-endian: the low bytes of the 64-bit value are the element of any width.
  nv::edit_output(nv::nv_curfcb, f, c.type, &c.value);
  // Read before nv_otdnf, so that nothing the end of the statement does to the status can hide the
  // result of the edit.
  const std::int32_t status = nv::nv_iostat;
  nv_otdnf();
  return status;
}

// Writes every case first and reads the file back afterwards, pairing case i with record i. A case
// that wrote no record, or two, would shift all later pairs, so the count is checked before any
// text is compared.
void expect_records(const std::vector<Case>& cases, bool plus = false) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const Case& c : cases) EXPECT_EQ(edit_one(c, plus), 0) << c.what;
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_BYTES_EQ(cases[i].expected, records[i]) << cases[i].what;
  }
}

using nv::kFlagInt1;
using nv::kFlagInt2;
using nv::kFlagInt4;
using nv::kFlagLog1;
using nv::kFlagLog4;

TEST(EditInteger, IEditing) {
  // The width must hold sign and digits together: -100 needs four columns and fills I3 with stars.
  // The minimum digit count adds zeros before the sign is placed, so -7 under I5.3 becomes 007,
  // then -007, then one blank in front.
  expect_records({
      {"I12 3", fmt(nv::kEditI, 12, 1), kFlagInt4, 3, "           3"},
      {"I12 0", fmt(nv::kEditI, 12, 1), kFlagInt4, 0, "           0"},
      {"I12 most negative", fmt(nv::kEditI, 12, 1), kFlagInt4, INT32_MIN, " -2147483648"},
      {"I11 most negative fits", fmt(nv::kEditI, 11, 1), kFlagInt4, INT32_MIN, "-2147483648"},
      {"I12 largest", fmt(nv::kEditI, 12, 1), kFlagInt4, INT32_MAX, "  2147483647"},
      {"I5.3 -7", fmt(nv::kEditI, 5, 3), kFlagInt4, -7, " -007"},
      {"I3.0 0: no digits", fmt(nv::kEditI, 3, 0), kFlagInt4, 0, "   "},
      {"I3.0 5", fmt(nv::kEditI, 3, 0), kFlagInt4, 5, "  5"},
      {"I2 100", fmt(nv::kEditI, 2, 1), kFlagInt4, 100, "**"},
      {"I3 -100", fmt(nv::kEditI, 3, 1), kFlagInt4, -100, "***"},
      {"I7 INTEGER*2", fmt(nv::kEditI, 7, 1), kFlagInt2, -32768, " -32768"},
      {"I5 INTEGER*1", fmt(nv::kEditI, 5, 1), kFlagInt1, -128, " -128"},
      {"G6 of an integer is I6", fmt(nv::kEditG, 6, 4), kFlagInt4, 42, "    42"},
  });
}

TEST(EditInteger, PlusSignMode) {
  // The plus sign takes a column like a minus does: 10 fits I2 alone, but +10 needs three columns
  // and gives stars.
  expect_records(
      {
          {"SP I4 5", fmt(nv::kEditI, 4, 1), kFlagInt4, 5, "  +5"},
          {"SP I4.0 0: no sign either", fmt(nv::kEditI, 4, 0), kFlagInt4, 0, "    "},
          {"SP I2 10", fmt(nv::kEditI, 2, 1), kFlagInt4, 10, "**"},
      },
      true);
}

TEST(EditInteger, LogicalEditing) {
  // Truth depends on the whole lowest byte, not on its low bit: 0x80 is true although bit 0 is
  // clear, while 0x100 is false even for LOGICAL*4.
  expect_records({
      {"L1 lowest byte 0, another byte set", fmt(nv::kEditL, 1, 0), kFlagLog4, 0x100, "F"},
      {"L3 LOGICAL*4 true", fmt(nv::kEditL, 3, 0), kFlagLog4, 1, "  T"},
      {"L2 LOGICAL*1 true", fmt(nv::kEditL, 2, 0), kFlagLog1, 0x80, " T"},
      {"L2 LOGICAL*1 false", fmt(nv::kEditL, 2, 0), kFlagLog1, 0x100, " F"},
      {"G4 of a logical is L4", fmt(nv::kEditG, 4, 0), kFlagLog4, 7, "   T"},
  });
}

TEST(EditInteger, BinaryOctalHexadecimal) {
  // The dump form shows all bytes of the item with leading zeros and cuts digits on the left when
  // w is short; plain Z, B and O drop leading zeros and give stars instead. For octal, 32 bits are
  // ten groups of three and two bits over, so -1 starts with 3; 16 bits leave one bit over, so it
  // starts with 1.
  expect_records({
      {"Z8 dump of 255", fmt(nv::kEditZDump, 8, 0), kFlagInt4, 255, "000000FF"},
      {"Z4 dump keeps the rightmost digits", fmt(nv::kEditZDump, 4, 0), kFlagInt4, 0x12345678,
       "5678"},
      {"Z10 dump", fmt(nv::kEditZDump, 10, 0), kFlagInt4, 0x12345678, "  12345678"},
      {"Z dump of INTEGER*2", fmt(nv::kEditZDump, 4, 0), kFlagInt2, 0xABCD, "ABCD"},
      {"Z8.4 255", fmt(nv::kEditZ, 8, 4), kFlagInt4, 255, "    00FF"},
      {"Z8 -1", fmt(nv::kEditZ, 8, 0), kFlagInt4, -1, "FFFFFFFF"},
      {"B8 5", fmt(nv::kEditB, 8, 0), kFlagInt4, 5, "     101"},
      {"B4 255: more digits than w", fmt(nv::kEditB, 4, 0), kFlagInt4, 255, "****"},
      {"B8.6 5", fmt(nv::kEditB, 8, 6), kFlagInt1, 5, "  000101"},
      {"O3.0 0", fmt(nv::kEditO, 3, 0), kFlagInt4, 0, "   "},
      {"O12 -1: 32 bits in 11 digits", fmt(nv::kEditO, 12, 0), kFlagInt4, -1, " 37777777777"},
      {"O6 INTEGER*2 -1", fmt(nv::kEditO, 6, 0), kFlagInt2, -1, "177777"},
      {"Z4.5: m above w", fmt(nv::kEditZ, 4, 5), kFlagInt4, 255, "****"},
      {"Q writes nothing", fmt(nv::kEditQ, 6, 0), kFlagInt4, 255, ""},
  });
}

TEST(EditInteger, Integer8AllBitsAndDigits) {
  using nv::kFlagInt8;
  // The magnitude of INT64_MIN, 2^63, does not fit a signed 64-bit integer, so negating it as one
  // would overflow. It has 19 digits, and with the sign exactly fills I20. The values 2^32 and
  // -2^31-1 would come out wrong if only the low 32 bits were used. In I25.22, 10^18 has 19
  // digits, so three zeros, the sign and two blanks complete the field.
  expect_records({
      {"I21 most negative", fmt(nv::kEditI, 21, 1), kFlagInt8, INT64_MIN, " -9223372036854775808"},
      {"I20 most negative fits", fmt(nv::kEditI, 20, 1), kFlagInt8, INT64_MIN,
       "-9223372036854775808"},
      {"I19 most negative: stars", fmt(nv::kEditI, 19, 1), kFlagInt8, INT64_MIN,
       "*******************"},
      {"I21 largest", fmt(nv::kEditI, 21, 1), kFlagInt8, INT64_MAX, "  9223372036854775807"},
      {"I19 largest fits", fmt(nv::kEditI, 19, 1), kFlagInt8, INT64_MAX, "9223372036854775807"},
      {"I18 largest: stars", fmt(nv::kEditI, 18, 1), kFlagInt8, INT64_MAX, "******************"},
      {"I21 0", fmt(nv::kEditI, 21, 1), kFlagInt8, 0, "                    0"},
      {"I3.0 0: no digits", fmt(nv::kEditI, 3, 0), kFlagInt8, 0, "   "},
      {"I5 -1", fmt(nv::kEditI, 5, 1), kFlagInt8, -1, "   -1"},
      {"I12 2^32: past 32 bits", fmt(nv::kEditI, 12, 1), kFlagInt8, 4294967296, "  4294967296"},
      {"I12 -2^31-1", fmt(nv::kEditI, 12, 1), kFlagInt8, -2147483649, " -2147483649"},
      {"I12 10^10: eleven digits", fmt(nv::kEditI, 12, 1), kFlagInt8, 10000000000, " 10000000000"},
      {"I25.22 -10^18", fmt(nv::kEditI, 25, 22), kFlagInt8, -1000000000000000000,
       "  -0001000000000000000000"},
      {"Z16 -1", fmt(nv::kEditZ, 16, 0), kFlagInt8, -1, "FFFFFFFFFFFFFFFF"},
      {"Z17 most negative", fmt(nv::kEditZ, 17, 0), kFlagInt8, INT64_MIN, " 8000000000000000"},
      {"Z15 -1: stars", fmt(nv::kEditZ, 15, 0), kFlagInt8, -1, "***************"},
      {"Z20.18 2^32", fmt(nv::kEditZ, 20, 18), kFlagInt8, 4294967296, "  000000000100000000"},
      {"O22 -1: 64 bits in 22 digits", fmt(nv::kEditO, 22, 0), kFlagInt8, -1,
       "1777777777777777777777"},
      {"O23 most negative", fmt(nv::kEditO, 23, 0), kFlagInt8, INT64_MIN,
       " 1000000000000000000000"},
      {"B64 -2", fmt(nv::kEditB, 64, 0), kFlagInt8, -2,
       "1111111111111111111111111111111111111111111111111111111111111110"},
      {"B66 most negative", fmt(nv::kEditB, 66, 0), kFlagInt8, INT64_MIN,
       "  1000000000000000000000000000000000000000000000000000000000000000"},
      {"B3.0 0", fmt(nv::kEditB, 3, 0), kFlagInt8, 0, "   "},
      {"Z dump of INTEGER(8) -2", fmt(nv::kEditZDump, 18, 0), kFlagInt8, -2, "  FFFFFFFFFFFFFFFE"},
  });
}

TEST(EditInteger, Integer8PlusSign) {
  // INT64_MAX has 19 digits and fits I19 without a sign; the forced plus makes it 20 characters,
  // hence stars there and one leading blank in I21.
  expect_records(
      {
          {"SP I21 largest", fmt(nv::kEditI, 21, 1), nv::kFlagInt8, INT64_MAX,
           " +9223372036854775807"},
          {"SP I19 largest: no room for the sign", fmt(nv::kEditI, 19, 1), nv::kFlagInt8, INT64_MAX,
           "*******************"},
      },
      true);
}

// Calls edit_one directly, because expect_records demands status 0. The fields of the .256 cases
// are 300 wide, so the digit count alone is what gets refused, not a lack of room.
TEST(EditInteger, ErrorsWriteNothing) {
  struct ErrorCase {
    Case c;
    std::int32_t status;
  };
  const ErrorCase cases[] = {
      {{"I.256 of INTEGER(8)", fmt(nv::kEditI, 300, 256), nv::kFlagInt8, 1, ""},
       nv::kStatusBadDigits},
      {{"I of a logical", fmt(nv::kEditI, 5, 1), kFlagLog4, 1, ""}, nv::kStatusBadKind},
      {{"I.256", fmt(nv::kEditI, 300, 256), kFlagInt4, 1, ""}, nv::kStatusBadDigits},
      {{"L of an integer", fmt(nv::kEditL, 2, 0), kFlagInt4, 1, ""}, nv::kStatusBadKind},
      {{"G of an untyped item", fmt(nv::kEditG, 5, 1), nv::kFlagUnused2, 1, ""},
       nv::kStatusBadCode},
  };
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const ErrorCase& e : cases) EXPECT_EQ(edit_one(e.c), e.status) << e.c.what;
  // Each statement is still ended after its error, so line ends may be in the file; they are
  // stripped, and any character left over would come from a refused edit.
  EXPECT_BYTES_EQ("", nvtest::without_line_ends(unit.bytes()));
}

// The item is treated as four characters in memory order. Width 0 takes the item's own length, a
// wider field pads with blanks on the left, and a narrower one keeps the first bytes, so w = 2
// gives AB and not CD.
TEST(EditInteger, AEditingOfANumericItemWritesItsBytes) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const std::int32_t value = 0x44434241;  // "ABCD" in memory order
  const struct {
    int w;
    const char* expected;
  } cases[] = {{0, "ABCD"}, {6, "  ABCD"}, {2, "AB"}};
  for (const auto& c : cases) {
    nvtest::begin_list_write(nvtest::kFileUnit);
    nv::edit_output(nv::nv_curfcb, fmt(nv::kEditA, c.w, 0), kFlagInt4, &value);
    // Here the status comes from the end of the statement, so a failure in the edit or in
    // finishing the record should show up.
    EXPECT_EQ(nv_otdnf(), 0);
  }
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_BYTES_EQ(cases[i].expected, records[i]);
}

}  // namespace
