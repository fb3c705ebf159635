// List-directed READ of logical, complex and character items.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "input_fixture.h"

namespace {

using nvtest::bits;
using nvtest::ListInput;
using nvtest::read_list;

// In the cases below, kBadNumber comes from a letter where a number should start, kNoSeparator
// from a value followed directly by something that is not a separator, and kBadRepeat from a
// repeat count the item cannot use.
constexpr std::int32_t kBadNumber = 0x5870;
constexpr std::int32_t kNoSeparator = 0x586f;
constexpr std::int32_t kBadLogical = 0x586d;
constexpr std::int32_t kBadRepeat = 0x587d;

// Both reads expect the same status and value. The refused words expect 0 although the variables
// start at 7, so a failed read still stores false.
struct LogicalCase {
  const char* file;
  std::int32_t status;
  std::int32_t value;
};

class LogicalRead : public ListInput, public ::testing::WithParamInterface<LogicalCase> {};

TEST_P(LogicalRead, Log4AndLog1) {
  const LogicalCase& c = GetParam();
  // The word is written twice because each READ takes a record of its own. With "F,T" the second
  // READ must again give 0: the unread ",T" is dropped when the first statement ends.
  connect(std::string(c.file) + "\r\n" + c.file + "\r\n");
  std::int32_t l4 = 7;
  // The second byte is a guard: a store wider than one byte would overwrite the 9.
  std::uint8_t l1[2] = {7, 9};
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inlog4(&l4, 1); }})) << c.file;
  EXPECT_EQ(c.value, l4) << c.file;
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inlog1(l1, 1); }})) << c.file;
  EXPECT_EQ(c.value, l1[0]) << c.file;
  EXPECT_EQ(9, l1[1]) << c.file;
}

// After an optional period only the first letter decides, in either case, so "Fine" is false. A
// period with neither T nor F behind it is refused, and so is a lone period.
INSTANTIATE_TEST_SUITE_P(Words, LogicalRead,
                         ::testing::Values(LogicalCase{".TRUE.", 0, 1}, LogicalCase{"T", 0, 1},
                                           LogicalCase{"t", 0, 1}, LogicalCase{".false.", 0, 0},
                                           LogicalCase{"Fine", 0, 0}, LogicalCase{"F,T", 0, 0},
                                           LogicalCase{".x", kBadLogical, 0},
                                           LogicalCase{"yes", kBadLogical, 0},
                                           LogicalCase{".", kBadLogical, 0}));

TEST_F(ListInput, LogicalRepeatsAndNulls) {
  // One repeat serves items of different sizes: 2*T fills the four-byte a and the one-byte b. The
  // blank and the comma after it count as a single separator, so only the second comma makes a
  // null.
  connect("2*T ,,F\r\n");
  std::int32_t a = 0;
  std::uint8_t b = 0;
  std::int32_t c = 5;
  std::int32_t d = 5;
  EXPECT_EQ(0,
            read_list(kUnit, {[&] { return nv_inlog4(&a, 1); }, [&] { return nv_inlog1(&b, 1); },
                              [&] { return nv_inlog4(&c, 1); }, [&] { return nv_inlog4(&d, 1); }}));
  EXPECT_EQ(1, a);
  EXPECT_EQ(1, b);
  EXPECT_EQ(5, c);  // null between the two commas
  EXPECT_EQ(0, d);
}

TEST_F(ListInput, RepeatOfAnotherKindIsRefused) {
  // Each statement leaves one repetition unused when the next item has another type. The leftover
  // 5 does not carry over: the second READ starts at the second record and gets T. In both, the
  // first item keeps its value and the refused item is left untouched.
  connect("2*5\r\n2*T\r\n");
  std::int32_t n = 0;
  std::int32_t flag = 3;
  EXPECT_EQ(kBadRepeat, read_list(kUnit, {[&] { return nv_inint4(&n, 1); },
                                          [&] { return nv_inlog4(&flag, 1); }}));
  EXPECT_EQ(5, n);
  EXPECT_EQ(3, flag);
  double x = 1.0;
  EXPECT_EQ(kBadRepeat, read_list(kUnit, {[&] { return nv_inlog4(&flag, 1); },
                                          [&] { return nv_inrel8(&x, 1); }}));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(1.0, x);
}

// A -1 in re or im means that part was never stored, since the array starts with it. A -1 in
// status is end of file.
struct ComplexCase {
  const char* file;
  std::int32_t status;
  double re;
  double im;
};

class ComplexRead : public ListInput, public ::testing::WithParamInterface<ComplexCase> {};

TEST_P(ComplexRead, Complex16) {
  const ComplexCase& c = GetParam();
  connect(c.file);
  // The -7 values stand for the next element, which a read of one element must not reach.
  double z[4] = {-1, -1, -7, -7};
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_incmx16(z, 1); }}))
      << nvtest::escape(c.file);
  EXPECT_EQ(bits(c.re), bits(z[0])) << nvtest::escape(c.file);
  EXPECT_EQ(bits(c.im), bits(z[1])) << nvtest::escape(c.file);
  EXPECT_EQ(-7.0, z[2]);
}

// Parts are stored as they are read, so an error can follow good values. "(1.5)" stores the real
// part and fails at the parenthesis, where a separator is due. In "(1.5,2.5" the search for the
// closing parenthesis goes on into the next record and fails at x, with both parts already stored.
// An exponent too large for a double gives infinity, not an error. "2*1.5 3" is refused before
// anything is stored.
INSTANTIATE_TEST_SUITE_P(
    Forms, ComplexRead,
    ::testing::Values(
        ComplexCase{"(1.5,2.5)\r\n", 0, 1.5, 2.5}, ComplexCase{"( 1.5 , -2.5 )\r\n", 0, 1.5, -2.5},
        ComplexCase{"(1.5 2.5)\r\n", 0, 1.5, 2.5}, ComplexCase{"(1.5,\r\n 2.5)\r\n", 0, 1.5, 2.5},
        ComplexCase{"(\r\n1.5\r\n,\r\n2.5\r\n)\r\n", 0, 1.5, 2.5},
        ComplexCase{"1.5 2.5\r\n", 0, 1.5, 2.5}, ComplexCase{"1.5,\r\n2.5\r\n", 0, 1.5, 2.5},
        ComplexCase{"(0.1,1E309)\r\n", 0, 0.1, std::numeric_limits<double>::infinity()},
        ComplexCase{"1.5\r\n", -1, 1.5, -1},  // the file ends before the second part
        ComplexCase{"(1.5)\r\n", kNoSeparator, 1.5, -1},
        ComplexCase{"(1.5,2.5\r\nx\r\n", kBadNumber, 1.5, 2.5},
        ComplexCase{"(1.5,2.5)x\r\n", kNoSeparator, 1.5, 2.5},
        ComplexCase{"2*1.5 3\r\n", kBadRepeat, -1, -1}));

// The count repeats the whole pair: elements one and two both get (1,2), then the third gets
// (3,4).
TEST_F(ListInput, ComplexRepeatNeedsParentheses) {
  connect("2*(1,2) (3,4)\r\n");
  float z[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_incmx8(z, 3); }}));
  const float want[6] = {1, 2, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(want[i], z[i]) << i;
}

TEST_F(ListInput, Complex8RoundsEachPartToSingle) {
  connect("(0.1,-0.1)\r\n");
  float z[2] = {0, 0};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_incmx8(z, 1); }}));
  // These are the single-precision patterns nearest to 0.1 and -0.1, which differ only in the sign
  // bit. Cutting the digits off instead of rounding would end them in CC, not CD.
  EXPECT_EQ(0x3DCCCCCDu, std::bit_cast<std::uint32_t>(z[0]));
  EXPECT_EQ(0xBDCCCCCDu, std::bit_cast<std::uint32_t>(z[1]));
}

struct CharCase {
  const char* file;
  std::int32_t length;
  std::int32_t status;
  const char* value;  // the element afterwards, length characters
};

class CharRead : public ListInput, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharRead, OneElement) {
  const CharCase& c = GetParam();
  connect(c.file);
  // The '#' filling also shows an item that was never stored: the null value "," must leave "###".
  std::string element(static_cast<std::size_t>(c.length) + 1, '#');  // one guard byte
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inchr(element.data(), c.length, 1); }}))
      << nvtest::escape(c.file);
  EXPECT_BYTES_EQ(std::string(c.value) + "#", element);
}

// Only the delimiter that opened the constant is special inside it: a doubled one gives one
// character, while the other kind is kept as it stands, doubled or not. A record end inside the
// constant adds no character, so "xy" and "zw" join. Without delimiters the text stops at a
// separator, and an apostrophe in the middle is ordinary. Longer text is cut and shorter text is
// padded with blanks, even when the status is an error.
INSTANTIATE_TEST_SUITE_P(
    Forms, CharRead,
    ::testing::Values(
        CharCase{"'it''s'\r\n", 6, 0, "it's  "}, CharCase{"'xy\r\nzw'\r\n", 4, 0, "xyzw"},
        CharCase{"\"a'b\" 7\r\n", 4, 0, "a'b "}, CharCase{"'a\"\"b'\r\n", 5, 0, "a\"\"b "},
        CharCase{"'a, /b'\r\n", 6, 0, "a, /b "}, CharCase{"'abcdef'\r\n", 3, 0, "abc"},
        CharCase{"abc,def\r\n", 5, 0, "abc  "}, CharCase{"it's\r\n", 4, 0, "it's"},
        CharCase{"abcdef\r\n", 3, 0, "abc"}, CharCase{"''\r\n", 3, 0, "   "},
        CharCase{"'x'y\r\n", 3, kNoSeparator, "x  "},
        CharCase{"'abc\r\n", 5, -1, "abc  "},  // never closed: the file ends inside it
        CharCase{",\r\n", 3, 0, "###"}));

TEST_F(ListInput, CharacterRepeatsUseTheRepeatBuffer) {
  connect("3*'ab' cd\r\n");
  // Four elements of four characters and a guard byte. The repeat covers three of them and the
  // fourth is read from the file.
  char e[4 * 4 + 1];
  std::memset(e, '#', sizeof e);
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inchr(e, 4, 4); }}));
  EXPECT_BYTES_EQ(std::string("ab  ab  ab  cd  #"), std::string(e, sizeof e));
}

// Each item cuts the repeated text to its own length, so the second gets "abc" although the first
// took all six characters.
TEST_F(ListInput, RepeatedCharacterShorterElementTakesItsPrefix) {
  connect("2*abcdef\r\n");
  char a[6];
  char b[3];
  EXPECT_EQ(
      0, read_list(kUnit, {[&] { return nv_inchr(a, 6, 1); }, [&] { return nv_inchr(b, 3, 1); }}));
  EXPECT_BYTES_EQ(std::string("abcdef"), std::string(a, 6));
  EXPECT_BYTES_EQ(std::string("abc"), std::string(b, 3));
}

TEST_F(ListInput, RepeatedCharacterLongerThanItsBufferIsRefused) {
  // Element length 2: the buffer holds 40 characters; the 41st is refused.
  const std::string forty(40, 'q');
  // The limit applies to the constant, not to what is stored: 41 characters fail even though the
  // element would take only two.
  connect("2*'" + forty + "'\r\n2*'" + forty + "r'\r\n");
  char a[2], b[2];
  EXPECT_EQ(
      0, read_list(kUnit, {[&] { return nv_inchr(a, 2, 1); }, [&] { return nv_inchr(b, 2, 1); }}));
  EXPECT_BYTES_EQ(std::string("qq"), std::string(b, 2));
  EXPECT_EQ(kBadRepeat, read_list(kUnit, {[&] { return nv_inchr(a, 2, 1); }}));
}

}  // namespace
