// The console units, created on the first statement that names them: standard input and
// output, and for programs of other compilers standard error.
#include "units/units.h"

namespace nv {

std::int32_t nv_stderr_preconnected = 0;

namespace {

constexpr char kStdinName[] = "STDIN";
constexpr char kStdoutName[] = "STDOUT";
constexpr char kStderrName[] = "STDERR";

// An fcb that could not be completed is taken out again, so that no later statement finds a
// unit without handle or buffer.
void discard_current() {
  nv_delfcb();
  nv_curfcb = nullptr;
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
  f->device_flags = kDeviceChar;
  f->action_flags = kActionWrite;
  f->sequential_flag = 1;
  f->form_flags = kFormFormatted;
  f->line_width = kDefaultLineWidth;
  f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
  nv_alloc_buffer();
  if (f->buffer == nullptr) discard_current();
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
  f->device_flags = kDeviceChar;
  f->sequential_flag = 1;
  f->form_flags = kFormFormatted;
  f->line_width = kDefaultLineWidth;
  f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
  nv_alloc_buffer();
  if (f->buffer == nullptr) discard_current();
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
