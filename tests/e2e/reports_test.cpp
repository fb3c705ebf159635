// The program's failure reports, byte for byte: our error file in the working directory or on
// the PATH, none at all, or a damaged one; each run ends with the pause and exit code 4.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";
// The trace-back names the main program; a build through a compiler bridge names it by its
// source name.
const std::string kMain = nvtest::main_routine_name();
const std::string kTrace = "\r\nIn routine " + kMain + ".\r\n";
constexpr std::size_t kReportRoom = 256;  // the report buffer keeps this many characters

std::string our_error_file() {
  return nvtest::read_file(nvtest::bin_path("norva.eer")).value_or("");
}

enum class ErrorFile { kHere, kOnPath, kNone, kOtherCaseHeader, kShort };

struct Report {
  const char* name;
  std::optional<std::string> input;  // trial_in.dat; nullopt: none
  ErrorFile error_file;
  std::string expected;  // everything the console shows
};

nvtest::RunResult run_case(const Report& c, const nvtest::TempDir& dir,
                           const nvtest::TempDir& elsewhere) {
  if (c.input) nvtest::write_file(dir.file("trial_in.dat"), *c.input);
  std::string eer = our_error_file();
  std::string path = "/nonexistent";
  switch (c.error_file) {
    case ErrorFile::kHere:
      nvtest::write_file(dir.file("norva.eer"), eer);
      break;
    case ErrorFile::kOnPath:
      nvtest::write_file(elsewhere.file("norva.eer"), eer);
      path = "/nonexistent::" + elsewhere.path() + "/";
      break;
    case ErrorFile::kNone:
      break;
    case ErrorFile::kOtherCaseHeader:
      eer.replace(0, 6, "#NORVA");
      nvtest::write_file(dir.file("norva.eer"), eer);
      break;
    case ErrorFile::kShort:  // 268 records: the last auxiliary text is missing
      nvtest::write_file(dir.file("norva.eer"), eer.substr(0, 268 * 152));
      break;
  }
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = path;
  return nvtest::run({nvtest::program_under_test()}, options);
}

class Reports : public ::testing::TestWithParam<Report> {};

TEST_P(Reports, ConsoleShowsTheReportThenThePause) {
  nvtest::TempDir dir, elsewhere;
  auto r = run_case(GetParam(), dir, elsewhere);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_BYTES_EQ(GetParam().expected + kPause, r.out);
}

const std::string kEchoThree = "\r\nn=           3\r\n           1    1.00000000000000     \r\n";
const std::string kEofAt15 =
    "End of file reached while reading, FILE=trial_in.dat, UNIT=3 RECORD=3, position\r\n"
    " 0.\r\nError occurred at line 15 of pairtab.f90" +
    kTrace;

INSTANTIATE_TEST_SUITE_P(
    Cases, Reports,
    ::testing::Values(
        Report{"end_of_file_at_line_15", std::string("3\r\n1\r\n"), ErrorFile::kHere,
               kEchoThree + kEofAt15},
        Report{"error_file_found_on_the_path", std::string("3\r\n1\r\n"), ErrorFile::kOnPath,
               kEchoThree + kEofAt15},
        Report{"count_zero_subscript_out_of_range", std::string("0\r\n"), ErrorFile::kHere,
               "\r\nn=           0\r\nArray subscript is out of range.\r\n"
               "Error occurred at line 15 of pairtab.f90" +
                   kTrace},
        Report{"count_not_a_number", std::string("x\r\n"), ErrorFile::kHere,
               "Number expected: no digits, an invalid character, or more than 30 digits,\r\n"
               " FILE=trial_in.dat, UNIT=3 RECORD=1, position 1.\r\n"
               "Error occurred at line 10 of pairtab.f90" +
                   kTrace},
        Report{"count_followed_by_a_letter", std::string("3a\r\n"), ErrorFile::kHere,
               // 256 characters in all: the report is cut inside the trace-back.
               ("A value must be followed by a blank, comma, slash or end of line; lines end\r\n"
                " with CR LF (a file with LF-only line ends reads as one long line),\r\n"
                " FILE=trial_in.dat, UNIT=3 RECORD=1, position 2.\r\n"
                "Error occurred at line 10 of pairtab.f90" +
                kTrace)
                   .substr(0, kReportRoom)},
        Report{"missing_input_file_reads_as_empty", std::nullopt, ErrorFile::kHere,
               "End of file reached while reading, FILE=trial_in.dat, UNIT=3 RECORD=1, position\r\n"
               " 0.\r\nError occurred at line 10 of pairtab.f90" +
                   kTrace},
        Report{
            "no_error_file", std::string("3\r\n1\r\n"), ErrorFile::kNone,
            kEchoThree + "Cannot open error file \"NORVA.EER\", error # 94\r\n" + kMain + ".\r\n"},
        Report{"no_error_file_subscript", std::string("0\r\n"), ErrorFile::kNone,
               "\r\nn=           0\r\nCannot open error file \"NORVA.EER\", error # 16\r\n" +
                   kMain + ".\r\n"},
        Report{
            "header_in_other_letter_case", std::string("3\r\n1\r\n"), ErrorFile::kOtherCaseHeader,
            kEchoThree + "Incompatible error file \"NORVA.EER\", error # 94\r\n" + kMain + ".\r\n"},
        Report{"error_file_one_record_short", std::string("3\r\n1\r\n"), ErrorFile::kShort,
               // The texts read before the missing one stay: the trace-back's lead-in is there.
               kEchoThree + "Incompatible error file \"NORVA.EER\", error # 94" + kTrace}),
    [](const auto& info) { return std::string(info.param.name); });

// The files are root's; an unprivileged run may neither read the input nor replace the output.
struct Denied {
  const char* name;
  bool input_readable;
  std::string expected;
};

class DeniedReports : public ::testing::TestWithParam<Denied> {};

TEST_P(DeniedReports, NameTheFileTheUnitAndTheLine) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), "1\r\n2\r\n");
  nvtest::write_file(dir.file("trial_out.dat"), "old\r\n");
  nvtest::write_file(dir.file("norva.eer"), our_error_file());
  chmod(dir.file("trial_in.dat").c_str(), GetParam().input_readable ? 0666 : 0600);
  chmod(dir.path().c_str(), 0555);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.unprivileged = true;
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::program_under_test()}, options);
  chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_BYTES_EQ(GetParam().expected + kPause, r.out);
  EXPECT_EQ(nvtest::read_file(dir.file("trial_out.dat")).value_or(""), "old\r\n");
}

const std::string kCannotOpen =
    "The file cannot be opened: the path is not found, access is denied, or the disk\r\n"
    " is write-protected, FILE=";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeniedReports,
    ::testing::Values(
        Denied{"unreadable_input_at_line_9", false,
               kCannotOpen + "trial_in.dat, UNIT=3.\r\nError occurred at line 9 of pairtab.f90" +
                   kTrace},
        Denied{"unwritable_output_at_line_25", true,
               "\r\nn=           1\r\n           1    2.00000000000000     \r\n" + kCannotOpen +
                   "trial_out.dat, UNIT=2.\r\nError occurred at line 25 of pairtab.f90" + kTrace}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
