// Formatted data transfer inside its folder: statement control, the format interpreter,
// list-directed input and output, and the conversions between text and numbers. Other folders
// include transfer/transfer.h only.
#ifndef NV_TRANSFER_TRANSFER_PRIVATE_H
#define NV_TRANSFER_TRANSFER_PRIVATE_H

#include <cstdint>
#include <cstring>

#include "nv_format_codes.h"
#include "transfer/extended.h"
#include "transfer/transfer.h"
#include "units/units.h"

namespace nv {

// ---- Statement flags (nv_fmtflag members) ------------------------------------------------
enum FmtFlag : int {
  kFlagInput = 0,
  kFlagUnused1 = 1,  // the blank and sign modes are the statement's modes (StatementModes)
  kFlagUnused2 = 2,
  kFlagListDirected = 3,
  kFlagUnused4 = 4,
  kFlagListExhausted = 5,
  kFlagComplexList = 6,  // complex item in a list-directed record: blank fills dropped
  kFlagUnused7 = 7,
  kFlagComplex = 8,
  kFlagReal4 = 9,
  kFlagReal8 = 10,
  kFlagInt4 = 11,
  kFlagInt2 = 12,
  kFlagInt1 = 13,
  kFlagInt8 = 14,
  kFlagLog4 = 15,
  kFlagLog1 = 16,
  kFlagChar = 17,
  kFlagUnformatted = 18,  // the statement moves storage bytes: no format, no conversion
  kFmtFlagCount = 19
};
constexpr int kFirstItemFlag = kFlagComplex;
constexpr int kLastItemFlag = kFlagChar;

// ---- ADVANCE= classes (determine_advance_type, the advance modes) ---------------------
constexpr std::uint8_t kAdvanceInvalid = 0;
constexpr std::uint8_t kAdvanceYes = 1;
constexpr std::uint8_t kAdvanceNo = 2;
// Bit of nv_intzfa's flags: SIZE= or EOR= is present.
constexpr std::int32_t kSizeOrEorGiven = 0x01;
// The scanner's look-ahead at the start of a list-directed READ.
constexpr std::uint8_t kListLookAhead = ',';

// ---- Statement modes and the edit record ---------------------------------------------------
// The modes of the statement under way: set at its begin (fmt_initialize) from the unit and the
// start-up's settings, changed by the format's mode descriptors (kP, BZ, BN, SP, SS), and given
// with the edit record to the editing routines of both sides, which read no mode from anywhere
// else. A new mode (DECIMAL=, ROUND=) is a field here, its setting at the begin and its reading
// where it applies.
struct StatementModes {
  std::int16_t k;           // the scale factor (kP)
  std::uint8_t plus_sign;   // optional plus signs are written (SP)
  std::uint8_t round;       // the decimal conversions: kNvDecimalLegacy or kNvDecimalNearest
  std::uint8_t blank_zero;  // blanks in a numeric field are zeros (BZ, BLANK='ZERO')
  std::uint8_t no_pad;      // kFormPadNo: a short record is no blank-filled one (PAD='NO')
};
// What the editing of one field is given: the data descriptor and the statement's modes.
struct EditFmt {
  std::uint8_t kind;
  std::int16_t w;
  std::int16_t d;
  char exp_letter;  // 0: none given
  std::int16_t e;
  StatementModes modes;
};

// ---- Globals -----------------------------------------------------------------------------
extern std::uint8_t nv_fmtflag[kFmtFlagCount];
extern EditFmt nv_input_fmt;
extern EditFmt nv_output_fmt;
extern std::int32_t nv_rep_cnt;
extern std::uint8_t nv_input_advance_mode;  // 0 or 1: YES, 2: NO
extern std::uint8_t nv_output_advance_mode;
// The repeat buffer of a repeated list-directed character value; the READ end releases it.
extern char* nv_repeat_pointer;
extern std::int32_t nvrep_char_alloc;  // capacity; 0 when none is allocated
extern std::int32_t nv_repeat_length;

// ---- Statement control -------------------------------------------------------------------
// After the CR that ended a record: takes the next byte if it is the pair's LF, and leaves
// any other byte for the next record. record_pos counts the byte either way, so columns past
// the record end are alike for both line ends.
void take_line_feed();
// nv_put_n_fmt_bytes for a source whose storage holds at least kFieldCopy bytes.
constexpr std::int32_t kFieldCopy = 32;
void put_field_bytes(const std::uint8_t* source, std::int32_t n);
void end_input_record();
void end_output_record();
// The end of an unformatted statement (nv_indnf and nv_otdnf come here for one).
std::int32_t end_unformatted();
void eol_ff();
// Blanks from the record's written end up to a position moved beyond it.
void fill_to_position();
// Inline: most fields start at or before the written end and need no fill.
inline void check_position() {
  if (nv_iostat == 0 && nv_curfcb->record_pos > nv_curfcb->record_length) fill_to_position();
}
// Starts a statement's format (none: list-directed) and sets its modes in state.
void fmt_initialize(const std::uint8_t* fmt, std::int32_t fmt_len, EditFmt* state);
std::uint8_t determine_advance_type(const char* text, std::int32_t len);
void clenflag();
std::int32_t ntznumf();
std::int32_t current_item_size();
// The element size of an item of type kind (kFlagInt4, ...); 0 with status 105 for the others.
std::int32_t item_size(FmtFlag kind);
void nv_fmtmod(EditFmt* state);
struct InternalFile {
  std::int32_t reserved;
  const std::uint8_t* fmt;
  std::int32_t fmt_len;
  const std::int32_t* records;
  char* storage;
  std::int32_t record_length;
};
void init_internal(const InternalFile* file, EditFmt* state);

// ---- Format interpreter ------------------------------------------------------------------
// Starts the interpreter on a statement's encoded format.
void fmt_start(const std::uint8_t* fmt, std::int32_t fmt_len);
void fmt_list_process(EditFmt* state);
// Moves the current record to column target (T, TL, TR, X): on input by stepping back and
// skipping, on output over the text already written or into the blank gap that the next
// field writes out.
void fmt_position(std::int32_t target);
// Exponent digits of a descriptor that gives no exponent width.
constexpr std::int16_t kDefaultExponentDigits = 2;

// ---- List-directed input and input conversion --------------------------------------------
struct DecScan {
  std::int16_t consumed;
  std::int16_t stored;
  std::uint8_t terminator;
  std::uint8_t started;
  char digits[31];
};
constexpr int kMaxScanDigits = 30;
void skip_spaces();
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
std::int32_t recover_error();
std::int32_t delimitr(std::uint8_t c);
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
// The element conversion of a formatted READ (the edited-field dispatcher). length is the
// element length of a CHARACTER item and the element (or complex part) size otherwise.
void edited_input(void* item, std::int32_t index, std::int32_t length);

// The list-directed scanner's shared state and steps.
constexpr std::int32_t kScanLimit = 80;  // characters one scan call may consume
enum RepeatType : std::uint8_t {
  kRepeatNull = 0,
  kRepeatNumeric = 1,
  kRepeatComplex = 2,
  kRepeatChar = 3,
  kRepeatLogical = 4,
};
constexpr std::int32_t kRepeatBufferMinimum = 40;
extern std::uint8_t nv_input_repeat_type;
extern DecScan nv_dec_scan;
extern double nv_repeat_numeric;
extern double nv_repeat_complex[2];
extern std::uint8_t nv_repeat_logical;

inline bool is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}
inline std::uint8_t to_upper(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}
// What the scanner found where an item's value may start.
enum NextValue : std::int32_t {
  kNoValue = 0,       // none: a null value, a slash, the end of input or a failure
  kValue = 1,         // a value starts at the look-ahead
  kValueScanned = 2,  // a value whose leading digits the repeat-count probe left in nv_dec_scan
};
// keep_scan: the value starts with free_number's digit scan, so a probe's scan may stay.
NextValue next_value(bool keep_scan);
// True when the digit scan of a repeat-count probe was kept as the value's own first scan
// (only with keep_scan).
bool scan_repeat(bool keep_scan);
void check_separator();
// Scans one numeric value and stores it into element index of item by the item's kind;
// scanned: its leading digits are already in nv_dec_scan (kValueScanned).
void free_number(const StatementModes& m, void* item, std::int32_t index, bool scanned);
void free_logical(void* item, std::int32_t index);
void char_free_fmt_input(char* destination, std::int32_t length);
// Stores the saved repeat value into element index, by the item family (length: the
// element length of a CHARACTER item).
void repeat_numeric_store(void* item, std::int32_t index, std::int32_t length);
void repeat_logical_store(void* item, std::int32_t index, std::int32_t length);
void repeat_complex_store(void* item, std::int32_t index, std::int32_t length);
void repeat_char_store(void* item, std::int32_t index, std::int32_t length);

// One input item family: its repeat kind, the scan and store of one element's value, and the
// store of the saved repeat value.
using ElementInput = void (*)(void* item, std::int32_t index, std::int32_t length);
// scanned: next_value gave kValueScanned.
using ElementValue = void (*)(const StatementModes& m, void* item, std::int32_t index,
                              std::int32_t length, bool scanned);
struct InputFamily {
  RepeatType kind;
  ElementValue value;
  ElementInput repeat;
  bool keeps_probe_scan;  // value starts with free_number's digit scan
};
// The element loop of an item: list-directed or through the edited-field dispatcher
// (parts elements of element_size each per element).
std::int32_t input_item(const InputFamily& family, void* item, std::int32_t length,
                        std::int32_t count, std::int32_t parts, std::int32_t element_size);

// ---- List-directed output and output conversion ------------------------------------------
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
void i_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits);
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
