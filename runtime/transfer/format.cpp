// Formatted transfers are not served yet: every format-directed statement and element
// reports that its edit code is not supported (error 104).
#include "transfer/transfer.h"

namespace nv {

void nv_fmt_start(const std::uint8_t*, std::int32_t) {}

void nv_fmt_list_process(EditFmt* state) {
  nv_set_iostat(kStatusBadCode);
  nv_fmtmod(state);
}

void nv_edited_input(void*, std::int32_t, std::int32_t) { nv_set_iostat(kStatusBadCode); }

}  // namespace nv
