// The signals that end a process by default: while console output is held, each writes the
// held windows out first and then ends the process as the signal would have. A signal the
// program ignores or takes itself is left alone.
#include <signal.h>

#include "os/os.h"

namespace nv {
namespace {

// Their default action ends the process. SIGPIPE is ignored by the start-up; SIGTRAP is left
// to debuggers.
constexpr int kEndSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
                               SIGXCPU, SIGXFSZ, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV};

bool g_caught = false;

// Only async-signal-safe calls: write(2) of the held bytes, then the default action.
void on_end_signal(int sig) {
  os_write_out_held_in_signal();
  // SA_RESETHAND gave the signal its default action back and SA_NODEFER left it unblocked:
  // raised again, it ends the process with its own status (and core) at once.
  raise(sig);
}

}  // namespace

void os_catch_end_signals() {
  if (g_caught) return;
  g_caught = true;
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
  for (int sig : kEndSignals) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
    bool is_default = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
    if (!is_default) continue;
    // The other ending signals wait while the windows go out, so none writes them twice; the
    // same one again ends the process at once (a write to a reader that has stopped reading
    // would otherwise keep it).
    sigemptyset(&action.sa_mask);
    for (int other : kEndSignals) {
      if (other != sig) sigaddset(&action.sa_mask, other);
    }
    (void)sigaction(sig, &action, nullptr);
  }
}

}  // namespace nv
