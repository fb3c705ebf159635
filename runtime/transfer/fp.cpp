// Extended-precision services shared by input and output conversion.
#include <cmath>
#include <cstdint>
#include <limits>

#include "transfer/conversion.h"
#include "transfer/extended.h"

namespace nv {

// x to the power n: each square and product rounded to a 64-bit significand, in this order.
Extended dpowuw(double x, std::int32_t n) {
  std::uint32_t bits = static_cast<std::uint32_t>(n);
  Extended base = x;
  Extended result = (bits & 1u) ? base : static_cast<Extended>(1.0);
  bits >>= 1;
  while (bits != 0) {
    base = base * base;
    if (bits & 1u) result = result * base;
    bits >>= 1;
  }
  return result;
}

// The x87 gives the "integer indefinite" value for NaN and for values outside the range.
std::int64_t truncate_to_int64(Extended x) {
  constexpr Extended kLimit = 9223372036854775808.0;  // 2^63
  if (!(x > -kLimit - 1.0 && x < kLimit)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace nv
