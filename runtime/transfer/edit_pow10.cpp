// Exact comparison of a double with a power of ten, for the exponent estimate next to the
// powers of ten, where a library logarithm cannot decide, and for the exact exponent and the
// rounding decisions of correctly rounded output.
#include <cmath>
#include <cstdint>

#include "transfer/output.h"

namespace nv {

namespace {

// Enough 32-bit words for 5^330 shifted by the widest exponent difference.
constexpr int kWords = 48;
constexpr int kMantissaBits = 53;
constexpr int kWordBits = 32;

struct Big {
  std::uint32_t w[kWords];  // least significant first
};

void big_set(Big* b, std::uint64_t v) {
  for (auto& x : b->w) x = 0;
  b->w[0] = static_cast<std::uint32_t>(v);
  b->w[1] = static_cast<std::uint32_t>(v >> kWordBits);
}

void big_mul_small(Big* b, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (auto& x : b->w) {
    const std::uint64_t p = static_cast<std::uint64_t>(x) * m + carry;
    x = static_cast<std::uint32_t>(p);
    carry = p >> kWordBits;
  }
}

void big_shift_left(Big* b, int bits) {
  const int words = bits / kWordBits;
  const int rest = bits % kWordBits;
  for (int i = kWords - 1; i >= 0; --i) {
    const int from = i - words;
    std::uint32_t v = from >= 0 ? b->w[from] << rest : 0;
    if (rest != 0 && from - 1 >= 0) v |= b->w[from - 1] >> (kWordBits - rest);
    b->w[i] = v;
  }
}

int big_compare(const Big& a, const Big& b) {
  for (int i = kWords - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// 5^13, the largest power of five a 32-bit word holds.
constexpr std::uint32_t kFiveChunk = 1220703125u;
constexpr std::int32_t kFiveChunkPower = 13;
// log2(10) * 2^15, rounded down: n * log2(10) to within one for |n| below 2^12.
constexpr std::int32_t kLog2Of10Scaled = 108853;
constexpr std::int32_t kLog2Of10Shift = 15;
constexpr std::int32_t kMagnitudeSlack = 2;

void big_mul_pow5(Big* b, std::int32_t k) {
  for (; k >= kFiveChunkPower; k -= kFiveChunkPower) big_mul_small(b, kFiveChunk);
  std::uint32_t rest = 1;
  for (; k > 0; --k) rest *= 5;
  if (rest != 1) big_mul_small(b, rest);
}

}  // namespace

std::int32_t compare_pow10(double a, std::int32_t scale, std::int32_t n) {
  int e = 0;
  const double f = std::frexp(a, &e);  // a = f * 2^e, 0.5 <= f < 1
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(f, kMantissaBits));
  e += scale - kMantissaBits;
  // Far apart, the binary magnitudes decide: a * 2^scale lies in [2^(e+52), 2^(e+53)).
  const std::int32_t power_log2 = (n * kLog2Of10Scaled) >> kLog2Of10Shift;
  if (e + kMantissaBits - 1 > power_log2 + kMagnitudeSlack) return 1;
  if (e + kMantissaBits < power_log2 - kMagnitudeSlack) return -1;
  // mantissa * 2^e against 5^n * 2^n, the powers of five moved to the side where they are
  // whole numbers and the powers of two to the side that keeps the shift positive.
  Big lhs;
  Big rhs;
  big_set(&lhs, mantissa);
  big_set(&rhs, 1);
  if (n >= 0) {
    big_mul_pow5(&rhs, n);
  } else {
    big_mul_pow5(&lhs, -n);
  }
  const int shift = e - n;
  if (shift >= 0) {
    big_shift_left(&lhs, shift);
  } else {
    big_shift_left(&rhs, -shift);
  }
  return big_compare(lhs, rhs);
}

bool at_least_pow10(double a, std::int32_t n) {
  if (n < 0 || n > kMaxPow10Compare) return false;
  int e = 0;
  const double f = std::frexp(a, &e);  // a = f * 2^e, 0.5 <= f < 1
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(f, kMantissaBits));
  e -= kMantissaBits;
  // a >= 10^n  <=>  mantissa * 2^(e - n) >= 5^n
  Big lhs;
  Big five;
  big_set(&lhs, mantissa);
  big_set(&five, 1);
  for (std::int32_t i = 0; i < n; ++i) big_mul_small(&five, 5);
  const int shift = e - n;
  if (shift >= 0) {
    big_shift_left(&lhs, shift);
  } else {
    big_shift_left(&five, -shift);
  }
  return big_compare(lhs, five) >= 0;
}

}  // namespace nv
