// Correctly rounded conversions (NV_DECIMAL=nearest): round trips of random values through the
// E and ES forms, random decimal texts read against the C library's strtod and strtof, the
// digits of every real editing against its printf, and the cases where the two modes differ.
// The legacy's bytes of the same cases stay as they were.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format_helpers.h"
#include "lifecycle/lifecycle.h"
#include "transfer/transfer_private.h"

namespace {

// Random values per run: the full proof (10^7 round trips, 10^6 texts) is `make proof-nearest`,
// which sets NV_NEAREST_VALUES; the sanitizer build runs fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultValues = 50000;
#else
constexpr long kDefaultValues = 1000000;
#endif

long values_per_run() {
  const char* n = std::getenv("NV_NEAREST_VALUES");
  return n != nullptr && *n != '\0' ? std::atol(n) : kDefaultValues;
}

void use_mode(std::int32_t mode) {
  nvtest::start_runtime();
  nv::nv_decimal_mode = static_cast<std::uint8_t>(mode);
}

// One internal record written or read by an encoded format.
class Record {
 public:
  Record(const std::string& format, std::int32_t length)
      : e_(fmttest::encoded(format)), text_(static_cast<std::size_t>(length), ' ') {}
  Record(std::int32_t length) : list_(true), text_(static_cast<std::size_t>(length), ' ') {}

  std::int32_t write(double v) {
    if (begin_write() == 0) nv_otrel8(&v, 1);
    return nv_otdnf();
  }
  std::int32_t write(float v) {
    if (begin_write() == 0) nv_otrel4(&v, 1);
    return nv_otdnf();
  }
  std::int32_t read(double* v) {
    if (begin_read() == 0) nv_inrel8(v, 1);
    return nv_indnf();
  }
  std::int32_t read(float* v) {
    if (begin_read() == 0) nv_inrel4(v, 1);
    return nv_indnf();
  }
  std::string& text() { return text_; }
  // The record's text without its blanks.
  std::string trimmed() const {
    const std::size_t first = text_.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text_.substr(first, text_.find_last_not_of(' ') - first + 1);
  }

 private:
  std::int32_t begin_write() {
    return nv_ncode(0, list_ ? nullptr : nvfmt::data(e_), list_ ? 0 : nvfmt::size(e_), &one_,
                    text_.data(), static_cast<std::int32_t>(text_.size()));
  }
  std::int32_t begin_read() {
    return nv_dcode(0, list_ ? nullptr : nvfmt::data(e_), list_ ? 0 : nvfmt::size(e_), &one_,
                    text_.data(), static_cast<std::int32_t>(text_.size()));
  }
  bool list_ = false;
  nvfmt::Encoded e_;
  std::int32_t one_ = 1;
  std::string text_;
};

// Finite doubles of every binary exponent, subnormals included, from random bit patterns.
double random_double(std::mt19937_64& random) {
  for (;;) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) return v;
  }
}

float random_float(std::mt19937_64& random) {
  for (;;) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(v)) return v;
  }
}

template <typename T>
std::uint64_t bits(T v) {
  if constexpr (sizeof(T) == 4) {
    return std::bit_cast<std::uint32_t>(v);
  } else {
    return std::bit_cast<std::uint64_t>(v);
  }
}

// Every value written by the format and read back by it comes back with its bits.
template <typename T>
void expect_round_trips(const char* format, std::int32_t width, std::uint64_t seed) {
  use_mode(kNvDecimalNearest);
  std::mt19937_64 random(seed);
  Record record(format, width);
  const long n = values_per_run();
  long failures = 0;
  for (long i = 0; i < n && failures < 10; ++i) {
    T v;
    if constexpr (sizeof(T) == 4) {
      v = random_float(random);
    } else {
      v = random_double(random);
    }
    ASSERT_EQ(0, record.write(v)) << format;
    T back = 0;
    ASSERT_EQ(0, record.read(&back)) << format << " " << record.text();
    if (bits(back) != bits(v)) {
      ++failures;
      ADD_FAILURE() << format << ": " << record.text() << " read back as another value";
    }
  }
}

TEST(NearestRoundTrip, Real8ThroughES25_17) {
  expect_round_trips<double>("(ES25.17)", 25, 1);
}

TEST(NearestRoundTrip, Real8ThroughE25_17E3) {
  expect_round_trips<double>("(E25.17E3)", 25, 2);
}

TEST(NearestRoundTrip, Real4ThroughES16_8AndE16_9) {
  expect_round_trips<float>("(ES16.8)", 16, 3);
  expect_round_trips<float>("(E16.9)", 16, 4);
}

// A random decimal text: sign, up to 28 digits around an optional point, an optional exponent
// (letter E or D in either case, or a sign alone), spread so that overflow, underflow and the
// subnormal range all come up. oracle gets the same number in the C library's syntax.
std::string random_text(std::mt19937_64& random, std::string* oracle) {
  auto below = [&](std::uint64_t n) { return static_cast<int>(random() % n); };
  std::string text;
  const int sign = below(3);
  if (sign == 1) text += '-';
  if (sign == 2) text += '+';
  const int digits = 1 + below(28);
  const int point = below(digits + 2) - 1;  // -1: no point
  // Mostly short, sometimes long runs of nines or zeros, which sit next to rounding limits.
  const int style = below(8);
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    char d = static_cast<char>('0' + below(10));
    if (style == 0) d = '9';
    if (style == 1 && i > 0) d = '0';
    text += d;
  }
  if (point == digits) text += '.';
  *oracle = text;
  if (below(4) != 0) {
    const int exponent = below(700) - 350;
    const char* letters = "EeDd";
    const int form = below(5);
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    const char* sign_text = exponent < 0 ? "-" : (below(2) == 0 ? "+" : "");
    if (form < 4) {
      text += letters[form];
      text += sign_text;
    } else {
      text += exponent < 0 ? "-" : "+";  // 1.5+3: the exponent without its letter
    }
    text += e;
    *oracle += "e";
    *oracle += exponent < 0 ? "-" : "";
    *oracle += e;
  }
  return text;
}

template <typename T>
void expect_texts_read_as_the_c_library(std::uint64_t seed) {
  use_mode(kNvDecimalNearest);
  std::mt19937_64 random(seed);
  Record record(40);
  const long n = values_per_run();
  long failures = 0;
  for (long i = 0; i < n && failures < 10; ++i) {
    std::string oracle;
    const std::string text = random_text(random, &oracle);
    record.text().assign(40, ' ');
    record.text().replace(0, text.size(), text);
    T v = 0;
    ASSERT_EQ(0, record.read(&v)) << text;
    T expected;
    if constexpr (sizeof(T) == 4) {
      expected = std::strtof(oracle.c_str(), nullptr);
    } else {
      expected = std::strtod(oracle.c_str(), nullptr);
    }
    if (bits(v) != bits(expected)) {
      ++failures;
      ADD_FAILURE() << text << " read as " << v << ", strto* gives " << expected;
    }
  }
}

TEST(NearestTexts, Real8AsStrtod) {
  expect_texts_read_as_the_c_library<double>(5);
}

TEST(NearestTexts, Real4AsStrtofWithoutDoubleRounding) {
  expect_texts_read_as_the_c_library<float>(6);
}

// Texts that decide the rounding: halfway cases and the limits of each range.
TEST(NearestTexts, LimitsAndHalfwayCases) {
  const char* const texts[] = {
      "9.999999999999999",
      "3.3333333333333333",
      "123456789012345678901234567890",
      "0.1",
      "1.7976931348623157E308",
      "1.7976931348623158E308",  // still rounds to the largest double
      "1.7976931348623159E308",  // an infinity
      "-1E400",
      "2.2250738585072011E-308",  // next to the smallest normal
      "4.9406564584124654E-324",  // the smallest subnormal
      "2.4703282292062328E-324",  // just above half of it: rounds up
      "2.4703282292062327E-324",  // just below: zero
      "-1E-400",
      "9007199254740993",  // 2^53 + 1: a tie, to even
      "9007199254740995",  // 2^53 + 3: a tie, to even (up)
      // REAL*4: just below and above the tie between 1 and the next float; the double nearest
      // the second is the tie itself, so rounding through a double would go to even (down).
      "1.000000059604644775390624",
      "1.000000059604644775390626",
      "3.4028235677973366E38",  // REAL*4: just below the float's overflow limit
      "3.4028235677973367E38",
      "1.4012984643248170E-45",
      "7.0064923216240862E-46",
      "7.0064923216240861E-46",
  };
  use_mode(kNvDecimalNearest);
  Record record(40);
  for (const char* text : texts) {
    record.text().assign(40, ' ');
    record.text().replace(0, std::strlen(text), text);
    double d = 0;
    ASSERT_EQ(0, record.read(&d)) << text;
    EXPECT_EQ(bits(std::strtod(text, nullptr)), bits(d)) << text;
    float f = 0;
    ASSERT_EQ(0, record.read(&f)) << text;
    EXPECT_EQ(bits(std::strtof(text, nullptr)), bits(f)) << text;
  }
}

// Formatted fields: the implied point, blanks as zeros, the scale factor and the exponent form
// give the number that the C library reads from the same digits and point.
TEST(NearestFields, PointBlanksAndScaleAsTheLegacyReadsThem) {
  struct Case {
    const char* format;
    const char* record;
    const char* oracle;  // the same number in the C library's syntax
  } cases[] = {
      {"(F8.2)", "   12345", "123.45"},
      {"(2P,F8.2)", "   12345", "1.2345"},
      {"(2P,F8.2)", "   1.5E2", "150"},
      {"(-3P,F8.0)", "    1.25", "1250"},
      {"(BZ,F5.2)", " 1 2 ", "10.2"},
      {"(BN,F5.2)", " 1 2 ", "0.12"},
      {"(F17.16)", "9999999999999999 ", "0.9999999999999999"},
      {"(F20.0)", "9.999999999999999", "9.999999999999999"},
      {"(E12.4)", " 0.3333E-1  ", "0.03333"},
      {"(D25.16)", "3.3333333333333333D0", "3.3333333333333333"},
      {"(G12.3)", "  -1.5+3", "-1500"},
      {"(F10.0)", "          ", "0"},
  };
  use_mode(kNvDecimalNearest);
  for (const Case& c : cases) {
    Record record(c.format, static_cast<std::int32_t>(std::strlen(c.record)));
    record.text() = c.record;
    double d = -1;
    EXPECT_EQ(0, record.read(&d)) << c.format << " " << c.record;
    EXPECT_EQ(bits(std::strtod(c.oracle, nullptr)), bits(d)) << c.format << " " << c.record;
    float f = -1;
    EXPECT_EQ(0, record.read(&f)) << c.format << " " << c.record;
    EXPECT_EQ(bits(std::strtof(c.oracle, nullptr)), bits(f)) << c.format << " " << c.record;
  }
}

// Statuses and stored values the scan decides are the legacy's in both modes: only the value
// of the digits changes.
TEST(NearestTexts, StatusesAsInTheLegacy) {
  struct Case {
    const char* text;
    std::int32_t status;
    const char* stored;  // what the element holds after the statement
  } cases[] = {
      {"- ", 0x5870, "0"},                                 // a lone sign: no digits, zero
      {"1234567890123456789012345678901 ", 0x5870, "77"},  // the 31st digit: nothing stored
      {"1E4294967297 ", 0x40ad, "77"},  // an exponent past 32 bits: out of range, nothing stored
      {"0E5000 ", 0, "0"},
      {"-0 ", 0, "-0"},
      {"1.5x ", 0x586f, "1.5"},
      {"Inf ", 0x5870, "0"},  // no infinity or NaN forms on input in either mode
      {"NaN ", 0x5870, "0"},
      {"1.5e ", 0, "1.5"},
      {".e5 ", 0x5870, "0"},
  };
  for (std::int32_t mode : {kNvDecimalLegacy, kNvDecimalNearest}) {
    use_mode(mode);
    Record record(40);
    for (const Case& c : cases) {
      record.text().assign(40, ' ');
      record.text().replace(0, std::strlen(c.text), c.text);
      double d = 77.0;
      EXPECT_EQ(c.status, record.read(&d)) << c.text << " mode " << mode;
      EXPECT_EQ(bits(std::strtod(c.stored, nullptr)), bits(d)) << c.text << " mode " << mode;
    }
  }
}

// A repeat count stores the value read once; a REAL*4 element takes it without a second
// rounding, and so does a complex part.
TEST(NearestTexts, RepeatedAndComplexReal4) {
  use_mode(kNvDecimalNearest);
  const char* text = "3*1.000000059604644775390626 (1.000000059604644775390626,0.1)";
  std::string storage = text;
  std::int32_t one = 1;
  float v[3] = {};
  float z[2] = {};
  ASSERT_EQ(
      0, nv_dcode(0, nullptr, 0, &one, storage.data(), static_cast<std::int32_t>(storage.size())));
  nv_inrel4(v, 3);
  nv_incmx8(z, 1);
  ASSERT_EQ(0, nv_indnf());
  const float expected = std::strtof("1.000000059604644775390626", nullptr);
  for (float x : v) EXPECT_EQ(bits(expected), bits(x));
  EXPECT_EQ(bits(expected), bits(z[0]));
  EXPECT_EQ(bits(std::strtof("0.1", nullptr)), bits(z[1]));
}

// The digits of every real editing, against printf's correctly rounded digits of the same
// value at the same count (the digit cap of 17 for REAL*8 kept out of the way).
std::string digits_of(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out += c;
  }
  const std::size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "" : out.substr(first);
}

TEST(NearestDigits, EveryEditingAsPrintf) {
  use_mode(kNvDecimalNearest);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  const long n = values_per_run() / 20;
  for (long i = 0; i < n; ++i) {
    const int d = 1 + static_cast<int>(random() % 15);
    const int scale = static_cast<int>(random() % 40) - 20;
    double v = mantissa(random) * std::pow(10.0, scale);
    if (random() % 2 == 0) v = -v;
    if (random() % 8 == 0) v = std::nearbyint(v * 8) / 8;  // exact ties of F editing
    if (v == 0.0) continue;
    char expected[80];
    // E: d significant digits, and its exponent.
    const std::string e = "(E" + std::to_string(d + 9) + "." + std::to_string(d) + ")";
    Record er(e, d + 9);
    ASSERT_EQ(0, er.write(v));
    std::snprintf(expected, sizeof expected, "%.*e", d - 1, v);
    const int exponent = std::atoi(std::strchr(expected, 'e') + 1) + 1;
    std::string mantissa_digits(expected);
    mantissa_digits = digits_of(mantissa_digits.substr(0, mantissa_digits.find('e')));
    const std::string shown = er.trimmed();
    EXPECT_EQ(mantissa_digits, digits_of(shown.substr(0, shown.find('E')))) << e << " " << v;
    EXPECT_EQ(exponent, std::atoi(shown.substr(shown.find('E') + 1).c_str())) << e << " " << v;
    // F: d places, while the digits stay within the cap.
    if (std::fabs(v) < 1e15 / std::pow(10.0, d)) {
      const std::string f = "(F40." + std::to_string(d) + ")";
      Record fr(f, 40);
      ASSERT_EQ(0, fr.write(v));
      std::snprintf(expected, sizeof expected, "%.*f", d, v);
      EXPECT_EQ(digits_of(expected), digits_of(fr.trimmed())) << f << " " << v;
    }
    // G and list-directed: d and 15 significant digits.
    const std::string g = "(G" + std::to_string(d + 9) + "." + std::to_string(d) + ")";
    Record gr(g, d + 9);
    ASSERT_EQ(0, gr.write(v));
    std::snprintf(expected, sizeof expected, "%.*e", d - 1, v);
    std::string gs(expected);
    const std::string g_shown = gr.trimmed();
    EXPECT_EQ(digits_of(gs.substr(0, gs.find('e'))),
              digits_of(g_shown.substr(0, g_shown.find('E'))))
        << g << " " << v << " " << g_shown;
  }
}

// Values whose digits differ between the modes, with the legacy's bytes (which never change)
// and the correctly rounded ones, each field as wide as in the other mode.
TEST(NearestDigits, WhereTheModesDiffer) {
  struct Case {
    const char* format;
    double value;
    const char* legacy;
    const char* nearest;
  } cases[] = {
      {"(E25.17E3)", 0.1, " 0.10000000000000000E+000", " 0.10000000000000001E+000"},
      {"(ES25.17)", 0.1, "  1.00000000000000000E-01", "  1.00000000000000010E-01"},
      {"(F4.0)", 2.5, "  3.", "  2."},         // a tie: to even
      {"(F3.0)", 0.5, " 1.", " 0."},           // a tie at the leading place
      {"(-2P,F5.0)", 50.0, "   1.", "   0."},  // the same, under a scale factor
      {"(F5.1)", 0.35, "  0.4", "  0.3"},      // 0.35 is 0.34999...
      {"(F5.1)", 0.25, "  0.3", "  0.2"},
      // Just above a power of ten the legacy's estimate is one too small.
      {"(E25.17)", 0.1000012345678874, "  0.10000123456788739E+00", "  0.10000123456788740E+00"},
      {"(F30.20)", 0.1, "        0.10000000000000000000", "        0.10000000000000001000"},
  };
  for (const Case& c : cases) {
    for (std::int32_t mode : {kNvDecimalLegacy, kNvDecimalNearest}) {
      use_mode(mode);
      const std::string expected = mode == kNvDecimalLegacy ? c.legacy : c.nearest;
      Record r(c.format, static_cast<std::int32_t>(expected.size()));
      ASSERT_EQ(0, r.write(c.value)) << c.format;
      EXPECT_BYTES_EQ(expected, r.text()) << c.format << " " << c.value << " mode " << mode;
    }
  }
}

// Carries into a new leading digit keep the legacy's layout: the extra digit is a zero.
TEST(NearestDigits, CarriesKeepTheLayout) {
  struct Case {
    const char* format;
    double value;
    const char* expected;  // the same in both modes
  } cases[] = {
      {"(F5.2)", 9.999, "10.00"},
      {"(E10.3)", 9.9996, " 0.100E+02"},
      {"(EN12.3)", 999.9996, "   1.000E+03"},
      {"(EN12.3)", 99.99996, " 100.000E+00"},
      {"(G10.3)", 99.96, "  100.    "},
      {"(G10.3)", 999.6, " 0.100E+04"},
      {"(F5.1)", 0.06, "  0.1"},
      {"(F5.1)", 0.04, "  0.0"},
      {"(F5.2)", -0.001, " 0.00"},
      {"(F8.2)", 1e-300, "    0.00"},
      {"(ES10.2)", 0.0, "  0.00E+00"},
      {"(G25.15)", 5e-324, "    0.494065645841247-323"},
      {"(F10.6)", 0.10000123, "  0.100001"},  // just above a power of ten
  };
  for (std::int32_t mode : {kNvDecimalLegacy, kNvDecimalNearest}) {
    use_mode(mode);
    for (const Case& c : cases) {
      Record r(c.format, static_cast<std::int32_t>(std::strlen(c.expected)));
      ASSERT_EQ(0, r.write(c.value)) << c.format;
      EXPECT_BYTES_EQ(c.expected, r.text()) << c.format << " " << c.value << " mode " << mode;
    }
  }
}

// The setting: the program's option, then NV_DECIMAL in any letter case; another value is
// ignored.
TEST(NearestSetting, ProgramOptionThenEnvironment) {
  struct Case {
    std::int32_t program;
    const char* environment;
    std::int32_t chosen;
  } cases[] = {
      {kNvDecimalLegacy, nullptr, kNvDecimalLegacy},
      {kNvDecimalNearest, nullptr, kNvDecimalNearest},
      {kNvDecimalNearest, "", kNvDecimalNearest},
      {kNvDecimalLegacy, "nearest", kNvDecimalNearest},
      {kNvDecimalLegacy, "Nearest ", kNvDecimalNearest},
      {kNvDecimalNearest, "LEGACY", kNvDecimalLegacy},
      {kNvDecimalNearest, "neares", kNvDecimalNearest},
      {kNvDecimalLegacy, "nearest2", kNvDecimalLegacy},
      {7, nullptr, kNvDecimalLegacy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.chosen, nv::decimal_setting(c.program, c.environment))
        << c.program << " " << (c.environment ? c.environment : "(unset)");
  }
  EXPECT_EQ(kNvDecimalNearest, nv::decimal_option("nearest"));
  EXPECT_EQ(kNvDecimalLegacy, nv::decimal_option("legacy"));
  EXPECT_EQ(kNvDecimalLegacy, nv::decimal_option(""));
  EXPECT_EQ(kNvDecimalLegacy, nv::decimal_option(nullptr));
}

}  // namespace
