// Real and integer fields of a formatted READ.
#include <cstring>

#include "transfer/conversion.h"
#include "transfer/fields.h"
#include "transfer/statement.h"

namespace nv {

namespace {

void set_zero_digits(DecScan* scan) {
  scan->digits[0] = '0';
  scan->digits[1] = '\0';
  scan->stored = 1;
}

// The exponent part after the mantissa: the decimal exponent it gives in *exponent, left at
// its default when the field holds none. False when the exponent passes 32 bits (blanks read
// as zeros make that easy), with the status set.
bool exponent_part(DecScan* scan, std::int32_t w, Blanks blanks, std::int32_t* exponent) {
  if (scan->terminator == 0 || scan->terminator == ' ' || scan->consumed + 1 >= w) return true;
  std::uint8_t t = to_upper(scan->terminator);
  bool have = true;  // a character of the field is in the look-ahead
  if (t == 'E' || t == 'D') {
    ++scan->consumed;
    have = scan->consumed < w;
    if (have) nv_get_fmt_byte();
    while (have && nv_crrnt_char == ' ') {
      ++scan->consumed;
      have = scan->consumed < w;
      if (have) nv_get_fmt_byte();
    }
  } else if (t != '+' && t != '-') {
    nv_set_iostat(kStatusBadNumber);
    return true;
  }
  scan->stored = 0;
  scan->started = 0;
  scan->terminator = 0;
  scan->digits[0] = '\0';
  if (have) scan_digits(w - scan->consumed, scan, blanks);
  return exponent_value(scan->digits, exponent);
}

struct IntegerRange {
  FmtFlag kind;
  std::int64_t lo;
  std::int64_t hi;
  std::int32_t size;
};

void store_sized(void* item, std::int32_t index, std::int32_t size, std::int64_t value) {
  auto* at = static_cast<unsigned char*>(item) + static_cast<std::ptrdiff_t>(size) * index;
  const auto v4 = static_cast<std::int32_t>(value);
  const auto v2 = static_cast<std::int16_t>(value);
  const auto v1 = static_cast<std::int8_t>(value);
  switch (size) {
    case 8:
      std::memcpy(at, &value, 8);
      break;
    case 4:
      std::memcpy(at, &v4, 4);
      break;
    case 2:
      std::memcpy(at, &v2, 2);
      break;
    default:
      std::memcpy(at, &v1, 1);
      break;
  }
}

// The integer kinds an I field stores into, with their ranges.
constexpr IntegerRange kIntegerRanges[] = {
    {kFlagInt4, INT32_MIN, INT32_MAX, 4},
    {kFlagInt2, INT16_MIN, INT16_MAX, 2},
    {kFlagInt1, INT8_MIN, INT8_MAX, 1},
    {kFlagInt8, INT64_MIN, INT64_MAX, 8},
};

// kNearest: a real item read correctly rounded.
template <bool kNearest>
void real_number_field(const EditFmt& f, void* item, std::int32_t index) {
  const std::int32_t w = f.w;
  const Blanks blanks = field_blanks(f.modes);
  DecScan scan;
  init_dec_scan(&scan);
  nv_get_fmt_byte();
  scan_digits(w, &scan, blanks);
  std::int32_t fraction;
  if (scan.terminator == '.') {
    ++scan.consumed;
    if (scan.consumed >= w) {
      fraction = 0;
      scan.terminator = 0;
    } else {
      std::int16_t before = scan.stored;
      nv_get_fmt_byte();
      scan_digits(w - scan.consumed, &scan, blanks);
      fraction = scan.stored - before;
    }
  } else {
    if (scan.stored == 0) set_zero_digits(&scan);
    fraction = f.d;  // the implied decimal point
  }
  MantissaText text;
  double mantissa = 0.0;
  if constexpr (kNearest) {
    take_mantissa(&scan, &text);
  } else {
    mantissa = *ascii_to_float(&scan);
  }
  // The scale factor applies only to a field without an exponent.
  std::int32_t exponent = -f.modes.k;
  if (!exponent_part(&scan, w, blanks, &exponent)) return;  // the element is left as it was
  if (scan.terminator != 0) nv_set_iostat(kStatusBadNumber);
  std::int32_t n = decimal_scale(fraction, exponent);
  double unused = 0.0;
  if constexpr (kNearest) {
    store_nearest(text, n, item, index, 0, &unused);
  } else {
    store_numeric(&mantissa, n, item, index, 0, &unused);
  }
}

}  // namespace

// The mode is tested once per field, here where its conversion begins.
void real_field(const EditFmt& f, void* item, std::int32_t index) {
  if (nearest_input(f.modes)) {
    real_number_field<true>(f, item, index);
  } else {
    real_number_field<false>(f, item, index);
  }
}

bool store_field_integer(void* item, std::int32_t index, std::int32_t value) {
  auto* base = static_cast<unsigned char*>(item);
  if (nv_fmtflag[kFlagInt4]) {
    std::memcpy(base + 4 * static_cast<std::ptrdiff_t>(index), &value, 4);
  } else if (nv_fmtflag[kFlagInt2]) {
    auto v = static_cast<std::int16_t>(value);
    std::memcpy(base + 2 * static_cast<std::ptrdiff_t>(index), &v, 2);
  } else if (nv_fmtflag[kFlagInt1]) {
    auto v = static_cast<std::int8_t>(value);
    std::memcpy(base + index, &v, 1);
  } else {
    return false;
  }
  return true;
}

void integer_field(const EditFmt& f, void* item, std::int32_t index) {
  DecScan scan;
  init_dec_scan(&scan);
  nv_get_fmt_byte();
  scan_digits(f.w, &scan, field_blanks(f.modes));
  if (scan.terminator != 0) {
    nv_set_iostat(kStatusBadNumber);
    return;
  }
  if (nv_iostat != 0) return;
  if (scan.stored == 0) set_zero_digits(&scan);
  for (const IntegerRange& r : kIntegerRanges) {
    if (!nv_fmtflag[r.kind]) continue;
    // A value the element cannot hold is refused, never stored wrapped.
    std::int64_t value = 0;
    if (!ascii_to_ranged(scan.digits, r.lo, r.hi, &value)) {
      nv_set_iostat(kStatusOutOfRange);
      return;
    }
    store_sized(item, index, r.size, value);
    return;
  }
  // Real and logical elements receive nothing, without an error.
}

}  // namespace nv
