// Decimal digits to a double, exactly as the extended-precision accumulation gives it.
#include <cstdint>
#include <limits>

#include "transfer/transfer_private.h"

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

}  // namespace nv
