// Decimal digits to a double, exactly as the extended-precision accumulation gives it.
#include <cstdint>
#include <limits>

#include "transfer/transfer.h"

namespace nv {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the accumulation relies on the x87 extended format");

namespace {

double g_mantissa;  // the result whose address nv_ascii_to_float returns

// While the accumulated integer stays below 2^53, every extended step and every rounding
// to double is exact, so integer arithmetic gives the same bits much faster.
constexpr int kExactDigits = 15;

}  // namespace

const double* nv_ascii_to_float(DecScan* scan) {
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
  int taken = 0;
  for (; *p != '\0' && taken < kExactDigits; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    exact = exact * 10u + static_cast<std::uint64_t>(*p - '0');
    ++taken;
    if (fraction) ++fraction_digits;
  }
  double acc = static_cast<double>(exact);
  for (; *p != '\0'; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    long double scaled = 10.0L * static_cast<long double>(acc);
    acc = static_cast<double>(scaled + static_cast<long double>(*p - '0'));
    if (fraction) ++fraction_digits;
  }
  if (fraction_digits != 0) {
    acc = static_cast<double>(static_cast<long double>(acc) /
                              nv_power_of_ten(static_cast<std::uint32_t>(fraction_digits)));
  }
  g_mantissa = negative ? -acc : acc;
  return &g_mantissa;
}

// value = value * 10 + digit in wrapping 32-bit arithmetic, the sign applied last.
std::int32_t nv_ascii_to_long(const char* text) {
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
  for (; nv_isdigit(static_cast<std::uint8_t>(*p)); ++p) {
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace nv
