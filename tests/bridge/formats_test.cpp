// Formats held in character variables, through both bridges: what follows a format is no
// part of it, a text that is no format is reported with where and why, and formats built at
// run time take bounded memory however many distinct ones a program makes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

std::vector<std::string> programs() {
  std::vector<std::string> p = {"bridge_formats"};
#ifdef NV_HAVE_FLANG
  p.push_back("flang_formats");
#endif
  return p;
}

struct Case {
  const char* name;
  const char* choice;
  std::string console;
  int exit_code;
};

class HeldFormats : public ::testing::TestWithParam<Case> {};

TEST_P(HeldFormats, ConsoleAndExitCodeThroughEachBridge) {
  const Case& c = GetParam();
  for (const std::string& program : programs()) {
    nvtest::TempDir dir;
    auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
    ASSERT_TRUE(eer);
    nvtest::write_file(dir.file("norva.eer"), *eer);
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = std::string(c.choice) + "\r\n";
    options.env["PATH"] = "/nonexistent";
    auto r = nvtest::run({nvtest::bin_path(program)}, options);
    EXPECT_EQ(r.exit_code, c.exit_code) << program;
    EXPECT_BYTES_EQ(c.console + kPause, r.out) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldFormats,
    ::testing::Values(
        Case{"text_after_the_closing_parenthesis_is_ignored", "1", "\r\n  42|\r\n  17\r\n", 0},
        Case{"a_text_that_is_no_format_is_reported_with_column_and_reason", "2",
             "The format text is not valid at column 10: unknown edit descriptor.\r\n"
             "Error occurred at line 22 of formats.f90\r\nIn routine formats.\r\n",
             4},
        // The column counts from the variable's first character, its leading blanks too.
        Case{
            "iostat_and_iomsg_of_a_text_that_is_no_format", "3",
            "\r\n 129\r\nThe format text is not valid at column 10: the closing ')' is missing\r\n",
            0},
        // The report's lines break at 79 columns as every report's do.
        Case{"a_long_reason_is_broken_into_lines", "5",
             "The format text is not valid at column 16: the exponent digit count exceeds\r\n"
             " 255, the most the encoded format holds.\r\n"
             "Error occurred at line 40 of formats.f90\r\nIn routine formats.\r\n",
             4}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's peak resident size in KiB, with n distinct formats; out gets its console.
long peak_kib(const std::string& program, long n, std::string* out) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("in.txt"), "4\r\n" + std::to_string(n) + "\r\n");
  std::string console = dir.file("out.txt");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(dir.file("in.txt").c_str(), O_RDONLY);
    int o = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || o < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    // Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MiB: that is
    // the sanitizer's memory, not the program's.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=1";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    std::string path = nvtest::bin_path(program);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  *out = nvtest::read_file(console).value_or("");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

TEST(HeldFormats, ManyDistinctFormatsTakeBoundedMemory) {
  constexpr long kDistinct = 300000;
  constexpr long kBoundKib = 20 * 1024;
  for (const std::string& program : programs()) {
    std::string one_out, many_out;
    long one = peak_kib(program, 1, &one_out);
    long many = peak_kib(program, kDistinct, &many_out);
    ASSERT_GT(one, 0) << program;
    ASSERT_GT(many, 0) << program;
    EXPECT_BYTES_EQ("\r\n  1       1 \r\n" + kPause, one_out) << program;
    EXPECT_BYTES_EQ("\r\n  0  300000 \r\n" + kPause, many_out) << program;
    EXPECT_LE(many - one, kBoundKib)
        << program << ": " << one << " KiB with one format, " << many << " KiB with " << kDistinct;
  }
}

}  // namespace
