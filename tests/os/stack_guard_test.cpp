// The stack-overflow guard: it takes the faults of a stack that ran out and nothing else.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "os/os.h"
#include "support.h"

namespace {

constexpr char kLine[] = "stack spent\n";
constexpr std::int32_t kGuardExitCode = 4;
constexpr int kReturnedCode = 7;  // the child went on after the signal

// A SIGSEGV sent by kill or raise has no faulting instruction to run again: the guard must
// not swallow it.
TEST(StackGuard, SentSegvStillEndsTheProcess) {
  const struct {
    const char* name;
    bool raise_it;  // raise(3) in this thread, else kill(2) of the process
  } cases[] = {{"raise", true}, {"kill", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Leave the sanitizer's own handler out of it: the default action is what the guard
      // must fall back to.
      signal(SIGSEGV, SIG_DFL);
      char top = 0;
      if (!nv::os_report_stack_overflow(&top, kLine, sizeof kLine - 1, kGuardExitCode)) _exit(1);
      if (c.raise_it) {
        raise(SIGSEGV);
      } else {
        kill(getpid(), SIGSEGV);
      }
      _exit(kReturnedCode);
    }
    int st = 0;
    ASSERT_EQ(pid, waitpid(pid, &st, 0));
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGSEGV)
        << (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
  }
}

}  // namespace
