// PAUSE, ABORT, other processes and exits made by others' code, on the run-time's terms.
#include "process.h"

#include <cstdlib>

#include "nvrt.h"
#include "statement.h"

namespace nvbridge {
namespace {

constexpr std::int32_t kMaxPauseText = 0x7fffffff;

// The process's exit: code 0 is the main program's return, its END. Any other code is an exit
// made elsewhere (gfortran's library ends with 2 after a failure it reports itself, C code
// calls exit): the units are closed and the run ends as every run does, keeping the code.
void at_process_exit(int code, void*) {
  if (code == 0) end_of_program();
  exit_program(code);
}

}  // namespace

void pause(const char* code, std::int64_t length) {
  std::int32_t n = length < 0               ? 0
                   : length > kMaxPauseText ? kMaxPauseText
                                            : static_cast<std::int32_t>(length);
  // The pause's status is the word a handled failure may have left: not this statement's.
  (void)nv_pause1(code != nullptr ? code : "", n);
}

void pause_numeric(std::int32_t code) {
  char digits[kDecimalTextSize];
  pause(digits, decimal_text(code, digits));
}

void flush_units() {
  (void)nv_flush_units();
}

void abort_program() {
  flush_units();
  std::abort();
}

void hook_process_exit() {
  (void)on_exit(at_process_exit, nullptr);
}

}  // namespace nvbridge
