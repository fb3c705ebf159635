// The edited-field dispatcher of a formatted READ: one element, by the next data descriptor.
#include "transfer/fields.h"

namespace nv {

// Each call advances the format to its next data descriptor, letting the positioning and control
// descriptors before it take effect, then hands one element to the routine for that descriptor's
// kind. The routines read the field width from the shared nv_input_fmt, so a failed format step
// returns before the element is touched.
void edited_input(void* item, std::int32_t index, std::int32_t length) {
  fmt_list_process(&nv_input_fmt);
  if (nv_iostat != 0) return;
  switch (nv_input_fmt.kind) {
    case kEditA:
      char_field(item, index, length);
      break;
    case kEditD:
    case kEditE:
    case kEditF:
    case kEditEN:
    case kEditES:
      real_field(item, index);
      break;
    case kEditG:
      if (nv_fmtflag[kFlagInt4] || nv_fmtflag[kFlagInt2] || nv_fmtflag[kFlagInt8]) {
        integer_field(item, index);
      } else {
        real_field(item, index);
      }
      break;
    case kEditI:
      integer_field(item, index);
      break;
    case kEditL:
      logical_field(item, index);
      break;
    case kEditZDump:
    // The last argument is the number of bits a digit carries: a hexadecimal F fills 4, an octal 7
    // fills 3.
    case kEditZ:
      radix_field(item, index, kBitsHex);
      break;
    case kEditO:
      radix_field(item, index, kBitsOctal);
      break;
    case kEditB:
      radix_field(item, index, kBitsBinary);
      break;
    case kEditQ:
      remaining_count(item, index);
      break;
    default:
      nv_set_iostat(kStatusBadCode);
      break;
  }
}

}  // namespace nv
