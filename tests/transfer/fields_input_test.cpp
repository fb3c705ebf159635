// Formatted input fields: real, integer, logical, Z/O/B, character and Q, read from internal
// files and sequential files.
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format_helpers.h"

namespace {

// Picks both the runtime's input call and the width of the element in read_one: kI1 and kL1 write
// one byte, kI2 two, kI4, kL4 and kR4 four, and kI8 and kR8 all eight.
enum Kind { kI1, kI2, kI4, kI8, kR4, kR8, kL1, kL4 };

// Preloaded into the element before each READ. A byte the runtime doesn't write stays 0x5A, so a
// single 64-bit comparison checks the value, the width of the store and the untouched bytes beyond
// it.
constexpr std::uint64_t kSentinel = 0x5A5A5A5A5A5A5A5Aull;

// One row of the tables below. The name becomes part of the test's name through the lambdas at the
// end of each table, so it must be unique within its table and made of letters and digits only.
struct FieldCase {
  const char* name;
  const char* format;
  const char* text;
  Kind kind;
  std::uint64_t expected;  // the element's bytes afterwards (kSentinel: unchanged)
  // What nv_indnf returns at the end of the statement, not what the item call returns; 0 means the
  // READ succeeded.
  std::int32_t status;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as FieldCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

// Expected reals are compared by their bits, not by value. That lets NegativeZero tell -0.0 from
// 0.0, which compare equal as doubles, but it also demands that a decimal such as 123.45 be
// converted to exactly the double the compiler gives for the same literal.
std::uint64_t d(double v) {
  return std::bit_cast<std::uint64_t>(v);
}
// A 4-byte element's value in the low half, the rest of the sentinel above it.
std::uint64_t w4(std::uint32_t v) {
  // w4(3) gives 0x5A5A5A5A00000003. The low half of the integer lies at the element's address only
  // on a little-endian machine, and w4, w2 and w1 all depend on that.
  return (kSentinel & 0xFFFFFFFF00000000ull) | v;
}
// Two bytes are replaced and six kept: w2(0x8000) gives 0x5A5A5A5A5A5A8000.
std::uint64_t w2(std::uint16_t v) {
  return (kSentinel & ~0xFFFFull) | v;
}
// Only the lowest byte is replaced: w1(5) gives 0x5A5A5A5A5A5A5A05.
std::uint64_t w1(std::uint8_t v) {
  return (kSentinel & ~0xFFull) | v;
}
// The expected value is rounded to single precision first, then placed like any other 4-byte
// element.
std::uint64_t f4(float v) {
  return w4(std::bit_cast<std::uint32_t>(v));
}

// One READ of one element from an internal file holding text.
std::uint64_t read_one(const FieldCase& c, std::int32_t* status) {
  // The encoded format and the text are named locals, so the pointers passed to nv_dcode stay
  // valid until nv_indnf has ended the statement.
  auto e = fmttest::encoded(c.format);
  // A writable copy of exactly the case's text: its size is the record length, so trailing blanks
  // in the table count as part of the record.
  std::string text = c.text;
  std::int32_t records = 1;
  // Eight bytes whatever the kind, so a store wider than the item shows up in the result instead
  // of hitting neighbouring memory.
  std::uint64_t element = kSentinel;
  void* p = &element;
  std::int32_t st = nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text.data(),
                             static_cast<std::int32_t>(text.size()));
  // When the statement can't begin, no item is transferred and the element keeps the sentinel, but
  // nv_indnf below is still called and supplies the status.
  if (st == 0) {
    // The item calls' own results are dropped here; a case passes only if an error met by the item
    // is still reported by nv_indnf. A new Kind needs its own branch, or its element would never
    // be read.
    switch (c.kind) {
      case kI1:
        nv_inint1(static_cast<std::int8_t*>(p), 1);
        break;
      case kI2:
        nv_inint2(static_cast<std::int16_t*>(p), 1);
        break;
      case kI4:
        nv_inint4(static_cast<std::int32_t*>(p), 1);
        break;
      case kI8:
        nv_inint8(static_cast<std::int64_t*>(p), 1);
        break;
      case kR4:
        nv_inrel4(static_cast<float*>(p), 1);
        break;
      case kR8:
        nv_inrel8(static_cast<double*>(p), 1);
        break;
      case kL1:
        nv_inlog1(static_cast<std::uint8_t*>(p), 1);
        break;
      case kL4:
        nv_inlog4(static_cast<std::int32_t*>(p), 1);
        break;
    }
  }
  *status = nv_indnf();
  // Returned whole, including the bytes above a narrow element, to be compared with the padded
  // values of w1, w2, w4 and f4.
  return element;
}

// Carries only the parameter. The instantiations are named with a prefix, such as Real/ReadsField,
// so the plain TEST(ReadsField, ...) cases further down form a separate suite and don't clash with
// this fixture.
class ReadsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadsField, IntoTheElement) {
  nvtest::start_runtime();
  // A value no case expects, so a status that was never set can't pass for a result.
  std::int32_t status = -99;
  std::uint64_t got = read_one(GetParam(), &status);
  EXPECT_EQ(GetParam().status, status);
  // Printed in hexadecimal because the sentinel bytes are then easy to spot: a run of 5a marks
  // what was not written.
  EXPECT_EQ(GetParam().expected, got) << std::hex << got;
}

INSTANTIATE_TEST_SUITE_P(
    Real, ReadsField,
    ::testing::Values(
        // Without a point the descriptor's d places the point.
        FieldCase{"ImpliedPoint", "(F8.2)", "   12345", kR8, d(123.45), 0},
        FieldCase{"ScaleFactorWithoutExponent", "(2P, F8.2)", "   12345", kR8, d(1.2345), 0},
        FieldCase{"ExponentIgnoresScale", "(2P, F8.2)", "   1.5E2", kR8, d(150.0), 0},
        FieldCase{"NegativeScale", "(-1P, F5.1)", "  1.5", kR8, d(15.0), 0},
        FieldCase{"PointOverridesD", "(F8.2)", "  1.5   ", kR8, d(1.5), 0},
        FieldCase{"ExponentLetterAndBlanks", "(E10.3)", "1.234E  +2", kR8, d(123.4), 0},
        FieldCase{"ExponentByItsSign", "(F6.2)", " 1.5+2", kR8, d(150.0), 0},
        FieldCase{"ExponentLetterD", "(D10.2)", "  12345d-1", kR8, d(12.345), 0},
        FieldCase{"LowerCaseE", "(E6.0)", "25e-1 ", kR8, d(2.5), 0},
        FieldCase{"PointFillsTheWidth", "(F3.0)", " 2.", kR8, d(2.0), 0},
        FieldCase{"LeadingPoint", "(F4.1)", " .25", kR8, d(0.25), 0},
        FieldCase{"NegativeZero", "(F4.1)", "-0.0", kR8, d(-0.0), 0},
        FieldCase{"BlankFieldIsZero", "(F6.2)", "      ", kR8, d(0.0), 0},
        FieldCase{"BlanksAsZeros", "(BZ, F6.2)", " 1 2  ", kR8, d(102.0), 0},
        FieldCase{"SingleItem", "(F6.2)", "  -1.2", kR4, f4(-1.2f), 0},
        // A character that is no part of the number: the digits gathered are still stored.
        FieldCase{"BadCharacter", "(F4.1)", "1.2x", kR8, d(1.2), 0x5870},
        FieldCase{"BadExponentLetter", "(F6.1)", "1.5Q+2", kR8, d(1.5), 0x5870},
        FieldCase{"LetterAtTheFieldEnd", "(F4.1)", "1.5E", kR8, d(1.5), 0x5870},
        FieldCase{"LonePoint", "(F3.1)", " . ", kR8, d(0.0), 0x5870},
        FieldCase{"GOnReal", "(G10.3)", "  -2.5E+1 ", kR8, d(-25.0), 0},
        FieldCase{"RealFieldIntoInteger", "(F5.1)", " 3.99", kI4, w4(3), 0},
        FieldCase{"RealFieldOutOfRange", "(E8.0)", "  1.0E10", kI4, kSentinel, 0x40ad},
        FieldCase{"RealFieldIntoLogical", "(F3.0)", " 1.", kL4, kSentinel, 0x5069},
        // An exponent past 32 bits is refused, not wrapped: blanks read as zeros make one.
        FieldCase{"ExponentPast32Bits", "(E14.0)", "1.0E4294967297", kR8, kSentinel, 0x40ad},
        FieldCase{"ExponentPast32BitsUnderBZ", "(BZ, E16.0)", "1.0E1           ", kR8, kSentinel,
                  0x40ad},
        FieldCase{"ExponentUnderBZWithinRange", "(BZ, E9.0)", "1.0E-1   ", kR8, d(0.0), 0},
        FieldCase{"ExponentUnderBZOverflows", "(BZ, E9.0)", "1.0E+1   ", kR8,
                  d(std::numeric_limits<double>::infinity()), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the real fields, a bad character here stores nothing, even after good digits. The far-out
// values would look valid if cut to the element's width: 4294967297 would become 1 in four bytes,
// 70000 would become 4464 in two and 300 would become 44 in one. Under BZ, the 1 followed by
// eleven blanks reads as 100000000000 and is refused too. IntoRealStoresNothing is the odd one
// out: the element is untouched, yet the status is 0.
INSTANTIATE_TEST_SUITE_P(
    Integer, ReadsField,
    ::testing::Values(
        FieldCase{"Blanks", "(I4)", "    ", kI4, w4(0), 0},
        FieldCase{"BlanksInsideAreSkipped", "(BN, I3)", "1 2", kI4, w4(12), 0},
        FieldCase{"BlanksInsideAreZeros", "(BZ, I3)", "1 2", kI4, w4(102), 0},
        FieldCase{"LeadingBlanksStaySkippedUnderBZ", "(BZ, I4)", "  12", kI4, w4(12), 0},
        FieldCase{"Negative", "(I5)", "  -42", kI4, w4(static_cast<std::uint32_t>(-42)), 0},
        FieldCase{"PlusSign", "(I3)", " +7", kI4, w4(7), 0},
        // Each kind holds its own range; a value outside it is refused, never wrapped.
        FieldCase{"Integer4Largest", "(I10)", "2147483647", kI4, w4(0x7FFFFFFF), 0},
        FieldCase{"Integer4Smallest", "(I11)", "-2147483648", kI4, w4(0x80000000u), 0},
        FieldCase{"Integer4OneTooLarge", "(I10)", "2147483648", kI4, kSentinel, 0x40ad},
        FieldCase{"Integer4OneTooSmall", "(I11)", "-2147483649", kI4, kSentinel, 0x40ad},
        FieldCase{"Integer4FarPast32Bits", "(I10)", "4294967297", kI4, kSentinel, 0x40ad},
        FieldCase{"Integer4ThirtyDigits", "(I30)", "999999999999999999999999999999", kI4, kSentinel,
                  0x40ad},
        FieldCase{"BlanksAsZerosPastTheRange", "(BZ, I12)", "1           ", kI4, kSentinel, 0x40ad},
        FieldCase{"Integer2Largest", "(I5)", "32767", kI2, w2(32767), 0},
        FieldCase{"Integer2Smallest", "(I6)", "-32768", kI2, w2(0x8000), 0},
        FieldCase{"Integer2OneTooLarge", "(I5)", "32768", kI2, kSentinel, 0x40ad},
        FieldCase{"Integer2FarTooLarge", "(I5)", "70000", kI2, kSentinel, 0x40ad},
        FieldCase{"Integer1Largest", "(I3)", "127", kI1, w1(127), 0},
        FieldCase{"Integer1Smallest", "(I4)", "-128", kI1, w1(0x80), 0},
        FieldCase{"Integer1OneTooSmall", "(I4)", "-129", kI1, kSentinel, 0x40ad},
        FieldCase{"Integer1FarTooLarge", "(I3)", "300", kI1, kSentinel, 0x40ad},
        // INTEGER*8 elements take the whole 64-bit range.
        FieldCase{"Integer8", "(I2)", "12", kI8, 12, 0},
        FieldCase{"Integer8Largest", "(I19)", "9223372036854775807", kI8, 0x7FFFFFFFFFFFFFFFull, 0},
        FieldCase{"Integer8Smallest", "(I20)", "-9223372036854775808", kI8, 0x8000000000000000ull,
                  0},
        FieldCase{"Integer8OneTooLarge", "(I19)", "9223372036854775808", kI8, kSentinel, 0x40ad},
        FieldCase{"Integer8OneTooSmall", "(I20)", "-9223372036854775809", kI8, kSentinel, 0x40ad},
        FieldCase{"Integer8Past32Bits", "(I11)", "-4294967297", kI8,
                  static_cast<std::uint64_t>(-4294967297LL), 0},
        FieldCase{"GOnInteger8", "(G12.0)", " 12345678901", kI8, 12345678901ull, 0},
        FieldCase{"MinimumDigitsIgnored", "(I4.3)", "   5", kI4, w4(5), 0},
        FieldCase{"BadCharacterStoresNothing", "(I3)", "1x2", kI4, kSentinel, 0x5870},
        FieldCase{"SecondSign", "(I3)", "1-2", kI4, kSentinel, 0x5870},
        FieldCase{"IntoRealStoresNothing", "(I3)", "123", kR8, kSentinel, 0},
        FieldCase{"GOnInteger", "(G5.2)", "  123", kI4, w4(123), 0},
        // G on an INTEGER*1 item is a real field, with its range test.
        FieldCase{"GOnInteger1IsReal", "(G5.0)", "  300", kI1, kSentinel, 0x40ad}),
    [](const auto& info) { return std::string(info.param.name); });

// The digits are the element's bits, so FFFFFFFF fits four bytes though it exceeds the largest
// signed value, and 3FF8000000000000 becomes the double 1.5. The limit is on significant bits, not
// on digits: a leading zero costs nothing. Eleven octal digits span 33 bits, so 37777777777 fills
// four bytes exactly while 40000000000 is 2^32 and is refused. For eight bytes, 22 digits span 66
// bits and the first can be at most 1. Under BZ "1 2 " reads as 1020, otherwise as 12.
INSTANTIATE_TEST_SUITE_P(
    Radix, ReadsField,
    ::testing::Values(
        FieldCase{"HexLargest", "(Z8)", "7FFFFFFF", kI4, w4(0x7FFFFFFF), 0},
        FieldCase{"HexNineDigits", "(Z9)", "1FFFFFFFF", kI4, kSentinel, 0x40ad},
        FieldCase{"HexLeadingZeroIgnored", "(Z9)", "0FFFFFFFF", kI4, w4(0xFFFFFFFF), 0},
        FieldCase{"HexLowerCase", "(Z4.2)", "  ab", kI4, w4(0xAB), 0},
        FieldCase{"HexIntoReal", "(Z16)", "3FF8000000000000", kR8, d(1.5), 0},
        FieldCase{"HexBlanksIgnored", "(Z4)", "1 2 ", kI2, w2(0x12), 0},
        FieldCase{"HexBlanksAsZeros", "(BZ, Z4)", "1 2 ", kI2, w2(0x1020), 0},
        FieldCase{"HexEmptyIsZero", "(Z4)", "    ", kI4, 0x5A5A5A5A00000000ull, 0},
        FieldCase{"HexBadDigit", "(Z4)", "12G4", kI4, kSentinel, 0x5870},
        FieldCase{"OctalAllOnes", "(O11)", "37777777777", kI4, w4(0xFFFFFFFF), 0},
        FieldCase{"OctalBitsLeftOver", "(O11)", "40000000000", kI4, kSentinel, 0x40ad},
        FieldCase{"OctalBadDigit", "(O2)", "18", kI4, kSentinel, 0x5870},
        FieldCase{"Binary", "(B8)", "     101", kI1, w1(5), 0},
        FieldCase{"BinaryTooManyDigits", "(B9)", "111111111", kI1, kSentinel, 0x40ad},
        FieldCase{"BinaryBadDigit", "(B3)", "102", kI1, kSentinel, 0x5870},
        // INTEGER(8): all 8 bytes, negative values by their bits.
        FieldCase{"HexInteger8AllOnes", "(Z16)", "FFFFFFFFFFFFFFFF", kI8, 0xFFFFFFFFFFFFFFFFull, 0},
        FieldCase{"HexInteger8MostNegative", "(Z17)", " 8000000000000000", kI8,
                  0x8000000000000000ull, 0},
        FieldCase{"HexInteger8SeventeenDigits", "(Z17)", "10000000000000000", kI8, kSentinel,
                  0x40ad},
        FieldCase{"OctalInteger8AllOnes", "(O22)", "1777777777777777777777", kI8,
                  0xFFFFFFFFFFFFFFFFull, 0},
        FieldCase{"OctalInteger8BitsLeftOver", "(O22)", "2000000000000000000000", kI8, kSentinel,
                  0x40ad},
        FieldCase{"BinaryInteger8MinusTwo", "(B64)",
                  "1111111111111111111111111111111111111111111111111111111111111110", kI8,
                  0xFFFFFFFFFFFFFFFEull, 0},
        FieldCase{"BinaryInteger8SixtyFiveDigits", "(B65)",
                  "10000000000000000000000000000000000000000000000000000000000000000", kI8,
                  kSentinel, 0x40ad},
        FieldCase{"HexInteger8Zero", "(Z3)", "  0", kI8, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first letter after leading blanks and an optional point decides, and the rest of the field
// is ignored. A field with neither T nor F still writes false along with its error, whereas an
// integer element is left untouched. The kL1 case checks that only one byte is stored.
INSTANTIATE_TEST_SUITE_P(Logical, ReadsField,
                         ::testing::Values(FieldCase{"PointT", "(L4)", " .T.", kL4, w4(1), 0},
                                           FieldCase{"LowerF", "(L3)", "  f", kL4, w4(0), 0},
                                           FieldCase{"Word", "(L7)", ".FALSE.", kL4, w4(0), 0},
                                           FieldCase{"RestIgnored", "(L5)", "Tx?!.", kL1, w1(1), 0},
                                           FieldCase{"Neither", "(L1)", "X", kL4, w4(0), 0x586d},
                                           FieldCase{"Blank", "(L2)", "  ", kL4, w4(0), 0x586d},
                                           FieldCase{"IntoInteger", "(L1)", "T", kI4, kSentinel,
                                                     0x5069}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected text must be exactly length characters long, blanks included, because the whole
// element is compared. The name follows the same rules as in FieldCase.
struct CharCase {
  const char* name;
  const char* format;
  const char* text;
  std::int32_t length;
  const char* expected;
};

void PrintTo(const CharCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadsCharacterField : public ::testing::TestWithParam<CharCase> {};

TEST_P(ReadsCharacterField, IntoTheElement) {
  nvtest::start_runtime();
  const CharCase& c = GetParam();
  auto e = fmttest::encoded(c.format);
  std::string text = c.text;
  std::int32_t records = 1;
  // The question marks show any character the runtime leaves unwritten, which blanks would hide
  // among the expected padding.
  std::string v(static_cast<std::size_t>(c.length), '?');
  // A fatal check: if the statement didn't begin, the item and end calls below would have nothing
  // to work on.
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text.data(),
                        static_cast<std::int32_t>(text.size())));
  // Takes the element's length apart from the count of elements, here one; the field's width comes
  // from the format.
  EXPECT_EQ(0, nv_inchr(v.data(), c.length, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_BYTES_EQ(c.expected, v);
}

// A field wider than the element gives up its leftmost characters: A6 into four keeps "cdef".
// Padding at the end of the record comes before that cut. With A8, "abc" is first extended by five
// blanks, and the last six of those eight characters are "c" and five blanks, not "abc" and three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsCharacterField,
    ::testing::Values(CharCase{"WiderKeepsTheRight", "(A6)", "abcdef", 4, "cdef"},
                      CharCase{"NarrowerPadsWithBlanks", "(A2)", "abcdef", 4, "ab  "},
                      CharCase{"NoWidthIsTheLength", "(A)", "abcdef", 4, "abcd"},
                      CharCase{"WiderPastTheRecordEnd", "(A8)", "abc", 6, "c     "},
                      CharCase{"RecordEndPads", "(A6)", "abc", 6, "abc   "}),
    [](const auto& info) { return std::string(info.param.name); });

// A on a numeric item: the element is the item's storage, its size the item's size.
TEST(ReadsCharacterField, IntoAnIntegerArray) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(2A4)");
  // An array rather than a pointer to a literal, since the record is passed as writable
  // characters. The length 8 given below leaves out the terminating null.
  char text[] = "ABCDwxyz";
  std::int32_t records = 1;
  std::int32_t v[2] = {};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 8));
  // One call with a count of 2 uses both repeats of A4, one for each four-byte integer.
  EXPECT_EQ(0, nv_inint4(v, 2));
  EXPECT_EQ(0, nv_indnf());
  // Compares memory, so the check doesn't depend on the byte order of the integers.
  EXPECT_EQ(0, std::memcmp(v, "ABCDwxyz", 8));
}

// Complex parts take one descriptor each.
TEST(ReadsField, ComplexPartsEachTakeADescriptor) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(F4.1, F4.0)");
  // Two four-character fields, " 1.5" and "  -2"; the widths in the format must match this split.
  char text[] = " 1.5  -2";
  std::int32_t records = 1;
  // One complex element: the real part first, then the imaginary part.
  double z[2] = {};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 8));
  // The count is 1 because it counts complex elements, not parts, yet both descriptors are used
  // up.
  EXPECT_EQ(0, nv_incmx16(z, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(fmttest::bits(1.5), fmttest::bits(z[0]));
  EXPECT_EQ(fmttest::bits(-2.0), fmttest::bits(z[1]));
}

// Q counts what is left of the record without consuming it.
TEST(ReadsRemainingCount, OnASequentialUnit) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("q.txt");
  // Both lines end in CR LF, so a count that included the line end would come out as 6 and 4
  // instead of 4 and 2.
  nvtest::write_file(path, "abcdef\r\nxy\r\n");
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
  auto e = fmttest::encoded("(A2, Q, A3)");
  char a[2], b[3];
  // Starts at a value no count can have, so a store that didn't happen is noticed.
  std::int32_t q = -1;
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  // Items must be passed in the order of the format, as each call takes the next descriptor: A2,
  // then Q, then A3.
  EXPECT_EQ(0, nv_inchr(a, 2, 1));
  EXPECT_EQ(0, nv_inint4(&q, 1));
  EXPECT_EQ(0, nv_inchr(b, 3, 1));
  EXPECT_EQ(0, nv_indnf());
  // Of the six characters, A2 has taken two, leaving "cdef". The A3 result "cde" then shows that Q
  // didn't move the position.
  EXPECT_EQ(4, q);
  EXPECT_EQ("ab", std::string(a, 2));
  EXPECT_EQ("cde", std::string(b, 3));
  // The next record is untouched by the count.
  auto e2 = fmttest::encoded("(Q, A2)");
  // A new statement starts at the next record, dropping the "f" the first one left unread. Here Q
  // comes before any text and so gives the record's full length, 2.
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e2), nvfmt::size(e2), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inint4(&q, 1));
  EXPECT_EQ(0, nv_inchr(a, 2, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(2, q);
  EXPECT_EQ("xy", std::string(a, 2));
  EXPECT_EQ(0, fmttest::close_unit(10));
}

// READ(10,'(Q,A3)') record after record: each record's count and text, then the end of file
// every time, as a READ(..., END=) loop needs.
TEST(ReadsRemainingCount, ToTheEndOfTheFile) {
  // The text has three characters, the width of A3, with blanks where the record is shorter.
  struct Record {
    std::int32_t q;
    const char* text;
  };
  struct Case {
    const char* name;
    const char* file;
    // Left empty for the empty file, so that case goes straight to the end-of-file checks.
    std::vector<Record> records;
  };
  // CR, LF and CR LF each end one record, even when mixed in one file. A terminator after the last
  // line adds no further record, but the second CR LF in a row does: it gives an empty record with
  // count 0 and three blanks.
  const Case cases[] = {
      {"last line unterminated", "ab\r\nXYZ", {{2, "ab "}, {3, "XYZ"}}},
      {"last line terminated", "ab\r\nXYZ\r\n", {{2, "ab "}, {3, "XYZ"}}},
      {"CR-only lines", "ab\rXYZ\r", {{2, "ab "}, {3, "XYZ"}}},
      {"LF-only lines", "ab\nXYZ\n", {{2, "ab "}, {3, "XYZ"}}},
      {"mixed line ends", "ab\nc\r\nXYZ\r\n", {{2, "ab "}, {1, "c  "}, {3, "XYZ"}}},
      {"empty last line", "XYZ\r\n\r\n", {{3, "XYZ"}, {0, "   "}}},
      {"empty file", "", {}},
  };
  auto e = fmttest::encoded("(Q, A3)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runtime, the directory and unit 10 are set up afresh for each case, so an end-of-file
    // state can't carry over from the one before.
    nvtest::start_runtime();
    nvtest::TempDir dir;
    std::string path = dir.file("q.txt");
    nvtest::write_file(path, c.file);
    ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
    // Stops passing items at the first failure but always calls nv_indnf, so each attempt is a
    // complete statement and the next one can begin. Its return value is the outcome of the whole
    // READ.
    auto read = [&](std::int32_t* q, char* a) {
      if (nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0) == 0 &&
          nv_inint4(q, 1) == 0) {
        nv_inchr(a, 3, 1);
      }
      return nv_indnf();
    };
    for (const Record& r : c.records) {
      // Neither -7 nor the question marks can come from a record, so stale values from an earlier
      // pass are not mistaken for a read.
      std::int32_t q = -7;
      char a[3] = {'?', '?', '?'};
      EXPECT_EQ(0, read(&q, a));
      EXPECT_EQ(r.q, q);
      EXPECT_EQ(r.text, std::string(a, 3));
    }
    // Repeated to show that the end of file is reported on each new attempt and not only the
    // first. The count must also keep its -7, meaning no item was stored.
    for (int again = 0; again < 3; ++again) {
      std::int32_t q = -7;
      char a[3] = {'?', '?', '?'};
      EXPECT_EQ(-1, read(&q, a)) << "read " << again << " past the end";
      EXPECT_EQ(-7, q);
    }
    // Closes the file before the temporary directory goes out of scope and before the next case
    // opens unit 10 again.
    EXPECT_EQ(0, fmttest::close_unit(10));
  }
}

// The record here is a ten-character internal text passed to nv_dcode, so Q must count against the
// given length, without any line end to stop at.
TEST(ReadsRemainingCount, OnADirectUnit) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(A2, Q)");
  char text[] = "abcdefghij";
  std::int32_t records = 1;
  char a[2];
  // A two-byte target, where the other Q tests use four bytes.
  std::int16_t q = -1;
  std::uint8_t l = 7;
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 10));
  EXPECT_EQ(0, nv_inchr(a, 2, 1));
  EXPECT_EQ(0, nv_inint2(&q, 1));
  EXPECT_EQ(0, nv_indnf());
  // Ten characters less the two taken by A2.
  EXPECT_EQ(8, q);
  // Q has no meaning for a logical element.
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 10));
  EXPECT_EQ(0, nv_inchr(a, 2, 1));
  // The error comes back from the item call itself, and the element keeps its 7, as checked below.
  EXPECT_EQ(0x5069, nv_inlog1(&l, 1));
  // Still needed to end the statement after the failed item; its result isn't checked.
  nv_indnf();
  EXPECT_EQ(7, l);
}

// A short record: blanks fill the field on a padding unit; PAD='NO' ends with end of record.
TEST(ReadsField, ShortRecordPadsOrEnds) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  std::string path = dir.file("short.txt");
  // Each record has two characters, while the I5 field asks for five.
  nvtest::write_file(path, "12\r\n34\r\n");
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD"));
  auto e = fmttest::encoded("(I5)");
  std::int32_t v = 0;
  ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inint4(&v, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(12, v);
  ASSERT_EQ(0, fmttest::close_unit(10));

  // The same file and format on another unit, so PAD is the only setting that differs.
  ASSERT_EQ(0, fmttest::open_file(11, path, "OLD", /*pad_no=*/true));
  v = 0;
  ASSERT_EQ(0, nv_intzf(11, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  // The item call reports the end of record at once, and nv_indnf repeats the same code rather
  // than clearing it.
  EXPECT_EQ(-2, nv_inint4(&v, 1));
  EXPECT_EQ(-2, nv_indnf());
  EXPECT_EQ(0, fmttest::close_unit(11));
}

// Each statement begins with the unit's modes: BLANK='ZERO' reads blanks as zeros until a BN
// of the format, and neither a BN nor a BZ of one READ holds in the next.
TEST(ReadsField, EachStatementBeginsWithTheUnitsBlankMode) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  const std::string path = dir.file("blanks.txt");
  // The first record is two three-character fields, each "1 2"; the other records hold one such
  // field.
  nvtest::write_file(path, "1 21 2\r\n1 2\r\n1 2\r\n");
  ASSERT_EQ(0, fmttest::open_file(10, path, "OLD", false, "ZERO"));
  struct Read {
    const char* format;
    std::vector<std::int32_t> expected;
  };
  // The order matters, since each READ takes the next record. The plain (I3) must follow the
  // format with BN: 102 shows that the unit's zero mode came back, where a BN carried over would
  // give 12.
  const Read reads[] = {{"(I3, BN, I3)", {102, 12}}, {"(I3)", {102}}, {"(BN, I3)", {12}}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.format);
    auto e = fmttest::encoded(r.format);
    std::vector<std::int32_t> v(r.expected.size(), -1);
    ASSERT_EQ(0, nv_intzf(10, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
    EXPECT_EQ(0, nv_inint4(v.data(), static_cast<std::int32_t>(v.size())));
    EXPECT_EQ(0, nv_indnf());
    EXPECT_EQ(r.expected, v);
  }
  ASSERT_EQ(0, fmttest::close_unit(10));

  // The unit without BLANK=: the BZ of the earlier READ is gone.
  ASSERT_EQ(0, fmttest::open_file(11, path, "OLD"));
  // BZ goes first so that the second READ can expose a leftover mode: it expects 12, and would get
  // 102 if BZ still held. I3 looks at only the first three characters of the six in the first
  // record.
  for (const char* format : {"(BZ, I3)", "(I3)"}) {
    SCOPED_TRACE(format);
    auto e = fmttest::encoded(format);
    std::int32_t v = -1;
    ASSERT_EQ(0, nv_intzf(11, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
    EXPECT_EQ(0, nv_inint4(&v, 1));
    EXPECT_EQ(0, nv_indnf());
    EXPECT_EQ(std::string(format) == "(I3)" ? 12 : 102, v);
  }
  ASSERT_EQ(0, fmttest::close_unit(11));
}

// An I field fills every element of an INTEGER*8 array, as it does a 4-byte one.
TEST(ReadsField, IntegerFieldFillsInteger8Elements) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(2I12)");
  // Two twelve-character fields. The first value doesn't fit in 32 bits, so cutting it to four
  // bytes would show.
  char text[] = " 12345678901         -77";
  std::int32_t records = 1;
  // Both elements start at 5, so one that is skipped or only half written fails the comparison.
  std::int64_t v[2] = {5, 5};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 24));
  EXPECT_EQ(0, nv_inint8(v, 2));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(12345678901, v[0]);
  EXPECT_EQ(-77, v[1]);
}

}  // namespace
