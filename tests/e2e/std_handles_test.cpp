// The built program with a standard handle missing or broken: standard output closed before
// the start, or a pipe whose reader has gone. The run ends as a failed console statement does
// (exit 4), is never killed by a signal, and never writes console text into a data file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kInput = "3\r\n1.5\r\n-2.0\r\n0.1\r\n";

enum class Stdout { kClosed, kPipeWithoutReader };

struct Ran {
  int exit_code = -1;
  int signal = 0;
  std::optional<std::string> trial_in;
  std::optional<std::string> trial_out;
};

// Runs pairtab in a fresh directory, standard input from /dev/null, standard output as asked,
// with SIGPIPE at its default action (as a shell starts a program).
Ran run_pairtab(Stdout how) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), kInput);
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  int ends[2] = {-1, -1};
  if (how == Stdout::kPipeWithoutReader) {
    EXPECT_EQ(0, pipe(ends));
    close(ends[0]);  // gone before the first write: no race with the program
  }
  const std::vector<std::string> command = nvtest::command_line({nvtest::program_under_test()});
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int err = open("/dev/null", O_WRONLY);
    if (in < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(err, 2);
    if (how == Stdout::kClosed) {
      close(1);
    } else {
      dup2(ends[1], 1);
    }
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> args;
    for (const std::string& word : command) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (ends[1] >= 0) close(ends[1]);
  Ran r;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.trial_in = nvtest::read_file(dir.file("trial_in.dat"));
  r.trial_out = nvtest::read_file(dir.file("trial_out.dat"));
  return r;
}

TEST(StdHandles, ClosedStandardOutputNeverReceivesTheInputFile) {
  Ran r = run_pairtab(Stdout::kClosed);
  EXPECT_EQ(0, r.signal);
  EXPECT_EQ(4, r.exit_code);
  ASSERT_TRUE(r.trial_in.has_value());
  EXPECT_BYTES_EQ(kInput, *r.trial_in);
}

TEST(StdHandles, WriteToAPipeWithoutReaderFailsAsAWrite) {
  Ran r = run_pairtab(Stdout::kPipeWithoutReader);
  EXPECT_EQ(0, r.signal) << "killed by a signal";
  EXPECT_EQ(4, r.exit_code);
  ASSERT_TRUE(r.trial_in.has_value());
  EXPECT_BYTES_EQ(kInput, *r.trial_in);
}

}  // namespace
