// Real and integer fields of a formatted READ.
#include <cstring>

#include "transfer/fields.h"

namespace nv {

namespace {

void set_zero_digits(DecScan* scan) {
  scan->digits[0] = '0';
  scan->digits[1] = '\0';
  scan->stored = 1;
}

// The exponent part after the mantissa; returns the decimal exponent it gives, or dflt when
// the field holds none.
std::int32_t exponent_part(DecScan* scan, std::int32_t w, std::int32_t dflt) {
  if (scan->terminator == 0 || scan->terminator == ' ' || scan->consumed + 1 >= w) return dflt;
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
    return dflt;
  }
  scan->stored = 0;
  scan->started = 0;
  scan->terminator = 0;
  scan->digits[0] = '\0';
  if (have) scan_digits(w - scan->consumed, scan);
  return ascii_to_long(scan->digits);
}

// kNearest: a real item read correctly rounded.
template <bool kNearest>
void real_number_field(void* item, std::int32_t index) {
  const std::int32_t w = nv_input_fmt.w;
  DecScan scan;
  init_dec_scan(&scan);
  nv_get_fmt_byte();
  scan_digits(w, &scan);
  std::int32_t fraction;
  if (scan.terminator == '.') {
    ++scan.consumed;
    if (scan.consumed >= w) {
      fraction = 0;
      scan.terminator = 0;
    } else {
      std::int16_t before = scan.stored;
      nv_get_fmt_byte();
      scan_digits(w - scan.consumed, &scan);
      fraction = scan.stored - before;
    }
  } else {
    if (scan.stored == 0) set_zero_digits(&scan);
    fraction = nv_input_fmt.d;  // the implied decimal point
  }
  MantissaText text;
  double mantissa = 0.0;
  if constexpr (kNearest) {
    take_mantissa(&scan, &text);
  } else {
    mantissa = *ascii_to_float(&scan);
  }
  // The scale factor applies only to a field without an exponent.
  std::int32_t exponent = exponent_part(&scan, w, -nv_input_fmt.k);
  if (scan.terminator != 0) nv_set_iostat(kStatusBadNumber);
  std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(fraction) -
                                             static_cast<std::uint32_t>(exponent));
  double unused = 0.0;
  if constexpr (kNearest) {
    store_nearest(text, n, item, index, 0, &unused);
  } else {
    store_numeric(&mantissa, n, item, index, 0, &unused);
  }
}

}  // namespace

// The mode is tested once per field, here where its conversion begins.
void real_field(void* item, std::int32_t index) {
  if (nearest_input()) {
    real_number_field<true>(item, index);
  } else {
    real_number_field<false>(item, index);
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

void integer_field(void* item, std::int32_t index) {
  DecScan scan;
  init_dec_scan(&scan);
  nv_get_fmt_byte();
  scan_digits(nv_input_fmt.w, &scan);
  if (scan.terminator != 0) {
    nv_set_iostat(kStatusBadNumber);
    return;
  }
  if (nv_iostat != 0) return;
  if (scan.stored == 0) set_zero_digits(&scan);
  // INTEGER*8, real and logical elements receive nothing, without an error.
  (void)store_field_integer(item, index, ascii_to_long(scan.digits));
}

}  // namespace nv
