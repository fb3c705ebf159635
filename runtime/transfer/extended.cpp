// The software model's logarithm. The library's extended log10 is the x87's log10 2 (rounded to
// the extended format) times log2 a, rounded once; here log2 a and the product are formed in
// double-double arithmetic (about 104 bits) and rounded once to the extended format. The
// exponent estimate consults it only next to a power of ten.
#include "transfer/extended.h"

#include <cmath>
#include <cstdint>

namespace nv {

namespace {

struct Twice {
  double hi;
  double lo;
};

Twice fast_two_sum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return Twice{s, b - (s - a)};
}

Twice two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return Twice{s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp's split: 2^27 + 1 cuts a double into two halves of 26 bits.
constexpr double kSplitter = 134217729.0;

Twice split(double a) {
  const double c = kSplitter * a;
  const double hi = c - (c - a);
  return Twice{hi, a - hi};
}

Twice two_prod(double a, double b) {
  const double p = a * b;
  const Twice x = split(a);
  const Twice y = split(b);
  const double err = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return Twice{p, err};
}

Twice add(Twice x, Twice y) {
  Twice s = two_sum(x.hi, y.hi);
  const Twice t = two_sum(x.lo, y.lo);
  s.lo += t.hi;
  s = fast_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return fast_two_sum(s.hi, s.lo);
}

Twice mul(Twice x, Twice y) {
  Twice p = two_prod(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return fast_two_sum(p.hi, p.lo);
}

Twice neg(Twice x) {
  return Twice{-x.hi, -x.lo};
}

Twice div(Twice x, Twice y) {
  const double q1 = x.hi / y.hi;
  Twice r = add(x, neg(mul(Twice{q1, 0.0}, y)));
  const double q2 = r.hi / y.hi;
  r = add(r, neg(mul(Twice{q2, 0.0}, y)));
  const double q3 = r.hi / y.hi;
  return add(fast_two_sum(q1, q2), Twice{q3, 0.0});
}

// log10 2 as the x87 holds it (0x9A209A84FBCFF799 * 2^-65), exactly; log2 e to double-double
// precision.
constexpr Twice kLog10Of2{0x1.34413509f79ffp-2, -0x1.9cp-59};
constexpr Twice kLog2OfE{0x1.71547652b82fep+0, 0x1.777d0ffda0d24p-56};
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
// Terms of the series for 2 atanh s, |s| <= 0.172: s^(2k+1) / (2k+1) for k below this are enough
// for 2^-110 of the sum.
constexpr int kSeriesTerms = 24;

}  // namespace

SoftExtended soft_log10(double a) {
  int e = 0;
  double f = std::frexp(a, &e);  // a = f * 2^e, 0.5 <= f < 1
  if (f < kSqrtHalf) {
    f *= 2.0;
    --e;
  }
  // ln f = 2 atanh s, s = (f - 1) / (f + 1); f - 1 is exact here.
  const Twice s = div(Twice{f - 1.0, 0.0}, two_sum(f, 1.0));
  const Twice s2 = mul(s, s);
  Twice sum = div(Twice{1.0, 0.0}, Twice{2.0 * kSeriesTerms - 1.0, 0.0});
  for (int k = kSeriesTerms - 2; k >= 0; --k) {
    sum = add(mul(sum, s2), div(Twice{1.0, 0.0}, Twice{2.0 * k + 1.0, 0.0}));
  }
  const Twice ln_f = mul(Twice{2.0 * s.hi, 2.0 * s.lo}, sum);
  const Twice log2_a = add(Twice{static_cast<double>(e), 0.0}, mul(ln_f, kLog2OfE));
  const Twice l = mul(log2_a, kLog10Of2);
  return SoftExtended(l.hi) + SoftExtended(l.lo);
}

}  // namespace nv
