// Flushing the standard-output unit before the run-time writes to the console itself.
#include "units/units.h"

namespace nv {

std::int32_t nv_conflsh() {
  Fcb* current = nv_curfcb;
  std::int32_t written = 0;
  if (Fcb* out = nv_fndunit(kUnitStdout)) {
    if (out->mode == kModeWrite) {
      out->buffer_pos = out->buffer_end;
      if (out->record_start_flag != 0) {
        // The pending line end goes out as it is, without the record-start translation.
        out->record_start_flag = 0;
        nv_put_byte(kCR);
        nv_put_byte(kLF);
      }
    }
    written = nv_write_buffer();
  }
  // What the console units hold goes out before the caller's own console text.
  (void)os_write_out_held();
  nv_curfcb = current;
  return written;
}

}  // namespace nv
