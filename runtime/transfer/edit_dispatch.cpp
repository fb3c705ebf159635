// The output editing dispatcher: one element of the current item by the edit record's kind.
#include "transfer/transfer.h"

namespace nv {

namespace {

constexpr std::int32_t kBinaryBits = 1;
constexpr std::int32_t kOctalBits = 3;
constexpr std::int32_t kHexBits = 4;

bool is_integer_item() {
  return nv_fmtflag[kFlagInt4] != 0 || nv_fmtflag[kFlagInt2] != 0 || nv_fmtflag[kFlagInt1] != 0 ||
         nv_fmtflag[kFlagInt8] != 0;
}

bool is_real_item() {
  return nv_fmtflag[kFlagReal4] != 0 || nv_fmtflag[kFlagReal8] != 0;
}

// G serves every item type with the editing that fits it.
void g_by_type(const void* element, std::int32_t length) {
  if (nv_fmtflag[kFlagChar] != 0) {
    nv_a_fmt_output(static_cast<const char*>(element), length);
  } else if (nv_fmtflag[kFlagLog4] != 0 || nv_fmtflag[kFlagLog1] != 0) {
    nv_l_fmt_output(element);
  } else if (is_integer_item()) {
    nv_i_fmt_output(element, kListMinDigits);
  } else if (is_real_item()) {
    nv_g_fmt_output(element);
  } else {
    nv_set_iostat(kStatusBadCode);
  }
}

}  // namespace

void nv_edit_output(const void* element, std::int32_t length) {
  // Outside a statement there is no record to edit into.
  if (nv_iostat != kStatusOk || nv_curfcb == nullptr) return;
  nv_check_position();
  switch (nv_output_fmt.kind) {
    case kEditA:
      // A numeric element is its own storage: index 0 of the element given.
      nv_a_fmt_output(static_cast<const char*>(element), nv_fmtflag[kFlagChar] != 0 ? length : 0);
      break;
    case kEditD:
      nv_e_fmt_output(element, 'D');
      break;
    case kEditE:
      nv_e_fmt_output(element, 'E');
      break;
    case kEditES:
      nv_es_fmt_output(element);
      break;
    case kEditEN:
      nv_en_fmt_output(element);
      break;
    case kEditF:
      nv_f_fmt_output(element);
      break;
    case kEditG:
      g_by_type(element, length);
      break;
    case kEditI:
      nv_i_fmt_output(element, nv_output_fmt.d);
      break;
    case kEditL:
      nv_l_fmt_output(element);
      break;
    case kEditB:
      nv_boz_fmt_output(element, kBinaryBits);
      break;
    case kEditO:
      nv_boz_fmt_output(element, kOctalBits);
      break;
    case kEditZ:
      nv_boz_fmt_output(element, kHexBits);
      break;
    case kEditZDump:
      nv_z_dump_output(element);
      break;
    case kEditQ:
      break;
    default:
      nv_set_iostat(kStatusBadCode);
      break;
  }
}

void nv_edit_output(const void* element) {
  nv_edit_output(element, 0);
}

}  // namespace nv
