#include "runtime.h"

#include "lifecycle/lifecycle.h"

namespace nvtest {

void start_runtime() {
  // Once per process: a second control-word load would apply the trap mask.
  static bool started = false;
  if (started) return;
  started = true;
  // The application's option array, as start-up reads it.
  static const std::int32_t kOptions[16] = {0, 8192, 1, 4, 8, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  nv::nv_init_win();
  nv::nv_init_fpu();
  nv::nv_setup_flg2rt(kOptions);
  nv::nv_set_stackmargin(0);
  nv::nv_console_main(0, nullptr, nullptr);
}

}  // namespace nvtest
