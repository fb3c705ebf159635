// The current fcb's open file through the platform layer: close, position, size, read,
// write, delete, cut.
#include <cstring>

#include "units/units.h"

namespace nv {

std::int32_t nv___close() {
  return os_close(nv_curfcb->handle) ? 0 : 1;
}

std::int64_t nv__lseek(std::int64_t offset, std::int32_t origin) {
  Fcb* f = nv_curfcb;
  if (f->device_flags != 0) return 0;
  std::int64_t at = os_set_file_pointer(f->handle, offset, origin);
  // A position past the run-time's largest is a failed seek: windows and records beyond it
  // could not be counted without overflow.
  if (at > kMaxFilePosition) at = -1;
  f->buffer_base = at;
  return at;
}

std::int64_t nv__lsize() {
  std::int64_t size = os_file_size(nv_curfcb->handle);
  return size < 0 ? 0 : size;
}

bool nv_file_fits() {
  Fcb* f = nv_curfcb;
  if (f->device_flags != 0) return true;
  std::int64_t length = os_file_size(f->handle);
  return length >= 0 && length <= kMaxFilePosition;
}

bool nv_position_reachable(std::int64_t end) {
  Fcb* f = nv_curfcb;
  if (end > kMaxFilePosition) return false;
  // No file system keeps fewer bytes than this: the probe is needed only beyond it.
  if (end <= kFarPosition || f->device_flags != 0) return true;
  return os_set_file_pointer(f->handle, end, kFileBegin) >= 0;
}

std::int32_t nv_7_read(std::uint16_t at) {
  Fcb* f = nv_curfcb;
  std::uint32_t count = 0;
  if (at > f->buffer_size) return -1;
  // A read that may wait for someone (the console, a pipe, a device) first shows what the
  // program wrote before it.
  if (nv_cannot_seek(f)) (void)os_write_out_held();
  std::uint8_t* into = f->buffer + at;
  std::uint32_t room = static_cast<std::uint32_t>(f->buffer_size - at);
  // The standard-input unit reads console lines, whatever standard input is.
  if (f->console_flag != 0 || f->unit == static_cast<std::int16_t>(kUnitStdin)) {
    if (!os_console_read(f->handle, into, room, &count)) return -1;
    return static_cast<std::int32_t>(count);
  }
  if (!os_read(f->handle, into, room, &count)) return -1;
  // The text of a formatted sequential disk file ends at its first Ctrl-Z; what arrives
  // through a device or a pipe is taken as it is.
  if (f->form_flags != 0 && f->sequential_flag != 0 && f->device_flags == 0 && count > 0 &&
      os_file_type(f->handle) != kFileTypePipe) {
    const void* z = std::memchr(into, kCtrlZ, count);
    if (z != nullptr)
      count = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(z) - into);
  }
  return static_cast<std::int32_t>(count);
}

std::int32_t nv_7_write(std::int32_t count) {
  Fcb* f = nv_curfcb;
  if (count < 0) return -1;
  std::uint32_t want = static_cast<std::uint32_t>(count);
  if (nv_is_console_unit(f)) return os_write_held(f->handle, f->buffer, want) ? 0 : -1;
  // Another device or pipe may reach what the console does: the console's bytes go first.
  if (f->device_flags != 0) (void)os_write_out_held();
  std::uint32_t written = 0;
  if (!os_write(f->handle, f->buffer, want, &written) || written != want) return -1;
  return 0;
}

std::int32_t nv__unlink() {
  return os_delete_file(fcb_name(nv_curfcb)) ? 0 : 1;
}

void nv_chopfil(std::int64_t length) {
  Handle h = nv_curfcb->handle;
  if (os_set_file_pointer(h, length, kFileBegin) < 0 || !os_set_end_of_file(h)) {
    nv_iostat = kStatusChopFailed;
  }
}

}  // namespace nv
