// The software model of extended precision: worked cases on every host, and on x87 hosts every
// operation against the hardware on a table of edge operands.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "transfer/transfer_private.h"

namespace {

using nv::SoftExtended;

constexpr std::uint64_t kInt = std::uint64_t{1} << 63;
constexpr std::uint16_t kNeg = 0x8000;
constexpr std::uint16_t kOne = 16383;  // the biased exponent of 1.0
constexpr std::uint16_t kTop = 0x7FFF;

SoftExtended ext(std::uint64_t sig, std::uint16_t sign_exp) {
  return SoftExtended(sig, sign_exp);
}

std::string show(SoftExtended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exp,
                static_cast<unsigned long long>(x.sig));
  return text;
}

bool same(SoftExtended a, SoftExtended b) {
  return a.sig == b.sig && a.sign_exp == b.sign_exp;
}

// Operands at the edges: zeros, denormals, the smallest and largest normals, infinities, NaNs,
// unsupported encodings, and values next to powers of two and of ten and at halfway points of
// the double, float and extended roundings.
std::vector<SoftExtended> edge_operands() {
  std::vector<SoftExtended> v = {
      ext(0, 0),
      ext(1, 0),                      // the smallest denormal
      ext(kInt - 1, 0),               // the largest denormal
      ext(0x4000000000000001ull, 0),  // a denormal with a low bit set
      ext(kInt, 0),                   // a pseudo-denormal
      ext(kInt, 1),                   // the smallest normal
      ext(kInt | 1, 1),
      ext(~std::uint64_t{0}, kTop - 1),  // the largest finite value
      ext(kInt, kTop - 1),
      ext(kInt, kTop),                             // infinity
      ext(kInt | (std::uint64_t{1} << 62), kTop),  // the default NaN's significand
      ext(kInt | (std::uint64_t{1} << 62) | 0x1234, kTop),
      ext(kInt | 0x5678, kTop),          // signalling
      ext(kInt | 0x1234, kTop),          // signalling, smaller significand
      ext(0x4000000000000000ull, kTop),  // pseudo-NaN (no integer bit)
      ext(0, kTop),                      // pseudo-infinity
      ext(0x4000000000000000ull, kOne),  // unnormal
      ext(kInt, kOne),                   // 1
      ext(kInt | 1, kOne),               // 1 + 2^-63
      ext(kInt | 2, kOne),
      ext(~std::uint64_t{0}, kOne - 1),            // 1 - 2^-64
      ext(~std::uint64_t{0}, kOne),                // 2 - 2^-63
      ext(kInt | (std::uint64_t{1} << 31), kOne),  // 1 + 2^-32: its square is a tie
      ext(kInt | (std::uint64_t{1} << 32), kOne),
      ext(kInt, kOne - 64),  // 2^-64: half an ulp of 1
      ext(kInt, kOne - 63),
      ext(kInt | 0x400, kOne),  // a double tie, even below
      ext(kInt | 0xC00, kOne),  // a double tie, odd below
      ext(kInt | 0x401, kOne),
      ext(kInt | (std::uint64_t{1} << 39), kOne),  // a float tie
      ext(kInt | (std::uint64_t{3} << 39), kOne),
      ext(kInt, kOne + 63),                                // 2^63
      ext(~std::uint64_t{0}, kOne + 62),                   // 2^63 - 2^-1
      ext(kInt | 1, kOne + 63),                            // 2^63 + 1
      ext(kInt, kOne + 31),                                // 2^31
      ext(kInt, 16383 - 1022),                             // the smallest normal double
      ext(kInt | 0x400, 16383 - 1023),                     // a tie at the denormal doubles' place
      ext(kInt | (std::uint64_t{1} << 62), 16383 - 1074),  // 1.5 x the smallest denormal double
      ext(kInt | (std::uint64_t{1} << 61), 16383 - 1073),  // 2.5 x it
      ext(kInt, 16383 - 1075),                             // half the smallest denormal double
      ext(~std::uint64_t{0}, 16383 + 1023),                // just above the largest double
      ext(0xFFFFFFFFFFFFF800ull, 16383 + 1023),            // the largest double
      ext(0xFFFFFFFFFFFFFC00ull, 16383 + 1023),            // halfway to 2^1024
      ext(~std::uint64_t{0}, 16383 + 127),                 // just above the largest float
      ext(kInt, 16383 - 149),                              // the smallest denormal float
  };
  const double doubles[] = {0.1,
                            0.2,
                            0.3,
                            1e-5,
                            1e-12,
                            1e22,
                            1e23,
                            9007199254740993.0,
                            4503599627370497.5,
                            0.5,
                            3.0,
                            10.0,
                            1e300,
                            1e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            2147483647.0,
                            -2147483648.0,
                            2147483648.0,
                            32767.5};
  for (double d : doubles) v.push_back(SoftExtended(d));
  for (int k = 0; k < 28; k += 3) {
    SoftExtended p = 1.0;
    for (int i = 0; i < k; ++i) p = p * SoftExtended(10.0);
    v.push_back(p);
    v.push_back(ext(p.sig + 1, p.sign_exp));
    v.push_back(ext(p.sig - 1, p.sign_exp));
  }
  v.push_back(SoftExtended(1.0) / SoftExtended(3.0));
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

// Worked cases, the same on every host.
struct Case {
  const char* what;
  SoftExtended got;
  SoftExtended want;
};

TEST(SoftExtended, WorkedCases) {
  const SoftExtended one = ext(kInt, kOne);
  const SoftExtended tiny = ext(kInt, kOne - 64);  // half an ulp of 1
  const SoftExtended cases_one_plus_2_32 = ext(kInt | (std::uint64_t{1} << 31), kOne);
  const Case cases[] = {
      {"1 + half an ulp ties to the even 1", one + tiny, one},
      {"(1 + 2^-63) + half an ulp ties up to even", ext(kInt | 1, kOne) + tiny,
       ext(kInt | 2, kOne)},
      {"(1 + 2^-32)^2 = 1 + 2^-31 + 2^-64 ties to even", cases_one_plus_2_32 * cases_one_plus_2_32,
       ext(kInt | (std::uint64_t{1} << 32), kOne)},
      {"1 / 3", one / SoftExtended(3.0), ext(0xAAAAAAAAAAAAAAABull, kOne - 2)},
      {"10^27 is exact",
       [] {
         SoftExtended p = 1.0;
         for (int i = 0; i < 27; ++i) p = p * SoftExtended(10.0);
         return p;
       }(),
       ext(0xCECB8F27F4200F3Aull, 16383 + 89)},
      {"the largest finite doubled overflows to infinity",
       ext(~std::uint64_t{0}, kTop - 1) * SoftExtended(2.0), ext(kInt, kTop)},
      {"the smallest normal halved is a denormal", ext(kInt, 1) / SoftExtended(2.0),
       ext(kInt >> 1, 0)},
      {"the smallest denormal halved ties to zero", ext(1, 0) * SoftExtended(0.5), ext(0, 0)},
      {"3 x the smallest denormal halved ties to even 2", ext(3, 0) * SoftExtended(0.5), ext(2, 0)},
      {"the largest denormal plus the smallest is normal", ext(kInt - 1, 0) + ext(1, 0),
       ext(kInt, 1)},
      {"0 / 0 is the default NaN", SoftExtended(0.0) / SoftExtended(0.0),
       ext(kInt | (std::uint64_t{1} << 62), kNeg | kTop)},
      {"infinity - infinity is the default NaN", ext(kInt, kTop) - ext(kInt, kTop),
       ext(kInt | (std::uint64_t{1} << 62), kNeg | kTop)},
      {"an unnormal operand is invalid", ext(1, kOne) + one,
       ext(kInt | (std::uint64_t{1} << 62), kNeg | kTop)},
      {"a signalling NaN is quieted", ext(kInt | 5, kTop) * one,
       ext(kInt | (std::uint64_t{1} << 62) | 5, kTop)},
      {"x - x is +0", one - one, ext(0, 0)},
      {"-0 + -0 is -0", SoftExtended(-0.0) + SoftExtended(-0.0), ext(0, kNeg)},
      {"1 / -0 is -infinity", one / SoftExtended(-0.0), ext(kInt, kNeg | kTop)},
      {"a double's denormal loads normalised",
       SoftExtended(std::numeric_limits<double>::denorm_min()), ext(kInt, 16383 - 1074)},
      {"a signalling double NaN loads quiet",
       SoftExtended(std::bit_cast<double>(0x7FF0000000000001ull)),
       ext(kInt | (std::uint64_t{1} << 62) | (std::uint64_t{1} << 11), kTop)},
  };
  for (const Case& c : cases) EXPECT_PRED2(same, c.got, c.want) << c.what << ": " << show(c.got);
}

TEST(SoftExtended, WorkedRoundingsToDoubleFloatAndIntegers) {
  struct Narrow {
    SoftExtended x;
    std::uint64_t double_bits;
    std::uint32_t float_bits;
    std::int64_t truncated;
  };
  const Narrow cases[] = {
      {ext(kInt | 0x400, kOne), 0x3FF0000000000000ull, 0x3F800000u, 1},  // tie, even below
      {ext(kInt | 0xC00, kOne), 0x3FF0000000000002ull, 0x3F800000u, 1},  // tie, odd below
      {ext(kInt | (std::uint64_t{3} << 39), kOne), 0x3FF0000030000000ull, 0x3F800002u, 1},
      {ext(0xFFFFFFFFFFFFFC00ull, 16383 + 1023), 0x7FF0000000000000ull, 0x7F800000u, INT64_MIN},
      {ext(kInt | (std::uint64_t{1} << 62), 16383 - 1074), 2, 0, 0},  // 1.5 denormals: 2
      {ext(kInt | (std::uint64_t{1} << 61), 16383 - 1073), 2, 0, 0},  // 2.5 denormals: 2
      {ext(kInt, 16383 - 1075), 0, 0, 0},                             // half: 0
      {ext(kInt | 1, 16383 - 1075), 1, 0, 0},                         // above half: 1
      {ext(~std::uint64_t{0}, 16383 + 62), 0x43E0000000000000ull, 0x5F000000u,
       INT64_MAX},  // 2^63 - 1/2
      {ext(kInt, kNeg | (16383 + 63)), 0xC3E0000000000000ull, 0xDF000000u, INT64_MIN},
      {ext(kInt | 1, 16383 + 63), 0x43E0000000000000ull, 0x5F000000u, INT64_MIN},
      {ext(0xC000000000000000ull, kNeg | (16383 + 1)), 0xC008000000000000ull, 0xC0400000u, -3},
      {ext(kInt | (std::uint64_t{1} << 62), kNeg | kTop), 0xFFF8000000000000ull, 0xFFC00000u,
       INT64_MIN},
      {ext(1, kOne), 0xFFF8000000000000ull, 0xFFC00000u, INT64_MIN},  // unnormal: invalid
  };
  for (const Narrow& c : cases) {
    EXPECT_EQ(c.double_bits, std::bit_cast<std::uint64_t>(static_cast<double>(c.x))) << show(c.x);
    EXPECT_EQ(c.float_bits, std::bit_cast<std::uint32_t>(static_cast<float>(c.x))) << show(c.x);
    EXPECT_EQ(c.truncated, static_cast<std::int64_t>(c.x)) << show(c.x);
  }
  EXPECT_EQ(INT32_MIN, static_cast<std::int32_t>(SoftExtended(2147483648.0)));
  EXPECT_EQ(-2147483647 - 1, static_cast<std::int32_t>(SoftExtended(-2147483648.5)));
}

TEST(SoftExtended, WorkedComparisons) {
  const SoftExtended nan = ext(kInt | (std::uint64_t{1} << 62), kTop);
  const SoftExtended zero = 0.0;
  const SoftExtended minus_zero = -0.0;
  const SoftExtended pseudo = ext(kInt, 0);  // the same value as the smallest normal
  EXPECT_TRUE(zero == minus_zero);
  EXPECT_FALSE(minus_zero < zero);
  EXPECT_TRUE(pseudo == ext(kInt, 1));
  EXPECT_TRUE(ext(kInt - 1, 0) < pseudo);
  EXPECT_TRUE(SoftExtended(-2.0) < SoftExtended(-1.0));
  EXPECT_TRUE(SoftExtended(-1.0) < minus_zero);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < zero || nan > zero || nan <= zero || nan >= zero);
  EXPECT_FALSE(ext(1, kOne) == ext(1, kOne));  // unnormals are unordered
}

// The x87 library's log10 of these doubles (bits taken on an x87 host), which the model must
// give on every host: near the offset points 10^(k + 0.00001), at the ends of the range, near 1.
TEST(SoftExtended, LogarithmGivesTheLibrarysBits) {
  struct Log {
    double a;
    std::uint64_t sig;
    std::uint16_t sign_exp;
  };
  const Log cases[] = {
      {0x1.0624dd2f1a9fcp-10, 0xBFFFFFFFFFFFFFD7ull, 0xC000},    // 0.001
      {0x1.062668c3de0a8p-10, 0xBFFFD60EB4939975ull, 0xC000},    // 0.00100002302585093
      {0x1.bff5923fe387bp-333, 0xC7FFFEB075A49CD2ull, 0xC005},   // 1.0000230258509299e-100
      {0x1.56e4019a7c12dp-997, 0x95FFFFAC1D692735ull, 0xC007},   // 1.0000230258509299e-300
      {0x0.0000000000001p-1022, 0xA1A732107A1B9F30ull, 0xC007},  // the smallest denormal
      {0x1p-1022, 0x99D38A37B9520F9Dull, 0xC007},                // the smallest normal
      {0x1p-1, 0x9A209A84FBCFF799ull, 0xBFFD},                   // 0.5
      {0x1.fffffffffffffp-1, 0xDE5BD8A93728750Full, 0xBFC8},     // 1 - 2^-53
      {0x1.fffffffffffffp+1023, 0x9A209A84FBCFF797ull, 0x4007},  // the largest double
      {0x1.f207609e81e8p-99, 0xEC1A882F0C78C2CAull, 0xC003},     // 3.0693395642686872e-30
  };
  for (const Log& c : cases) {
    EXPECT_PRED2(same, nv::soft_log10(c.a), ext(c.sig, c.sign_exp)) << c.a;
  }
}

// Identities that hold exactly in the format, on every host: the edge operands in pairs.
TEST(SoftExtended, IdentitiesOnEdgeOperands) {
  const std::vector<SoftExtended> v = edge_operands();
  const SoftExtended one = 1.0;
  for (SoftExtended a : v) {
    if (nv::soft_ext::unordered(a)) continue;
    EXPECT_PRED2(same, a * one, nv::soft_ext::canonical(a)) << show(a);
    if (!nv::soft_ext::is_zero(a) && !nv::soft_ext::is_inf(a)) {
      EXPECT_PRED2(same, a / a, one) << show(a);
    }
    for (SoftExtended b : v) {
      if (nv::soft_ext::unordered(b)) continue;
      EXPECT_PRED2(same, a + b, b + a) << show(a) << " " << show(b);
      EXPECT_PRED2(same, a * b, b * a) << show(a) << " " << show(b);
      EXPECT_PRED2(same, a - b, a + -b) << show(a) << " " << show(b);
      EXPECT_EQ(a<b, b> a) << show(a) << " " << show(b);
    }
  }
}

// The bytes of a long double and of the model hold the same fields on x87 hosts.
#if __LDBL_MANT_DIG__ == 64
long double hard(SoftExtended x) {
  long double h = 0;
  std::memcpy(&h, &x.sig, sizeof x.sig);
  std::memcpy(reinterpret_cast<char*>(&h) + sizeof x.sig, &x.sign_exp, sizeof x.sign_exp);
  return h;
}

SoftExtended soft(long double h) {
  SoftExtended x;
  std::memcpy(&x.sig, &h, sizeof x.sig);
  std::memcpy(&x.sign_exp, reinterpret_cast<const char*>(&h) + sizeof x.sig, sizeof x.sign_exp);
  return x;
}

bool both_nan_same_significand(SoftExtended a, SoftExtended b) {
  const std::uint64_t quiet = std::uint64_t{1} << 62;
  return nv::soft_ext::is_nan(a) && nv::soft_ext::is_nan(b) && (a.sig | quiet) == (b.sig | quiet);
}

// Every operation on one pair, model against hardware; the first difference's description.
std::string compare_pair(SoftExtended a, SoftExtended b) {
  volatile long double ha = hard(a);
  volatile long double hb = hard(b);
  struct Op {
    const char* name;
    SoftExtended got;
    long double want;
  };
  // Two NaNs of one significand and different signs: the hardware's choice follows its operand
  // order, which the compiler picks.
  const bool nan_tie = both_nan_same_significand(a, b) && a.sign_exp != b.sign_exp;
  const Op ops[] = {
      {"+", a + b, ha + hb}, {"-", a - b, ha - hb}, {"*", a * b, ha * hb}, {"/", a / b, ha / hb}};
  for (const Op& op : ops) {
    if (!nan_tie && !same(op.got, soft(op.want))) {
      return show(a) + " " + op.name + " " + show(b) + ": " + show(op.got) + ", hardware " +
             show(soft(op.want));
    }
  }
  const long double x = ha;
  const long double y = hb;
  if ((a < b) != (x < y) || (a > b) != (x > y) || (a <= b) != (x <= y) || (a >= b) != (x >= y) ||
      (a == b) != (x == y)) {
    return "comparison of " + show(a) + " with " + show(b);
  }
  return "";
}

std::string compare_single(SoftExtended a) {
  volatile long double h = hard(a);
  const long double x = h;
  if (std::bit_cast<std::uint64_t>(static_cast<double>(a)) !=
      std::bit_cast<std::uint64_t>(static_cast<double>(x))) {
    return "to double " + show(a);
  }
  if (std::bit_cast<std::uint32_t>(static_cast<float>(a)) !=
      std::bit_cast<std::uint32_t>(static_cast<float>(x))) {
    return "to float " + show(a);
  }
  // The x87's truncating store of a 64-bit integer: the integer indefinite out of range.
  std::int64_t t = 0;
  __asm__("fisttpll %0" : "=m"(t) : "t"(x) : "st");
  if (t != static_cast<std::int64_t>(a)) return "truncation of " + show(a);
  std::int32_t t32 = 0;
  __asm__("fisttpl %0" : "=m"(t32) : "t"(x) : "st");
  if (t32 != static_cast<std::int32_t>(a)) return "32-bit truncation of " + show(a);
  if (!same(-a, soft(-x))) return "negation of " + show(a);
  if (!same(nv::soft_abs(a), soft(std::fabs(x)))) return "magnitude of " + show(a);
  return "";
}

TEST(SoftExtendedAgainstHardware, EveryOperationOnEdgeOperands) {
  const std::vector<SoftExtended> v = edge_operands();
  for (SoftExtended a : v) {
    const std::string single = compare_single(a);
    EXPECT_EQ("", single);
    for (SoftExtended b : v) {
      const std::string pair = compare_pair(a, b);
      if (!pair.empty()) ADD_FAILURE() << pair;
    }
  }
}

TEST(SoftExtendedAgainstHardware, LoadsOfDoublesAndIntegers) {
  std::mt19937_64 random(0x17);
  std::vector<double> doubles = {0.0,
                                 -0.0,
                                 std::numeric_limits<double>::infinity(),
                                 std::bit_cast<double>(0x7FF0000000000001ull),
                                 std::bit_cast<double>(0xFFF8000000000123ull),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::bit_cast<double>(0x000FFFFFFFFFFFFFull)};
  for (int i = 0; i < 2000; ++i) doubles.push_back(std::bit_cast<double>(random()));
  for (double d : doubles) {
    EXPECT_PRED2(same, SoftExtended(d), soft(static_cast<long double>(d))) << d;
  }
  const std::int64_t integers[] = {0,          1,         -1,        INT64_MAX,
                                   INT64_MIN,  INT32_MAX, INT32_MIN, (std::int64_t{1} << 53) + 1,
                                   -1000000007};
  for (std::int64_t i : integers) {
    EXPECT_PRED2(same, SoftExtended(i), soft(static_cast<long double>(i))) << i;
    const auto i32 = static_cast<std::int32_t>(i);
    EXPECT_PRED2(same, SoftExtended(i32), soft(static_cast<long double>(i32))) << i32;
  }
}

// Operands of every class at random, 2^-64 .. 2^64 for most, so that sums and quotients meet.
TEST(SoftExtendedAgainstHardware, RandomOperands) {
  std::mt19937_64 random(20261218);
  auto operand = [&random]() {
    std::uint64_t sig = random();
    std::uint16_t e;
    switch (random() % 6) {
      case 0:
        e = 0;
        break;
      case 1:
        e = static_cast<std::uint16_t>(random() % 80);
        break;
      case 2:
        e = static_cast<std::uint16_t>(kTop - random() % 80);
        break;
      default:
        e = static_cast<std::uint16_t>(kOne - 64 + random() % 128);
        break;
    }
    if (e != 0 && random() % 16 != 0) sig |= kInt;
    if (random() % 4 == 0) sig &= ~((std::uint64_t{1} << (random() % 64)) - 1);
    return ext(sig, static_cast<std::uint16_t>(e | (random() % 2 != 0 ? kNeg : 0)));
  };
  for (int i = 0; i < 200000; ++i) {
    const SoftExtended a = operand();
    const SoftExtended b = operand();
    const std::string single = compare_single(a);
    const std::string pair = compare_pair(a, b);
    if (!single.empty() || !pair.empty()) {
      ADD_FAILURE() << single << pair;
      break;
    }
  }
}

// The logarithm needs the library's bits only where the estimate decides by them: at the
// points 10^(k + 0.00001), k < 0, where the offset moves the estimate. There every double of
// the neighbourhood gives the library's decision; elsewhere the model is within an ulp.
TEST(SoftExtendedAgainstHardware, LogarithmDecidesAsTheLibrary) {
  constexpr long double kOffset = 0.00001;  // the estimate's offset, a double
  for (int k = -323; k < 0; ++k) {
    double a = static_cast<double>(powl(10.0L, static_cast<long double>(k) + 0.00001L));
    for (int i = 0; i < 64; ++i) a = std::nextafter(a, 0.0);
    for (int i = 0; i < 128; ++i, a = std::nextafter(a, 1.0)) {
      if (a == 0.0) continue;
      const long double want = log10l(static_cast<long double>(a));
      const SoftExtended got = nv::soft_log10(a);
      EXPECT_EQ(static_cast<std::int32_t>(want - kOffset),
                static_cast<std::int32_t>(got - SoftExtended(0.00001)))
          << a;
      const auto ulps = static_cast<std::int64_t>(got.sig - soft(want).sig);
      EXPECT_TRUE(got.sign_exp == soft(want).sign_exp && ulps >= -1 && ulps <= 1) << a;
    }
  }
  std::mt19937_64 random(10);
  for (int i = 0; i < 20000; ++i) {
    const double a = std::bit_cast<double>(random() >> 1);
    if (a == 0.0 || !std::isfinite(a)) continue;
    const SoftExtended got = nv::soft_log10(a);
    const SoftExtended want = soft(log10l(static_cast<long double>(a)));
    const SoftExtended diff = got - want;
    EXPECT_TRUE(nv::soft_abs(diff) <= nv::soft_abs(want) * SoftExtended(0x1p-63)) << a;
  }
}
#endif

}  // namespace
