// Start-up for a program whose process entry and main routine are another compiler's: the
// same preparation as the process entry, without the call of nv_main.
#include <cstring>
#include <iterator>

#include "errors/errors.h"
#include "lifecycle/lifecycle.h"
#include "units/units.h"

extern "C" char __executable_start[];  // the first byte of this program's image

namespace {
// A stack overflow ends as the run-time's errors end, with error 1's text on one line: no
// report can be made once the stack is spent.
constexpr char kStackOverflowLine[] =
    "Stack overflow: the program needs more stack than the system allows.\n";
}  // namespace

extern "C" void nv_start_hosted(std::int32_t argc, char** argv, const void* stack_top,
                                const char* decimal) {
  using namespace nv;
  nv_exit_func_addr = os_exit_process;
  nv_linked_with_c = 0;
  nv_argc = argc;
  nv_argv = argv;
  nv_init_win();
  nv_init_fpu();
  // The trace-back walks frames up to the stack bottom: the host's main and the routines it
  // calls lie above the frame start-up measured it from.
  auto top = reinterpret_cast<std::uintptr_t>(stack_top);
  if (top > nv_stackbottom) nv_stackbottom = top;
  std::int32_t options[std::size(kStandardOptions)];
  std::memcpy(options, kStandardOptions, sizeof options);
  options[kNvOptionDecimal] = decimal_option(decimal);
  nv_setup_flg2rt(options);
  nv_set_stackmargin(0);
  // Routines are named by their offsets within the executable's code, which holds this one.
  nv_newmodule(__executable_start, reinterpret_cast<const void*>(&nv_start_hosted));
  (void)nv_init_command_line();
  nv_console_main(nv_argc, nv_argv, _environ_nv);
  // Their compilers connect unit 0 to standard error before the program begins.
  nv_stderr_preconnected = 1;
  (void)os_report_stack_overflow(stack_top, kStackOverflowLine, sizeof kStackOverflowLine - 1,
                                 kExitCodeError);
}
