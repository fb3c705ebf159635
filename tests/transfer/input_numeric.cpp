// List-directed READ of numeric items: value syntax, integer range, separators and records.
#include <cstdint>
#include <string>

#include "input_fixture.h"
#include "units/units.h"

namespace {

using nvtest::bits;
using nvtest::ListInput;
using nvtest::read_list;

constexpr std::int32_t kBadNumber = 0x5870;
constexpr std::int32_t kNoSeparator = 0x586f;
constexpr std::int32_t kBadRepeat = 0x587d;
constexpr std::int32_t kOutOfRange = 0x40ad;
constexpr std::int32_t kUnchanged = -777;

struct IntCase {
  const char* file;
  std::int32_t status;
  std::int32_t value;
};

class Int4Read : public ListInput, public ::testing::WithParamInterface<IntCase> {};

// READ(3,*) N on a file holding the text; the status and N afterwards.
TEST_P(Int4Read, StatusAndValue) {
  const IntCase& c = GetParam();
  connect(c.file);
  std::int32_t n = kUnchanged;
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inint4(&n, 1); }}))
      << nvtest::escape(c.file);
  EXPECT_EQ(c.value, n) << nvtest::escape(c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Int4Read,
    ::testing::Values(IntCase{"5\r\n", 0, 5}, IntCase{"-12\r\n", 0, -12}, IntCase{"+7\r\n", 0, 7},
                      IntCase{"2147483647\r\n", 0, 2147483647},
                      IntCase{"2147483648\r\n", kOutOfRange, kUnchanged},
                      IntCase{"-2147483648\r\n", 0, -2147483647 - 1}, IntCase{"3.99\r\n", 0, 3},
                      IntCase{"-3.99\r\n", 0, -3}, IntCase{"-2.5\r\n", 0, -2},
                      IntCase{"1E9\r\n", 0, 1000000000},
                      IntCase{"1E10\r\n", kOutOfRange, kUnchanged}, IntCase{"1e2\r\n", 0, 100},
                      IntCase{"1d2\r\n", 0, 100}, IntCase{"25E-1\r\n", 0, 2},
                      IntCase{"1.5+3\r\n", 0, 1500}, IntCase{"15-1\r\n", 0, 1},
                      IntCase{"1*5\r\n", 0, 5}, IntCase{"0E5000\r\n", 0, 0},
                      IntCase{"000000000000000000000000000001\r\n", 0, 1},
                      IntCase{"1E2147483648\r\n", kOutOfRange, kUnchanged}));

INSTANTIATE_TEST_SUITE_P(BadInput, Int4Read,
                         ::testing::Values(
                             // The value is stored before the separator check.
                             IntCase{"5x\r\n", kNoSeparator, 5}, IntCase{"5;\r\n", kNoSeparator, 5},
                             IntCase{"1.5E3x\r\n", kNoSeparator, 1500},
                             // No digits at all: stored as zero.
                             IntCase{"x\r\n", kBadNumber, 0}, IntCase{".\r\n", kBadNumber, 0},
                             IntCase{"-\r\n", kBadNumber, 0}, IntCase{"+ 5\r\n", kBadNumber, 0},
                             IntCase{"0000000000000000000000000000001\r\n", kBadNumber, kUnchanged},
                             IntCase{"0*5\r\n", kBadRepeat, kUnchanged},
                             // Counts a 32-bit count cannot hold are refused like 0.
                             IntCase{"2147483648*5\r\n", kBadRepeat, kUnchanged},
                             IntCase{"4294967297*5\r\n", kBadRepeat, kUnchanged},
                             IntCase{"99999999999999999999*5\r\n", kBadRepeat, kUnchanged},
                             IntCase{"1.5E0000000000000000000000000000001\r\n", kBadNumber, 1}));

struct Int8Case {
  const char* file;
  std::int32_t status;
  std::int64_t value;
};

class Int8Read : public ListInput, public ::testing::WithParamInterface<Int8Case> {};

// READ(3,*) K with INTEGER(8) K: integer forms exact over the whole range, real forms as the
// other kinds read them.
TEST_P(Int8Read, StatusAndValue) {
  const Int8Case& c = GetParam();
  connect(c.file);
  std::int64_t k = kUnchanged;
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inint8(&k, 1); }}))
      << nvtest::escape(c.file);
  EXPECT_EQ(c.value, k) << nvtest::escape(c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Int8Read,
    ::testing::Values(Int8Case{"0\r\n", 0, 0}, Int8Case{"-0\r\n", 0, 0},
                      Int8Case{"105\r\n", 0, 105},
                      Int8Case{"9223372036854775807\r\n", 0, INT64_MAX},
                      Int8Case{"-9223372036854775808\r\n", 0, INT64_MIN},
                      Int8Case{"+9223372036854775807\r\n", 0, INT64_MAX},
                      // Odd values past 2^53: a double would lose the last digit.
                      Int8Case{"9007199254740993\r\n", 0, 9007199254740993},
                      Int8Case{"-9223372036854775807\r\n", 0, -9223372036854775807},
                      Int8Case{"4294967296\r\n", 0, 4294967296},
                      Int8Case{"000000000009223372036854775807\r\n", 0, INT64_MAX},
                      Int8Case{"9223372036854775808\r\n", kOutOfRange, kUnchanged},
                      Int8Case{"-9223372036854775809\r\n", kOutOfRange, kUnchanged},
                      Int8Case{"18446744073709551616\r\n", kOutOfRange, kUnchanged},
                      Int8Case{"99999999999999999999\r\n", kOutOfRange, kUnchanged},
                      // Real forms: converted, then truncated below 2^63.
                      Int8Case{"3.99\r\n", 0, 3}, Int8Case{"-2.5\r\n", 0, -2},
                      Int8Case{"1E18\r\n", 0, 1000000000000000000}, Int8Case{"1.5+3\r\n", 0, 1500},
                      Int8Case{"1E19\r\n", kOutOfRange, kUnchanged},
                      Int8Case{"-9.3E18\r\n", kOutOfRange, kUnchanged}, Int8Case{"1*-7\r\n", 0, -7},
                      Int8Case{"5 7\r\n", 0, 5}, Int8Case{"5,\r\n", 0, 5},
                      Int8Case{",5\r\n", 0, kUnchanged}));

INSTANTIATE_TEST_SUITE_P(
    BadInput, Int8Read,
    ::testing::Values(Int8Case{"5x\r\n", kNoSeparator, 5}, Int8Case{"x\r\n", kBadNumber, 0},
                      Int8Case{"-\r\n", kBadNumber, 0}, Int8Case{"+ 5\r\n", kBadNumber, 0},
                      Int8Case{"0000000000000000000000000000001\r\n", kBadNumber, kUnchanged},
                      Int8Case{"0*5\r\n", kBadRepeat, kUnchanged}));

TEST_F(ListInput, Integer8RepeatsStayExact) {
  connect("3*9223372036854775807 2*-9007199254740993\r\n");
  std::int64_t k[5] = {};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint8(k, 5); }}));
  EXPECT_EQ(INT64_MAX, k[0]);
  EXPECT_EQ(INT64_MAX, k[1]);
  EXPECT_EQ(INT64_MAX, k[2]);
  EXPECT_EQ(-9007199254740993, k[3]);
  EXPECT_EQ(-9007199254740993, k[4]);
}

TEST_F(ListInput, Integer8RepeatsCrossItemKinds) {
  // One repeated value reaches elements of several kinds, in both directions.
  connect("2*7 3*2.5 2*-4\r\n");
  std::int32_t n = 0;
  std::int64_t k[3] = {};
  double r = 0.0;
  std::int64_t m = 0;
  std::int32_t j = 0;
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(&n, 1); }, [&] { return nv_inint8(k, 3); },
                                 [&] { return nv_inrel8(&r, 1); }, [&] { return nv_inint8(&m, 1); },
                                 [&] { return nv_inint4(&j, 1); }}));
  EXPECT_EQ(7, n);
  EXPECT_EQ(7, k[0]);
  EXPECT_EQ(2, k[1]);
  EXPECT_EQ(2, k[2]);
  EXPECT_EQ(2.5, r);
  EXPECT_EQ(-4, m);
  EXPECT_EQ(-4, j);
}

TEST_F(ListInput, Integer8RepeatOfTextIsRefused) {
  connect("2*'ab'\r\n");
  char c[2] = {'x', 'x'};
  std::int64_t k = kUnchanged;
  EXPECT_EQ(kBadRepeat, read_list(kUnit, {[&] { return nv_inchr(c, 2, 1); },
                                          [&] { return nv_inint8(&k, 1); }}));
  EXPECT_EQ(kUnchanged, k);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Int4Read,
    ::testing::Values(IntCase{"  5\r\n", 0, 5}, IntCase{"\t5\r\n", 0, 5},
                      IntCase{"5 7 9\r\n", 0, 5}, IntCase{"5,7\r\n", 0, 5}, IntCase{"5/\r\n", 0, 5},
                      IntCase{"\r\n   \r\n\t\r\n5\r\n", 0,
                              5},          // empty and blank records are passed over
                      IntCase{"5", 0, 5},  // a last record without CR LF
                      IntCase{"\r\n5", 0, 5}, IntCase{"5\n7\n", 0, 5},
                      IntCase{"\n\n5\n", 0, 5},      // LF alone ends one
                      IntCase{"\n\r\n\r5\n", 0, 5},  // the three line ends mixed
                      // A CR alone ends a record; the byte after it is the next record's.
                      IntCase{"12\r7\r", 0, 12}, IntCase{"\r\r5\r", 0, 5},
                      IntCase{"\r\r\n12\r", 0, 12}, IntCase{"2*5\r7\r", 0, 5},
                      IntCase{",\r\n", 0, kUnchanged}, IntCase{"/\r\n", 0, kUnchanged},
                      IntCase{" , 5\r\n", 0, kUnchanged}, IntCase{"", -1, kUnchanged},
                      IntCase{"\r\n\r\n  ", -1, kUnchanged}));

struct RealCase {
  const char* file;
  std::int32_t status;
  std::uint64_t bits;
};

class Real8Read : public ListInput, public ::testing::WithParamInterface<RealCase> {};

TEST_P(Real8Read, StatusAndBits) {
  const RealCase& c = GetParam();
  connect(c.file);
  double x = 99.0;
  EXPECT_EQ(c.status, read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }}))
      << nvtest::escape(c.file);
  EXPECT_EQ(c.bits, bits(x)) << nvtest::escape(c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Real8Read,
    ::testing::Values(
        RealCase{"0.1\r\n", 0, 0x3FB999999999999Au}, RealCase{"1.5E3\r\n", 0, 0x4097700000000000u},
        RealCase{"9.999999999999999\r\n", 0, 0x4024000000000000u},
        RealCase{"3.3333333333333333\r\n", 0, 0x400AAAAAAAAAAAAAu},
        RealCase{"123456789012345678901234567890\r\n", 0, 0x45F8EE90FF6C373Du},
        RealCase{"1.2345678901234567\r\n", 0, 0x3FF3C0CA428C59FBu},
        RealCase{"-0\r\n", 0, 0x8000000000000000u}, RealCase{"1E309\r\n", 0, 0x7FF0000000000000u},
        RealCase{"1E-400\r\n", 0, 0u}, RealCase{"1E-310\r\n", 0, 0x000012688B70E62Bu},
        RealCase{"0E5000\r\n", 0, 0u}, RealCase{"-0.0e5000\r\n", 0, 0x8000000000000000u},
        RealCase{"-1E99999\r\n", 0, 0xFFF0000000000000u},
        // An exponent past 32 bits is refused, never wrapped into another value.
        RealCase{"1E4294967296\r\n", kOutOfRange, bits(99.0)},
        RealCase{"1E-2147483649\r\n", kOutOfRange, bits(99.0)},
        RealCase{"1.5+99999999999\r\n", kOutOfRange, bits(99.0)},
        RealCase{"1E-2147483648\r\n", 0, 0u}, RealCase{".5\r\n", 0, 0x3FE0000000000000u},
        RealCase{"5.\r\n", 0, 0x4014000000000000u}, RealCase{"1.5+3\r\n", 0, 0x4097700000000000u},
        RealCase{"1.5E\r\n", 0, 0x3FF8000000000000u}, RealCase{"1.5E+\r\n", 0, 0x3FF8000000000000u},
        RealCase{"1.5D-1\r\n", 0, 0x3FC3333333333333u}, RealCase{"3.7", 0, 0x400D99999999999Au},
        RealCase{"2*3.7\r\n", 0, 0x400D99999999999Au}, RealCase{"x\r\n", kBadNumber, 0u},
        RealCase{"1.5x\r\n", kNoSeparator, 0x3FF8000000000000u}));

// 2*5 and the like spread one value over several items; the kinds may differ.
TEST_F(ListInput, RepeatCountsSpreadOneValue) {
  connect("2*3.7 2*40000 3* 9 2*5\r\n");
  std::int32_t i4 = kUnchanged, j4 = kUnchanged, k4 = kUnchanged, m4 = kUnchanged;
  std::int32_t p4 = kUnchanged;
  std::int16_t i2 = 1;
  double x = 99.0;
  std::int32_t nulls[3] = {11, 12, 13};
  EXPECT_EQ(
      0, read_list(kUnit, {[&] { return nv_inint4(&i4, 1); }, [&] { return nv_inrel8(&x, 1); },
                           [&] { return nv_inint4(&j4, 1); }, [&] { return nv_inint2(&i2, 1); },
                           [&] { return nv_inint4(nulls, 3); }, [&] { return nv_inint4(&k4, 1); },
                           [&] { return nv_inint4(&m4, 1); }, [&] { return nv_inint4(&p4, 1); }}));
  EXPECT_EQ(3, i4);
  EXPECT_EQ(0x400D99999999999Au, bits(x));
  EXPECT_EQ(40000, j4);
  EXPECT_EQ(-25536, i2);  // the repeat stores the truncation's low 16 bits, unchecked
  EXPECT_EQ(11, nulls[0]);
  EXPECT_EQ(12, nulls[1]);
  EXPECT_EQ(13, nulls[2]);
  EXPECT_EQ(9, k4);
  EXPECT_EQ(5, m4);
  EXPECT_EQ(5, p4);
}

TEST_F(ListInput, ARepeatCountWithinOneItemAndDroppedAtTheEnd) {
  connect("3*2.5\r\n7\r\n");
  float r[2] = {0, 0};
  std::int8_t b = 0;
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inrel4(r, 2); }}));
  EXPECT_EQ(2.5f, r[0]);
  EXPECT_EQ(2.5f, r[1]);
  // The third repeat is dropped with the statement; the next READ starts at the next record.
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint1(&b, 1); }}));
  EXPECT_EQ(7, b);
}

// Truncation of a repeated value beyond any integer never reaches undefined behaviour: it is
// the x87's integer indefinite, whose low bits are zero.
TEST_F(ListInput, RepeatedValuesOutOfRangeGiveIndefiniteLowBits) {
  connect("3*1E300\r\n2*-1E309\r\n2*1E10\r\n");
  double x = 0;
  std::int32_t i4 = 1;
  std::int16_t i2 = 2;
  std::int8_t i1 = 3;
  EXPECT_EQ(0,
            read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inint4(&i4, 1); },
                              [&] { return nv_inint2(&i2, 1); }}));
  EXPECT_EQ(1e300, x);
  EXPECT_EQ(0, i4);
  EXPECT_EQ(0, i2);
  EXPECT_EQ(
      0, read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inint1(&i1, 1); }}));
  EXPECT_EQ(0, i1);
  EXPECT_EQ(
      0, read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inint4(&i4, 1); }}));
  EXPECT_EQ(1410065408, i4);  // 10^10 in 64 bits, its low 32 bits
}

TEST_F(ListInput, NullValuesLeaveItemsUnchanged) {
  connect("1,,3\r\n1,\r\n2\r\n4 5 / 6\r\n");
  std::int32_t a[3] = {-1, -2, -3};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(a, 3); }}));
  EXPECT_EQ(1, a[0]);
  EXPECT_EQ(-2, a[1]);
  EXPECT_EQ(3, a[2]);
  // A comma at the end of a record adds no null value.
  std::int32_t b[2] = {-1, -2};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(b, 2); }}));
  EXPECT_EQ(1, b[0]);
  EXPECT_EQ(2, b[1]);
  // After a slash every later item of the statement is null.
  std::int32_t c[2] = {-1, -2};
  std::int32_t d = -9;
  EXPECT_EQ(0,
            read_list(kUnit, {[&] { return nv_inint4(c, 2); }, [&] { return nv_inint4(&d, 1); }}));
  EXPECT_EQ(4, c[0]);
  EXPECT_EQ(5, c[1]);
  EXPECT_EQ(-9, d);
}

TEST_F(ListInput, ExponentLetterWithoutDigitsEndsTheValue) {
  connect("1.5E 3\r\n1.5E\r\n");
  double x = 0, y = 0;
  EXPECT_EQ(0,
            read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inrel8(&y, 1); }}));
  EXPECT_EQ(1.5, x);
  EXPECT_EQ(3.0, y);
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }}));
  EXPECT_EQ(1.5, x);
}

// The application's shape: the count, then one value per READ, each on its own record.
TEST_F(ListInput, CountThenOneValuePerRecord) {
  connect("3\r\n1.5 extra\r\n\r\n  -2.25,9\r\n0.1");
  std::int32_t n = 0;
  double v[3] = {0, 0, 0};
  ASSERT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(&n, 1); }}));
  ASSERT_EQ(3, n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(0, read_list(kUnit, {[&] { return nv_inrel8(&v[i], 1); }})) << i;
  }
  EXPECT_EQ(1.5, v[0]);
  EXPECT_EQ(-2.25, v[1]);
  EXPECT_EQ(0x3FB999999999999Au, bits(v[2]));
  double after = 42.0;
  EXPECT_EQ(-1, read_list(kUnit, {[&] { return nv_inrel8(&after, 1); }}));
  EXPECT_EQ(42.0, after);
}

TEST_F(ListInput, ValuesRunOverRecordsWithinOneStatement) {
  connect("5\r\n\r\n7\r\n");
  std::int32_t a = 0, b = 0, c = 33;
  EXPECT_EQ(-1,
            read_list(kUnit, {[&] { return nv_inint4(&a, 1); }, [&] { return nv_inint4(&b, 1); },
                              [&] { return nv_inint4(&c, 1); }}));
  EXPECT_EQ(5, a);
  EXPECT_EQ(7, b);
  EXPECT_EQ(33, c);
}

TEST_F(ListInput, LineFeedsAloneEndRecords) {
  // Each READ takes its line's first value and skips the rest of that line only; a value
  // continues onto the next line only as the next value, whatever the line ends are.
  connect("5 6\n7\r\n8,\n9\r");
  std::int32_t n = 0;
  for (std::int32_t expected : {5, 7, 8, 9}) {
    EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(&n, 1); }}));
    EXPECT_EQ(expected, n);
  }
  EXPECT_EQ(-1, read_list(kUnit, {[&] { return nv_inint4(&n, 1); }}));
  std::int32_t two[2] = {0, 0};
  connect("1\n2\n", kUnit + 1);
  EXPECT_EQ(0, read_list(kUnit + 1, {[&] { return nv_inint4(two, 2); }}));
  EXPECT_EQ(1, two[0]);
  EXPECT_EQ(2, two[1]);
}

TEST_F(ListInput, Integer8ItemsReadListDirectedNumbers) {
  connect("105 -3\r\n");
  std::int64_t big[2] = {3, 3};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint8(big, 2); }}));
  EXPECT_EQ(105, big[0]);
  EXPECT_EQ(-3, big[1]);
}

TEST_F(ListInput, SmallIntegerRanges) {
  connect("127 -128 128\r\n32767 -32768 -32769\r\n");
  std::int8_t b[3] = {0, 0, 9};
  EXPECT_EQ(kOutOfRange, read_list(kUnit, {[&] { return nv_inint1(b, 3); }}));
  EXPECT_EQ(127, b[0]);
  EXPECT_EQ(-128, b[1]);
  EXPECT_EQ(9, b[2]);
  std::int16_t h[3] = {0, 0, 9};
  EXPECT_EQ(kOutOfRange, read_list(kUnit, {[&] { return nv_inint2(h, 3); }}));
  EXPECT_EQ(32767, h[0]);
  EXPECT_EQ(-32768, h[1]);
  EXPECT_EQ(9, h[2]);
}

TEST_F(ListInput, AFailedItemStopsTheStatementAndKeepsTheFirstStatus) {
  connect("5x 7\r\n8\r\n");
  std::int32_t a = 0, b = -1;
  EXPECT_EQ(kNoSeparator,
            read_list(kUnit, {[&] { return nv_inint4(&a, 1); }, [&] { return nv_inint4(&b, 1); }}));
  EXPECT_EQ(5, a);
  EXPECT_EQ(-1, b);
  // The bad record was finished: the next READ starts at the following one.
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(&b, 1); }}));
  EXPECT_EQ(8, b);
}

// Values placed across the 8192-byte window boundary: the repeat-count probe then steps back
// over the window start, or keeps its scan when it stayed inside the window.
TEST_F(ListInput, ValuesAcrossTheBufferWindow) {
  for (int pad = 8180; pad <= 8196; ++pad) {
    SCOPED_TRACE(pad);
    connect(std::string(static_cast<std::size_t>(pad), ' ') + "1234.25 2*17 31+1\r\n",
            10 + (pad - 8180));
    const std::int32_t unit = 10 + (pad - 8180);
    double x = 0;
    std::int32_t a[3] = {0, 0, 0};
    double y = 0;
    ASSERT_EQ(0, read_list(unit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inint4(a, 2); },
                                  [&] { return nv_inrel8(&y, 1); }}));
    EXPECT_EQ(1234.25, x);
    EXPECT_EQ(17, a[0]);
    EXPECT_EQ(17, a[1]);
    EXPECT_EQ(310.0, y);
  }
}

// Lines ended by a CR alone with the CR at every place around the window's end: the probe
// steps back over the CR into the window before, and the next line's first byte stays.
TEST_F(ListInput, CarriageReturnLinesAcrossTheBufferWindow) {
  for (int pad = 8186; pad <= 8192; ++pad) {
    SCOPED_TRACE(pad);
    const std::int32_t unit = 10 + (pad - 8186);
    connect(std::string(static_cast<std::size_t>(pad), ' ') + "12\r15\r2*7\r", unit);
    std::int32_t n = 0, m = 0, r[2] = {0, 0};
    ASSERT_EQ(0, read_list(unit, {[&] { return nv_inint4(&n, 1); }}));
    ASSERT_EQ(0, read_list(unit, {[&] { return nv_inint4(&m, 1); }}));
    ASSERT_EQ(0, read_list(unit, {[&] { return nv_inint4(r, 2); }}));
    EXPECT_EQ(12, n);
    EXPECT_EQ(15, m);
    EXPECT_EQ(7, r[1]);
  }
}

// The largest count is a count like any other; one past it spreads nothing.
TEST_F(ListInput, RepeatCountsAtThe32BitLimit) {
  connect("2147483647*5 7\r\n000000000000000000000000000003*4\r\n4294967297*5 7\r\n");
  std::int32_t a[3] = {0, 0, 0};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(a, 3); }}));
  EXPECT_EQ(5, a[0]);
  EXPECT_EQ(5, a[2]);
  std::int32_t b[3] = {0, 0, 0};
  EXPECT_EQ(0, read_list(kUnit, {[&] { return nv_inint4(b, 3); }}));
  EXPECT_EQ(4, b[2]);
  std::int32_t c[3] = {1, 2, 3};
  EXPECT_EQ(kBadRepeat, read_list(kUnit, {[&] { return nv_inint4(c, 3); }}));
  EXPECT_EQ(1, c[0]);
  EXPECT_EQ(2, c[1]);
  EXPECT_EQ(3, c[2]);
}

// A value of more than 30 digits is reported at its 31st digit, inside its own record,
// wherever the record lies in the file.
TEST_F(ListInput, TooManyDigitsReportTheirColumnInTheRecord) {
  const std::string digits31 = "1234567890123456789012345678901";
  struct Case {
    const char* name;
    std::string file;
    std::int32_t values_before;  // records read first, one value each
    std::int32_t position;
  };
  const Case cases[] = {
      {"first record", digits31 + "\r\n", 0, 31},
      {"second record", "1\r\n" + digits31 + "\r\n", 1, 31},
      {"after a CR-only record", "1\r" + digits31 + "\r", 1, 31},
      {"after blanks", "1\r\n  " + digits31 + " 7\r\n", 1, 33},
  };
  std::int32_t unit = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(c.file, ++unit);
    double x = 0;
    for (std::int32_t r = 0; r < c.values_before; ++r) {
      ASSERT_EQ(0, read_list(unit, {[&] { return nv_inrel8(&x, 1); }}));
    }
    EXPECT_EQ(kBadNumber, read_list(unit, {[&] { return nv_inrel8(&x, 1); }}));
    EXPECT_EQ(c.position, nv::nv_err_position);
  }
}

}  // namespace
