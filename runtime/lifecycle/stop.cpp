// Stop and exit: the stop statement, the closing pause, the exit and a host's shutdown hook.
#include <cstring>

#include "errors/errors.h"
#include "lifecycle/lifecycle.h"
#include "units/units.h"

namespace nv {
namespace {

// Ends the program in a fixed order: nv_exit closes the units through nv_stop1, reports the
// resulting status, and lets nv_exitdos pause and end the process. A host's shutdown enters the
// same path through nv_atexit_f_shutdown. The two flags here keep that hook from starting a second
// exit and keep nv_exitdos from ending a process that is already shutting down.
std::int32_t g_exit_in_progress;
std::int32_t g_shutdown;

const char kCrLf[] = "\r\n";
const char kLf[] = "\n";
const char kPrompt[] = "\nPress Enter to Continue.";  // 25 bytes, no line end
const char kCompleted[] = "Program completed";
constexpr std::uint32_t kConsoleReadSize = 80;
constexpr std::int32_t kDisplayWidth = 79;

void console_write(const char* text, std::uint32_t length) {
  std::uint32_t done = 0;
  (void)os_write(nv_stdout_handle, text, length, &done);
}

}  // namespace

void nv_main_error(const void*, const void*, std::int32_t) {}

}  // namespace nv

using namespace nv;

extern "C" std::int32_t nv_stop1(const char* code, std::int32_t length) {
  if (length > 0 && nv_console_app_flag) {
    nv_conflsh();
    console_write(kCrLf, 2);
    console_write(code, static_cast<std::uint32_t>(length));
  }
  // Cleared so that an error from before the stop is not taken for a failed close.
  nv_iostat = 0;
  while (nv_fcb_list != nullptr) {
    Fcb* unit = nv_fcb_list;
    nv_curfcb = unit;
    nv_7_close();
    // The first unit that fails to close is kept for the report; later failures do not replace it.
    if (nv_iostat != 0 && nv_err_fcb == nullptr) {
      nv_err_fcb = unit;
      nv_tag_fcb();
    }
    if (unit == nv_err_fcb) {
      nv_fcb_list = unit->next;  // kept for the report, out of the table
      unit->next = nullptr;
    } else {
      nv_delfcb();
    }
  }
  nv_curfcb = nullptr;
  return nv_iostat;
}

extern "C" std::int32_t nv_stop(void) {
  return nv_stop1("", 0);
}

extern "C" void nv_exitdos(std::int32_t code) {
  // Set before the exit call, so a shutdown hook run from there finds the exit under way.
  g_exit_in_progress = 1;
  // A windowed program would free the console it opened here; this platform has none to free.
  if (g_shutdown) return;
  if (nv_pause_at_end && nv_console_app_flag) nv_pause1(kCompleted, sizeof kCompleted - 1);
  nv_exit_func_addr(code);
}

extern "C" std::int32_t nv_pause1(const char* text, std::int32_t length) {
  nv_conflsh();
  console_write(kLf, 1);
  console_write(text, static_cast<std::uint32_t>(length > 0 ? length : 0));
  console_write(kPrompt, sizeof kPrompt - 1);
  // The input is discarded and one read ends the pause, even at end of input. os_console_read
  // takes at most 40 bytes, half the buffer, to leave room for added CRs.
  char line[kConsoleReadSize];
  std::uint32_t got = 0;
  (void)os_console_read(nv_stdin_handle, line, kConsoleReadSize, &got);
  return nv_iostat;
}

extern "C" void nv_display(const char* text, std::int32_t length) {
  char buffer[kDisplayWidth + 1];
  std::int32_t n = 0;
  // A length of 100 is cut to 79, leaving room for the NUL; a negative one gives an empty text.
  std::int32_t limit = length < kDisplayWidth ? length : kDisplayWidth;
  while (n < limit && text[n] != '\0') {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = '\0';
  nv_MessageBox(nullptr, buffer, nullptr, 0);
}

extern "C" void nv_show_prompt(const char* text, std::int32_t length) {
  if (nv_console_app_flag && length > 0) console_write(text, static_cast<std::uint32_t>(length));
}

extern "C" void nv_atexit_f_shutdown(void) {
  // Set first, so that nv_exitdos returns to the host without pausing or using the code.
  g_shutdown = 1;
  if (!g_exit_in_progress) {
    static const std::int32_t kCode = 0;
    nv_exit(&kCode);
  }
}

extern "C" void nv_exit(const std::int32_t* code) {
  std::int32_t status = nv_stop1("", 0);
  nv_io_emit_err(status);
  nv_exitdos(*code);
}
