// The console units, created on the first statement that names them: standard input and
// output, and for programs of other compilers standard error.
#include <cstring>

#include "lifecycle/settings.h"
#include "units/units.h"

namespace nv {

std::int32_t nv_stderr_preconnected = 0;

namespace {

constexpr char kStdinName[] = "STDIN";
constexpr char kStdoutName[] = "STDOUT";
constexpr char kStderrName[] = "STDERR";

constexpr char kUnbufferedVariable[] = "NV_UNBUFFERED_CONSOLE";
constexpr char kUnbufferedOn[] = "1";

// At a terminal each record goes out when it ends. Elsewhere (a file, a pipe, /dev/null)
// records collect in the console's window and go out in whole windows of the unit's size,
// unless NV_UNBUFFERED_CONSOLE=1 asks for the record-by-record writes.
void hold_console_writes(Handle handle, std::int32_t window) {
  if (os_is_terminal(handle)) return;
  const char* unbuffered = nv_getenv(kUnbufferedVariable);
  if (unbuffered != nullptr && std::strcmp(unbuffered, kUnbufferedOn) == 0) return;
  (void)os_hold_writes(handle, static_cast<std::uint32_t>(window));
}

// An fcb that could not be completed is taken out again, so that no later statement finds a
// unit without handle or buffer.
void discard_current() {
  nv_delfcb();
  nv_curfcb = nullptr;
}

// What every console unit is, and its window; false when that could not be had (the unit
// is then taken out again).
bool finish_console_unit(Fcb* f) {
  f->device_flags = kDeviceChar;
  f->sequential_flag = 1;
  f->form_flags = kFormFormatted;
  f->line_width = kDefaultLineWidth;
  f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
  nv_alloc_buffer();
  if (f->buffer != nullptr) return true;
  discard_current();
  return false;
}

// Standard error is written record by record like a formatted file, without carriage
// control: each record ends with its own line end and leaves at once (a device).
void create_error_unit() {
  if (nv_alocfcb(kUnitStderr, kStderrNameRoom) == nullptr) return;
  nv_set_name({kStderrName, kStderrNameRoom});
  Handle handle = os_std_handle(kStdErrorHandle);
  if (handle == kNoHandle) {
    nv_set_iostat(kStatusCannotOpen);
    discard_current();
    return;
  }
  Fcb* f = nv_curfcb;
  f->handle = handle;
  f->action_flags = kActionWrite;
  if (finish_console_unit(f)) hold_console_writes(handle, f->buffer_size);
}

void create_console_unit(std::int32_t code) {
  bool input = code == kUnitStdin;
  if (nv_alocfcb(code, input ? kStdinNameRoom : kStdoutNameRoom) == nullptr) return;
  nv_ensure_console_open();
  if (!input) nv_set_name({kStdoutName, kStdoutNameRoom});
  Handle handle = os_std_handle(input ? kStdInputHandle : kStdOutputHandle);
  if (handle == kNoHandle) {
    nv_set_iostat(kStatusCannotOpen);
    discard_current();
    return;
  }
  nv_curfcb->handle = handle;
  if (input) nv_set_name({kStdinName, kStdinNameRoom});
  Fcb* f = nv_curfcb;
  if (os_file_type(handle) == kFileTypeChar) f->console_flag = 1;
  f->cc_flag = 1;
  if (finish_console_unit(f) && !input) hold_console_writes(handle, f->buffer_size);
}

}  // namespace

void nv_ensure_tty(std::int32_t unit) {
  if (nv_curfcb != nullptr || nv_iostat != 0) return;
  std::int16_t low = static_cast<std::int16_t>(unit);
  std::int32_t code;
  if (low == kUnitConsoleIn || low == kUnitStdin) {
    code = kUnitStdin;
  } else if (low == kUnitConsoleOut || low == kUnitStdout) {
    code = kUnitStdout;
  } else if (low == kUnitConsoleErr && nv_stderr_preconnected != 0) {
    if (nv_fndunit(kUnitStderr) == nullptr) create_error_unit();
    return;
  } else {
    return;
  }
  if (nv_fndunit(code) != nullptr) return;
  create_console_unit(code);
}

}  // namespace nv
