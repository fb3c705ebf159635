// The window's invariants, as the sanitizer build checks them at the buffer entry points: each
// broken one stops the run there, naming the routine, the rule and the unit.
#include <functional>
#include <string>

#include "current_fcb.h"
#include "support.h"

namespace {

using nvtest::CurrentFcb;

// EXPECT_DEATH runs its block in a child process, so neither the spoiled FCB nor the stop reaches
// the test process or the next case.
TEST(WindowCheck, EachBrokenInvariantStopsTheEntryPointThatMeetsIt) {
#ifndef NV_CHECK_INVARIANTS
  GTEST_SKIP() << "the window is checked in the sanitizer build only";
#else
  const struct {
    // This text becomes part of the pattern that EXPECT_DEATH matches as a regular expression, so
    // a new rule with characters such as parentheses or '+' would need escaping.
    const char* rule;
    // Applied after the common fields are set, just before enter. The value 65 breaks the size
    // rules only while the buffer of CurrentFcb is smaller than that.
    std::function<void(nv::Fcb*)> spoil;
    std::function<void()> enter;
    const char* routine;
  } cases[] = {
      {"buffer_end > buffer_size", [](nv::Fcb* f) { f->buffer_end = 65; },
       [] { nv::nv_get_byte(); }, "nv_get_byte"},
      {"buffer_pos > buffer_size", [](nv::Fcb* f) { f->buffer_pos = 65; },
       [] { nv::nv_put_byte('x'); }, "nv_put_byte"},
      {"valid bytes without a buffer",
       [](nv::Fcb* f) {
         // A null buffer alone is allowed, as in a fresh FCB. The rule is broken by buffer_end
         // claiming a valid byte in it.
         f->buffer = nullptr;
         f->buffer_end = 1;
         f->dirty_flag = 1;
       },
       [] { nv::nv_write_buffer(); }, "nv_write_buffer"},
      {"buffer_base < -1", [](nv::Fcb* f) { f->buffer_base = -2; }, [] { nv::nv_read_buffer(); },
       "nv_read_buffer"},
      {"eor_state beyond its marks", [](nv::Fcb* f) { f->eor_state = 0x04; },
       [] { nv::nv__gpvc(1); }, "nv__gpvc"},
      {"eof_state beyond its values", [](nv::Fcb* f) { f->eof_state = 2; },
       [] { nv::nv_next_wr_buffer(); }, "nv_next_wr_buffer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_DEATH(
        {
          CurrentFcb f("window.dat");
          f->unit = 7;
          f->sequential_flag = 1;
          f->form_flags = nv::kFormFormatted;
          c.spoil(f.get());
          c.enter();
        },
        std::string("window invariant broken at ") + c.routine + ": " + c.rule + ", unit 7");
  }
#endif
}

}  // namespace
