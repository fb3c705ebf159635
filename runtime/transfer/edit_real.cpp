// Real editing: the exponent estimate, digit generation and placement, and the E, D, ES, EN,
// F and G forms. Every extended step is a long double; the working value is a double and is
// rounded each time it is stored.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "transfer/transfer.h"

namespace nv {

static_assert(std::numeric_limits<long double>::digits == 64,
              "real editing needs the x87 extended format");

std::int32_t nv_digit_cap = kDigitCapReal8;

namespace {

constexpr double kBigScale = 1e307;
constexpr std::int32_t kBigScaleDigits = 307;
constexpr double kLowOffset = 0.00001;
// How close to an integer a library logarithm must be before the exact comparison is asked.
constexpr long double kNearInteger = 1e-12L;
constexpr std::uint32_t kPieceScale = 1000000000u;
constexpr std::int32_t kPieceDigits = 9;
constexpr std::uint32_t kFloatExponentMask = 0x7F800000u;
constexpr std::uint64_t kDoubleExponentMask = 0x7FF0000000000000ull;
constexpr std::int32_t kExpDigitsDefault = 2;
constexpr std::int32_t kExpDigitsLimit = 9;
constexpr std::int32_t kMaxText = kMaxEditDigits + 2;  // digits, point and an extra digit

// The conversion state of the element being edited.
struct Conversion {
  double value;        // the element as loaded
  double working;      // scaled in place by digit generation
  std::int32_t x;      // decimal exponent: estimated, then corrected by generation
  std::int32_t count;  // significant digits requested; one more after a carry
  bool ready;          // digits generated (or the special marker)
  bool nonzero;        // the generated digits are not all zero
  char sign;           // 0, '-' or '+'
  std::int32_t used;   // digits in the buffer
  char digits[kDigitBufferSize];
};

Conversion conv;

std::uint64_t pow10_u64(std::int32_t n) {
  std::uint64_t p = 1;
  for (std::int32_t i = 0; i < n; ++i) p *= 10;
  return p;
}

// Writes v as exactly count decimal digits, leading zeros kept, ending at dst + count.
void put_digits(char* dst, std::uint32_t v, std::int32_t count) {
  for (std::int32_t i = count - 1; i >= 0; --i) {
    dst[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

void load_marker() {
  conv.digits[0] = '1';
  conv.digits[1] = 0;
  conv.used = 1;
  conv.ready = true;
  conv.x = kExponentMarker;
}

// Loads the element of the current real kind and estimates its exponent; false (status set)
// for an item that is not real.
bool load_real(const void* element) {
  conv.ready = false;
  conv.used = 0;
  conv.digits[0] = 0;
  double v;
  if (nv_fmtflag[kFlagReal4] != 0) {
    float f;
    std::memcpy(&f, element, sizeof f);
    if ((std::bit_cast<std::uint32_t>(f) & kFloatExponentMask) == kFloatExponentMask) {
      load_marker();
      return true;
    }
    v = f;
  } else if (nv_fmtflag[kFlagReal8] != 0) {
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
  conv.x = nv_estimate_exponent(v);
  return true;
}

// Produces min(n, cap) significant digits of the loaded value, rounded once; a carry into a
// new leading digit raises the exponent and the digit count by one and keeps all the digits.
bool generate(std::int32_t n) {
  if (conv.ready) return conv.nonzero;
  conv.count = n;
  const std::int32_t m = n < nv_digit_cap ? n : nv_digit_cap;
  std::int32_t s = m - conv.x;
  if (s > kBigScaleDigits) {
    conv.working = static_cast<double>(static_cast<long double>(conv.working) * kBigScale);
    s -= kBigScaleDigits;
  }
  if (s > 0) {
    conv.working = static_cast<double>(conv.working * nv_dpowuw(10.0, s));
  } else if (s < 0) {
    conv.working = static_cast<double>(conv.working / nv_dpowuw(10.0, -s));
  }
  const double t = static_cast<double>(std::fabs(static_cast<long double>(conv.working)) + 0.5L);
  std::uint64_t r = static_cast<std::uint64_t>(nvtruncu_(t));
  std::int32_t used = 0;
  if (r == 0) {
    for (std::int32_t i = 0; i < m; ++i) conv.digits[used++] = '0';
    conv.nonzero = false;
    conv.x = 0;
  } else {
    // m is below 1 only for values far below one unit of the last place, which round to 0.
    const std::int32_t width = m > 0 ? m : 0;
    const std::uint64_t limit = pow10_u64(width);
    if (r >= limit) {
      conv.digits[used++] = '1';
      r -= limit;
      ++conv.x;
      ++conv.count;
    }
    if (width > kPieceDigits) {
      put_digits(conv.digits + used, static_cast<std::uint32_t>(r / kPieceScale),
                 width - kPieceDigits);
      put_digits(conv.digits + used + width - kPieceDigits,
                 static_cast<std::uint32_t>(r % kPieceScale), kPieceDigits);
    } else {
      put_digits(conv.digits + used, static_cast<std::uint32_t>(r), width);
    }
    used += width;
    conv.nonzero = true;
  }
  conv.used = used;
  conv.digits[used] = 0;
  conv.ready = true;
  if (conv.nonzero && std::signbit(conv.value)) {
    conv.sign = '-';
  } else {
    conv.sign = nv_fmtflag[kFlagPlusSign] != 0 ? '+' : 0;
  }
  return conv.nonzero;
}

// Puts the first length characters of the placed digits (zeros leading zeros after the point,
// before digits ahead of it) into out; returns how many it put.
std::int32_t place(char* out, std::int32_t length, std::int32_t before, std::int32_t zeros) {
  std::int32_t counter = before;
  std::int32_t pos = 0;
  std::int32_t digit = 0;
  const std::int32_t total = zeros + (conv.count > 0 ? conv.count : 0);
  for (std::int32_t i = 0; i < total && pos < length; ++i) {
    if (counter == 0) {
      out[pos++] = '.';
      if (pos >= length) return pos;
    }
    char c = '0';
    if (i >= zeros) {
      c = digit < conv.used ? conv.digits[digit] : nv_pfill;
      ++digit;
    }
    out[pos++] = c;
    --counter;
  }
  if (pos < length && counter == 0) out[pos++] = '.';
  return pos;
}

void put_sign(OutField* field) {
  if (conv.sign != 0) nv_field_put(field, &conv.sign, 1);
}

std::int32_t exponent_digits(std::uint32_t magnitude) {
  return magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
}

// The exponent part: the letter (given or default) and e digits, or without a letter the
// default letter and two digits, or three digits alone from 100 on.
void put_exponent(OutField* field, std::int32_t exponent, char default_letter) {
  const EditFmt& f = nv_output_fmt;
  const std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                               : static_cast<std::uint32_t>(exponent);
  char text[kExpDigitsLimit + 2];
  std::int32_t n = 0;
  std::int32_t digits;
  if (f.exp_letter != 0) {
    text[n++] = f.exp_letter;
    digits = f.e;
  } else if (magnitude < 100) {
    text[n++] = default_letter;
    digits = kExpDigitsDefault;
  } else {
    digits = 3;
  }
  text[n++] = exponent < 0 ? '-' : '+';
  put_digits(text + n, magnitude, digits);
  n += digits;
  nv_field_put(field, text, n);
}

bool exponent_fits(std::int32_t spare, std::int32_t exponent) {
  const EditFmt& f = nv_output_fmt;
  const std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                               : static_cast<std::uint32_t>(exponent);
  if (spare < 0 || f.e > kExpDigitsLimit) return false;
  return !(f.exp_letter != 0 && exponent_digits(magnitude) > f.e);
}

// E editing of the loaded element (digits already generated when the G form chose it).
void e_form(char default_letter) {
  const EditFmt& f = nv_output_fmt;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  const std::int32_t k = f.k;
  if (conv.x == kExponentMarker || k <= -d || k > d + 1) {
    nv_output_fill('*', w);
    return;
  }
  if (d > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  std::int32_t before = 0;
  std::int32_t after = d;
  std::int32_t zeros = 0;
  std::int32_t n = d;
  if (k > 0) {
    before = k;
    after = d - k + 1;
    n = d + 1;
  } else if (k < 0) {
    zeros = -k;
    n = d + k;
  }
  generate(n);
  const std::int32_t exponent = conv.nonzero ? conv.x - k : 0;
  const std::int32_t text = before + after + 1;
  std::int32_t spare = w - text - (conv.sign != 0 ? 1 : 0) - f.e - 2;
  const bool lead_zero = spare != 0 && k <= 0;
  if (lead_zero) --spare;
  if (!exponent_fits(spare, exponent)) {
    nv_output_fill('*', w);
    return;
  }
  OutField field;
  field.length = 0;
  nv_field_fill(&field, ' ', spare);
  put_sign(&field);
  if (lead_zero) nv_field_put(&field, "0", 1);
  char mantissa[kMaxText];
  nv_field_put(&field, mantissa, place(mantissa, text, before, zeros));
  put_exponent(&field, exponent, default_letter);
  nv_field_flush(&field);
}

// k in 1..3 with x = k (mod 3): the digits before the point of the engineering form.
std::int32_t engineering_digits(std::int32_t x) {
  return ((x - 1) % 3 + 3) % 3 + 1;
}

}  // namespace

std::int32_t nv_estimate_exponent(double value) {
  const double a = std::fabs(value);
  if (a == 0.0 || (a >= 1.0 && a < 10.0)) return 1;
  const long double l = log10l(static_cast<long double>(a));
  if (l < 0.0L) return static_cast<std::int32_t>(l - static_cast<long double>(kLowOffset));
  std::int32_t x = static_cast<std::int32_t>(l + 1.0L);
  // The library logarithm may land on the wrong side of an integer for values next to a
  // power of ten; there the exact comparison decides, so the estimate is never too large.
  const long double fraction = l - static_cast<long double>(x - 1);
  if (fraction < kNearInteger && !nv_at_least_pow10(a, x - 1)) --x;
  if (fraction > 1.0L - kNearInteger && nv_at_least_pow10(a, x)) ++x;
  return x;
}

void nv_e_fmt_output(const void* element, char default_letter) {
  if (!load_real(element)) return;
  e_form(default_letter);
}

void nv_es_fmt_output(const void* element) {
  const std::int16_t saved = nv_output_fmt.k;
  nv_output_fmt.k = 1;
  nv_e_fmt_output(element, 'E');
  nv_output_fmt.k = saved;
}

void nv_en_fmt_output(const void* element) {
  if (!load_real(element)) return;
  const EditFmt& f = nv_output_fmt;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  if (conv.x == kExponentMarker) {
    nv_output_fill('*', w);
    return;
  }
  if (d > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  std::int32_t k = engineering_digits(conv.x);
  const std::int32_t estimated = conv.x;
  generate(d + k);
  if (conv.nonzero && conv.x != estimated) k = engineering_digits(conv.x);
  const std::int32_t exponent = conv.nonzero ? conv.x - k : 0;
  const std::int32_t text = k + d + 1;
  const std::int32_t spare = w - text - (conv.sign != 0 ? 1 : 0) - f.e - 2;
  if (!exponent_fits(spare, exponent)) {
    nv_output_fill('*', w);
    return;
  }
  OutField field;
  field.length = 0;
  nv_field_fill(&field, ' ', spare);
  put_sign(&field);
  char mantissa[kMaxText + 3];
  nv_field_put(&field, mantissa, place(mantissa, text, k, 0));
  put_exponent(&field, exponent, 'E');
  nv_field_flush(&field);
}

void nv_f_fmt_output(const void* element) {
  if (!load_real(element)) return;
  const EditFmt& f = nv_output_fmt;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  if (conv.x == kExponentMarker) {
    nv_output_fill('*', w);
    return;
  }
  generate(d + conv.x + f.k);
  std::int32_t before = 0;
  std::int32_t zeros = 0;
  if (conv.nonzero) {
    const std::int32_t point = conv.x + f.k;
    before = point > 0 ? point : 0;
    zeros = point < 0 ? -point : 0;
  }
  const std::int32_t text = d + before + 1;
  std::int32_t spare = w - text - (conv.sign != 0 ? 1 : 0);
  const bool lead_zero = spare > 0 && before == 0;
  if (lead_zero) --spare;
  if (spare < 0) {
    nv_output_fill('*', w);
    return;
  }
  if (text > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  OutField field;
  field.length = 0;
  nv_field_fill(&field, ' ', spare);
  put_sign(&field);
  if (lead_zero) nv_field_put(&field, "0", 1);
  if (conv.nonzero) {
    char digits[kMaxText];
    nv_field_put(&field, digits, place(digits, text, before, zeros));
  } else {
    nv_field_put(&field, ".", 1);
    nv_field_fill(&field, '0', d);
  }
  nv_field_flush(&field);
}

void nv_g_fmt_output(const void* element) {
  if (!load_real(element)) return;
  const EditFmt& f = nv_output_fmt;
  const std::int32_t w = f.w;
  const std::int32_t d = f.d;
  generate(d);
  const std::int32_t x = conv.x;
  if (x < 0 || x > d) {
    // Without a scale factor the exponent form asks for the same d digits: keep them.
    if (f.k != 0 && !load_real(element)) return;
    e_form('E');
    return;
  }
  if (d + 1 > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  const std::int32_t text = d + 1;
  const std::int32_t trailer = f.exp_letter != 0 ? f.e + 2 : 4;
  std::int32_t spare = w - text - (conv.sign != 0 ? 1 : 0) - trailer;
  const bool lead_zero = spare != 0 && x == 0;
  if (lead_zero) --spare;
  if (spare < 0) {
    nv_output_fill('*', w);
    return;
  }
  OutField field;
  field.length = 0;
  nv_field_fill(&field, ' ', spare);
  put_sign(&field);
  if (lead_zero) nv_field_put(&field, "0", 1);
  char digits[kMaxText];
  nv_field_put(&field, digits, place(digits, text, x, 0));
  nv_field_fill(&field, ' ', trailer);
  nv_field_flush(&field);
}

}  // namespace nv
