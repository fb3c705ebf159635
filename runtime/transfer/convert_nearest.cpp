// Correctly rounded input: the scanned digits and decimal scale of a REAL*4 or REAL*8 value
// given to the standard library's from_chars, which rounds to nearest with ties to even.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "transfer/conversion.h"
#include "transfer/extended.h"
#include "transfer/statement.h"

namespace nv {

std::uint8_t nv_decimal_mode = kNvDecimalLegacy;

namespace {

// Sign, digits, "e" and the exponent of a 64-bit integer.
constexpr std::size_t kTextRoom = 1 + kMaxScanDigits + 1 + 24;

// value (floating type T) of digits x 10^-n; the text's own sign gives an overflow's and an
// underflow's sign.
template <typename T>
T nearest_value(const MantissaText& m, std::int32_t n) {
  if (m.count == 0) return T(0);  // the digits were missing: a zero, as the legacy stores
  char text[kTextRoom];
  char* p = text;
  if (m.negative) *p++ = '-';
  std::memcpy(p, m.digits, static_cast<std::size_t>(m.count));
  p += m.count;
  *p++ = 'e';
  // -n in 64 bits: n = -2147483648 has no 32-bit opposite.
  const std::int64_t exponent = -static_cast<std::int64_t>(n);
  p = std::to_chars(p, text + sizeof text, exponent).ptr;
  T value{};
  const std::from_chars_result r = std::from_chars(text, p, value);
  if (r.ec == std::errc::result_out_of_range) {
    // Past the type's range on one side or the other: its leading digit's place decides.
    std::int32_t leading = 0;
    while (leading < m.count && m.digits[leading] == '0') ++leading;
    const std::int64_t place = static_cast<std::int64_t>(m.count - leading) + exponent;
    value = place > 0 ? std::numeric_limits<T>::infinity() : T(0);
    if (m.negative) value = -value;
  }
  return value;
}

}  // namespace

void take_mantissa(const DecScan* scan, MantissaText* m) {
  const char* p = scan->digits;
  m->negative = false;
  m->count = 0;
  if (*p == '-') {
    m->negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // No digits, or a lone sign: the statuses the legacy's mantissa gives, and a zero.
  if (*p == '\0') {
    nv_set_iostat(kStatusBadNumber);
    m->negative = false;
    return;
  }
  const auto n = static_cast<std::int32_t>(std::strlen(p));
  std::memcpy(m->digits, p, static_cast<std::size_t>(n));
  m->count = n;
}

void store_nearest(const MantissaText& m, std::int32_t n, void* item, std::int32_t index,
                   std::int32_t repeat, double* saved) {
  if (nv_fmtflag[kFlagReal4]) {
    // Read as a float at once: rounding to double first could round twice.
    const float v = nearest_value<float>(m, n);
    if (repeat != 0) *saved = v;  // exact: a repeat store gives the same float again
    static_cast<float*>(item)[index] = v;
  } else {
    const double v = nearest_value<double>(m, n);
    if (repeat != 0) *saved = v;
    static_cast<double*>(item)[index] = v;
  }
}

}  // namespace nv
