// The window's invariants (units.h), checked at the buffer entry points of the sanitizer
// build: a broken one is named on standard error with the routine and the unit, and the run
// aborts with the sanitizer's stack. The release build has none of this.
#ifdef NV_CHECK_INVARIANTS

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <cstring>

#include "units/units.h"

namespace nv {
namespace {

constexpr int kStandardError = 2;
constexpr std::uint8_t kEorKnown = kEorPassed | kEorAtEof;

const char* broken_rule(const Fcb* f) {
  if (f->buffer_end > f->buffer_size) return "buffer_end > buffer_size";
  if (f->buffer_pos > f->buffer_size) return "buffer_pos > buffer_size";
  if (f->buffer == nullptr && (f->buffer_end != 0 || f->dirty_flag != 0)) {
    return "valid bytes without a buffer";
  }
  if (f->buffer_base < -1) return "buffer_base < -1";
  if ((f->eor_state & ~kEorKnown) != 0) return "eor_state beyond its marks";
  if (f->eof_state != 0 && f->eof_state != kEofPending && f->eof_state != kEofReached) {
    return "eof_state beyond its values";
  }
  return nullptr;
}

void say(const char* text) {
  std::uint32_t done = 0;
  os_write(os_handle_from_fd(kStandardError), text, static_cast<std::uint32_t>(std::strlen(text)),
           &done);
}

}  // namespace

void nv_check_window(const Fcb* f, const char* routine) {
  if (f == nullptr) return;
  const char* rule = broken_rule(f);
  if (rule == nullptr) return;
  char unit[8];
  char* at = unit + sizeof unit;
  *--at = '\0';
  std::int32_t n = f->unit < 0 ? -f->unit : f->unit;
  do *--at = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  if (f->unit < 0) *--at = '-';
  say("window invariant broken at ");
  say(routine);
  say(": ");
  say(rule);
  say(", unit ");
  say(at);
  say("\n");
  __sanitizer_print_stack_trace();
  std::abort();
}

}  // namespace nv

#endif
