// Operand pairs built from the input, every extended operation of the software model compared
// bit for bit with the x87's own (on x87 hosts; elsewhere the model's exact identities).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "targets.h"
#include "transfer/transfer_private.h"

namespace nvfuzz {
namespace {

using nv::SoftExtended;

constexpr std::uint16_t kSign = 0x8000;
constexpr std::uint16_t kOne = 16383;
constexpr std::uint16_t kTop = 0x7FFF;
constexpr std::uint64_t kIntBit = std::uint64_t{1} << 63;
constexpr std::size_t kSigBytes = 8;

std::uint64_t g_comparisons = 0;

// Prints the count at exit when NV_FUZZ_COUNT is set, for the record of a long run.
void report_count() {
  std::fprintf(stderr, "extended: %llu comparisons\n",
               static_cast<unsigned long long>(g_comparisons));
}

// A shape byte picks the exponent's region, so that sums, products and quotients meet the
// edges often: near 1, the denormals, the overflow, next to a partner's exponent, or any.
SoftExtended operand(Input& in, std::uint16_t partner) {
  const std::uint8_t shape = in.byte();
  std::uint64_t sig = in.bytes(kSigBytes);
  const auto raw = static_cast<std::uint16_t>(in.bytes(2));
  std::uint16_t e;
  switch (shape & 0x7) {
    case 0:
      e = raw & kTop;
      break;
    case 1:
      e = static_cast<std::uint16_t>(kOne - 80 + raw % 160);
      break;
    case 2:
      e = static_cast<std::uint16_t>(raw % 70);
      break;
    case 3:
      e = static_cast<std::uint16_t>(kTop - raw % 70);
      break;
    case 4:
      e = static_cast<std::uint16_t>(((partner & kTop) + raw % 130 - 65) & kTop);
      break;
    case 5:
      e = 0;
      break;
    default:
      e = static_cast<std::uint16_t>(kOne - 1100 + raw % 2200);
      break;  // doubles' range
  }
  // Mostly valid encodings: the integer bit with a nonzero exponent; short significands too.
  if ((shape & 0x08) == 0) sig = e != 0 ? sig | kIntBit : sig & ~kIntBit;
  if ((shape & 0x10) != 0) sig &= ~((std::uint64_t{1} << (raw % 64)) - 1);
  if ((shape & 0x20) != 0) sig = (sig & kIntBit) | ((shape & 0x40) != 0 ? 1 : 0);
  return SoftExtended(sig, static_cast<std::uint16_t>(e | ((shape & 0x80) != 0 ? kSign : 0)));
}

bool same(SoftExtended a, SoftExtended b) {
  return a.sig == b.sig && a.sign_exp == b.sign_exp;
}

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

void check(SoftExtended a, SoftExtended b) {
  volatile long double ha = hard(a);
  volatile long double hb = hard(b);
  // Two NaNs differing only in sign: the hardware's pick follows the compiler's operand order.
  const bool nan_tie = nv::soft_ext::is_nan(a) && nv::soft_ext::is_nan(b) &&
                       (a.sig | (std::uint64_t{1} << 62)) == (b.sig | (std::uint64_t{1} << 62)) &&
                       a.sign_exp != b.sign_exp;
  if (!nan_tie) {
    require(same(a + b, soft(ha + hb)), "sum differs from the hardware");
    require(same(a - b, soft(ha - hb)), "difference differs from the hardware");
    require(same(a * b, soft(ha * hb)), "product differs from the hardware");
    require(same(a / b, soft(ha / hb)), "quotient differs from the hardware");
    g_comparisons += 4;
  }
  const long double x = ha;
  const long double y = hb;
  require((a < b) == (x < y) && (a > b) == (x > y) && (a <= b) == (x <= y) &&
              (a >= b) == (x >= y) && (a == b) == (x == y),
          "comparison differs from the hardware");
  require(std::bit_cast<std::uint64_t>(static_cast<double>(a)) ==
              std::bit_cast<std::uint64_t>(static_cast<double>(x)),
          "rounding to double differs from the hardware");
  require(std::bit_cast<std::uint32_t>(static_cast<float>(a)) ==
              std::bit_cast<std::uint32_t>(static_cast<float>(x)),
          "rounding to float differs from the hardware");
  std::int64_t t = 0;
  __asm__("fisttpll %0" : "=m"(t) : "t"(x) : "st");
  require(t == static_cast<std::int64_t>(a), "truncation differs from the hardware");
  const double d = std::bit_cast<double>(b.sig);
  require(same(SoftExtended(d), soft(static_cast<long double>(d))),
          "loading a double differs from the hardware");
  const auto i = static_cast<std::int64_t>(a.sig ^ b.sig);
  require(same(SoftExtended(i), soft(static_cast<long double>(i))),
          "loading an integer differs from the hardware");
  g_comparisons += 5 + 4;
}
#else
// Without the hardware: identities that hold exactly in the format.
void check(SoftExtended a, SoftExtended b) {
  const bool nan = nv::soft_ext::unordered(a) || nv::soft_ext::unordered(b);
  if (!nan) {
    require(same(a + b, b + a), "sum not commutative");
    require(same(a * b, b * a), "product not commutative");
    require(same(a - b, a + -b), "difference is not the sum of the opposite");
    g_comparisons += 3;
  }
  const double d = std::bit_cast<double>(b.sig);
  if (d == d)
    require(std::bit_cast<std::uint64_t>(static_cast<double>(SoftExtended(d))) ==
                std::bit_cast<std::uint64_t>(d),
            "a double does not come back from extended");
  g_comparisons += 1;
}
#endif

}  // namespace

void extended(const std::uint8_t* data, std::size_t size) {
  static const bool counting = [] {
    if (std::getenv("NV_FUZZ_COUNT") != nullptr) std::atexit(report_count);
    return true;
  }();
  static_cast<void>(counting);
  Input in(data, size);
  do {
    const SoftExtended a = operand(in, 0);
    const SoftExtended b = operand(in, a.sign_exp);
    check(a, b);
  } while (!in.empty());
}

}  // namespace nvfuzz
