// Decimal scaling of a converted mantissa and its store into the element by item kind.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "transfer/conversion.h"
#include "transfer/extended.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// 10^0 .. 10^27 are exact in the extended format, so a table gives dpowuw's bits.
constexpr int kExactPowers = 28;
constexpr std::array<Extended, kExactPowers> make_powers() {
  std::array<Extended, kExactPowers> p{};
  Extended v = 1.0;
  for (int i = 0; i < kExactPowers; ++i) {
    p[i] = v;
    v *= 10.0;
  }
  return p;
}
constexpr std::array<Extended, kExactPowers> kPowers = make_powers();

constexpr double kInt4Max = 2147483647.0;
constexpr double kInt4MinPlusOne = -2147483647.0;
constexpr double kInt2Max = 32767.0;
constexpr double kInt2Min = -32768.0;
constexpr double kInt1Max = 127.0;
constexpr double kInt1Min = -128.0;
constexpr double kInt8Limit = 9223372036854775808.0;  // 2^63

// value scaled by 10^-n, each step in extended precision, rounded to double.
double scale(double value, std::int32_t n) {
  if (n == 0) return value;
  // The magnitude of n in unsigned arithmetic: -2147483648 has no signed opposite.
  std::uint32_t bits = static_cast<std::uint32_t>(n);
  std::uint32_t magnitude = n > 0 ? bits : 0u - bits;
  if (magnitude > kMaxFinitePowerOfTen) {
    // The power is an infinity: the quotient is a zero, the product an infinity, and a zero
    // mantissa stays a zero (zero times an infinity would be NaN).
    bool negative = std::signbit(value);
    if (n > 0 || value == 0.0) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  Extended power = power_of_ten(magnitude);
  Extended v = value;
  return static_cast<double>(n > 0 ? v / power : v * power);
}

}  // namespace

Extended power_of_ten(std::uint32_t n) {
  if (n < static_cast<std::uint32_t>(kExactPowers)) return kPowers[n];
  return dpowuw(10.0, static_cast<std::int32_t>(n));
}

// Stored even after a scan set a status: the element then takes the digits gathered.
void store_numeric(const double* value, std::int32_t n, void* item, std::int32_t index,
                   std::int32_t repeat, double* saved) {
  double v = scale(*value, n);
  if (repeat != 0) *saved = v;
  const std::uint8_t* flags = nv_fmtflag;
  if (flags[kFlagReal4]) {
    static_cast<float*>(item)[index] = static_cast<float>(v);
  } else if (flags[kFlagReal8]) {
    static_cast<double*>(item)[index] = v;
  } else if (flags[kFlagInt4]) {
    if (v > kInt4Max || static_cast<Extended>(v) + 1.0 < kInt4MinPlusOne) {
      nv_set_iostat(kStatusOutOfRange);
      return;
    }
    static_cast<std::int32_t*>(item)[index] = static_cast<std::int32_t>(truncate_to_int64(v));
  } else if (flags[kFlagInt2]) {
    if (v > kInt2Max || v < kInt2Min) {
      nv_set_iostat(kStatusOutOfRange);
      return;
    }
    static_cast<std::int16_t*>(item)[index] = static_cast<std::int16_t>(truncate_to_int64(v));
  } else if (flags[kFlagInt1]) {
    if (v > kInt1Max || v < kInt1Min) {
      nv_set_iostat(kStatusOutOfRange);
      return;
    }
    static_cast<std::int8_t*>(item)[index] = static_cast<std::int8_t>(truncate_to_int64(v));
  } else if (flags[kFlagInt8]) {
    // The real forms an INTEGER(8) item reads: truncated when below 2^63 in magnitude.
    if (!(v < kInt8Limit && v >= -kInt8Limit)) {
      nv_set_iostat(kStatusOutOfRange);
      return;
    }
    static_cast<std::int64_t*>(item)[index] = truncate_to_int64(v);
  } else {
    nv_set_iostat(kStatusBadKind);
  }
}

}  // namespace nv
