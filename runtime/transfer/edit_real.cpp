// Real editing: the exponent estimate, digit generation and placement, and the E, D, ES, EN,
// F and G forms. Every extended step is an Extended; the working value is a double and is
// rounded each time it is stored.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "transfer/conversion.h"
#include "transfer/extended.h"
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr double kBigScale = 1e307;
constexpr std::int32_t kBigScaleDigits = 307;
constexpr double kLowOffset = 0.00001;
// How close to an integer a library logarithm must be before the exact comparison is asked.
constexpr Extended kNearInteger = extended_constant(1e-12L, 0x8CBCCC096F5088CCull, 0x3FD7);
constexpr std::uint32_t kPieceScale = 1000000000u;
constexpr std::int32_t kPieceDigits = 9;
constexpr std::uint32_t kEightScale = 100000000u;
constexpr std::int32_t kEightDigits = 8;
constexpr std::int32_t kPaddedDigits = 2 * kEightDigits;
// A carry digit and sixteen padded digits fit in the digit store.
static_assert(1 + kPaddedDigits <= kDigitBufferSize);
constexpr std::uint32_t kFloatExponentMask = 0x7F800000u;
constexpr std::uint64_t kDoubleExponentMask = 0x7FF0000000000000ull;
constexpr std::int32_t kExpDigitsDefault = 2;
constexpr std::int32_t kExpDigitsWide = 3;  // from 100 on, in place of the letter
constexpr std::int32_t kExpMarks = 2;       // the letter (or a third digit) and the sign
constexpr std::int32_t kExpDigitsLimit = 9;
constexpr std::int32_t kMaxText = kMaxEditDigits + 2;  // digits, point and an extra digit

// The conversion state of the element being edited.
struct Conversion {
  double value;        // the element as loaded
  double working;      // scaled in place by digit generation
  std::int32_t x;      // decimal exponent: estimated, then corrected by generation
  std::int32_t count;  // significant digits requested; one more after a carry
  std::int32_t cap;    // digits really computed for the item's type
  bool ready;          // digits generated (or the special marker)
  bool nonzero;        // the generated digits are not all zero
  char sign;           // 0, '-' or '+'
  std::int32_t used;   // digits in the buffer
  // Twice the digit store: the placement's fixed-size copies read a whole store's length
  // from any digit in it.
  char digits[2 * kDigitBufferSize];
};

Conversion conv;

// 10^0 .. 10^19, the limits of the rounded digit strings.
constexpr std::int32_t kPow10U64Count = 20;
constexpr std::uint64_t kPow10U64[kPow10U64Count] = {1ull,
                                                     10ull,
                                                     100ull,
                                                     1000ull,
                                                     10000ull,
                                                     100000ull,
                                                     1000000ull,
                                                     10000000ull,
                                                     100000000ull,
                                                     1000000000ull,
                                                     10000000000ull,
                                                     100000000000ull,
                                                     1000000000000ull,
                                                     10000000000000ull,
                                                     100000000000000ull,
                                                     1000000000000000ull,
                                                     10000000000000000ull,
                                                     100000000000000000ull,
                                                     1000000000000000000ull,
                                                     10000000000000000000ull};

std::uint64_t pow10_u64(std::int32_t n) {
  if (n < kPow10U64Count) return kPow10U64[n];
  // Past 10^19 the product wraps as the 64-bit multiplication it stands for.
  std::uint64_t p = kPow10U64[kPow10U64Count - 1];
  for (std::int32_t i = kPow10U64Count - 1; i < n; ++i) p *= 10;
  return p;
}

void put_pair(char* dst, std::uint32_t pair) {
  std::memcpy(dst, kDigitPairs + 2 * pair, 2);
}

// Writes v (below 10^8) as exactly eight digits; inlined, as it runs twice per value.
[[gnu::always_inline]] inline void put_eight(char* dst, std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  put_pair(dst, high / 100);
  put_pair(dst + 2, high % 100);
  put_pair(dst + 4, low / 100);
  put_pair(dst + 6, low % 100);
}

// Writes v as exactly count decimal digits, leading zeros kept, ending at dst + count.
void put_digits(char* dst, std::uint32_t v, std::int32_t count) {
  std::int32_t i = count;
  if (i >= kEightDigits) {
    i -= kEightDigits;
    put_eight(dst + i, v % kEightScale);
    v /= kEightScale;
  }
  while (i >= 2) {
    const std::uint32_t pair = v % 100;
    v /= 100;
    i -= 2;
    put_pair(dst + i, pair);
  }
  if (i == 1) dst[0] = static_cast<char>('0' + v % 10);
}

// dpowuw(10.0, n) for n >= 0, from the table of powers where it holds them.
Extended ten_to(std::int32_t n);

// estimate_exponent's body, inlined into both modes' loads (a call would cost the legacy's).
[[gnu::always_inline]] inline std::int32_t estimate(double value);

void load_marker() {
  conv.digits[0] = '1';
  conv.digits[1] = 0;
  conv.used = 1;
  conv.ready = true;
  conv.x = kExponentMarker;
}

// Loads the element of a real kind and estimates its exponent; false (status set) for an item
// that is not real.
template <bool kNearest>
bool load_real(FmtFlag kind, const void* element) {
  conv.ready = false;
  conv.used = 0;
  conv.digits[0] = 0;
  double v;
  if (kind == kFlagReal4) {
    conv.cap = kDigitCapReal4;
    float f;
    std::memcpy(&f, element, sizeof f);
    if ((std::bit_cast<std::uint32_t>(f) & kFloatExponentMask) == kFloatExponentMask) {
      load_marker();
      return true;
    }
    v = f;
  } else if (kind == kFlagReal8) {
    conv.cap = kDigitCapReal8;
    std::memcpy(&v, element, sizeof v);
    if ((std::bit_cast<std::uint64_t>(v) & kDoubleExponentMask) == kDoubleExponentMask) {
      load_marker();
      return true;
    }
  } else {
    nv_set_iostat(kStatusBadKind);
    return false;
  }
  conv.value = v;
  conv.working = v;
  conv.x = estimate(v);
  // Correctly rounded digits need the exponent itself: the digit counts are made from it.
  if constexpr (kNearest) {
    if (v != 0.0) conv.x = exact_exponent(std::fabs(v), conv.x);
  }
  return true;
}

// plus_sign: the statement's sign mode.
void set_sign(std::uint8_t plus_sign) {
  if (conv.nonzero && std::signbit(conv.value)) {
    conv.sign = '-';
  } else {
    conv.sign = plus_sign != 0 ? '+' : 0;
  }
}

// generate's digits, correctly rounded: as many and in the same layout as generate gives with
// an exact exponent (a carry into a new leading digit adds a digit, here a zero).
bool generate_nearest(std::int32_t n, std::uint8_t plus_sign) {
  conv.count = n;
  const std::int32_t digits = n < conv.cap ? n : conv.cap;
  const double a = std::fabs(conv.value);
  std::int32_t used = 0;
  bool nonzero = a != 0.0 && digits >= 0;
  if (nonzero && digits == 0) nonzero = nearest_rounds_up(a, conv.x);
  if (!nonzero) {
    for (std::int32_t i = 0; i < digits; ++i) conv.digits[used++] = '0';
    conv.x = 0;
  } else if (digits == 0) {
    conv.digits[used++] = '1';
    ++conv.x;
    ++conv.count;
  } else {
    used = digits;
    if (nearest_digits(a, digits, conv.digits) != conv.x) {
      conv.digits[used++] = '0';
      ++conv.x;
      ++conv.count;
    }
  }
  conv.nonzero = nonzero;
  conv.used = used;
  conv.digits[used] = 0;
  conv.ready = true;
  set_sign(plus_sign);
  return conv.nonzero;
}

// Produces min(n, cap) significant digits of the loaded value, rounded once; a carry into a
// new leading digit raises the exponent and the digit count by one and keeps all the digits;
// plus_sign, the statement's sign mode, decides the sign of a positive value.
template <bool kNearest>
bool generate(std::int32_t n, std::uint8_t plus_sign) {
  if (conv.ready) return conv.nonzero;
  if constexpr (kNearest) return generate_nearest(n, plus_sign);
  conv.count = n;
  const std::int32_t digits = n < conv.cap ? n : conv.cap;
  std::int32_t scale = digits - conv.x;
  if (scale > kBigScaleDigits) {
    conv.working = static_cast<double>(static_cast<Extended>(conv.working) * kBigScale);
    scale -= kBigScaleDigits;
  }
  if (scale > 0) {
    conv.working = static_cast<double>(conv.working * ten_to(scale));
  } else if (scale < 0) {
    conv.working = static_cast<double>(conv.working / ten_to(-scale));
  }
  const double half_up =
      static_cast<double>(extended_abs(static_cast<Extended>(conv.working)) + 0.5);
  // half_up stays below 10^(digits+1) * 1.0000231 <= 1.1e18 < 2^63: the conversion is always
  // in range, so the one-instruction signed conversion gives the same result as the unsigned
  // one.
  std::uint64_t rounded = static_cast<std::uint64_t>(static_cast<std::int64_t>(half_up));
  std::int32_t used = 0;
  if (rounded == 0) {
    for (std::int32_t i = 0; i < digits; ++i) conv.digits[used++] = '0';
    conv.nonzero = false;
    conv.x = 0;
  } else {
    // digits is below 1 only for values far below one unit of the last place, which round
    // to 0.
    const std::int32_t width = digits > 0 ? digits : 0;
    const std::uint64_t limit = pow10_u64(width);
    if (rounded >= limit) {
      conv.digits[used++] = '1';
      rounded -= limit;
      ++conv.x;
      ++conv.count;
    }
    if (width <= kPaddedDigits) {
      // Up to sixteen digits: scaled to sixteen and written as two blocks of eight; the zeros
      // past the last digit lie beyond the terminator stored below and are never read.
      const std::uint64_t padded = rounded * kPow10U64[kPaddedDigits - width];
      put_eight(conv.digits + used, static_cast<std::uint32_t>(padded / kEightScale));
      put_eight(conv.digits + used + kEightDigits,
                static_cast<std::uint32_t>(padded % kEightScale));
    } else if (width > kPieceDigits) {
      put_digits(conv.digits + used, static_cast<std::uint32_t>(rounded / kPieceScale),
                 width - kPieceDigits);
      put_digits(conv.digits + used + width - kPieceDigits,
                 static_cast<std::uint32_t>(rounded % kPieceScale), kPieceDigits);
    } else {
      put_digits(conv.digits + used, static_cast<std::uint32_t>(rounded), width);
    }
    used += width;
    conv.nonzero = true;
  }
  conv.used = used;
  conv.digits[used] = 0;
  conv.ready = true;
  set_sign(plus_sign);
  return conv.nonzero;
}

// Characters [from, to) of the placed sequence: leading_zeros zeros, then the digits, then the
// pad digit for digits asked for beyond the generated ones.
char* put_sequence(char* out, std::int32_t from, std::int32_t to, std::int32_t leading_zeros) {
  if (from >= to) return out;
  if (from < leading_zeros) {
    const std::int32_t n = (to < leading_zeros ? to : leading_zeros) - from;
    std::memset(out, '0', static_cast<std::size_t>(n));
    out += n;
    from += n;
  }
  std::int32_t digit = from - leading_zeros;
  const std::int32_t last = to - leading_zeros;
  if (digit < conv.used && digit < last) {
    const std::int32_t n = (last < conv.used ? last : conv.used) - digit;
    std::memcpy(out, conv.digits + digit, static_cast<std::size_t>(n));
    out += n;
    digit += n;
  }
  if (digit < last) {
    std::memset(out, nv_pfill, static_cast<std::size_t>(last - digit));
    out += last - digit;
  }
  return out;
}

// Room for the fixed-size copies of place's common case.
constexpr std::int32_t kPlaceRoom = 2 * kDigitBufferSize;

// Puts the first length characters of the placed digits into out, the point ahead of
// character before_point (or after the last one when before_point equals their number);
// returns how many it put. Bytes of out past the returned count, up to room, may be
// overwritten.
std::int32_t place(char* out, std::int32_t room, std::int32_t length, std::int32_t before_point,
                   std::int32_t leading_zeros) {
  if (length <= 0) return 0;
  const std::int32_t total = leading_zeros + (conv.count > 0 ? conv.count : 0);
  char* p = out;
  if (before_point > total) {
    const std::int32_t n = total < length ? total : length;
    return static_cast<std::int32_t>(put_sequence(p, 0, n, leading_zeros) - out);
  }
  if (leading_zeros == 0 && total <= conv.used && before_point < length && length <= total + 1) {
    // Every placed character is a generated digit and the point falls inside: the digits
    // before it, the point, the digits after it. With room to spare the runs are copied as
    // whole digit stores (fixed sizes, no library call); what lands past length is scratch.
    if (room >= kPlaceRoom) {
      std::memcpy(p, conv.digits, kDigitBufferSize);
      p[before_point] = '.';
      std::memcpy(p + before_point + 1, conv.digits + before_point, kDigitBufferSize);
      return length;
    }
    std::memcpy(p, conv.digits, static_cast<std::size_t>(before_point));
    p[before_point] = '.';
    std::memcpy(p + before_point + 1, conv.digits + before_point,
                static_cast<std::size_t>(length - before_point - 1));
    return length;
  }
  const std::int32_t head = before_point < length ? before_point : length;
  p = put_sequence(p, 0, head, leading_zeros);
  if (p - out < length) *p++ = '.';
  const std::int32_t left = length - static_cast<std::int32_t>(p - out);
  const std::int32_t tail = total - before_point < left ? total - before_point : left;
  p = put_sequence(p, before_point, before_point + tail, leading_zeros);
  return static_cast<std::int32_t>(p - out);
}

// The placed digits straight into the field when it has room, else through a local copy.
void put_placed(OutField* field, std::int32_t length, std::int32_t before_point,
                std::int32_t leading_zeros) {
  const std::int32_t room = kOutFieldRoom - field->length;
  if (length <= room) {
    field->length += place(reinterpret_cast<char*>(field->bytes + field->length), room, length,
                           before_point, leading_zeros);
    return;
  }
  char text[kMaxText + 3];
  field_put(field, text, place(text, sizeof text, length, before_point, leading_zeros));
}

void put_sign(OutField* field) {
  if (conv.sign != 0) field_put(field, &conv.sign, 1);
}

std::int32_t exponent_digits(std::uint32_t magnitude) {
  return magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
}

// The exponent part: the letter (given or default) and e digits, or without a letter the
// default letter and two digits, or three digits alone from 100 on.
void put_exponent(OutField* field, const EditFmt& f, std::int32_t exponent, char default_letter) {
  const std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                               : static_cast<std::uint32_t>(exponent);
  char text[kExpDigitsLimit + 2 > kFieldBlock ? kExpDigitsLimit + 2 : kFieldBlock] = {};
  std::int32_t n = 0;
  std::int32_t digits;
  if (f.exp_letter != 0) {
    text[n++] = f.exp_letter;
    digits = f.e;
  } else if (magnitude < 100) {
    text[n++] = default_letter;
    digits = kExpDigitsDefault;
  } else {
    digits = kExpDigitsWide;
  }
  text[n++] = exponent < 0 ? '-' : '+';
  put_digits(text + n, magnitude, digits);
  n += digits;
  field_put_block(field, text, n);
}

bool exponent_fits(const EditFmt& f, std::int32_t blanks, std::int32_t exponent) {
  const std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                               : static_cast<std::uint32_t>(exponent);
  if (blanks < 0 || f.e > kExpDigitsLimit) return false;
  return !(f.exp_letter != 0 && exponent_digits(magnitude) > f.e);
}

// Writes an exponent-form field of w characters: blanks, the sign, an optional "0", placed
// characters of digits and point and the exponent; w asterisks when the exponent does not fit.
void put_exponent_form(const EditFmt& f, std::int32_t blanks, bool lead_zero, std::int32_t placed,
                       std::int32_t before_point, std::int32_t leading_zeros, std::int32_t exponent,
                       char letter) {
  if (!exponent_fits(f, blanks, exponent)) {
    output_fill('*', f.w);
    return;
  }
  OutField field;
  field.length = 0;
  field_fill(&field, ' ', blanks);
  put_sign(&field);
  if (lead_zero) field_put(&field, "0", 1);
  put_placed(&field, placed, before_point, leading_zeros);
  put_exponent(&field, f, exponent, letter);
  field_flush(&field);
}

// E editing of the loaded element (digits already generated when the G form chose it).
// kMinimal: G0 and G0.d's exponent form, a template argument so that the others pay nothing.
template <bool kNearest, bool kMinimal = false>
void e_form(const EditFmt& f, char default_letter) {
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  const std::int32_t k = f.modes.k;
  if (conv.x == kExponentMarker || k <= -d || k > d + 1) {
    output_fill('*', w);
    return;
  }
  if (d > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  std::int32_t before_point = 0;
  std::int32_t after_point = d;
  std::int32_t leading_zeros = 0;
  std::int32_t digits = d;
  if (k > 0) {
    before_point = k;
    after_point = d - k + 1;
    digits = d + 1;
  } else if (k < 0) {
    leading_zeros = -k;
    digits = d + k;
  }
  generate<kNearest>(digits, f.modes.plus_sign);
  const std::int32_t exponent = conv.nonzero ? conv.x - k : 0;
  const std::int32_t placed = before_point + after_point + 1;
  if constexpr (kMinimal) {
    // The shortest exponent form: the zero before the point, as many exponent digits as needed.
    EditFmt minimal = f;
    minimal.exp_letter = default_letter;
    minimal.e = exponent_digits(exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                             : static_cast<std::uint32_t>(exponent));
    put_exponent_form(minimal, 0, k <= 0, placed, before_point, leading_zeros, exponent,
                      default_letter);
    return;
  }
  std::int32_t blanks = w - placed - (conv.sign != 0 ? 1 : 0) - f.e - 2;
  const bool lead_zero = blanks != 0 && k <= 0;
  if (lead_zero) --blanks;
  put_exponent_form(f, blanks, lead_zero, placed, before_point, leading_zeros, exponent,
                    default_letter);
}

// k in 1..3 with x = k (mod 3): the digits before the point of the engineering form.
std::int32_t engineering_digits(std::int32_t x) {
  return ((x - 1) % 3 + 3) % 3 + 1;
}

}  // namespace

namespace {

// Powers of ten at extended precision, for locating a value between two of them; exact
// decisions next to a power are left to the logarithm and the exact comparison.
constexpr std::int32_t kLowestPower = -330;
constexpr std::int32_t kHighestPower = 310;
constexpr std::int32_t kMantissaBits = 52;
constexpr std::int32_t kExponentBias = 1023;
constexpr std::uint64_t kExponentField = 0x7FF;  // the eleven exponent bits, shifted down
// floor(e * log10 2) = (e * 78913) >> 18 for |e| below 2^11 (arithmetic shift).
constexpr std::int32_t kLog10Of2Scaled = 78913;
constexpr std::int32_t kLog10Of2Shift = 18;
// Ratios to the power below that count as "next to" it: within 1e-12 of the power itself, or
// of the power above; below 1 also up to 10^0.00001 (1.0000230...), where the offset decides.
constexpr Extended kNearBelow = extended_constant(1.0L + 1e-12L, 0x80000000008CBCCCull, 0x3FFF);
constexpr Extended kNearAbove =
    extended_constant(10.0L * (1.0L - 1e-12L), 0x9FFFFFFFFF501401ull, 0x4002);
constexpr Extended kOffsetZone =
    extended_constant(1.0000231L + 1e-6L, 0x8000CA2A5B1D5D08ull, 0x3FFF);

constexpr double kDoubleMax = std::numeric_limits<double>::max();
// The largest double and half a unit in its last place: from there up a value rounds to the
// infinity.
constexpr Extended kDoubleOverflow =
    static_cast<Extended>(kDoubleMax) + static_cast<Extended>(0x1p970);

// Positive v rounded to the nearest double, as the conversion at run time gives it (the
// overflow spelt out, which a constant expression may not reach).
constexpr double to_double(Extended v) {
  if (v > static_cast<Extended>(kDoubleMax)) {
    return v >= kDoubleOverflow ? std::numeric_limits<double>::infinity() : kDoubleMax;
  }
  return static_cast<double>(v);
}

// The neighbours of a double d >= 0: the next one up (d finite) and the next one down (d > 0).
constexpr double next_up(double d) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) + 1);
}
constexpr double next_down(double d) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) - 1);
}

// The smallest double >= v and the largest double <= v, for positive v: a double a compares
// with v exactly as with these (a >= v <=> a >= up(v), a < v <=> a < up(v), a > v <=>
// a > down(v)).
constexpr double rounded_up(Extended v) {
  const double d = to_double(v);
  return static_cast<Extended>(d) < v ? next_up(d) : d;
}
constexpr double rounded_down(Extended v) {
  const double d = to_double(v);
  return static_cast<Extended>(d) > v ? next_down(d) : d;
}

// One power's bounds for the estimate, side by side, so a lookup touches one cache line or two.
struct EstimateBounds {
  double power;      // 10^k rounded up
  double near_low;   // the zone next to the power, its lower bound rounded up
  double near_high;  // and its upper bound rounded down
};

constexpr std::int32_t kPowerCount = kHighestPower - kLowestPower + 1;
// Squarings of 10 that make up any exponent down to kLowestPower.
constexpr std::int32_t kSquarings = 9;
static_assert((1 << kSquarings) > -kLowestPower);

struct PowerTable {
  Extended p[kPowerCount];
  // The bounds of the zone next to each power, from the same extended products the estimate
  // would form: below 1 (negative powers) the offset zone, from 1 up the 1e-12 margin; kept
  // as doubles rounded outwards, so that comparing a double with them decides exactly as
  // comparing it with the extended bounds would.
  EstimateBounds bounds[kPowerCount];
  constexpr PowerTable() : p(), bounds() {
    // 10^n for 0 <= n <= -kLowestPower, each by dpowuw's steps (the squarings of 10 and
    // the products in the same order), so with its bits; the squarings are shared, which
    // keeps the evaluation within the compilers' constant-evaluation limits.
    Extended squares[kSquarings] = {};
    squares[0] = 10.0;
    for (std::int32_t j = 1; j < kSquarings; ++j) squares[j] = squares[j - 1] * squares[j - 1];
    Extended positive[-kLowestPower + 1] = {};
    for (std::int32_t n = 0; n <= -kLowestPower; ++n) {
      Extended r = (n & 1) != 0 ? squares[0] : static_cast<Extended>(1.0);
      for (std::int32_t j = 1; (n >> j) != 0; ++j) {
        if (((n >> j) & 1) != 0) r = r * squares[j];
      }
      positive[n] = r;
    }
    for (std::int32_t k = kLowestPower; k <= kHighestPower; ++k) {
      const Extended v = k >= 0 ? positive[k] : 1.0 / positive[-k];
      p[k - kLowestPower] = v;
      EstimateBounds& b = bounds[k - kLowestPower];
      b.power = rounded_up(v);
      b.near_low = rounded_up(v * (k < 0 ? kOffsetZone : kNearBelow));
      b.near_high = rounded_down(v * kNearAbove);
    }
  }
  constexpr Extended operator[](std::int32_t k) const { return p[k - kLowestPower]; }
};

// Computed by the compiler: no start-up work, no guard on the lookups.
constexpr PowerTable kPowerTable;

constexpr const PowerTable& powers() {
  return kPowerTable;
}

// The table's entries from 10^0 up are dpowuw's own results, bit for bit.
Extended ten_to(std::int32_t n) {
  if (n <= kHighestPower) return powers()[n];
  return dpowuw(10.0, n);
}

// The estimate as its formula gives it, with the library logarithm, corrected next to a
// power of ten from 10 up so that it is never too large.
std::int32_t estimate_by_logarithm(double a) {
  const Extended l = extended_log10(a);
  if (l < 0.0) return static_cast<std::int32_t>(l - static_cast<Extended>(kLowOffset));
  std::int32_t x = static_cast<std::int32_t>(l + 1.0);
  const Extended fraction = l - static_cast<Extended>(x - 1);
  if (fraction < kNearInteger && !at_least_pow10(a, x - 1)) --x;
  if (fraction > 1.0 - kNearInteger && at_least_pow10(a, x)) ++x;
  return x;
}

}  // namespace

namespace {

std::int32_t estimate(double value) {
  const double a = std::fabs(value);
  if (a == 0.0 || (a >= 1.0 && a < 10.0)) return 1;
  // Away from the powers of ten the estimate is the true exponent: floor(log10 a) + 1.
  const PowerTable& p = powers();
  // floor(e2 * log10 2) from the binary exponent (subnormals start low and climb).
  const std::int32_t e2 = static_cast<std::int32_t>(
                              (std::bit_cast<std::uint64_t>(a) >> kMantissaBits) & kExponentField) -
                          kExponentBias;
  std::int32_t n = (e2 * kLog10Of2Scaled) >> kLog10Of2Shift;
  if (n < kLowestPower) n = kLowestPower;
  const EstimateBounds* b = p.bounds;
  std::int32_t i = n - kLowestPower;
  while (i < kHighestPower - 1 - kLowestPower && a >= b[i + 1].power) ++i;
  while (i > 0 && a < b[i].power) --i;
  // Here a < 1 exactly when the power is negative, so the bounds picked are the same zone as
  // a test of a would pick.
  if (a < b[i].near_low || a > b[i].near_high) return estimate_by_logarithm(a);
  n = i + kLowestPower;
  return n + 1;
}

}  // namespace

std::int32_t estimate_exponent(double value) {
  return estimate(value);
}

namespace {

// The editings in each mode: the mode is tested once per element, where its editing begins.
template <bool kNearest>
void e_edit(const EditFmt& f, FmtFlag kind, const void* element, char default_letter) {
  if (!load_real<kNearest>(kind, element)) return;
  e_form<kNearest>(f, default_letter);
}

template <bool kNearest>
void en_edit(const EditFmt& f, FmtFlag kind, const void* element) {
  if (!load_real<kNearest>(kind, element)) return;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  if (conv.x == kExponentMarker) {
    output_fill('*', w);
    return;
  }
  if (d > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  std::int32_t k = engineering_digits(conv.x);
  const std::int32_t estimated = conv.x;
  generate<kNearest>(d + k, f.modes.plus_sign);
  if (conv.nonzero && conv.x != estimated) k = engineering_digits(conv.x);
  const std::int32_t exponent = conv.nonzero ? conv.x - k : 0;
  const std::int32_t placed = k + d + 1;
  const std::int32_t blanks = w - placed - (conv.sign != 0 ? 1 : 0) - f.e - 2;
  put_exponent_form(f, blanks, false, placed, k, 0, exponent, 'E');
}

// kMinimal: F0.d.
template <bool kNearest, bool kMinimal = false>
void f_edit(const EditFmt& f, FmtFlag kind, const void* element) {
  if (!load_real<kNearest>(kind, element)) return;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  if (conv.x == kExponentMarker) {
    output_fill('*', w);
    return;
  }
  generate<kNearest>(d + conv.x + f.modes.k, f.modes.plus_sign);
  // F0.d keeps the minus of a negative value that rounds to zero.
  if (kMinimal && conv.value < 0.0) conv.sign = '-';
  std::int32_t before_point = 0;
  std::int32_t leading_zeros = 0;
  if (conv.nonzero) {
    const std::int32_t point = conv.x + f.modes.k;
    before_point = point > 0 ? point : 0;
    leading_zeros = point < 0 ? -point : 0;
  }
  const std::int32_t placed = d + before_point + 1;
  // F0.d: the shortest field, without the optional zero before the point.
  std::int32_t blanks = kMinimal ? 0 : w - placed - (conv.sign != 0 ? 1 : 0);
  const bool lead_zero = blanks > 0 && before_point == 0;
  if (lead_zero) --blanks;
  if (blanks < 0) {
    output_fill('*', w);
    return;
  }
  if (placed > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  OutField field;
  field.length = 0;
  field_fill(&field, ' ', blanks);
  put_sign(&field);
  if (lead_zero) field_put(&field, "0", 1);
  if (conv.nonzero) {
    put_placed(&field, placed, before_point, leading_zeros);
  } else {
    field_put(&field, ".", 1);
    field_fill(&field, '0', d);
  }
  field_flush(&field);
}

// kMinimal: G0 and G0.d.
template <bool kNearest, bool kMinimal = false>
void g_edit(const EditFmt& f, FmtFlag kind, const void* element) {
  if (!load_real<kNearest>(kind, element)) return;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  generate<kNearest>(d, f.modes.plus_sign);
  const std::int32_t x = conv.x;
  if (x < 0 || x > d) {
    // Without a scale factor the exponent form asks for the same d digits: keep them.
    if (f.modes.k != 0 && !load_real<kNearest>(kind, element)) return;
    e_form<kNearest, kMinimal>(f, 'E');
    return;
  }
  if (d + 1 > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  constexpr bool minimal = kMinimal;
  // A zero in the shortest form has one digit fewer after the point, as F.(d-1).
  const std::int32_t placed = minimal && !conv.nonzero && d > 0 ? d : d + 1;
  // G0 and G0.d: the shortest field, the trailing blanks dropped, the zero before the point kept.
  const std::int32_t trailer =
      minimal ? 0 : (f.exp_letter != 0 ? f.e : kExpDigitsDefault) + kExpMarks;
  std::int32_t blanks = minimal ? 1 : w - placed - (conv.sign != 0 ? 1 : 0) - trailer;
  const bool lead_zero = blanks != 0 && x == 0;
  if (minimal) blanks = lead_zero ? 1 : 0;
  if (lead_zero) --blanks;
  if (blanks < 0) {
    output_fill('*', w);
    return;
  }
  OutField field;
  field.length = 0;
  field_fill(&field, ' ', blanks);
  put_sign(&field);
  if (lead_zero) field_put(&field, "0", 1);
  put_placed(&field, placed, x, 0);
  field_fill(&field, ' ', trailer);
  field_flush(&field);
}

}  // namespace

void e_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, char default_letter) {
  if (f.modes.round != kNvDecimalLegacy) {
    e_edit<true>(f, kind, element, default_letter);
  } else {
    e_edit<false>(f, kind, element, default_letter);
  }
}

void es_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  EditFmt scientific = f;
  scientific.modes.k = 1;
  e_fmt_output(scientific, kind, element, 'E');
}

void en_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (f.modes.round != kNvDecimalLegacy) {
    en_edit<true>(f, kind, element);
  } else {
    en_edit<false>(f, kind, element);
  }
}

void f_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (f.modes.round != kNvDecimalLegacy) {
    f_edit<true>(f, kind, element);
  } else {
    f_edit<false>(f, kind, element);
  }
}

void g_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (f.modes.round != kNvDecimalLegacy) {
    g_edit<true>(f, kind, element);
  } else {
    g_edit<false>(f, kind, element);
  }
}

void f_minimal_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (f.modes.round != kNvDecimalLegacy) {
    f_edit<true, true>(f, kind, element);
  } else {
    f_edit<false, true>(f, kind, element);
  }
}

void g_minimal_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (f.modes.round != kNvDecimalLegacy) {
    g_edit<true, true>(f, kind, element);
  } else {
    g_edit<false, true>(f, kind, element);
  }
}

}  // namespace nv
