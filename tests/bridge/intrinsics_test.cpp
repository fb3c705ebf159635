// Programs built through both drivers that use the command line, other processes, PAUSE,
// ABORT, EXIT, the environment and the clocks: each case's console, exit code and file, and
// the command line as plain gfortran 12 and flang 19 give it.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "support.h"

namespace {

#ifndef NV_HAVE_FLANG
#define NV_HAVE_FLANG 0
#endif

const std::string kPause = "\r\n\nProgram completed\nPress Enter to Continue.";

std::string i4(std::size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%4zu", n);
  return text;
}

struct Case {
  const char* name;
  const char* choice;
  std::string console;
  int exit_code;                    // -1: ended by the abort signal
  std::optional<std::string> seen;  // seen.txt after the run
  bool gfortran = true;
  bool flang = true;
};

void check(const Case& c, const std::string& program) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = std::string(c.choice) + "\r\n\r\n";
  options.env["NV_PROBE"] = "hello";
  auto r = nvtest::run({nvtest::bin_path(program), "a b", "", "cdef"}, options);
  if (c.exit_code < 0) {
    EXPECT_EQ(r.signal, SIGABRT) << program;
  } else {
    EXPECT_EQ(r.exit_code, c.exit_code) << program;
  }
  EXPECT_BYTES_EQ(c.console, r.out) << program;
  EXPECT_EQ(c.seen, nvtest::read_file(dir.file("seen.txt"))) << program;
}

class Intrinsics : public ::testing::TestWithParam<Case> {};

TEST_P(Intrinsics, ConsoleExitCodeAndFile) {
  const Case& c = GetParam();
  if (c.gfortran) check(c, "bridge_intrinsics");
  if (c.flang && NV_HAVE_FLANG) check(c, "flang_intrinsics");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Intrinsics,
    ::testing::Values(
        // A child process sees the record written before it; its console output follows the
        // program's last line.
        Case{"child", "child", "\r\nconsole line\r\nrecord one\r\n\r\nafter   0   0" + kPause, 0,
             "record one\r\n"},
        // SYSTEM likewise (flang makes it an EXECUTE_COMMAND_LINE).
        Case{"system", "system", "by system\r\n\r\nstatus   0" + kPause, 0, "by system\r\n"},
        // FLUSH(10) as a procedure writes the unit's buffer out.
        Case{"flush", "flush", "flushed\r\n" + kPause.substr(2), 0, "flushed\r\n"},
        // PAUSE is the run-time's pause: the code, the prompt, a line read; then on.
        Case{"pause", "pause",
             "\r\nbefore\r\n\ngo on\nPress Enter to Continue.\r\nresumed" + kPause, 0, std::nullopt,
             true, false},
        Case{"pause_number", "pausenum", "\n7\nPress Enter to Continue.\r\nresumed" + kPause, 0,
             std::nullopt, true, false},
        // flang passes PAUSE without its code.
        Case{"pause_flang", "pause",
             "\r\nbefore\r\n\n\nPress Enter to Continue.\r\nresumed" + kPause, 0, std::nullopt,
             false, true},
        // ABORT: the file and the console get what was written, then the abort signal.
        Case{"abort", "abort", "\r\naborting\r\n", -1, "kept\r\n"},
        Case{"exit", "exit", "\r\nexiting" + kPause, 3, std::nullopt},
        // A C routine's exit(5): the units closed and the run ended as every run ends, with
        // the code kept.
        Case{"c_exit", "cexit", kPause.substr(2), 5, "kept\r\n"},
        Case{"environment", "env", "\r\n[hello] len=   5 st=   0" + kPause, 0, std::nullopt},
        Case{"clocks", "clock", "\r\nTTTT" + kPause, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The command line as each compiler's own library gives it: flang 19 refuses GET_COMMAND
// when an argument is empty, and numbers its statuses differently.
TEST(CommandLine, AsThePlainCompilersGiveIt) {
  struct Build {
    const char* program;
    bool have;
    const char* whole;      // GET_COMMAND's status with an empty argument; "": its text
    const char* too_short;  // the status of a value too short for it
    const char* empty_arg;  // GET_COMMAND_ARGUMENT's status for an empty argument
    const char* out_of_range;
  };
  const Build builds[] = {{"bridge_intrinsics", true, "", "  -1", "   0", "  42"},
                          {"flang_intrinsics", NV_HAVE_FLANG != 0, " 108", " 108", " 108", " 107"}};
  for (const Build& b : builds) {
    if (!b.have) continue;
    std::string path = nvtest::bin_path(b.program);
    std::string command = path + " a b  cdef";
    std::string whole = *b.whole == '\0'
                            ? "cmd=[" + command + "] len=" + i4(command.size()) + " st=   0"
                            : "cmd=[] len=   0 st=" + std::string(b.whole);
    std::string short_value = *b.whole == '\0'
                                  ? "short=[" + command.substr(0, 3) +
                                        "] len=" + i4(command.size()) + " st=" + b.too_short
                                  : "short=[   ] len=   0 st=" + std::string(b.too_short);
    std::string expected =
        "\r\ncount=   3\r\n" + whole + "\r\n" + short_value + "\r\n" + "arg 0=[" + path +
        "] len=" + i4(path.size()) + " st=   0\r\n" + "arg 1=[a b] len=   3 st=   0\r\n" +
        "arg 2=[] len=   0 st=" + b.empty_arg + "\r\n" + "arg 3=[cdef] len=   4 st=   0\r\n" +
        "arg 4=[] len=   0 st=" + b.out_of_range + "\r\n" + "sarg=[a b] len=   3 st=   0\r\n" +
        "neg len=   0 st=" + b.out_of_range + "\r\niargc=   3 getarg=[cde]\r\nnone=[   ]" + kPause;
    nvtest::TempDir dir;
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = "args\r\n";
    auto r = nvtest::run({path, "a b", "", "cdef"}, options);
    EXPECT_EQ(r.exit_code, 0) << b.program;
    EXPECT_BYTES_EQ(expected, r.out) << b.program;
  }
}

}  // namespace
