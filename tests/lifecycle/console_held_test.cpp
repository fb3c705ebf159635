// Console output that is not a terminal leaves in whole windows: a reader on a pipe gets each
// window while the program runs, and a signal that ends the program first writes out what it
// holds. At a terminal, and with NV_UNBUFFERED_CONSOLE=1, every record leaves as it ends.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "nvrt.h"
#include "os/os.h"
#include "runtime.h"
#include "support.h"
#include "units/units.h"

namespace {

constexpr int kRecords = 2000;  // 10 bytes each: two whole windows of 8192 and a part
constexpr int kWindow = 8192;

std::string records(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "rec%05d", i);
    out += "\r\n";
    out += text;
  }
  return out;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// Reads up to and including the first line end.
std::string read_line(int fd) {
  std::string out;
  char c;
  while (read(fd, &c, 1) == 1) {
    out += c;
    if (c == '\n') break;
  }
  return out;
}

struct Probe {
  pid_t pid = -1;
  int out = -1;  // the reading end of its standard output
  int err = -1;  // the reading end of its standard error
};

// The probe writes its records to a pipe; ignored is a signal it starts with ignored (0:
// none); every other ending signal starts at its default action, as a shell starts it.
Probe start_probe(int count, bool unbuffered, int ignored = 0) {
  int out[2], err[2];
  EXPECT_EQ(0, pipe(out));
  EXPECT_EQ(0, pipe(err));
  std::string program = nvtest::bin_path("tests/lifecycle_probe");
  std::string count_text = std::to_string(count);
  Probe p;
  p.pid = fork();
  if (p.pid == 0) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGUSR1}) signal(sig, SIG_DFL);
    if (ignored != 0) signal(ignored, SIG_IGN);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    setenv("NV_PROBE", "held-records", 1);
    if (unbuffered) {
      setenv("NV_UNBUFFERED_CONSOLE", "1", 1);
    } else {
      unsetenv("NV_UNBUFFERED_CONSOLE");
    }
    execl(program.c_str(), program.c_str(), count_text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  p.out = out[0];
  p.err = err[0];
  return p;
}

// What the pipe holds now, unread.
int pending(int fd) {
  int n = -1;
  EXPECT_EQ(0, ioctl(fd, FIONREAD, &n));
  return n;
}

int end_signal(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1000 - WEXITSTATUS(status);
}

class EndSignal : public ::testing::TestWithParam<int> {};

// Once the probe says it has written its records (and waits for the signal), the pipe holds
// exactly its whole windows; the signal then brings the rest, and ends the probe as it would
// have without the run-time.
TEST_P(EndSignal, WholeWindowsWhileRunningTheRestAtTheSignal) {
  const int sig = GetParam();
  Probe p = start_probe(kRecords, false);
  ASSERT_EQ("ready\n", read_line(p.err));
  const std::string expected = records(kRecords);
  EXPECT_EQ(pending(p.out), static_cast<int>(expected.size()) / kWindow * kWindow);
  kill(p.pid, sig);
  EXPECT_BYTES_EQ(expected, read_all(p.out));
  EXPECT_EQ(sig, end_signal(p.pid));
  close(p.out);
  close(p.err);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(HeldConsole, UnbufferedConsoleWritesEveryRecordAsItEnds) {
  Probe p = start_probe(kRecords, true);
  ASSERT_EQ("ready\n", read_line(p.err));
  const std::string expected = records(kRecords);
  EXPECT_EQ(pending(p.out), static_cast<int>(expected.size()));
  kill(p.pid, SIGTERM);
  EXPECT_BYTES_EQ(expected, read_all(p.out));
  EXPECT_EQ(SIGTERM, end_signal(p.pid));
  close(p.out);
  close(p.err);
}

// A signal the program was started with ignored stays ignored (nohup's SIGHUP): it does
// nothing, and the next ending signal still writes out the records. SIGHUP is sent first and
// has the lower number, so a SIGHUP that was not ignored would end the probe first.
TEST(HeldConsole, AnIgnoredSignalStaysIgnored) {
  Probe p = start_probe(3, false, SIGHUP);
  ASSERT_EQ("ready\n", read_line(p.err));
  EXPECT_EQ(pending(p.out), 0);
  kill(p.pid, SIGHUP);
  kill(p.pid, SIGTERM);
  EXPECT_BYTES_EQ(records(3), read_all(p.out));
  EXPECT_EQ(SIGTERM, end_signal(p.pid));
  close(p.out);
  close(p.err);
}

// How long a read of the terminal waits for bytes still on their way.
constexpr int kTerminalPatienceMs = 10000;

// At a terminal nothing is held: one write per record. The child's standard output is a
// pseudo-terminal in raw mode, so the bytes arrive as written.
TEST(HeldConsole, AtATerminalEachRecordLeavesAsItEnds) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  termios raw{};
  ASSERT_EQ(0, tcgetattr(slave, &raw));
  cfmakeraw(&raw);
  ASSERT_EQ(0, tcsetattr(slave, TCSANOW, &raw));
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    dup2(slave, 1);
    close(slave);
    unsetenv("NV_UNBUFFERED_CONSOLE");
    nvtest::start_runtime();
    std::uint32_t before = nv::os_call_count(nv::Fault::kWrite);
    for (const char* text : {"a", "bb", "ccc"}) {
      nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0);
      nv_otchr(text, static_cast<std::int32_t>(std::char_traits<char>::length(text)), 1);
      if (nv_otdnf() != 0) _exit(100);
    }
    _exit(static_cast<int>(nv::os_call_count(nv::Fault::kWrite) - before));
  }
  close(slave);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  // The terminal hands the bytes on by itself, maybe after the child has ended: read until the
  // closed side gives its end (EIO), or nothing more comes for a long while.
  const std::string want = "\r\na\r\nbb\r\nccc";
  std::string got;
  char buf[256];
  pollfd readable{master, POLLIN, 0};
  while (got.size() < want.size() && poll(&readable, 1, kTerminalPatienceMs) > 0) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_BYTES_EQ(want, got);
  close(master);
}

// A question on the console leaves before the program reads its answer: the reader of the
// pipe sees it while the program waits, and only then gives the answer (nothing else would
// unblock the program).
TEST(HeldConsole, AQuestionLeavesBeforeTheConsoleIsRead) {
  int in[2], out[2];
  ASSERT_EQ(0, pipe(in));
  ASSERT_EQ(0, pipe(out));
  std::string program = nvtest::bin_path("tests/lifecycle_probe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    setenv("NV_PROBE", "held-prompt", 1);
    unsetenv("NV_UNBUFFERED_CONSOLE");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // A program that kept its question would leave this read waiting: the alarm ends the test
  // then instead of the suite's time-out.
  alarm(60);
  std::string question(5, '\0');
  ASSERT_EQ(5, read(out[0], question.data(), question.size()));
  alarm(0);
  EXPECT_BYTES_EQ("\r\nask", question);
  ASSERT_EQ(4, write(in[1], "42\r\n", 4));
  close(in[1]);
  EXPECT_BYTES_EQ("\r\n          42\r\n", read_all(out[0]));
  close(out[0]);
  EXPECT_EQ(-1000, end_signal(pid));
}

// Standard output and error on one file (2>&1): their records keep the order they were
// written in, one window for both.
TEST(HeldConsole, OutputAndErrorOnOneFileKeepTheirOrder) {
  nvtest::TempDir dir;
  const std::string path = dir.file("both");
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(100);
    close(fd);
    unsetenv("NV_UNBUFFERED_CONSOLE");
    nvtest::start_runtime();
    nv::nv_stderr_preconnected = 1;  // unit 0, as the bridges' programs have it
    for (auto [unit, text] : {std::pair{-32762, "a"}, {0, "b"}, {-32762, "c"}, {0, "d"}}) {
      nv_ontzf(unit, nullptr, 0, nullptr, 0, 0);
      nv_otchr(text, 1, 1);
      if (nv_otdnf() != 0) _exit(101);
    }
    nv::os_exit_process(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_BYTES_EQ("\r\nab\r\n\r\ncd\r\n", nvtest::read_file(path).value_or(""));
}

}  // namespace
