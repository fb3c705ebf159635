// Public unit services: flushing a unit or all of them, making it write every record at once,
// and routing its window transfers through caller-supplied routines.
#include "units/units.h"

using namespace nv;

namespace {

// The statement bracket up to the work on the unit; the status word is set directly.
Fcb* begin_unit_service(std::int32_t unit) {
  nv_iostat = nv_check_for_io();
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  return nv_iostat == 0 ? nv_curfcb : nullptr;
}

std::int32_t set_unbuffered(std::int32_t unit) {
  Fcb* f = begin_unit_service(unit);
  if (f != nullptr) {
    f->unbuffered_flag = 1;
    // A console unit's records then leave one by one, as at a terminal.
    if (nv_is_console_unit(f) && !os_release_held(f->handle)) nv_set_iostat(kStatusWriteFailed);
  }
  nv_release_fcb();
  return nv_iostat;
}

}  // namespace

extern "C" {

std::int32_t nv_flush_unit(std::int32_t unit) {
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  Fcb* f = nv_curfcb;
  if (f != nullptr && nv_iostat == 0) {
    f->buffer_base += nv_write_buffer();
    if (nv_is_console_unit(f) && !os_write_out_handle(f->handle)) {
      nv_set_iostat(kStatusWriteFailed);
    }
  }
  nv_release_fcb();
  return nv_iostat;
}

std::int32_t nv_flush_units(void) {
  std::int32_t status = nv_check_for_io();
  if (status != 0) return status;  // a statement holds its unit: its window stays as it is
  // The console's open line ends first, as before the run-time's own console text: what
  // another process writes there then starts a line of its own.
  (void)nv_conflsh();
  for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) {
    // An internal file's window is a character variable, which has no file and may be gone.
    if (f->internal_flag != 0 || f->unit == kUnitTagged) continue;
    nv_curfcb = f;
    f->buffer_base += nv_write_buffer();
  }
  nv_curfcb = nullptr;
  // Another process may write to the console's file next: the held windows go first. A
  // failure there is the console's, reported by its next WRITE or its close.
  (void)os_write_out_held();
  return nv_iostat;
}

std::int32_t nv_set_device(std::int32_t unit) {
  return set_unbuffered(unit);
}

std::int32_t nv_set_unbuffered(std::int32_t unit) {
  return set_unbuffered(unit);
}

void nv_set_io_callback(std::int32_t unit, nv_read_proc_t read_proc, nv_write_proc_t write_proc) {
  Fcb* f = nv_unit_number_valid(unit) ? fcb_of_unit(unit) : nullptr;
  if (f == nullptr) return;
  f->device_flags = static_cast<std::uint8_t>(f->device_flags | kDeviceCallback);
  f->read_proc = read_proc;
  f->write_proc = write_proc;
}

}  // extern "C"
