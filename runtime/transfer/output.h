// Inside the transfer folder: the output items. List-directed output, the editing of one
// element by an edit record (edit_*.cpp, output_*.cpp) and the fields gathered for it.
#ifndef NV_TRANSFER_OUTPUT_H
#define NV_TRANSFER_OUTPUT_H

#include <cstdint>
#include <cstring>

#include "transfer/statement.h"
#include "units/units.h"

namespace nv {

std::int32_t margin_check(std::int32_t width);
// A editing of a CHARACTER element of length characters, or of element length of a numeric
// or logical item stored at text.
void a_fmt_output(Fcb* unit, const EditFmt& f, FmtFlag kind, const char* text, std::int32_t length);
void output_fill(std::uint8_t c, std::int32_t count);
// Edits one element into unit's record by the edit record f; kind is the item's type flag
// (kFlagInt4, ...; a complex item's part type), length a CHARACTER element's length.
void edit_output(Fcb* unit, const EditFmt& f, FmtFlag kind, const void* element,
                 std::int32_t length = 0);
extern char nv_pfill;

// List-directed edit forms: field widths, digit counts and exponent digits by item type.
constexpr std::int16_t kListWidthInt1 = 5;
constexpr std::int16_t kListWidthInt2 = 7;
constexpr std::int16_t kListWidthInt4 = 12;
constexpr std::int16_t kListWidthInt8 = 21;
constexpr std::int16_t kListWidthReal4 = 15;
constexpr std::int16_t kListWidthReal8 = 25;
constexpr std::int16_t kListWidthLogical = 2;
constexpr std::int16_t kListMinDigits = 1;
constexpr std::int16_t kListDigitsReal4 = 6;
constexpr std::int16_t kListDigitsReal8 = 15;
constexpr char kListLetterReal4 = 'E';
constexpr char kListLetterReal8 = 'D';
constexpr std::int16_t kListExpDigitsReal4 = 2;
constexpr std::int16_t kListExpDigitsReal8 = 3;
// A complex element is " (" re "," im ")": two fields and five more characters.
constexpr std::int32_t kComplexExtra = 5;

// Real conversion state: the digits really computed per item type, the exponent of an
// infinity or NaN, and the longest digit or text count an editing accepts.
constexpr std::int32_t kDigitCapReal4 = 9;
constexpr std::int32_t kDigitCapReal8 = 17;
constexpr std::int32_t kExponentMarker = 2147483647;
constexpr std::int32_t kMaxEditDigits = 255;
constexpr std::int32_t kDigitBufferSize = 24;
constexpr std::int32_t kMaxBozItemSize = 12;
constexpr std::int32_t kMaxDumpItemSize = 24;
// "00" to "99": the integer and real editings write their digits two at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal exponent X of |value| = 0.ddd x 10^X, as estimated before digit generation:
// right, or one too small.
std::int32_t estimate_exponent(double value);
// Exactly whether a (finite, at least 1) is at least 10^n, for 0 <= n <= kMaxPow10Compare.
constexpr std::int32_t kMaxPow10Compare = 330;
bool at_least_pow10(double a, std::int32_t n);
// Exactly the sign (-1, 0, 1) of a * 2^scale - 10^n, for finite a > 0, |n| <= kMaxPow10Compare
// and |scale| <= 1.
std::int32_t compare_pow10(double a, std::int32_t scale, std::int32_t n);

// Correctly rounded output (nv_decimal_mode kNvDecimalNearest), for finite a > 0:
// the exponent X of a = 0.ddd x 10^X exactly, from the estimate (right or one too small);
std::int32_t exact_exponent(double a, std::int32_t estimate);
// the first count significant digits of a (1 <= count <= kDigitCapReal8), rounded to nearest
// with ties to even, into digits; returns the exponent X of the rounded value;
std::int32_t nearest_digits(double a, std::int32_t count, char* digits);
// whether a, of exponent x, rounded to a multiple of 10^x is 10^x rather than 0 (ties to even:
// to 0).
bool nearest_rounds_up(double a, std::int32_t x);

// The editings behind edit_output, each on one element of type kind by the edit record f.
void e_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, char default_letter);
void es_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void en_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void f_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void g_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
// F0.d, G0 and G0.d of a real item: the shortest field (f.kind tells which); the _minimal_
// ones do the editing of a finite value (G0's digit count already in f.d).
void f0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void g0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void f_minimal_output(const EditFmt& f, FmtFlag kind, const void* element);
void g_minimal_output(const EditFmt& f, FmtFlag kind, const void* element);
void i_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits);
// I0.m: the shortest field.
void i0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits);
void l_fmt_output(const EditFmt& f, FmtFlag kind, const void* element);
void boz_fmt_output(const EditFmt& f, FmtFlag kind, const void* element,
                    std::int32_t bits_per_digit);
void z_dump_output(const EditFmt& f, FmtFlag kind, const void* element);

// A field gathered in local storage so that it leaves in as few transfers as possible.
// Blank fills follow output_fill's rule for complex parts.
constexpr std::int32_t kOutFieldRoom = 320;
static_assert(kOutFieldRoom >= kFieldCopy);
struct OutField {
  std::int32_t length;
  std::uint8_t bytes[kOutFieldRoom];
};
void field_flush(OutField* field);
// The general cases of the two below: a dropped blank fill, or a run the field cannot hold.
void field_fill_slow(OutField* field, std::uint8_t c, std::int32_t count);
void field_put_slow(OutField* field, const char* text, std::int32_t n);
// Short runs go in as one fixed-size block, which compiles to a few stores instead of a
// library call: the bytes past the field's length are scratch, never sent, so writing over
// them changes no output.
constexpr std::int32_t kFieldBlock = 16;
inline void field_fill(OutField* field, std::uint8_t c, std::int32_t count) {
  if (count <= 0) return;
  if (c != ' ' || nv_fmtflag[kFlagComplexList] == 0) {
    if (count <= kFieldBlock && kFieldBlock <= kOutFieldRoom - field->length) {
      std::memset(field->bytes + field->length, c, kFieldBlock);
      field->length += count;
      return;
    }
    if (count <= kOutFieldRoom - field->length) {
      std::memset(field->bytes + field->length, c, static_cast<std::size_t>(count));
      field->length += count;
      return;
    }
  }
  field_fill_slow(field, c, count);
}
inline void field_put(OutField* field, const char* text, std::int32_t n) {
  if (n <= 0) return;
  if (n <= kOutFieldRoom - field->length) {
    std::memcpy(field->bytes + field->length, text, static_cast<std::size_t>(n));
    field->length += n;
    return;
  }
  field_put_slow(field, text, n);
}
// field_put for a text whose storage holds at least kFieldBlock bytes (those past n are
// read but never sent).
inline void field_put_block(OutField* field, const char* text, std::int32_t n) {
  if (n > 0 && n <= kFieldBlock && kFieldBlock <= kOutFieldRoom - field->length) {
    std::memcpy(field->bytes + field->length, text, kFieldBlock);
    field->length += n;
    return;
  }
  field_put(field, text, n);
}

}  // namespace nv

#endif
