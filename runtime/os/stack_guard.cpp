// A stack overflow's fault caught on a stack of its own: one line on standard error and the
// exit code given, instead of the bare signal. The handler only writes and exits, as nothing
// else is safe while the program's own stack is spent.
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

#include "os/os.h"

namespace nv {
namespace {

// The handler's stack: room for its few frames, sanitizer builds included.
constexpr std::size_t kAltStackSize = 64 * 1024;
// A fault this far below the stack pointer still belongs to the frame being pushed.
constexpr std::uintptr_t kReachBelowStackPointer = 64 * 1024;

alignas(16) std::uint8_t g_alt_stack[kAltStackSize];
std::uintptr_t g_stack_top = 0;
const char* g_line = nullptr;
std::uint32_t g_line_length = 0;
std::int32_t g_exit_code = 0;
struct sigaction g_previous {};  // what took the signal before: the default, or a sanitizer's

std::uintptr_t stack_pointer(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return 0;
#endif
}

void on_fault(int sig, siginfo_t* info, void* context) {
  // A signal another process or raise() sent (si_code <= 0) has no fault address and no
  // instruction that would fault again: it is raised anew, to go where it went before.
  const bool sent = info->si_code <= 0;
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  std::uintptr_t sp = stack_pointer(context);
  bool stack =
      !sent && sp != 0 && address <= g_stack_top && address + kReachBelowStackPointer >= sp;
  // What the program wrote before the fault goes out first, in either case.
  os_write_out_held_in_signal();
  if (stack) {
    ssize_t written = ::write(STDERR_FILENO, g_line, g_line_length);
    (void)written;
    ::_exit(g_exit_code);
  }
  // Any other fault goes where it went without this handler, when the faulting instruction
  // runs again.
  sigaction(SIGSEGV, &g_previous, nullptr);
  // Blocked until the handler returns, then taken by the previous action.
  if (sent) raise(sig);
}

}  // namespace

bool os_report_stack_overflow(const void* stack_top, const char* line, std::uint32_t length,
                              std::int32_t exit_code) {
#if !defined(__x86_64__) && !defined(__aarch64__)
  return false;  // no stack pointer to tell a stack overflow from another fault
#endif
  g_stack_top = reinterpret_cast<std::uintptr_t>(stack_top);
  g_line = line;
  g_line_length = length;
  g_exit_code = exit_code;
  stack_t alt{};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  if (sigaltstack(&alt, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGSEGV, &action, &g_previous) == 0;
}

}  // namespace nv
