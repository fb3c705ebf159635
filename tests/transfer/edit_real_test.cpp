// Real editing (E, D, ES, EN, F, G) of single elements, written through a real file unit.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "output_capture.h"

namespace {

using nv::EditFmt;

EditFmt fmt(std::uint8_t kind, int w, int d, char letter = 0, int e = 2, int k = 0) {
  return EditFmt{kind,   static_cast<std::int16_t>(w), static_cast<std::int16_t>(d),
                 letter, static_cast<std::int16_t>(e), static_cast<std::int16_t>(k)};
}

// One WRITE whose single element is edited by f; returns the status after the edit.
std::int32_t edit_real8(const EditFmt& f, double value) {
  nvtest::begin_list_write(nvtest::kFileUnit);
  nv::edit_output(nv::nv_curfcb, f, nv::kFlagReal8, &value);
  const std::int32_t status = nv::nv_iostat;
  nv_otdnf();
  return status;
}

struct Case {
  const char* what;
  EditFmt f;
  double value;
  const char* expected;
};

void expect_records(const std::vector<Case>& cases) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const Case& c : cases) EXPECT_EQ(edit_real8(c.f, c.value), 0) << c.what;
  const std::vector<std::string> records = unit.records();
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_BYTES_EQ(cases[i].expected, records[i]) << cases[i].what;
  }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EditReal, WorkedExamples) {
  expect_records({
      {"E10.3 1.5", fmt(nv::kEditE, 10, 3), 1.5, " 0.150E+01"},
      {"E12.4 -0.000123", fmt(nv::kEditE, 12, 4), -0.000123, " -0.1230E-03"},
      {"1P E10.3 1.5", fmt(nv::kEditE, 10, 3, 0, 2, 1), 1.5, " 1.500E+00"},
      {"F5.2 0.006", fmt(nv::kEditF, 5, 2), 0.006, " 0.01"},
      {"F5.2 -0.001: no minus sign", fmt(nv::kEditF, 5, 2), -0.001, " 0.00"},
      {"F6.1 -0.05", fmt(nv::kEditF, 6, 1), -0.05, "  -0.1"},
      {"F4.0 2.5", fmt(nv::kEditF, 4, 0), 2.5, "  3."},
      {"F30.20 0.1: pad digits", fmt(nv::kEditF, 30, 20), 0.1, "        0.10000000000000000000"},
      {"G10.3 1234.0", fmt(nv::kEditG, 10, 3), 1234.0, " 0.123E+04"},
      {"G10.3 12.3", fmt(nv::kEditG, 10, 3), 12.3, "  12.3    "},
      {"G10.3 0.0", fmt(nv::kEditG, 10, 3), 0.0, " 0.000    "},
      {"F10.3 -0.0", fmt(nv::kEditF, 10, 3), -0.0, "     0.000"},
      {"F10.3 -1.0E-30", fmt(nv::kEditF, 10, 3), -1.0e-30, "     0.000"},
  });
}

TEST(EditReal, ExponentForms) {
  expect_records({
      {"D10.3: default letter D", fmt(nv::kEditD, 10, 3), 1.5, " 0.150D+01"},
      {"E10.3 of 1e100: no letter, three digits", fmt(nv::kEditE, 10, 3), 1e100, " 0.100+101"},
      {"E9.2E3: letter and e digits", fmt(nv::kEditE, 9, 2, 'E', 3), 1.5, "0.15E+001"},
      {"E8.3: no room for the leading 0", fmt(nv::kEditE, 8, 3), 1.5, ".150E+01"},
      {"E7.3: too narrow", fmt(nv::kEditE, 7, 3), 1.5, "*******"},
      {"E10.3E1 of 1e20: exponent needs 2 digits", fmt(nv::kEditE, 10, 3, 'E', 1), 1e20,
       "**********"},
      {"-1P E10.3: a zero after the point", fmt(nv::kEditE, 10, 3, 0, 2, -1), 1.5, " 0.015E+02"},
      {"-1P E10.3 of 0: exponent 0", fmt(nv::kEditE, 10, 3, 0, 2, -1), 0.0, " 0.000E+00"},
      {"4P E10.3: k > d", fmt(nv::kEditE, 10, 2, 0, 2, 4), 1.5, "**********"},
      {"E10.0: k = 0 is not above -d", fmt(nv::kEditE, 10, 0), 1.5, "**********"},
      {"E10.3 infinity", fmt(nv::kEditE, 10, 3), kInf, "**********"},
      {"ES10.3", fmt(nv::kEditES, 10, 3), 1234.0, " 1.234E+03"},
      {"EN10.3", fmt(nv::kEditEN, 10, 3), 1234.0, " 1.234E+03"},
      {"EN12.3", fmt(nv::kEditEN, 12, 3), 12345.0, "  12.345E+03"},
      {"EN12.3 of 0", fmt(nv::kEditEN, 12, 3), 0.0, "   0.000E+00"},
      // 999.999 rounds to 1000.0: the carry moves the exponent to 4, so one digit before
      // the point instead of three.
      {"EN10.2 carry", fmt(nv::kEditEN, 10, 2), 999.999, "  1.00E+03"},
      {"EN10.2 0.05", fmt(nv::kEditEN, 10, 2), 0.05, " 50.00E-03"},
      {"EN10.3 NaN", fmt(nv::kEditEN, 10, 3), kNaN, "**********"},
  });
}

TEST(EditReal, FixedForms) {
  expect_records({
      {"F10.2", fmt(nv::kEditF, 10, 2), 123.456, "    123.46"},
      {"F10.2 with 2P", fmt(nv::kEditF, 10, 2, 0, 2, 2), 1.5, "    150.00"},
      {"F3.1 too narrow", fmt(nv::kEditF, 3, 1), -1.5, "***"},
      {"F8.2 NaN", fmt(nv::kEditF, 8, 2), kNaN, "********"},
      {"F8.2 -infinity", fmt(nv::kEditF, 8, 2), -kInf, "********"},
      {"G12.4E3 fixed form with e+2 blanks", fmt(nv::kEditG, 12, 4, 'E', 3), 2.5, "  2.500     "},
      {"G10.3 of 0.0999: exponent form", fmt(nv::kEditG, 10, 3), 0.0999, " 0.999E-01"},
      {"G10.3 of 999.6: rounds out of range", fmt(nv::kEditG, 10, 3), 999.6, " 0.100E+04"},
      {"G10.3 with 1P: exponent form uses k", fmt(nv::kEditG, 10, 3, 0, 2, 1), 1234.0,
       " 1.234E+03"},
  });
}

// Digits decided by the extended-precision steps and the double roundings between them.
// Each expectation follows the algorithm by hand, in long double, from the exact double:
// estimate X, s = m - X, working = round_to_double(x * 10^s or x / 10^-s),
// t = round_to_double(|working| + 0.5), R = trunc(t).
TEST(EditReal, ExtendedPrecisionRounding) {
  expect_records({
      // 99.995 is 99.99499999999999744...; x 100 = 9999.499999999999744 rounds to the double
      // 9999.5, so t = 10000.0: the field shows -100.00 where exact rounding gives -99.99.
      {"F10.2 -99.995", fmt(nv::kEditF, 10, 2), -99.995, "   -100.00"},
      // 0.25 x 10^17 is exact: 17 digits "25000000000000000", then the pad digit.
      {"F30.20 0.25", fmt(nv::kEditF, 30, 20), 0.25, "        0.25000000000000000000"},
  });
}

TEST(EditReal, PadDigitFillsBeyondTheCap) {
  nv::nv_pfill = '#';
  // 0.25 x 10^17 = 25000000000000000 exactly: 17 generated digits, 3 more asked for.
  expect_records({{"F30.20 0.25", fmt(nv::kEditF, 30, 20), 0.25, "        0.25000000000000000###"},
                  {"E30.20 0.5", fmt(nv::kEditE, 30, 20), 0.5, "    0.50000000000000000###E+00"}});
}

TEST(EditReal, ErrorsWriteNothing) {
  struct ErrorCase {
    const char* what;
    EditFmt f;
    std::int32_t status;
  };
  const ErrorCase cases[] = {
      {"E d above 255", fmt(nv::kEditE, 300, 256), nv::kStatusBadDigits},
      {"EN d above 255", fmt(nv::kEditEN, 300, 256), nv::kStatusBadDigits},
      {"F text above 255", fmt(nv::kEditF, 300, 260), nv::kStatusBadDigits},
      {"G d + 1 above 255", fmt(nv::kEditG, 300, 255), nv::kStatusBadDigits},
      {"unknown kind 19", fmt(19, 10, 2), nv::kStatusBadCode},
      {"kind 40", fmt(40, 10, 2), nv::kStatusBadCode},
  };
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (const ErrorCase& c : cases) EXPECT_EQ(edit_real8(c.f, 1.0), c.status) << c.what;
  EXPECT_BYTES_EQ("", nvtest::without_line_ends(unit.bytes()));
}

TEST(EditReal, RealEditingOfAnIntegerIsRefused) {
  nvtest::FileUnit unit;
  ASSERT_EQ(unit.open_status(), 0);
  for (std::uint8_t kind : {nv::kEditE, nv::kEditD, nv::kEditF, nv::kEditES, nv::kEditEN}) {
    nvtest::begin_list_write(nvtest::kFileUnit);
    const std::int32_t value = 1;
    nv::edit_output(nv::nv_curfcb, fmt(kind, 10, 3), nv::kFlagInt4, &value);
    EXPECT_EQ(nv_otdnf(), nv::kStatusBadKind) << int(kind);
  }
  EXPECT_BYTES_EQ("", nvtest::without_line_ends(unit.bytes()));
}

// ---- The exponent estimate -----------------------------------------------------------------

TEST(EditReal, EstimateFollowsItsFormula) {
  struct EstimateCase {
    double value;
    std::int32_t x;
  };
  const EstimateCase cases[] = {
      {0.0, 1},
      {1.0, 1},
      {9.99, 1},
      {-5.0, 1},
      {10.0, 2},
      {0.5, 0},
      {1e300, 301},
      {1e-300, -300},
      // Just above 0.1 the offset 0.00001 makes the estimate one too small...
      {0.1, -1},
      {0.100002, -1},
      {1e-5, -5},
      // ...and a little further up it is right again (log10 = -0.99998697).
      {0.100003, 0},
  };
  for (const EstimateCase& c : cases) {
    EXPECT_EQ(nv::estimate_exponent(c.value), c.x) << c.value;
  }
}

// The true X of 0.ddd x 10^X, from the exactly rounded decimal text of the double.
std::int32_t true_exponent(double a) {
  char text[80];
  const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 40);
  const char* e = text;
  while (e < r.ptr && *e != 'e') ++e;
  std::int32_t exp10 = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exp10);
  return exp10 + 1;
}

TEST(EditReal, EstimateIsNeverTooLargeNearPowersOfTen) {
  for (int k = -323; k <= 308; ++k) {
    const std::string power = "1e" + std::to_string(k);
    double p = 0;
    std::from_chars(power.data(), power.data() + power.size(), p);
    double below = p;
    double above = p;
    std::vector<double> near{p};
    for (int step = 0; step < 3; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, kInf);
      near.push_back(below);
      if (!std::isinf(above)) near.push_back(above);
    }
    for (double a : near) {
      if (a == 0.0) continue;
      const std::int32_t x = nv::estimate_exponent(a);
      const std::int32_t exact = true_exponent(a);
      EXPECT_LE(x, exact) << a;
      EXPECT_GE(x, exact - 1) << a;
      // From 1 up the logarithm alone decides, and it must be right.
      if (a >= 1.0) {
        EXPECT_EQ(x, exact) << a;
      }
    }
  }
}

// The estimate as the logarithm alone gives it, kept as the reference for the table-driven
// routine, which must agree with it for every double.
std::int32_t estimate_by_logarithm_only(double value) {
  const double a = std::fabs(value);
  if (a == 0.0 || (a >= 1.0 && a < 10.0)) return 1;
  constexpr nv::Extended kOffset = nv::extended_constant(0.00001L, 0xA7C5AC471B478423ull, 0x3FEE);
  constexpr nv::Extended kNear = nv::extended_constant(1e-12L, 0x8CBCCC096F5088CCull, 0x3FD7);
  const nv::Extended l = nv::extended_log10(a);
  if (l < 0.0) return static_cast<std::int32_t>(l - kOffset);
  std::int32_t x = static_cast<std::int32_t>(l + 1.0);
  const nv::Extended fraction = l - static_cast<nv::Extended>(x - 1);
  if (fraction < kNear && !nv::at_least_pow10(a, x - 1)) --x;
  if (fraction > 1.0 - kNear && nv::at_least_pow10(a, x)) ++x;
  return x;
}

// Every binade (subnormals included) at random, and dense runs next to each power of ten and
// next to each 10^(-j + 0.00001), where the offset moves the estimate below 1.
TEST(EditReal, EstimateMatchesTheLogarithmForEveryBinade) {
  std::vector<double> values;
  std::mt19937_64 random(20261218);
  constexpr int kPerBinade = 400;
  for (std::uint64_t biased = 0; biased < 0x7FF; ++biased) {
    const std::uint64_t base = biased << 52;
    values.push_back(std::bit_cast<double>(base | 1));
    values.push_back(std::bit_cast<double>(base | 0xFFFFFFFFFFFFFull));
    for (int i = 0; i < kPerBinade; ++i) {
      values.push_back(std::bit_cast<double>(base | (random() & 0xFFFFFFFFFFFFFull)));
    }
  }
  auto sweep = [&values](double centre) {
    constexpr int kUlps = 40;
    double below = centre;
    double above = centre;
    values.push_back(centre);
    for (int i = 0; i < kUlps; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, kInf);
      values.push_back(below);
      if (!std::isinf(above)) values.push_back(above);
    }
  };
  for (int k = -323; k <= 308; ++k) {
    const std::string power = "1e" + std::to_string(k);
    double p = 0;
    std::from_chars(power.data(), power.data() + power.size(), p);
    sweep(p);
    if (k < 0) sweep(static_cast<double>(powl(10.0L, static_cast<long double>(k) + 0.00001L)));
  }
  int mismatches = 0;
  for (double a : values) {
    if (a == 0.0) continue;
    const std::int32_t expected = estimate_by_logarithm_only(a);
    if (nv::estimate_exponent(a) != expected || nv::estimate_exponent(-a) != expected) {
      ADD_FAILURE() << a << " (bits " << std::bit_cast<std::uint64_t>(a) << ")";
      if (++mismatches == 10) break;
    }
  }
}

}  // namespace
