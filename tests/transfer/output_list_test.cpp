// List-directed WRITE statements: the edit forms of each item type, the margin check, DELIM=
// and the record texts on a file and on the console.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "output_capture.h"

namespace {

using nvtest::begin_list_write;
using nvtest::kFileUnit;

constexpr std::int32_t kConsole = -32762;

struct Real8Case {
  const char* what;
  std::uint64_t bits;
  const char* expected;
};

TEST(ListOutput, Real8Forms) {
  // Expectations marked "derived" follow the editing by hand in long double from the exact
  // double (estimate X, s = 15 - X, working = round_to_double(x * 10^s), R = trunc of
  // round_to_double(|working| + 0.5)); where exact decimal rounding differs it is said.
  const Real8Case cases[] = {
      {"1.5", std::bit_cast<std::uint64_t>(1.5), "    1.50000000000000     "},
      {"-2.0", std::bit_cast<std::uint64_t>(-2.0), "   -2.00000000000000     "},
      {"0.1: estimate -1, the carry corrects it", std::bit_cast<std::uint64_t>(0.1),
       "   0.100000000000000     "},
      {"999999999999999.9 rounds to 16 digits", std::bit_cast<std::uint64_t>(999999999999999.9),
       "   0.100000000000000D+016"},
      {"1.0E+20", std::bit_cast<std::uint64_t>(1.0e20), "   0.100000000000000D+021"},
      {"1.0E-5", std::bit_cast<std::uint64_t>(1.0e-5), "   0.100000000000000D-004"},
      {"0", 0, "   0.000000000000000     "},
      {"-0.0: no sign", 0x8000000000000000ull, "   0.000000000000000     "},
      {"infinity", 0x7FF0000000000000ull, "*************************"},
      {"-infinity", 0xFFF0000000000000ull, "*************************"},
      {"NaN", 0x7FF8000000000000ull, "*************************"},
      {"999999999999999.0: fifteen digits before the point",
       std::bit_cast<std::uint64_t>(999999999999999.0), "    999999999999999.     "},
      {"1.0E+15 needs 16 digits: exponent form", std::bit_cast<std::uint64_t>(1.0e15),
       "   0.100000000000000D+016"},
      {"0.01", std::bit_cast<std::uint64_t>(0.01), "   0.100000000000000D-001"},
      {"123456.7", std::bit_cast<std::uint64_t>(123456.7), "    123456.700000000     "},
      // derived: below 10 by one ulp; 9.99999999999999822 x 10^14 = 999999999999999.82 stores as
      // 999999999999999.875, + 0.5 gives 10^15: the carry makes it 10.
      {"largest double below 10", 0x4023FFFFFFFFFFFFull, "    10.0000000000000     "},
      // derived: below 0.1 by one ulp; X = -1, x 10^16 = 999999999999999.92 stores as
      // 999999999999999.875, the carry gives 0.1.
      {"largest double below 0.1", 0x3FB9999999999999ull, "   0.100000000000000     "},
      // derived: 1e23 is 9.999999999999999161e22, X = 23; / 10^8 stores as 999999999999999.875,
      // the carry gives exponent 24.
      {"1.0E+23", std::bit_cast<std::uint64_t>(1.0e23), "   0.100000000000000D+024"},
      // derived: 0.10000123456789067 has X = -1 (one too small); 16 digits are generated,
      // 1000012345678906.75 + 0.5 -> 1000012345678907, and the sixteenth is dropped unrounded
      // (exact rounding to 15 digits would end in 891).
      {"estimate one too small: last digit dropped", 0x3FB999AE500759E0ull,
       "   0.100001234567890     "},
      // derived: X = -62, s = 77; working stores as 592036355848781.5, t = ...782.0
      // (exact rounding: 592036355848781).
      {"5.920363558487814e-63", 0x33037BE57C7DE17Full, "   0.592036355848782D-062"},
      // derived: X = 147, s = -132; working stores as 766761275070666.5, t = ...667.0
      // (exact rounding: ...666).
      {"7.667612750706665e+146", 0x5E6EB3D035002028ull, "   0.766761275070667D+147"},
      // derived: X = 300, s = -285; working 135370256439798.5, t = ...799.0 (exact: ...798).
      {"1.353702564397985e+299", 0x7E09DFA6E7BFAB98ull, "   0.135370256439799D+300"},
      // derived: X = -307, s = 322 > 307: x 1e307, then x 10^15; working 222507385850720.125.
      {"smallest normal", 0x0010000000000000ull, "   0.222507385850720D-307"},
      // derived: X = 309, s = -294; working 179769313486231.5625, t = ...232.0625.
      {"largest double", 0x7FEFFFFFFFFFFFFFull, "   0.179769313486232D+309"},
      // derived: X = -323, s = 338: x 1e307 then x 10^31; working 494065645841246.5625.
      {"smallest subnormal", 0x0000000000000001ull, "   0.494065645841247D-323"},
      // derived: X = -307; working 222507385850720.09375.
      {"largest subnormal", 0x000FFFFFFFFFFFFFull, "   0.222507385850720D-307"},
  };
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const Real8Case& c : cases) {
    begin_list_write(kFileUnit);
    const double v = std::bit_cast<double>(c.bits);
    EXPECT_EQ(nv_otrel8(&v, 1), 0) << c.what;
    EXPECT_EQ(nv_otdnf(), 0) << c.what;
  }
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_BYTES_EQ(cases[i].expected, records[i]) << cases[i].what;
  }
}

TEST(ListOutput, OtherItemTypes) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const std::vector<std::pair<std::function<std::int32_t()>, const char*>> cases = {
      {[] {
         const float v = 1.5f;
         return nv_otrel4(&v, 1);
       },
       "    1.50000    "},
      {[] {
         const float v = 1.0e20f;
         return nv_otrel4(&v, 1);
       },
       "   0.100000E+21"},
      {[] {
         const float v = 0.1f;
         return nv_otrel4(&v, 1);
       },
       "   0.100000    "},
      {[] {
         const float v = std::numeric_limits<float>::infinity();
         return nv_otrel4(&v, 1);
       },
       "***************"},
      {[] {
         const std::int32_t v = 0;
         return nv_otint4(&v, 1);
       },
       "           0"},
      {[] {
         const std::int32_t v = INT32_MIN;
         return nv_otint4(&v, 1);
       },
       " -2147483648"},
      {[] {
         const std::int16_t v = -32768;
         return nv_otint2(&v, 1);
       },
       " -32768"},
      {[] {
         const std::int8_t v = -128;
         return nv_otint1(&v, 1);
       },
       " -128"},
      {[] {
         const std::int32_t v = 0x100;
         return nv_otlog4(&v, 1);
       },
       " F"},
      {[] {
         const std::uint8_t v = 1;
         return nv_otlog1(&v, 1);
       },
       " T"},
      {[] {
         const double v[2] = {1.5, -2.0};
         return nv_otcmx16(v, 1);
       },
       " (1.50000000000000,-2.00000000000000)"},
      {[] {
         const double v[2] = {1.0e20, 0.0};
         return nv_otcmx16(v, 1);
       },
       " (0.100000000000000D+021,0.000000000000000)"},
      {[] {
         const float v[2] = {0.1f, -1.0e20f};
         return nv_otcmx8(v, 1);
       },
       " (0.100000,-0.100000E+21)"},
      // Two items run together: each numeric field brings its own blanks.
      {[] {
         const std::int32_t i = 7;
         const double v[2] = {1.5, -2.0};
         nv_otint4(&i, 1);
         return nv_otrel8(v, 2);
       },
       "           7    1.50000000000000        -2.00000000000000     "},
      {[] { return nv_otchr("abcd", 2, 2); }, "abcd"},
  };
  for (const auto& c : cases) {
    begin_list_write(kFileUnit);
    EXPECT_EQ(c.first(), 0) << c.second;
    EXPECT_EQ(nv_otdnf(), 0) << c.second;
  }
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_BYTES_EQ(cases[i].second, records[i]);
}

// INTEGER(8) in 21 columns: 19 digits, a sign and one blank, as 12 holds INTEGER*4's 10.
TEST(ListOutput, Integer8Values) {
  struct Int8Case {
    std::int64_t value;
    const char* expected;
  };
  const Int8Case cases[] = {
      {INT64_MIN, " -9223372036854775808"},  {INT64_MAX, "  9223372036854775807"},
      {0, "                    0"},          {-1, "                   -1"},
      {4294967296, "           4294967296"}, {-2147483649, "          -2147483649"},
  };
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const Int8Case& c : cases) {
    begin_list_write(kFileUnit);
    EXPECT_EQ(nv_otint8(&c.value, 1), 0);
    EXPECT_EQ(nv_otdnf(), 0);
  }
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_BYTES_EQ(cases[i].expected, records[i]);
}

TEST(ListOutput, Integer8ArrayBesideOtherKinds) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  begin_list_write(kFileUnit);
  const std::int32_t n = 5;
  const std::int64_t v[2] = {INT64_MIN, 6};
  EXPECT_EQ(nv_otint4(&n, 1), 0);
  EXPECT_EQ(nv_otint8(v, 2), 0);
  EXPECT_EQ(nv_otdnf(), 0);
  EXPECT_BYTES_EQ("           5 -9223372036854775808                    6",
                  nvtest::without_line_ends(unit.bytes()));
}

TEST(ListOutput, ItemsDoNothingAfterAFailure) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  begin_list_write(kFileUnit);
  // The statement's first failure, as an item that no edit takes would set it.
  nv::nv_set_iostat(nv::kStatusBadKind);
  const std::int64_t big = 1;
  EXPECT_EQ(nv_otint8(&big, 1), nv::kStatusBadKind);
  const std::int32_t i = 3;
  EXPECT_EQ(nv_otint4(&i, 1), nv::kStatusBadKind);
  EXPECT_EQ(nv_otchr("xyz", 3, 1), nv::kStatusBadKind);
  EXPECT_EQ(nv_otdnf(), nv::kStatusBadKind);
  EXPECT_BYTES_EQ("", nvtest::without_line_ends(unit.bytes()));
}

// ---- Records on a file -------------------------------------------------------------------

TEST(ListOutput, FileRecordsOfTheApplication) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const std::int32_t n = 3;
  begin_list_write(kFileUnit);
  nv_otint4(&n, 1);
  ASSERT_EQ(nv_otdnf(), 0);
  const double pairs[][2] = {{1.5, 3.0}, {-2.0, -4.0}, {0.1, 0.2}, {1.0e20, 2.0e20}, {0.0, 0.0}};
  for (const auto& p : pairs) {
    begin_list_write(kFileUnit);
    if (nv_otrel8(&p[0], 1) == 0) nv_otrel8(&p[1], 1);
    ASSERT_EQ(nv_otdnf(), 0);
  }
  EXPECT_BYTES_EQ(
      "           3\r\n"
      "    1.50000000000000         3.00000000000000     \r\n"
      "   -2.00000000000000        -4.00000000000000     \r\n"
      "   0.100000000000000        0.200000000000000     \r\n"
      "   0.100000000000000D+021   0.200000000000000D+021\r\n"
      "   0.000000000000000        0.000000000000000     \r\n",
      unit.bytes());
}

TEST(ListOutput, FileMarginStartsTheFourthValueAnew) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const double v[4] = {1.0, 2.0, 3.0, 4.0};
  begin_list_write(kFileUnit);
  ASSERT_EQ(nv_otrel8(v, 4), 0);
  ASSERT_EQ(nv_otdnf(), 0);
  // 75 + 25 > 80: the continuation record has no leading blank.
  EXPECT_BYTES_EQ(
      "    1.00000000000000         2.00000000000000         3.00000000000000     \r\n"
      "    4.00000000000000     \r\n",
      unit.bytes());
}

// An INTEGER*4 item (12 columns) and a character item: 68 characters end the record exactly at
// its 80th column and stay on it; 69 go into a record of their own.
struct MarginFit {
  std::int32_t length;
  bool splits;
};
constexpr MarginFit kMarginFits[] = {{68, false}, {69, true}};

TEST(ListOutput, FileRecordEndingAtTheMarginStaysWhole) {
  for (const MarginFit& c : kMarginFits) {
    nvtest::FileUnit unit;
    ASSERT_EQ(unit.open_status(), 0);
    const std::int32_t i = 7;
    const std::string text(static_cast<std::size_t>(c.length), 'm');
    begin_list_write(kFileUnit);
    ASSERT_EQ(nv_otint4(&i, 1), 0);
    ASSERT_EQ(nv_otchr(text.data(), c.length, 1), 0);
    ASSERT_EQ(nv_otdnf(), 0);
    EXPECT_BYTES_EQ("           7" + std::string(c.splits ? "\r\n" : "") + text + "\r\n",
                    unit.bytes())
        << c.length;
  }
}

TEST(ListOutput, LongCharacterItemGoesWholeIntoANewRecord) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const std::string long_text(100, 'x');
  const std::int32_t i = 1;
  begin_list_write(kFileUnit);
  nv_otint4(&i, 1);
  ASSERT_EQ(nv_otchr(long_text.data(), 100, 1), 0);
  nv_otchr("yz", 2, 1);
  ASSERT_EQ(nv_otdnf(), 0);
  // After it the column is 100, so the next item starts another record.
  EXPECT_BYTES_EQ("           1\r\n" + long_text + "\r\nyz\r\n", unit.bytes());
}

TEST(ListOutput, DelimitedCharacterItems) {
  struct DelimCase {
    const char* delim;
    const char* expected;
  };
  const DelimCase cases[] = {
      {nullptr, "it's \"so\""},
      {"APOSTROPHE", "'it''s \"so\"'"},
      {"QUOTE", "\"it's \"\"so\"\"\""},
      {"NONE", "it's \"so\""},
  };
  for (const DelimCase& c : cases) {
    nvtest::FileUnit unit(c.delim);
    ASSERT_EQ(unit.open_status(), 0) << (c.delim ? c.delim : "none");
    begin_list_write(kFileUnit);
    const std::string text = "it's \"so\"";
    ASSERT_EQ(nv_otchr(text.data(), static_cast<std::int32_t>(text.size()), 1), 0);
    ASSERT_EQ(nv_otdnf(), 0);
    EXPECT_BYTES_EQ(std::string(c.expected) + "\r\n", unit.bytes()) << (c.delim ? c.delim : "");
  }
}

TEST(ListOutput, CharacterItemLongerThanTheWidthField) {
  // The edit record's width is 16-bit: an item past 32767 characters is still written whole.
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  const std::string text(40000, 'q');
  begin_list_write(kFileUnit);
  ASSERT_EQ(nv_otchr(text.data(), static_cast<std::int32_t>(text.size()), 1), 0);
  ASSERT_EQ(nv_otdnf(), 0);
  EXPECT_EQ(unit.bytes(), text + "\r\n");
}

// ---- Records on the console --------------------------------------------------------------

TEST(ListOutput, ConsoleRecordsOfTheApplication) {
  const std::string out = nvtest::console_bytes([] {
    const std::int32_t n = 3;
    begin_list_write(kConsole);
    if (nv_otchr("n=", 2, 1) == 0) nv_otint4(&n, 1);
    nv_otdnf();
    const double values[] = {1.5, -2.0, 0.1, 1.0e20, 1.0e-5};
    for (std::int32_t i = 1; i <= 5; ++i) {
      begin_list_write(kConsole);
      if (nv_otint4(&i, 1) == 0) nv_otrel8(&values[i - 1], 1);
      nv_otdnf();
    }
  });
  // Each record's carriage-control blank becomes the CR LF before it; the last line is ended
  // when the stop closes the unit.
  EXPECT_BYTES_EQ(
      "\r\nn=           3"
      "\r\n           1    1.50000000000000     "
      "\r\n           2   -2.00000000000000     "
      "\r\n           3   0.100000000000000     "
      "\r\n           4   0.100000000000000D+021"
      "\r\n           5   0.100000000000000D-004"
      "\r\n",
      out);
}

TEST(ListOutput, ConsoleMarginStartsTheFourthValueAnew) {
  const std::string out = nvtest::console_bytes([] {
    const double v[5] = {1.0, 2.0, 3.0, 4.0, 5.0};
    begin_list_write(kConsole);
    nv_otrel8(v, 5);
    nv_otdnf();
  });
  // Column 76 + 25 > 81: the continuation record gets its own carriage-control blank.
  EXPECT_BYTES_EQ(
      "\r\n    1.00000000000000         2.00000000000000         3.00000000000000     "
      "\r\n    4.00000000000000         5.00000000000000     \r\n",
      out);
}

TEST(ListOutput, ConsoleRecordEndingAtTheMarginStaysWhole) {
  // The carriage-control blank takes the first column, so the margin is one further.
  for (const MarginFit& c : kMarginFits) {
    const std::string text(static_cast<std::size_t>(c.length), 'm');
    const std::string out = nvtest::console_bytes([&] {
      const std::int32_t i = 7;
      begin_list_write(kConsole);
      if (nv_otint4(&i, 1) == 0) nv_otchr(text.data(), c.length, 1);
      nv_otdnf();
    });
    EXPECT_BYTES_EQ("\r\n           7" + std::string(c.splits ? "\r\n" : "") + text + "\r\n", out)
        << c.length;
  }
}

TEST(ListOutput, ConsoleLiteralOnly) {
  const std::string out = nvtest::console_bytes([] {
    begin_list_write(kConsole);
    nv_otchr("n=", 2, 1);
    nv_otdnf();
  });
  EXPECT_BYTES_EQ("\r\nn=\r\n", out);
}

}  // namespace
