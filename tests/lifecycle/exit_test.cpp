/*
 * Checks which bytes reach standard output and which exit code results when a program stops or
 * exits. Each test has probe run lifecycle_probe as a separate process, because the exit calls end
 * it, then compares both results. The expected values must match the literals in that program's
 * scenario branches.
 */
#include <string>

#include "support.h"

namespace {

using nvtest::run;
using nvtest::RunOptions;

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// The scenario travels in NV_PROBE, so args arrive as argv[1] onward; a name the program does not
// know ends with exit code 99.
nvtest::RunResult probe(const std::string& scenario, std::vector<std::string> args = {},
                        RunOptions options = {}) {
  options.env["NV_PROBE"] = scenario;
  std::vector<std::string> argv = {nvtest::bin_path("tests/lifecycle_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, options);
}

TEST(Stop, StopCodeOfThreeCharactersThenThePause) {
  auto r = probe("stop3");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ("\r\nABC" + kPause, r.out);
}

TEST(Stop, ConsoleRecordGetsItsLineEndAtStop) {
  auto r = probe("console-line");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ("\r\nhi\r\n" + kPause, r.out);
}

struct StdinCase {
  const char* name;
  RunOptions options;
};

// Whatever the pause's read returns, the exit goes on with the code given.
class PauseInput : public ::testing::TestWithParam<StdinCase> {};

TEST_P(PauseInput, ExitCodeAndBytesDoNotDependOnStandardInput) {
  for (const char* code : {"0", "4"}) {
    auto r = probe("exit", {code}, GetParam().options);
    EXPECT_EQ(r.exit_code, std::stoi(code));
    EXPECT_BYTES_EQ(kPause, r.out);
  }
}

RunOptions from_pipe() {
  RunOptions o;
  o.stdin_bytes = std::string("\r\n");
  return o;
}
RunOptions closed() {
  RunOptions o;
  o.close_stdin = true;
  return o;
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseInput,
                         ::testing::Values(StdinCase{"dev_null", RunOptions{}},
                                           StdinCase{"pipe", from_pipe()},
                                           StdinCase{"closed", closed()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Exit, WithoutThePauseSettingExitsAtOnce) {
  auto r = probe("nopause");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
}

// After the hook the probe calls nv_exitdos(5), then leaves with 9 itself, so a 5 here would mean
// nv_exitdos had ended the process.
TEST(Exit, ShutdownHookMakesExitReturnWithoutPause) {
  auto r = probe("shutdown");
  EXPECT_EQ(r.exit_code, 9);
  EXPECT_BYTES_EQ("returned", r.out);
}

// The exit starts with code 1; 6 comes from the probe's own exit function, reached only if the
// hook returns.
TEST(Exit, ShutdownHookDoesNothingOnceTheExitHasBegun) {
  auto r = probe("shutdown-after-exit");
  EXPECT_EQ(r.exit_code, 6);
  EXPECT_BYTES_EQ("hook", r.out);
}

}  // namespace
