// Inside the transfer folder: the statement under way. Its flags, its modes and the edit
// records, the statement globals, and the begin, record and byte services the item routines
// share (control_*.cpp, internal.cpp).
#ifndef NV_TRANSFER_STATEMENT_H
#define NV_TRANSFER_STATEMENT_H

#include <cstdint>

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
// The decimal mode: a decimal point (DECIMAL='COMMA', when it comes, is the other).
constexpr std::uint8_t kDecimalPoint = 0;
// The modes of the statement under way: set at its begin (fmt_initialize) from the unit and the
// start-up's settings, changed by the format's mode descriptors (kP, BZ, BN, SP, SS), and given
// with the edit record to the editing routines of both sides, which read no mode from anywhere
// else. A new mode (DECIMAL=, ROUND=) is a field here, its setting at the begin and its reading
// where it applies. The order lets the begin set them in few moves: the fields it clears
// first, then the unit's two flags in their order in Fcb.
struct StatementModes {
  std::int16_t k;           // the scale factor (kP)
  std::uint8_t plus_sign;   // optional plus signs are written (SP)
  std::uint8_t decimal;     // kDecimalPoint
  std::uint8_t pad_flags;   // the unit's form_flags: with kFormPadNo a short record is not
                            // blank-filled (PAD='NO'); copied whole, the other bits unread
  std::uint8_t blank_zero;  // blanks in a numeric field are zeros (BZ, BLANK='ZERO')
  std::uint8_t round;       // the decimal conversions: kNvDecimalLegacy or kNvDecimalNearest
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

}  // namespace nv

#endif
