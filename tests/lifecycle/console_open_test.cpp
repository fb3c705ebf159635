// The console's presence: taken from start-up's flag, and the restricted platform's warning.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "lifecycle/lifecycle.h"
#include "support.h"
#include "units/units.h"

namespace {

// Runs fn in a forked child; its result becomes the exit code (-1 on trouble).
int in_child(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn() & 0xFF);
  int st = 0;
  if (waitpid(pid, &st, 0) < 0 || !WIFEXITED(st)) return -1;
  return WEXITSTATUS(st);
}

TEST(ConsoleOpen, TheFlagSaysWhetherThereIsOne) {
  nv::nv_win32s_flag = 0;
  nv::nv_console_open_flag = 1;
  EXPECT_EQ(1, nv::nv_ensure_console_open());
  nv::nv_console_open_flag = 0;
  EXPECT_EQ(0, nv::nv_ensure_console_open());
  EXPECT_EQ(0, nv::nv_console_open_flag);
}

TEST(ConsoleOpen, TheRestrictedPlatformIsWarnedThenCarriesOn) {
  int p[2];
  ASSERT_EQ(0, pipe(p));
  EXPECT_EQ(1, in_child([&] {
              dup2(p[1], 2);
              nv::nv_win32s_flag = 1;
              nv::nv_console_open_flag = 1;
              return nv::nv_ensure_console_open();
            }));
  close(p[1]);
  char buf[128];
  ssize_t n = read(p[0], buf, sizeof buf);
  close(p[0]);
  EXPECT_BYTES_EQ("Console I/O is not supported under Win32s\n",
                  std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
}

}  // namespace
