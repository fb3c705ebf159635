// Extended precision as the conversions compute it: a 64-bit significand with an explicit
// integer bit, a 15-bit exponent, rounding to nearest with ties to even and every exception
// masked (an overflow gives an infinity, an invalid operation the default NaN).
//
// `Extended` is the one type of every extended step. It is the hardware's long double where
// that is the x87 format, and the software model SoftExtended on other hosts (or with
// NV_SOFT_EXTENDED, so that both are tested on one host). The model is always built: the
// differential tests compare it with the hardware.
#ifndef NV_TRANSFER_EXTENDED_H
#define NV_TRANSFER_EXTENDED_H

#include <bit>
#include <cmath>
#include <cstdint>

namespace nv {

struct SoftExtended;
constexpr SoftExtended soft_from_double(double d);
constexpr SoftExtended soft_from_int(std::int64_t v);
constexpr double soft_to_double(SoftExtended x);
constexpr float soft_to_float(SoftExtended x);
constexpr std::int64_t soft_trunc64(SoftExtended x);
constexpr std::int32_t soft_trunc32(SoftExtended x);
constexpr SoftExtended soft_add(SoftExtended a, SoftExtended b);
constexpr SoftExtended soft_sub(SoftExtended a, SoftExtended b);
constexpr SoftExtended soft_mul(SoftExtended a, SoftExtended b);
constexpr SoftExtended soft_div(SoftExtended a, SoftExtended b);
constexpr bool soft_less(SoftExtended a, SoftExtended b);
constexpr bool soft_equal(SoftExtended a, SoftExtended b);

// The x87 format's fields, laid out as the hardware stores them (significand, then sign and
// exponent), so a long double's first ten bytes are the same value.
struct SoftExtended {
  std::uint64_t sig = 0;       // significand; bit 63 is the integer bit
  std::uint16_t sign_exp = 0;  // sign in bit 15, exponent biased by 16383

  constexpr SoftExtended() = default;
  // Exact, as loading a double or an integer into the x87 is.
  constexpr SoftExtended(double d) : SoftExtended(soft_from_double(d)) {}
  constexpr SoftExtended(std::int32_t v) : SoftExtended(soft_from_int(v)) {}
  constexpr SoftExtended(std::int64_t v) : SoftExtended(soft_from_int(v)) {}
  constexpr SoftExtended(std::uint64_t s, std::uint16_t se) : sig(s), sign_exp(se) {}

  // Rounded to nearest even; truncated toward zero for the integers.
  constexpr explicit operator double() const { return soft_to_double(*this); }
  constexpr explicit operator float() const { return soft_to_float(*this); }
  constexpr explicit operator std::int64_t() const { return soft_trunc64(*this); }
  constexpr explicit operator std::int32_t() const { return soft_trunc32(*this); }

  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return soft_add(a, b); }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return soft_sub(a, b); }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return soft_mul(a, b); }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return soft_div(a, b); }
  friend constexpr SoftExtended operator-(SoftExtended a) {
    return SoftExtended(a.sig, static_cast<std::uint16_t>(a.sign_exp ^ 0x8000u));
  }
  constexpr SoftExtended& operator*=(SoftExtended b) { return *this = soft_mul(*this, b); }
  constexpr SoftExtended& operator/=(SoftExtended b) { return *this = soft_div(*this, b); }
  constexpr SoftExtended& operator+=(SoftExtended b) { return *this = soft_add(*this, b); }
  constexpr SoftExtended& operator-=(SoftExtended b) { return *this = soft_sub(*this, b); }
  friend constexpr bool operator<(SoftExtended a, SoftExtended b) { return soft_less(a, b); }
  friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return soft_less(b, a); }
  friend constexpr bool operator<=(SoftExtended a, SoftExtended b) {
    return soft_less(a, b) || soft_equal(a, b);
  }
  friend constexpr bool operator>=(SoftExtended a, SoftExtended b) {
    return soft_less(b, a) || soft_equal(a, b);
  }
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) { return soft_equal(a, b); }
};

namespace soft_ext {

using U128 = unsigned __int128;

constexpr std::int32_t kBias = 16383;
constexpr std::int32_t kMaxField = 0x7FFF;
constexpr std::uint16_t kSign = 0x8000u;
constexpr std::uint64_t kIntBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kHalf = kIntBit;  // in the bits below the last place
constexpr std::int32_t kSigBits = 64;
// The double and float formats.
constexpr std::int32_t kDoubleBias = 1023;
constexpr std::int32_t kDoubleFraction = 52;
constexpr std::int32_t kDoubleMaxField = 0x7FF;
constexpr std::int32_t kFloatBias = 127;
constexpr std::int32_t kFloatFraction = 23;
constexpr std::int32_t kFloatMaxField = 0xFF;

constexpr std::int32_t field(SoftExtended x) {
  return x.sign_exp & kMaxField;
}
constexpr bool negative(SoftExtended x) {
  return (x.sign_exp & kSign) != 0;
}
constexpr std::uint16_t sign_of(bool neg) {
  return neg ? kSign : 0;
}
constexpr bool is_zero(SoftExtended x) {
  return field(x) == 0 && x.sig == 0;
}
constexpr bool is_inf(SoftExtended x) {
  return field(x) == kMaxField && x.sig == kIntBit;
}
constexpr bool is_nan(SoftExtended x) {
  return field(x) == kMaxField && x.sig != kIntBit;
}
// The encodings the x87 rejects as invalid operands: a nonzero exponent without the integer
// bit (unnormals, pseudo-infinities and pseudo-NaNs).
constexpr bool is_unsupported(SoftExtended x) {
  return field(x) != 0 && (x.sig & kIntBit) == 0;
}
constexpr bool unordered(SoftExtended x) {
  return is_nan(x) || is_unsupported(x);
}

constexpr SoftExtended zero(bool neg) {
  return SoftExtended(0, sign_of(neg));
}
constexpr SoftExtended infinity(bool neg) {
  return SoftExtended(kIntBit, static_cast<std::uint16_t>(sign_of(neg) | kMaxField));
}
// The "real indefinite": the result of every masked invalid operation.
constexpr SoftExtended default_nan() {
  return SoftExtended(kIntBit | kQuietBit, static_cast<std::uint16_t>(kSign | kMaxField));
}
constexpr SoftExtended quieted(SoftExtended x) {
  return SoftExtended(x.sig | kQuietBit, x.sign_exp);
}

// The NaN an arithmetic operation gives when an operand is one: a quiet NaN before a signalling
// one, else the larger significand, quieted.
constexpr SoftExtended propagate_nan(SoftExtended a, SoftExtended b) {
  if (is_unsupported(a) || is_unsupported(b)) return default_nan();
  if (!is_nan(a)) return quieted(b);
  if (!is_nan(b)) return quieted(a);
  const bool aq = (a.sig & kQuietBit) != 0;
  const bool bq = (b.sig & kQuietBit) != 0;
  if (aq != bq) return aq ? a : b;
  const std::uint64_t am = a.sig | kQuietBit;
  const std::uint64_t bm = b.sig | kQuietBit;
  if (am != bm) return quieted(am > bm ? a : b);
  return quieted(negative(a) ? b : a);
}

// A finite nonzero value as sig * 2^(exp - kBias - 63) with sig normalised (bit 63 set); a
// denormal's exp falls to 0 and below.
struct Parts {
  bool neg;
  std::int32_t exp;
  std::uint64_t sig;
};

constexpr Parts unpack(SoftExtended x) {
  std::int32_t e = field(x);
  std::uint64_t s = x.sig;
  if (e == 0) {  // denormals (and pseudo-denormals) have the exponent of the smallest normal
    const int shift = std::countl_zero(s);
    s <<= shift;
    e = 1 - shift;
  }
  return Parts{negative(x), e, s};
}

// Rounds sig, with the bits below its last place in rest (bit 63 is one half), to nearest
// even. sig is normalised for the biased exponent exp; at 0 and below it is denormalised first,
// so that a tiny result is rounded once, at the denormal's place.
constexpr SoftExtended round_pack(bool neg, std::int32_t exp, std::uint64_t sig,
                                  std::uint64_t rest) {
  bool denormal = false;
  if (exp <= 0) {
    const std::int32_t shift = 1 - exp;
    const std::uint64_t sticky = rest != 0 ? 1 : 0;
    if (shift < kSigBits) {
      rest = (sig << (kSigBits - shift)) | sticky;
      sig >>= shift;
    } else {
      rest = shift == kSigBits ? sig | sticky : 1;
      sig = 0;
    }
    exp = 0;
    denormal = true;
  }
  if (rest > kHalf || (rest == kHalf && (sig & 1) != 0)) {
    ++sig;
    if (sig == 0) {
      sig = kIntBit;
      ++exp;
    }
  }
  if (denormal && (sig & kIntBit) != 0) exp = 1;  // rounded up to the smallest normal
  if (exp >= kMaxField) return infinity(neg);
  return SoftExtended(sig, static_cast<std::uint16_t>(sign_of(neg) | exp));
}

constexpr SoftExtended canonical(SoftExtended x) {
  if (is_zero(x)) return x;
  const Parts p = unpack(x);
  return round_pack(p.neg, p.exp, p.sig, 0);
}

constexpr std::int32_t countl_zero128(U128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> kSigBits);
  if (hi != 0) return std::countl_zero(hi);
  return kSigBits + std::countl_zero(static_cast<std::uint64_t>(v));
}

// Rounds v / 2^shift to nearest even (shift >= 1).
constexpr std::uint64_t shift_round(std::uint64_t v, std::int32_t shift) {
  if (shift > kSigBits) return 0;
  if (shift == kSigBits) return v > kHalf ? 1 : 0;
  const std::uint64_t kept = v >> shift;
  const std::uint64_t lost = v & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + ((lost > half || (lost == half && (kept & 1) != 0)) ? 1 : 0);
}

// The bits of a binary format with `fraction` stored fraction bits, rounded from x; the
// exponent field's carry on rounding up is the addition's own.
constexpr std::uint64_t narrow(SoftExtended x, std::int32_t fraction, std::int32_t bias,
                               std::int32_t max_field) {
  if (is_unsupported(x)) x = default_nan();
  const std::int32_t sign_place = fraction + std::popcount(static_cast<std::uint32_t>(max_field));
  const std::uint64_t sign = negative(x) ? std::uint64_t{1} << sign_place : 0;
  const std::uint64_t inf_bits = static_cast<std::uint64_t>(max_field) << fraction;
  const std::int32_t drop = kSigBits - 1 - fraction;
  if (field(x) == kMaxField) {
    if (x.sig == kIntBit) return sign | inf_bits;
    return sign | inf_bits | (((x.sig | kQuietBit) & ~kIntBit) >> drop);
  }
  if (is_zero(x)) return sign;
  const Parts p = unpack(x);
  const std::int32_t e = p.exp - kBias + bias;  // the narrow format's biased exponent
  if (e >= max_field) return sign | inf_bits;
  if (e >= 1) {
    const std::uint64_t kept = shift_round(p.sig, drop);  // 2^fraction .. 2^(fraction+1)
    const std::uint64_t bits = (static_cast<std::uint64_t>(e - 1) << fraction) + kept;
    return sign | (bits >= inf_bits ? inf_bits : bits);
  }
  // Denormal: the place of the smallest one; rounding up may reach the smallest normal.
  return sign | shift_round(p.sig, drop + 1 - e);
}

}  // namespace soft_ext

constexpr SoftExtended soft_from_double(double d) {
  using namespace soft_ext;
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const bool neg = (bits >> 63) != 0;
  const auto e = static_cast<std::int32_t>((bits >> kDoubleFraction) & kDoubleMaxField);
  const std::uint64_t frac = bits & ((std::uint64_t{1} << kDoubleFraction) - 1);
  constexpr std::int32_t kWiden = kSigBits - 1 - kDoubleFraction;
  if (e == kDoubleMaxField) {
    if (frac == 0) return infinity(neg);
    // Loading a signalling NaN quiets it.
    return SoftExtended(kIntBit | kQuietBit | (frac << kWiden),
                        static_cast<std::uint16_t>(sign_of(neg) | kMaxField));
  }
  if (e == 0) {
    if (frac == 0) return zero(neg);
    const std::int32_t shift = std::countl_zero(frac);
    return SoftExtended(
        frac << shift,
        static_cast<std::uint16_t>(sign_of(neg) | (1 - kDoubleBias + kBias + kWiden - shift)));
  }
  return SoftExtended(kIntBit | (frac << kWiden),
                      static_cast<std::uint16_t>(sign_of(neg) | (e - kDoubleBias + kBias)));
}

constexpr SoftExtended soft_from_int(std::int64_t v) {
  using namespace soft_ext;
  if (v == 0) return zero(false);
  const bool neg = v < 0;
  const std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const std::int32_t shift = std::countl_zero(m);
  return SoftExtended(m << shift,
                      static_cast<std::uint16_t>(sign_of(neg) | (kBias + kSigBits - 1 - shift)));
}

constexpr double soft_to_double(SoftExtended x) {
  using namespace soft_ext;
  return std::bit_cast<double>(narrow(x, kDoubleFraction, kDoubleBias, kDoubleMaxField));
}

constexpr float soft_to_float(SoftExtended x) {
  using namespace soft_ext;
  return std::bit_cast<float>(
      static_cast<std::uint32_t>(narrow(x, kFloatFraction, kFloatBias, kFloatMaxField)));
}

// The x87's "integer indefinite" (the most negative integer) for NaN and out-of-range values.
constexpr std::int64_t soft_trunc64(SoftExtended x) {
  using namespace soft_ext;
  constexpr std::int64_t kIndefinite = INT64_MIN;
  if (unordered(x) || is_inf(x)) return kIndefinite;
  if (is_zero(x)) return 0;
  const Parts p = unpack(x);
  const std::int32_t e = p.exp - kBias;  // value = sig * 2^(e - 63)
  if (e < 0) return 0;
  if (e >= kSigBits - 1) return kIndefinite;  // also -2^63 itself, which is the same bits
  const std::uint64_t m = p.sig >> (kSigBits - 1 - e);
  return p.neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
}

constexpr std::int32_t soft_trunc32(SoftExtended x) {
  constexpr std::int64_t kIndefinite = INT32_MIN;
  const std::int64_t v = soft_trunc64(x);
  if (v < INT32_MIN || v > INT32_MAX) return kIndefinite;
  return static_cast<std::int32_t>(v);
}

constexpr SoftExtended soft_add(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return propagate_nan(a, b);
  if (is_inf(a)) {
    if (is_inf(b) && negative(a) != negative(b)) return default_nan();
    return a;
  }
  if (is_inf(b)) return b;
  if (is_zero(a)) {
    if (is_zero(b)) return zero(negative(a) && negative(b));
    return canonical(b);
  }
  if (is_zero(b)) return canonical(a);
  Parts pa = unpack(a);
  Parts pb = unpack(b);
  if (pa.exp < pb.exp || (pa.exp == pb.exp && pa.sig < pb.sig)) {
    const Parts t = pa;
    pa = pb;
    pb = t;
  }
  // Both significands one bit below the top of 128 bits, the smaller shifted to the larger's
  // exponent with the bits shifted out kept as one sticky bit.
  constexpr std::int32_t kPlace = kSigBits - 1;
  const std::int32_t d = pa.exp - pb.exp;
  const U128 big = static_cast<U128>(pa.sig) << kPlace;
  U128 small = static_cast<U128>(pb.sig) << kPlace;
  if (d >= 2 * kSigBits) {
    small = 1;
  } else if (d > 0) {
    const bool lost = (small & ((static_cast<U128>(1) << d) - 1)) != 0;
    small = (small >> d) | (lost ? 1 : 0);
  }
  U128 sum;
  if (pa.neg == pb.neg) {
    sum = big + small;
  } else {
    sum = big - small;
    if (sum == 0) return zero(false);
  }
  const std::int32_t shift = countl_zero128(sum);
  sum <<= shift;
  return round_pack(pa.neg, pa.exp + 1 - shift, static_cast<std::uint64_t>(sum >> kSigBits),
                    static_cast<std::uint64_t>(sum));
}

constexpr SoftExtended soft_sub(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return propagate_nan(a, b);
  return soft_add(a, -b);
}

constexpr SoftExtended soft_mul(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return propagate_nan(a, b);
  const bool neg = negative(a) != negative(b);
  if (is_inf(a) || is_inf(b)) {
    if (is_zero(a) || is_zero(b)) return default_nan();
    return infinity(neg);
  }
  if (is_zero(a) || is_zero(b)) return zero(neg);
  const Parts pa = unpack(a);
  const Parts pb = unpack(b);
  U128 p = static_cast<U128>(pa.sig) * pb.sig;
  std::int32_t e = pa.exp + pb.exp - kBias + 1;
  if ((p >> (2 * kSigBits - 1)) == 0) {
    p <<= 1;
    --e;
  }
  return round_pack(neg, e, static_cast<std::uint64_t>(p >> kSigBits),
                    static_cast<std::uint64_t>(p));
}

constexpr SoftExtended soft_div(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return propagate_nan(a, b);
  const bool neg = negative(a) != negative(b);
  if (is_inf(a)) return is_inf(b) ? default_nan() : infinity(neg);
  if (is_inf(b)) return zero(neg);
  if (is_zero(b)) return is_zero(a) ? default_nan() : infinity(neg);
  if (is_zero(a)) return zero(neg);
  const Parts pa = unpack(a);
  const Parts pb = unpack(b);
  // The quotient of the significands to 64 or 65 bits, and the remainder for the rest.
  const U128 n = static_cast<U128>(pa.sig) << kSigBits;
  const U128 q = n / pb.sig;
  const auto r = static_cast<std::uint64_t>(n - q * pb.sig);
  std::int32_t e = pa.exp - pb.exp + kBias;
  std::uint64_t sig;
  std::uint64_t rest;
  if ((q >> kSigBits) != 0) {
    sig = static_cast<std::uint64_t>(q >> 1);
    rest = ((static_cast<std::uint64_t>(q) & 1) != 0 ? kHalf : 0) | (r != 0 ? 1 : 0);
  } else {
    sig = static_cast<std::uint64_t>(q);
    --e;
    // r against half the divisor, without doubling r past 64 bits.
    const std::uint64_t other = pb.sig - r;
    rest = r == 0 ? 0 : r > other ? kHalf | 1 : r == other ? kHalf : 1;
  }
  return round_pack(neg, e, sig, rest);
}

constexpr bool soft_equal(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return false;
  if (is_zero(a) && is_zero(b)) return true;
  const SoftExtended ca = canonical(a);
  const SoftExtended cb = canonical(b);
  return ca.sig == cb.sig && ca.sign_exp == cb.sign_exp;
}

constexpr bool soft_less(SoftExtended a, SoftExtended b) {
  using namespace soft_ext;
  if (unordered(a) || unordered(b)) return false;
  if (is_zero(a) && is_zero(b)) return false;
  const bool an = negative(a) && !is_zero(a);
  const bool bn = negative(b) && !is_zero(b);
  if (an != bn) return an;
  // The same sign from here: a zero is below every positive value.
  if (is_zero(a)) return true;
  if (is_zero(b)) return false;
  const SoftExtended ca = canonical(a);
  const SoftExtended cb = canonical(b);
  const U128 ma = (static_cast<U128>(field(ca)) << kSigBits) | ca.sig;
  const U128 mb = (static_cast<U128>(field(cb)) << kSigBits) | cb.sig;
  return an ? ma > mb : ma < mb;
}

constexpr SoftExtended soft_abs(SoftExtended x) {
  return SoftExtended(x.sig, static_cast<std::uint16_t>(x.sign_exp & soft_ext::kMaxField));
}

// log10(a) rounded to the extended format (a > 0, finite): the value the library's extended
// logarithm gives for the decisions next to the powers of ten.
SoftExtended soft_log10(double a);

#if defined(NV_SOFT_EXTENDED) || __LDBL_MANT_DIG__ != 64
#define NV_EXTENDED_IN_SOFTWARE 1
#endif

#if __LDBL_MANT_DIG__ == 64
// A positive normal long double's fields, by exact scaling (compile time).
constexpr SoftExtended soft_from_x87(long double v) {
  constexpr long double kTop = 18446744073709551616.0L;        // 2^64
  constexpr long double kIntegerBit = 9223372036854775808.0L;  // 2^63
  std::int32_t e = soft_ext::kBias + soft_ext::kSigBits - 1;
  while (v >= kTop) {
    v /= 2;
    ++e;
  }
  while (v < kIntegerBit) {
    v *= 2;
    --e;
  }
  return SoftExtended(static_cast<std::uint64_t>(v), static_cast<std::uint16_t>(e));
}
// Not constexpr: reaching it stops the compilation.
void extended_constant_differs_from_its_literal();
#endif

// An extended constant that is no double: the literal where the hardware computes, its fields
// in the model; on an x87 host the fields are checked against the literal as it compiles.
consteval auto extended_constant(long double literal, std::uint64_t sig, std::uint16_t sign_exp) {
#ifdef NV_EXTENDED_IN_SOFTWARE
#if __LDBL_MANT_DIG__ == 64
  const SoftExtended x87 = soft_from_x87(literal);
  if (x87.sig != sig || x87.sign_exp != sign_exp) extended_constant_differs_from_its_literal();
#else
  static_cast<void>(literal);
#endif
  return SoftExtended(sig, sign_exp);
#else
  static_cast<void>(sig);
  static_cast<void>(sign_exp);
  return literal;
#endif
}

#ifdef NV_EXTENDED_IN_SOFTWARE
using Extended = SoftExtended;
inline Extended extended_abs(Extended x) {
  return soft_abs(x);
}
inline Extended extended_log10(double a) {
  return soft_log10(a);
}
#else
using Extended = long double;
inline Extended extended_abs(Extended x) {
  return std::fabs(x);
}
inline Extended extended_log10(double a) {
  return log10l(static_cast<long double>(a));
}
#endif

}  // namespace nv

#endif  // NV_TRANSFER_EXTENDED_H
