// The output editing dispatcher: one element of the current item by the edit record's kind.
#include "nv_format_codes.h"
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::int32_t kBinaryBits = 1;
constexpr std::int32_t kOctalBits = 3;
constexpr std::int32_t kHexBits = 4;

bool is_integer_item(FmtFlag kind) {
  return kind == kFlagInt4 || kind == kFlagInt2 || kind == kFlagInt1 || kind == kFlagInt8;
}

bool is_real_item(FmtFlag kind) {
  return kind == kFlagReal4 || kind == kFlagReal8;
}

// G serves every item type with the editing that fits it.
void g_by_type(Fcb* unit, const EditFmt& f, FmtFlag kind, const void* element,
               std::int32_t length) {
  if (kind == kFlagChar) {
    a_fmt_output(unit, f, kind, static_cast<const char*>(element), length);
  } else if (kind == kFlagLog4 || kind == kFlagLog1) {
    l_fmt_output(f, kind, element);
  } else if (is_integer_item(kind)) {
    i_fmt_output(f, kind, element, kListMinDigits);
  } else if (is_real_item(kind)) {
    g_fmt_output(f, kind, element);
  } else {
    nv_set_iostat(kStatusBadCode);
  }
}

// G0 and G0.d: the shortest field of the editing that fits the item's type. Kept out of line:
// edit_output's own descriptors pay nothing for it.
[[gnu::noinline]] void g0_by_type(Fcb* unit, const EditFmt& f, FmtFlag kind, const void* element,
                                  std::int32_t length) {
  EditFmt minimal = f;
  if (kind == kFlagChar) {
    a_fmt_output(unit, minimal, kind, static_cast<const char*>(element), length);
  } else if (kind == kFlagLog4 || kind == kFlagLog1) {
    minimal.w = 1;
    l_fmt_output(minimal, kind, element);
  } else if (is_integer_item(kind)) {
    i0_fmt_output(minimal, kind, element, kListMinDigits);
  } else if (is_real_item(kind)) {
    g0_fmt_output(f, kind, element);
  } else {
    nv_set_iostat(kStatusBadCode);
  }
}

}  // namespace

void edit_output(Fcb* unit, const EditFmt& f, FmtFlag kind, const void* element,
                 std::int32_t length) {
  // Outside a statement there is no record to edit into.
  if (nv_iostat != kStatusOk || unit == nullptr) return;
  if (unit->record_pos > unit->record_length) fill_to_position();
  switch (static_cast<EditKind>(f.kind)) {
    case kEditA:
      // A numeric element is its own storage: index 0 of the element given.
      a_fmt_output(unit, f, kind, static_cast<const char*>(element),
                   kind == kFlagChar ? length : 0);
      return;
    case kEditD:
      e_fmt_output(f, kind, element, 'D');
      return;
    case kEditE:
      e_fmt_output(f, kind, element, 'E');
      return;
    case kEditES:
      es_fmt_output(f, kind, element);
      return;
    case kEditEN:
      en_fmt_output(f, kind, element);
      return;
    case kEditF:
      f_fmt_output(f, kind, element);
      return;
    case kEditG:
      g_by_type(unit, f, kind, element, length);
      return;
    case kEditI:
      i_fmt_output(f, kind, element, f.d);
      return;
    case kEditL:
      l_fmt_output(f, kind, element);
      return;
    case kEditB:
      boz_fmt_output(f, kind, element, kBinaryBits);
      return;
    case kEditO:
      boz_fmt_output(f, kind, element, kOctalBits);
      return;
    case kEditZ:
      boz_fmt_output(f, kind, element, kHexBits);
      return;
    case kEditZDump:
      z_dump_output(f, kind, element);
      return;
    case kEditI0:
      i0_fmt_output(f, kind, element, f.d);
      return;
    case kEditB0:
      boz_fmt_output(f, kind, element, kBinaryBits);
      return;
    case kEditO0:
      boz_fmt_output(f, kind, element, kOctalBits);
      return;
    case kEditZ0:
      boz_fmt_output(f, kind, element, kHexBits);
      return;
    case kEditF0:
      f0_fmt_output(f, kind, element);
      return;
    case kEditG0:
    case kEditG0D:
      g0_by_type(unit, f, kind, element, length);
      return;
    case kEditQ:
      return;
      // No data descriptor: a control code, or a number the catalogue does not hold.
      NV_CONTROL_EDIT_CODES(NV_EDIT_CODE_CASE)
      break;
  }
  nv_set_iostat(kStatusBadCode);
}

}  // namespace nv
