// Decimal text to binary: the mantissa accumulation, the decimal scaling and the stores by kind.
// Expected bit patterns come from a model of the extended-precision steps, not from this code.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "transfer/transfer_private.h"

namespace {

using nv::nv_fmtflag;
using nv::nv_iostat;

// The flags are one global array, so all of them are cleared first; a kind left over from an
// earlier test would otherwise stay set beside the new one. Clearing after the assignments would
// erase them. The list-directed flag accompanies the kind in every test that stores a value.
void set_kind(nv::FmtFlag kind) {
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  nv_fmtflag[nv::kFlagListDirected] = 1;
  nv_fmtflag[kind] = 1;
}

// Stands in for the scanner: the text goes straight into the digit buffer with its terminating
// NUL, and the other fields start at zero. There is no length check, so the text and its NUL must
// fit in the buffer; the longest used here has 30 digits.
nv::DecScan scan_of(const std::string& digits) {
  nv::DecScan s{};
  std::memcpy(s.digits, digits.c_str(), digits.size() + 1);
  // The count takes in a sign and a point as well as the digits, so "-12.25" stores 6.
  s.stored = static_cast<std::int16_t>(digits.size());
  return s;
}

// Converts the digits, scales by 10^-n and stores into a REAL*8 element.
std::uint64_t real8_bits(const std::string& digits, std::int32_t n) {
  set_kind(nv::kFlagReal8);
  nv::DecScan s = scan_of(digits);
  // A value that no case expects, so a store that never happens shows up as wrong bits.
  double element = 12345.0;
  double saved = 0.0;
  // The two zeros are the element index and the repeat flag: element 0 is written and saved is
  // left alone.
  nv::store_numeric(nv::ascii_to_float(&s), n, &element, 0, 0, &saved);
  // Bits are compared rather than values because -0.0 == 0.0 would hide a lost sign.
  return std::bit_cast<std::uint64_t>(element);
}

struct RealCase {
  const char* text;  // the value as written in the input
  const char* digits;
  // The digits carry no point, so n restores the scale: 1.7976931348623157E308 has 16 fraction
  // digits, and 16 - 308 = -292. A negative n multiplies by a power of ten, a positive one
  // divides.
  std::int32_t n;  // fraction length minus exponent
  std::uint64_t bits;
};

// Test names show the text, not the case's bytes (which hold addresses).
void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.text << " (n=" << c.n << ")";
}

class Real8Conversion : public ::testing::TestWithParam<RealCase> {};

// The status is global and is reset for each case. It must still be 0 afterwards even when the
// result is an infinity or underflows to zero: for a real element neither is an error.
TEST_P(Real8Conversion, GivesTheExactBits) {
  const RealCase& c = GetParam();
  nv_iostat = 0;
  EXPECT_EQ(c.bits, real8_bits(c.digits, c.n)) << c.text;
  EXPECT_EQ(0, nv_iostat) << c.text;
}

constexpr std::uint64_t kInf = 0x7FF0000000000000u;
constexpr std::uint64_t kNegInf = 0xFFF0000000000000u;
constexpr std::uint64_t kNegZero = 0x8000000000000000u;

// These pin the results of rounding at each step, which are not always the nearest double. For
// 9.999999999999999 the 16 digits exceed 2^53, where doubles are 2 apart; 9999999999999999 lies
// halfway and goes to the even neighbour, 10^16, and dividing by 10^15 gives exactly 10. A
// correctly rounding conversion would fail some of these cases.
INSTANTIATE_TEST_SUITE_P(
    Examples, Real8Conversion,
    ::testing::Values(RealCase{"0.1", "01", 1, 0x3FB999999999999Au},
                      RealCase{"1.5E3", "15", -2, 0x4097700000000000u},
                      // Nearer is 0x4023FFFFFFFFFFFF; the accumulation rounds up to 10.
                      RealCase{"9.999999999999999", "9999999999999999", 15, 0x4024000000000000u},
                      RealCase{"3.3333333333333333", "33333333333333333", 16, 0x400AAAAAAAAAAAAAu},
                      RealCase{"123456789012345678901234567890", "123456789012345678901234567890",
                               0, 0x45F8EE90FF6C373Du},
                      RealCase{"1.2345678901234567", "12345678901234567", 16, 0x3FF3C0CA428C59FBu},
                      // Not the nearest double either (that would be 0x7FEFFFFFFFFFFFFF).
                      RealCase{"1.7976931348623157E308", "17976931348623157", -292,
                               0x7FEFFFFFFFFFFFFEu},
                      RealCase{"1.7976931348623159E308", "17976931348623159", -292, kInf},
                      RealCase{"1E22", "1", -22, 0x4480F0CF064DD592u},
                      RealCase{"1E23", "1", -23, 0x44B52D02C7E14AF6u},
                      RealCase{"123456789E300", "123456789", -300, 0x7FE5F9DD9ED1A813u},
                      RealCase{"1E-30", "1", 30, 0x39B4484BFEEBC2A0u}));

// The edges of REAL*8. Zeros and underflowed values keep their sign, and overflow gives a signed
// infinity. The smallest subnormal is about 4.94E-324, so 2.5E-324 is just over half of it and
// rounds up to bit pattern 1, while 9E-324 is about 1.8 of them and gives 2. 7E4931 still lies
// within the extended range, but not within that of a double.
INSTANTIATE_TEST_SUITE_P(
    Limits, Real8Conversion,
    ::testing::Values(RealCase{"-0", "-0", 0, kNegZero}, RealCase{"+0", "+0", 0, 0u},
                      RealCase{"-0.0E7", "-00", -6, kNegZero}, RealCase{"1E309", "1", -309, kInf},
                      RealCase{"-1E309", "-1", -309, kNegInf}, RealCase{"1E-400", "1", 400, 0u},
                      RealCase{"-1E-400", "-1", 400, kNegZero},
                      // Subnormal results, rounded once from the extended quotient.
                      RealCase{"1E-310", "1", 310, 0x000012688B70E62Bu},
                      RealCase{"4.9406564584124654E-324", "49406564584124654", 340, 1u},
                      RealCase{"9E-324", "9", 324, 2u}, RealCase{"2.5E-324", "25", 325, 1u},
                      RealCase{"2.2250738585072011E-308", "22250738585072011", 324,
                               0x0010000000000000u},
                      RealCase{"7E4931", "7", -4931, kInf}, RealCase{"3E-4940", "3", 4940, 0u}));

// A zero mantissa stays a zero of its sign however large the exponent; every scale, even
// -2147483648, is done in bounded time.
INSTANTIATE_TEST_SUITE_P(
    HugeExponents, Real8Conversion,
    ::testing::Values(
        RealCase{"0E5000", "0", -5000, 0u}, RealCase{"-0E5000", "-0", -5000, kNegZero},
        RealCase{"0E4933", "0", -4933, 0u}, RealCase{"0E4932", "0", -4932, 0u},
        RealCase{"-0E4932", "-0", -4932, kNegZero}, RealCase{"0E-5000", "0", 5000, 0u},
        RealCase{"5E5000", "5", -5000, kInf}, RealCase{"-5E5000", "-5", -5000, kNegInf},
        RealCase{"5E-5000", "5", 5000, 0u}, RealCase{"-5E-5000", "-5", 5000, kNegZero},
        RealCase{"1E2147483647", "1", -2147483647, kInf},
        RealCase{"0E2147483647", "0", -2147483647, 0u},
        RealCase{"1E-2147483647", "1", 2147483647, 0u},
        // The exponent 2147483648 wraps; its negation too: the scale is -2147483648.
        RealCase{"1E-2147483648", "1", std::numeric_limits<std::int32_t>::min(), kInf},
        RealCase{"-0E-2147483648", "-0", std::numeric_limits<std::int32_t>::min(), kNegZero}));

// With no digit at all the status is set and the result is +0, even after a lone minus; "-0" has a
// digit and gives a negative zero without an error.
TEST(AsciiToFloat, EmptyOrLoneSignIsBadNumberAndZero) {
  for (const char* digits : {"", "-", "+"}) {
    nv_iostat = 0;
    nv::DecScan s = scan_of(digits);
    const double* v = nv::ascii_to_float(&s);
    EXPECT_EQ(nv::kStatusBadNumber, nv_iostat) << '"' << digits << '"';
    EXPECT_EQ(0u, std::bit_cast<std::uint64_t>(*v)) << '"' << digits << '"';
  }
}

// Here the point is left in the digits and the conversion applies the fraction itself, with no n
// from the caller. "0.1" must give the same bits as digits "01" stored with n = 1.
TEST(AsciiToFloat, PointMarksFractionDigits) {
  nv_iostat = 0;
  nv::DecScan s = scan_of("-12.25");
  EXPECT_EQ(std::bit_cast<std::uint64_t>(-12.25),
            std::bit_cast<std::uint64_t>(*nv::ascii_to_float(&s)));
  nv::DecScan t = scan_of("0.1");
  EXPECT_EQ(0x3FB999999999999Au, std::bit_cast<std::uint64_t>(*nv::ascii_to_float(&t)));
}

// Unlike ascii_to_long, which returns 0 once a status is pending, this conversion ignores the
// earlier status.
TEST(AsciiToFloat, ConvertsEvenAfterAnEarlierStatus) {
  // A value whose scan failed is still stored with the digits gathered.
  nv_iostat = nv::kStatusBadNumber;
  nv::DecScan s = scan_of("42");
  EXPECT_EQ(42.0, *nv::ascii_to_float(&s));
}

struct LongCase {
  const char* text;
  std::int32_t value;
};

// Values are reduced modulo 2^32 and read as signed: 99999999999 - 23 * 4294967296 = 1215752191.
// Empty text and a lone sign give 0.
TEST(AsciiToLong, WrapsIn32Bits) {
  const LongCase cases[] = {
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"0", 0},
      {"123", 123},
      {"-123", -123},
      {"+77", 77},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"99999999999", 1215752191},
      {"000000000000000000000000000012", 12},
  };
  for (const LongCase& c : cases) {
    // A pending status would make every result 0, so it is cleared before each case.
    nv_iostat = 0;
    EXPECT_EQ(c.value, nv::ascii_to_long(c.text)) << c.text;
  }
  // With a status already set the digits are not converted: "55" gives 0.
  nv_iostat = nv::kStatusBadNumber;
  EXPECT_EQ(0, nv::ascii_to_long("55"));
}

struct IntCase {
  nv::FmtFlag kind;
  // Used only in failure messages; the conversion sees digits and n.
  const char* text;
  const char* digits;
  std::int32_t n;
  std::int32_t status;
  std::int64_t value;  // the element afterwards (its initial value 99 when refused)
};

class IntegerStore : public ::testing::TestWithParam<IntCase> {};

// The scaled value is tested against the kind's range before its fraction is cut off. So
// 2147483647.5 is refused although it would truncate to a value that fits, and -2147483648.4 is
// refused while -2147483647.9 becomes -2147483647.
TEST_P(IntegerStore, RangeTestsThenTruncates) {
  const IntCase& c = GetParam();
  nv_iostat = 0;
  set_kind(c.kind);
  nv::DecScan s = scan_of(c.digits);
  double saved = 0.0;
  std::int64_t got = 0;
  const double* mantissa = nv::ascii_to_float(&s);
  if (c.kind == nv::kFlagInt4) {
    // The element type has to match the flagged kind, so that index 1 lands on e[1]. The 7 in e[0]
    // shows a store at the wrong index, and the 99 in e[1] survives when the value is refused.
    std::int32_t e[2] = {7, 99};
    nv::store_numeric(mantissa, c.n, e, 1, 0, &saved);
    EXPECT_EQ(7, e[0]) << "neighbour element";
    got = e[1];
  } else if (c.kind == nv::kFlagInt2) {
    std::int16_t e[2] = {7, 99};
    nv::store_numeric(mantissa, c.n, e, 1, 0, &saved);
    EXPECT_EQ(7, e[0]) << "neighbour element";
    got = e[1];
  } else if (c.kind == nv::kFlagInt1) {
    std::int8_t e[2] = {7, 99};
    nv::store_numeric(mantissa, c.n, e, 1, 0, &saved);
    EXPECT_EQ(7, e[0]) << "neighbour element";
    got = e[1];
  } else {
    std::int64_t e[2] = {7, 99};
    nv::store_numeric(mantissa, c.n, e, 1, 0, &saved);
    got = e[1];
  }
  EXPECT_EQ(c.status, nv_iostat) << c.text;
  EXPECT_EQ(c.value, got) << c.text;
}

using nv::kFlagInt1;
using nv::kFlagInt2;
using nv::kFlagInt4;
using nv::kFlagInt8;
constexpr std::int32_t kRange = nv::kStatusOutOfRange;

// Each kind is tried on both sides of its limits, with and without a fraction. An infinity from
// 1E309 is refused like any other value out of range, while 0E5000 stays zero and is stored.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IntegerStore,
    ::testing::Values(IntCase{kFlagInt4, "2147483647", "2147483647", 0, 0, 2147483647},
                      IntCase{kFlagInt4, "2147483648", "2147483648", 0, kRange, 99},
                      IntCase{kFlagInt4, "-2147483648", "-2147483648", 0, 0, -2147483648LL},
                      IntCase{kFlagInt4, "-2147483649", "-2147483649", 0, kRange, 99},
                      IntCase{kFlagInt4, "2147483647.5", "21474836475", 1, kRange, 99},
                      IntCase{kFlagInt4, "-2147483648.5", "-21474836485", 1, kRange, 99},
                      IntCase{kFlagInt4, "-2147483648.4", "-21474836484", 1, kRange, 99},
                      IntCase{kFlagInt4, "-2147483647.9", "-21474836479", 1, 0, -2147483647},
                      IntCase{kFlagInt4, "3.99", "399", 2, 0, 3},
                      IntCase{kFlagInt4, "-3.99", "-399", 2, 0, -3},
                      IntCase{kFlagInt4, "-0.5", "-05", 1, 0, 0},
                      IntCase{kFlagInt4, "1E9", "1", -9, 0, 1000000000},
                      IntCase{kFlagInt4, "1E10", "1", -10, kRange, 99},
                      IntCase{kFlagInt4, "1E309", "1", -309, kRange, 99},
                      IntCase{kFlagInt4, "-1E309", "-1", -309, kRange, 99},
                      IntCase{kFlagInt4, "0E5000", "0", -5000, 0, 0},
                      IntCase{kFlagInt2, "32767", "32767", 0, 0, 32767},
                      IntCase{kFlagInt2, "32767.9", "327679", 1, kRange, 99},
                      IntCase{kFlagInt2, "-32767.9", "-327679", 1, 0, -32767},
                      IntCase{kFlagInt2, "32768", "32768", 0, kRange, 99},
                      IntCase{kFlagInt2, "-32768", "-32768", 0, 0, -32768},
                      IntCase{kFlagInt2, "-32768.5", "-327685", 1, kRange, 99},
                      IntCase{kFlagInt1, "127", "127", 0, 0, 127},
                      IntCase{kFlagInt1, "128", "128", 0, kRange, 99},
                      IntCase{kFlagInt1, "-128", "-128", 0, 0, -128},
                      IntCase{kFlagInt1, "-129", "-129", 0, kRange, 99},
                      // INTEGER(8)'s real forms: truncated below 2^63 in magnitude.
                      IntCase{kFlagInt8, "5", "5", 0, 0, 5},
                      IntCase{kFlagInt8, "-3.99", "-399", 2, 0, -3},
                      IntCase{kFlagInt8, "9.2E18", "92", -17, 0, 9200000000000000000LL},
                      IntCase{kFlagInt8, "-9.2E18", "-92", -17, 0, -9200000000000000000LL},
                      IntCase{kFlagInt8, "9.3E18", "93", -17, kRange, 99},
                      IntCase{kFlagInt8, "-9.3E18", "-93", -17, kRange, 99},
                      IntCase{kFlagInt8, "1E309", "1", -309, kRange, 99}));

// Overflow gives a signed infinity with status 0, where an integer kind would be refused. 16777217
// is 2^24 + 1, halfway between two singles, and goes to the even one, 16777216.
TEST(StoreNumeric, Real4RoundsTheDoubleToSingle) {
  struct Case {
    const char* digits;
    std::int32_t n;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {"01", 1, 0x3DCCCCCDu},                                // 0.1
      {"1", -39, 0x7F800000u},                               // 1E39: beyond the single range
      {"-1", -39, 0xFF800000u},     {"1", 45, 0x00000001u},  // 1E-45: the smallest subnormal
      {"1", 50, 0x00000000u},                                // 1E-50
      {"16777217", 0, 0x4B800000u},                          // a tie, to even
      {"-0", 0, 0x80000000u},
  };
  for (const Case& c : cases) {
    nv_iostat = 0;
    set_kind(nv::kFlagReal4);
    nv::DecScan s = scan_of(c.digits);
    // Neighbours on both sides: an eight-byte store into this four-byte element would spoil e[2].
    float e[3] = {1.0f, 2.0f, 3.0f};
    double saved = 0.0;
    nv::store_numeric(nv::ascii_to_float(&s), c.n, e, 1, 0, &saved);
    EXPECT_EQ(c.bits, std::bit_cast<std::uint32_t>(e[1])) << c.digits << " n=" << c.n;
    EXPECT_EQ(1.0f, e[0]);
    EXPECT_EQ(3.0f, e[2]);
    EXPECT_EQ(0, nv_iostat);
  }
}

TEST(StoreNumeric, SavesTheScaledValueOnlyForARepeat) {
  nv_iostat = 0;
  set_kind(nv::kFlagInt4);
  nv::DecScan s = scan_of("37");
  std::int32_t e = 0;
  double saved = -1.0;
  nv::store_numeric(nv::ascii_to_float(&s), 1, &e, 0, 0, &saved);
  // The repeat flag was 0, so the initial -1.0 must still be there.
  EXPECT_EQ(-1.0, saved);
  // The same scan is converted a second time, so the conversion must leave its digits intact. The
  // saved value is the scaled 3.7, not the 3 that the integer element receives.
  nv::store_numeric(nv::ascii_to_float(&s), 1, &e, 0, 1, &saved);
  EXPECT_EQ(3, e);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(3.7), std::bit_cast<std::uint64_t>(saved));
  // Saved before the range test, so a refused value is still the repeat value.
  nv::DecScan big = scan_of("5");
  // Marks the element, so that the refusal of 5E10 can be seen to leave it unchanged.
  e = 8;
  nv::store_numeric(nv::ascii_to_float(&big), -10, &e, 0, 1, &saved);
  EXPECT_EQ(kRange, nv_iostat);
  EXPECT_EQ(8, e);
  EXPECT_EQ(5e10, saved);
}

TEST(PowerOfTen, TableAgreesWithTheSquaringPower) {
  for (std::uint32_t n = 0; n < 40; ++n) {
    nv::Extended a = nv::power_of_ten(n);
    nv::Extended b = nv::dpowuw(10.0, static_cast<std::int32_t>(n));
    // An x87 extended value occupies ten bytes; the rest of its storage is padding with no defined
    // content, so comparing the full size could fail for equal values.
    EXPECT_EQ(0, std::memcmp(&a, &b, 10)) << n;
  }
  // The constant must be the exact limit: that power is still finite and the next one is infinite.
  nv::Extended top = nv::dpowuw(10.0, static_cast<std::int32_t>(nv::kMaxFinitePowerOfTen));
  nv::Extended over = nv::dpowuw(10.0, static_cast<std::int32_t>(nv::kMaxFinitePowerOfTen) + 1);
  const nv::Extended infinity = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(top < infinity);
  EXPECT_TRUE(infinity == over);
}

}  // namespace

namespace {

// The accumulation written as its extended-precision steps, one digit at a time.
double accumulate_in_extended(const std::string& digits) {
  double acc = 0.0;
  for (char c : digits) {
    nv::Extended scaled = 10.0 * static_cast<nv::Extended>(acc);
    // Narrowing to double after every digit is the point of the model; an accumulator kept in
    // extended precision would round at other places. For 9007199254740993 the last step gives
    // 2^53 + 1, a tie that narrows to 9007199254740992.
    acc = static_cast<double>(scaled + static_cast<nv::Extended>(c - '0'));
  }
  return acc;
}

// Mantissas of 15 to 30 digits, many near the points where the accumulation starts to round
// (2^53) and where its integer range ends (2^63): every one gives the extended steps' bits.
TEST(AsciiToFloat, AgreesWithTheExtendedStepsForLongMantissas) {
  // A fixed seed gives the same texts in every run. It must not be zero, because the shifts and
  // exclusive ors below would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Chosen boundaries: 2^53 + 1, 2^63 - 1 and 2^64 - 1 are among them, with neighbours and longer
  // mantissas.
  std::vector<std::string> texts = {
      "9007199254740993",     "9007199254740995",     "90071992547409935",
      "922337203685477580",   "9223372036854775799",  "9223372036854775807",
      "18446744073709551615", "99999999999999999999", "123456789012345678901234567890"};
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    // The remainder is 0 to 15, so lengths run from 15 to 30. Leading zeros can occur, which
    // leaves some mantissas with fewer significant digits.
    int length = 15 + static_cast<int>(next() % 16);
    for (int k = 0; k < length; ++k) t += static_cast<char>('0' + next() % 10);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    nv_iostat = 0;
    nv::DecScan s = scan_of(t);
    const double got = *nv::ascii_to_float(&s);
    // A fatal assertion, so that one wrong rounding step stops at the first bad text instead of
    // reporting thousands.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(accumulate_in_extended(t)),
              std::bit_cast<std::uint64_t>(got))
        << t;
  }
}

}  // namespace
