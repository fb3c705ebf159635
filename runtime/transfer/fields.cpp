// The edited-field dispatcher of a formatted READ: one element, by the next data descriptor.
#include "transfer/fields.h"

#include "nv_format_codes.h"
#include "transfer/input.h"
#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

void edited_input(void* item, std::int32_t index, std::int32_t length) {
  fmt_list_process(&nv_input_fmt);
  if (nv_iostat != 0) return;
  const EditFmt& f = nv_input_fmt;
  switch (static_cast<EditKind>(f.kind)) {
    case kEditA:
      char_field(f, item, index, length);
      return;
    case kEditD:
    case kEditE:
    case kEditF:
    case kEditEN:
    case kEditES:
      real_field(f, item, index);
      return;
    case kEditG:
      if (nv_fmtflag[kFlagInt4] || nv_fmtflag[kFlagInt2] || nv_fmtflag[kFlagInt8]) {
        integer_field(f, item, index);
      } else {
        real_field(f, item, index);
      }
      return;
    case kEditI:
      integer_field(f, item, index);
      return;
    case kEditL:
      logical_field(f, item, index);
      return;
    case kEditZDump:
    case kEditZ:
      radix_field(f, item, index, kBitsHex);
      return;
    case kEditO:
      radix_field(f, item, index, kBitsOctal);
      return;
    case kEditB:
      radix_field(f, item, index, kBitsBinary);
      return;
    case kEditQ:
      remaining_count(item, index);
      return;
    case kEditI0:
    case kEditB0:
    case kEditO0:
    case kEditZ0:
    case kEditF0:
    case kEditG0:
    case kEditG0D:
      // The shortest field is an output form: input has no width to read.
      nv_set_iostat(kStatusMinimalInput);
      return;
      // No data descriptor: a control code, or a number the catalogue does not hold.
      NV_CONTROL_EDIT_CODES(NV_EDIT_CODE_CASE)
      break;
  }
  nv_set_iostat(kStatusBadCode);
}

}  // namespace nv
