// Extended-precision services shared by input and output conversion.
#include <cmath>
#include <cstdint>
#include <limits>

#include "transfer/transfer.h"

namespace nv {

static_assert(std::numeric_limits<long double>::digits == 64,
              "conversions need the x87 extended format");

// x to the power n: each square and product rounded to a 64-bit significand, in this order.
long double nv_dpowuw(double x, std::int32_t n) {
  std::uint32_t bits = static_cast<std::uint32_t>(n);
  long double base = x;
  long double result = (bits & 1u) ? base : 1.0L;
  bits >>= 1;
  while (bits != 0) {
    base = base * base;
    if (bits & 1u) result = result * base;
    bits >>= 1;
  }
  return result;
}

// The x87 gives the "integer indefinite" value for NaN and for values outside the range.
std::int64_t nvtruncu_(long double x) {
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(x > -kLimit - 1.0L && x < kLimit)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace nv
