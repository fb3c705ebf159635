// Per-statement format set-up and the small services that item routines share.
#include <cstring>

#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr char kYes[] = "YES";
constexpr char kNo[] = "NO";

}  // namespace

void fmt_initialize(const std::uint8_t* fmt, std::int32_t fmt_len, EditFmt* state) {
  if (nv_iostat != 0) return;
  const Fcb* f = nv_curfcb;
  StatementModes& m = state->modes;
  m.k = 0;
  m.plus_sign = 0;
  m.decimal = kDecimalPoint;
  m.pad_flags = f->form_flags;
  m.blank_zero = f->blank_zero_flag;
  m.round = nv_decimal_mode;
  if (fmt_len != 0) {
    fmt_start(fmt, fmt_len);
  } else {
    nv_fmtflag[kFlagListDirected] = 1;
  }
}

std::uint8_t determine_advance_type(const char* text, std::int32_t len) {
  if (text == nullptr) len = 0;
  if (nv_strcmpr(kYes, sizeof kYes - 1, text, len)) return kAdvanceYes;
  if (nv_strcmpr(kNo, sizeof kNo - 1, text, len)) return kAdvanceNo;
  return kAdvanceInvalid;
}

void clenflag() {
  std::memset(nv_fmtflag + kFirstItemFlag, 0, kLastItemFlag + 1 - kFirstItemFlag);
  // A converting item has no place in a statement that moves storage bytes.
  if (nv_fmtflag[kFlagUnformatted]) nv_set_iostat(kStatusBadKind);
}

std::int32_t ntznumf() {
  clenflag();
  return nv_iostat;
}

std::int32_t current_item_size() {
  if (nv_fmtflag[kFlagInt8] || nv_fmtflag[kFlagReal8]) return 8;
  if (nv_fmtflag[kFlagInt4] || nv_fmtflag[kFlagReal4] || nv_fmtflag[kFlagLog4]) return 4;
  if (nv_fmtflag[kFlagInt2]) return 2;
  if (nv_fmtflag[kFlagLog1] || nv_fmtflag[kFlagInt1]) return 1;
  nv_set_iostat(kStatusBadKind);
  return 0;
}

std::int32_t item_size(FmtFlag kind) {
  switch (kind) {
    case kFlagInt8:
    case kFlagReal8:
      return 8;
    case kFlagInt4:
    case kFlagReal4:
    case kFlagLog4:
      return 4;
    case kFlagInt2:
      return 2;
    case kFlagLog1:
    case kFlagInt1:
      return 1;
    default:
      nv_set_iostat(kStatusBadKind);
      return 0;
  }
}

// The hook the format interpreter calls each time it stops; nothing here needs it, and it
// stays so that the interpreter's sequence of calls is complete.
void nv_fmtmod(EditFmt*) {}

}  // namespace nv
