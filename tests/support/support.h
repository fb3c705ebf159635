// Test support: temporary directories, files, subprocesses and readable byte comparisons.
#ifndef NV_TESTS_SUPPORT_H
#define NV_TESTS_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nvtest {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the working directory for its lifetime.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();

 private:
  std::string old_;
};

void write_file(const std::string& path, const std::string& bytes);
std::optional<std::string> read_file(const std::string& path);
bool file_exists(const std::string& path);

// Bytes with CR, LF, NUL and other control bytes spelt out, for failure messages.
std::string escape(const std::string& bytes);

struct RunOptions {
  std::string cwd;                         // empty: the current directory
  std::optional<std::string> stdin_bytes;  // fed through a pipe
  std::string stdin_path = "/dev/null";    // used when stdin_bytes is empty
  bool close_stdin = false;                // start with descriptor 0 closed
  std::string stdout_path;  // when set, standard output is this file (as "> file" opens it)
  std::map<std::string, std::optional<std::string>> env;  // nullopt: remove the variable
  bool unprivileged = false;                              // run as user nobody (65534)
  int timeout_seconds = 60;
};

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal or timed out
  int signal = 0;
  std::string out;
  std::string err;
};

RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// argv as it is started: under a cross build's emulator when argv[0] is a program built for the
// machine of the tests.
std::vector<std::string> command_line(const std::vector<std::string>& argv);

// Runs fn in a child process as user nobody; returns fn's result (or -1 on trouble).
int run_unprivileged(const std::function<int()>& fn);

// Paths of the build's programs and data.
std::string bin_path(const std::string& name);
std::string source_path(const std::string& relative);

// The program the end-to-end cases run: build/bin/pairtab, or the one NV_E2E_PROGRAM names
// (the same source built another way), whose trace-back names its main program
// NV_E2E_MAIN_ROUTINE.
std::string program_under_test();
std::string main_routine_name();

}  // namespace nvtest

#define EXPECT_BYTES_EQ(expected, actual) \
  EXPECT_EQ(::nvtest::escape(expected), ::nvtest::escape(actual))
#define ASSERT_BYTES_EQ(expected, actual) \
  ASSERT_EQ(::nvtest::escape(expected), ::nvtest::escape(actual))

#endif
