// Inside the transfer folder: input conversion. The digit scan and its record, text to
// numbers with the legacy's arithmetic or correctly rounded, and the stores by item kind
// (scan.cpp, convert_*.cpp), shared by list-directed input and the formatted READ's fields.
#ifndef NV_TRANSFER_CONVERSION_H
#define NV_TRANSFER_CONVERSION_H

#include <cstdint>

#include "transfer/extended.h"
#include "transfer/statement.h"

namespace nv {

struct DecScan {
  std::int16_t consumed;
  std::int16_t stored;
  std::uint8_t terminator;
  std::uint8_t started;
  char digits[31];
};
constexpr int kMaxScanDigits = 30;
void init_dec_scan(DecScan* scan);
// What a blank is to a digit scan: the end of a list-directed value, or inside a field nothing
// or, once the number has begun, a zero (the blank mode).
enum class Blanks : std::uint8_t { kEnd, kIgnored, kZero };
inline Blanks field_blanks(const StatementModes& m) {
  return m.blank_zero != 0 ? Blanks::kZero : Blanks::kIgnored;
}
void scan_digits(std::int32_t limit, DecScan* scan, Blanks blanks);
std::int32_t ascii_to_long(const char* text);
// The signed decimal integer in text (digits after an optional sign), when it lies within
// lo..hi (lo <= 0 <= hi); false, with *value untouched, when it does not.
bool ascii_to_ranged(const char* text, std::int64_t lo, std::int64_t hi, std::int64_t* value);
// An exponent's digits as a 32-bit value; status 173 and false when they pass its range.
bool exponent_value(const char* digits, std::int32_t* exponent);
// n = f - x, the power of ten a value is divided by; held at the 32-bit ends where the
// difference passes them (far beyond any power that leaves a finite nonzero double).
std::int32_t decimal_scale(std::int32_t fraction, std::int32_t exponent);
const double* ascii_to_float(DecScan* scan);
Extended dpowuw(double x, std::int32_t n);
// 10^n as dpowuw(10.0, n) gives it (a table where that is exact).
Extended power_of_ten(std::uint32_t n);
// Above this the extended 10^n is an infinity.
constexpr std::uint32_t kMaxFinitePowerOfTen = 4932;
void store_numeric(const double* value, std::int32_t n, void* item, std::int32_t index,
                   std::int32_t repeat, double* saved);
// Correctly rounded input (nv_decimal_mode kNvDecimalNearest): the mantissa's digits are kept
// as text until the decimal scale is known, then the whole number goes to from_chars.
struct MantissaText {
  bool negative;
  std::int32_t count;  // digits; 0 when the scan found none
  char digits[kMaxScanDigits];
};
// Whether the current item converts correctly rounded: a REAL*4 or REAL*8 item (or complex
// part) in that mode. Integer items keep the legacy's conversion in both modes.
inline bool nearest_input(const StatementModes& m) {
  return m.round != kNvDecimalLegacy &&
         (nv_fmtflag[kFlagReal4] != 0 || nv_fmtflag[kFlagReal8] != 0);
}
// The scanned mantissa, with the statuses ascii_to_float sets for the same digits.
void take_mantissa(const DecScan* scan, MantissaText* m);
// store_numeric for a real item: the digits times 10^-n, rounded once to the item's type.
void store_nearest(const MantissaText& m, std::int32_t n, void* item, std::int32_t index,
                   std::int32_t repeat, double* saved);
// Truncation toward zero with the x87's result for NaN and out-of-range values.
std::int64_t truncate_to_int64(Extended x);

inline bool is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}
inline std::uint8_t to_upper(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace nv

#endif
