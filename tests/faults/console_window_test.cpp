// A held console window whose write-out fails: the failure is the run's, never lost because
// the records left after their statements. The run ends with the report and exit code 4.
#include <string>

#include "support.h"

namespace {

const std::string kInput = "3\r\n1.5\r\n-2.0\r\n0.1\r\n";

nvtest::RunResult run_failing_console(const char* fault) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), kInput);
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  options.env["NV_UNBUFFERED_CONSOLE"] = std::nullopt;
  options.env["NV_FAULT"] = fault;
  return nvtest::run({nvtest::bin_path("pairtab_faults")}, options);
}

// The console's records are held in one window, written when the console is closed at the
// stop: the second write of the run (after trial_out.dat's window).
TEST(ConsoleWindow, AFailedWriteOutIsReported) {
  auto r = run_failing_console("write:2");
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos, r.out.find("The file cannot be written")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("FILE=STDOUT")) << r.out;
  // The window's bytes were dropped with the failed write; the report and pause follow.
  EXPECT_EQ(std::string::npos, r.out.find("n=")) << r.out;
  auto fine = run_failing_console("");
  EXPECT_EQ(0, fine.exit_code);
  EXPECT_EQ(0u, fine.out.find("\r\nn=           3\r\n")) << fine.out;
}

}  // namespace
