// Correctly rounded output digits: the standard library's to_chars rounds a value to a given
// number of significant digits (to nearest, ties to even); the exact exponent and the rounding
// at a value's own leading place come from exact comparisons with powers of ten.
#include <charconv>
#include <cstdint>
#include <cstring>

#include "transfer/conversion.h"
#include "transfer/extended.h"
#include "transfer/output.h"

namespace nv {

namespace {

// "d.ddddddddddddddddde-308" and room to spare.
constexpr std::size_t kScientificRoom = 32;
constexpr std::size_t kMantissaOffset = 2;  // the digits after "d."
// Powers of ten that doubles hold exactly: the exponent is then one comparison.
constexpr std::int32_t kExactDoublePowers = 23;
constexpr double kExactPowers[kExactDoublePowers] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// An extended power of ten is within 1e-17 of the true one; a value further than this from it
// lies on the same side of both.
constexpr double kBelowPower = 1.0 - 1e-15;
constexpr double kAbovePower = 1.0 + 1e-15;

}  // namespace

std::int32_t exact_exponent(double a, std::int32_t estimate) {
  // The estimate is one too small exactly when a reaches 10^estimate.
  if (estimate >= 0 && estimate < kExactDoublePowers) {
    return a >= kExactPowers[estimate] ? estimate + 1 : estimate;
  }
  const std::uint32_t magnitude = estimate < 0 ? 0u - static_cast<std::uint32_t>(estimate)
                                               : static_cast<std::uint32_t>(estimate);
  const Extended power = power_of_ten(magnitude);
  const Extended approximate = estimate < 0 ? static_cast<Extended>(1.0) / power : power;
  const Extended value = a;
  if (value < approximate * static_cast<Extended>(kBelowPower)) return estimate;
  if (value > approximate * static_cast<Extended>(kAbovePower)) return estimate + 1;
  return compare_pow10(a, 0, estimate) >= 0 ? estimate + 1 : estimate;
}

std::int32_t nearest_digits(double a, std::int32_t count, char* digits) {
  char text[kScientificRoom];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, count - 1);
  // "d" or "d.ddd", then "e", the exponent's sign and at least two digits.
  digits[0] = text[0];
  const char* p = text + 1;
  if (count > 1) {
    std::memcpy(digits + 1, text + kMantissaOffset, static_cast<std::size_t>(count - 1));
    p = text + kMantissaOffset + (count - 1);
  }
  ++p;  // the "e"
  const bool negative = *p++ == '-';
  std::int32_t exponent = 0;
  for (; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  return (negative ? -exponent : exponent) + 1;
}

bool nearest_rounds_up(double a, std::int32_t x) {
  // Up exactly when a passes half of 10^x: 2a > 10^x, 2a scaled exactly.
  return compare_pow10(a, 1, x) > 0;
}

}  // namespace nv
