// Decimal digits to a double, exactly as the extended-precision accumulation gives it.
#include <cstdint>
#include <limits>

#include "transfer/conversion.h"
#include "transfer/extended.h"

namespace nv {

namespace {

double g_mantissa;  // the result whose address ascii_to_float returns

// Each step is acc = round-to-double(10 * acc + d) in extended precision. While 10 * acc + d
// stays below 2^63 both extended operations are exact, so the step is the integer's own
// rounding to double (nearest, ties to even): integer arithmetic gives the same bits.
constexpr std::uint64_t kExactSteps = (std::uint64_t{1} << 63) / 10 - 1;
constexpr std::uint64_t kDoubleExact = std::uint64_t{1} << 53;

// Below 2^63 the rounded value is at most 2^63, which an unsigned 64-bit integer holds.
std::uint64_t round_to_double(std::uint64_t v) {
  return static_cast<std::uint64_t>(static_cast<double>(v));
}

}  // namespace

const double* ascii_to_float(DecScan* scan) {
  const char* p = scan->digits;
  if (*p == '\0') {
    nv_set_iostat(kStatusBadNumber);
    g_mantissa = 0.0;
    return &g_mantissa;
  }
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  if (*p == '\0') {  // a lone sign
    nv_set_iostat(kStatusBadNumber);
    g_mantissa = 0.0;
    return &g_mantissa;
  }

  bool fraction = false;
  std::int32_t fraction_digits = 0;
  std::uint64_t exact = 0;
  for (; *p != '\0' && exact <= kExactSteps; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    exact = exact * 10u + static_cast<std::uint64_t>(*p - '0');
    if (exact > kDoubleExact) exact = round_to_double(exact);
    if (fraction) ++fraction_digits;
  }
  double acc = static_cast<double>(exact);  // exact: already a double's value
  for (; *p != '\0'; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    Extended scaled = 10.0 * static_cast<Extended>(acc);
    acc = static_cast<double>(scaled + static_cast<Extended>(*p - '0'));
    if (fraction) ++fraction_digits;
  }
  if (fraction_digits != 0) {
    acc = static_cast<double>(static_cast<Extended>(acc) /
                              power_of_ten(static_cast<std::uint32_t>(fraction_digits)));
  }
  g_mantissa = negative ? -acc : acc;
  return &g_mantissa;
}

// value = value * 10 + digit in wrapping 32-bit arithmetic, the sign applied last.
std::int32_t ascii_to_long(const char* text) {
  if (nv_iostat != 0) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  std::uint32_t value = 0;
  for (; is_digit(static_cast<std::uint8_t>(*p)); ++p) {
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

bool ascii_to_ranged(const char* text, std::int64_t lo, std::int64_t hi, std::int64_t* value) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // The magnitude the sign allows: -lo may pass INT64_MAX, so it is kept unsigned.
  const std::uint64_t limit =
      negative ? 0u - static_cast<std::uint64_t>(lo) : static_cast<std::uint64_t>(hi);
  std::uint64_t magnitude = 0;
  for (; is_digit(static_cast<std::uint8_t>(*p)); ++p) {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (magnitude > limit / 10u || magnitude * 10u + digit > limit) return false;
    magnitude = magnitude * 10u + digit;
  }
  *value =
      negative ? static_cast<std::int64_t>(0u - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

bool exponent_value(const char* digits, std::int32_t* exponent) {
  // After a failure the exponent counts as 0, as ascii_to_long gives it.
  std::int64_t value = 0;
  if (nv_iostat == 0 && !ascii_to_ranged(digits, INT32_MIN, INT32_MAX, &value)) {
    nv_set_iostat(kStatusOutOfRange);
    return false;
  }
  *exponent = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t decimal_scale(std::int32_t fraction, std::int32_t exponent) {
  const std::int64_t n = static_cast<std::int64_t>(fraction) - exponent;
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(n);
}

}  // namespace nv
