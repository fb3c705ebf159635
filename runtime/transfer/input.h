// Inside the transfer folder: the input items. The list-directed scanner's state and steps,
// the item families and their element loop (input_*.cpp, scan.cpp), and the formatted READ's
// element conversion (fields.cpp).
#ifndef NV_TRANSFER_INPUT_H
#define NV_TRANSFER_INPUT_H

#include <cstdint>

#include "transfer/conversion.h"
#include "transfer/statement.h"

namespace nv {

// The list-directed scanner's shared state and steps.
constexpr std::int32_t kScanLimit = 80;  // characters one scan call may consume
enum RepeatType : std::uint8_t {
  kRepeatNull = 0,
  kRepeatNumeric = 1,
  kRepeatComplex = 2,
  kRepeatChar = 3,
  kRepeatLogical = 4,
  kRepeatInt8 = 5,  // an INTEGER(8) integer form, kept exact beside its double
};
constexpr std::int32_t kRepeatBufferMinimum = 40;
extern std::uint8_t nv_input_repeat_type;
extern DecScan nv_dec_scan;
extern double nv_repeat_numeric;
extern std::int64_t nv_repeat_int8;
extern double nv_repeat_complex[2];
extern std::uint8_t nv_repeat_logical;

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
// Blanks, tabs and record ends before a value; whether c ends a value; after bad input on
// unit 0, its rest dropped and the value asked for again (nonzero: read it again).
void skip_spaces();
std::int32_t delimitr(std::uint8_t c);
std::int32_t recover_error();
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

// The element conversion of a formatted READ (the edited-field dispatcher). length is the
// element length of a CHARACTER item and the element (or complex part) size otherwise.
void edited_input(void* item, std::int32_t index, std::int32_t length);

}  // namespace nv

#endif
