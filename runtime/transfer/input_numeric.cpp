// Numeric input items: the list-directed number (sign, digits, point, exponent) and the
// INTEGER and REAL entry points.
#include <cstdint>

#include "transfer/conversion.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// Integer items read a real number too: it is range-tested and truncated by the store.
// kNearest: a real item read correctly rounded.
template <bool kNearest>
void number(void* item, std::int32_t index, bool scanned) {
  DecScan* scan = &nv_dec_scan;
  if (!scanned) {  // else the repeat-count probe already scanned the integer part
    init_dec_scan(scan);
    scan_digits(kScanLimit, scan, Blanks::kEnd);
  }
  std::int32_t fraction = 0;
  if (scan->terminator == '.') {
    nv_get_fmt_byte();
    ++scan->consumed;
    const std::int16_t before = scan->consumed;
    scan_digits(kScanLimit, scan, Blanks::kEnd);
    fraction = scan->consumed - before;
  }
  MantissaText text;
  const double* mantissa = nullptr;
  if constexpr (kNearest) {
    take_mantissa(scan, &text);
  } else {
    mantissa = ascii_to_float(scan);
  }
  std::int32_t exponent = 0;
  const std::uint8_t t = to_upper(scan->terminator);
  if (t == 'E' || t == 'D') {
    nv_get_fmt_byte();
    ++scan->consumed;
    scan->stored = 0;
    scan->started = 0;
    scan_digits(kScanLimit, scan, Blanks::kEnd);
    // An exponent past 32 bits would wrap into another value: the element is left as it was.
    if (!exponent_value(scan->digits, &exponent)) return;
  } else if (t == '+' || t == '-') {  // 1.5+3: an exponent without its letter
    scan->stored = 0;
    scan->started = 0;
    scan_digits(kScanLimit, scan, Blanks::kEnd);
    if (!exponent_value(scan->digits, &exponent)) return;
  }
  const std::int32_t n = decimal_scale(fraction, exponent);
  if constexpr (kNearest) {
    store_nearest(text, n, item, index, nv_rep_cnt, &nv_repeat_numeric);
  } else {
    store_numeric(mantissa, n, item, index, nv_rep_cnt, &nv_repeat_numeric);
  }
}

}  // namespace

// The mode is tested once per value, here where its conversion begins.
void free_number(const StatementModes& m, void* item, std::int32_t index, bool scanned) {
  if (nv_iostat != 0) return;
  if (nearest_input(m)) {
    number<true>(item, index, scanned);
  } else {
    number<false>(item, index, scanned);
  }
}

namespace {

void number_value(const StatementModes& m, void* item, std::int32_t index, std::int32_t,
                  bool scanned) {
  free_number(m, item, index, scanned);
}

constexpr InputFamily kNumeric{kRepeatNumeric, number_value, repeat_numeric_store, true};

std::int32_t numeric_item(FmtFlag kind, void* item, std::int32_t count, std::int32_t size) {
  ntznumf();
  nv_fmtflag[kind] = 1;
  return input_item(kNumeric, item, 0, count, 1, size);
}

}  // namespace

}  // namespace nv

extern "C" {

std::int32_t nv_inint1(std::int8_t* p, std::int32_t count) {
  return nv::numeric_item(nv::kFlagInt1, p, count, sizeof *p);
}
std::int32_t nv_inint2(std::int16_t* p, std::int32_t count) {
  return nv::numeric_item(nv::kFlagInt2, p, count, sizeof *p);
}
std::int32_t nv_inint4(std::int32_t* p, std::int32_t count) {
  return nv::numeric_item(nv::kFlagInt4, p, count, sizeof *p);
}
std::int32_t nv_inrel4(float* p, std::int32_t count) {
  return nv::numeric_item(nv::kFlagReal4, p, count, sizeof *p);
}
std::int32_t nv_inrel8(double* p, std::int32_t count) {
  return nv::numeric_item(nv::kFlagReal8, p, count, sizeof *p);
}

}  // extern "C"
