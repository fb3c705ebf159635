// The process entry of the console program: start-up, then the application, which ends the
// process itself through the stop path.
#include "errors/errors.h"
#include "lifecycle/lifecycle.h"

extern "C" char __executable_start[];  // the first byte of this program's image
extern "C" void mainCRTStartup(void);

namespace nv {

void nv_initialize(std::int32_t console) {
  nv_init_win();
  nv_init_fpu();
  nv_setup_flg2rt(_FLG2RT_ARRAY);
  nv_set_stackmargin(0);  // the stack is no fixed region here: no margin
  // Routines are named by their offsets from the process entry.
  nv_newmodule(__executable_start, reinterpret_cast<const void*>(&mainCRTStartup));
  _atexit(nv_atexit_f_shutdown);
  if (console) {
    (void)nv_init_command_line();
    nv_console_main(nv_argc, nv_argv, _environ_nv);
  }
  if (nv_linked_with_c == 0) nv_main();
}

}  // namespace nv

extern "C" void mainCRTStartup(void) {
  nv::nv_exit_func_addr = nv::os_exit_process;
  nv::nv_linked_with_c = 0;
  nv::nv_initialize(1);
}

int main() {
  mainCRTStartup();
  return 0;
}
