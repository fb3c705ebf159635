// The program's failure reports, byte for byte: our error file in the working directory or on
// the PATH, none at all, or a damaged one; each run ends with the pause and exit code 4.
#include <stdlib.h>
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

enum class ErrorFile {
  kHere,
  kOnPath,
  kNone,
  kOtherCaseHeader,
  kShort,
  kUpperCaseHere,      // NORVA.EER, as copied from an older installation
  kFifoHereOnPath,     // a FIFO of that name here, the file on the PATH
  kBesideProgram,      // only beside the program
  kBesideBuiltProgram  // the built program, run with nothing here nor on the PATH
};

struct Report {
  const char* name;
  std::optional<std::string> input;  // trial_in.dat; nullopt: none
  ErrorFile error_file;
  std::string expected;  // everything the console shows
};

// Each case runs a copy of the program in a directory of its own, so that the error file
// beside the built program is found only where a case means it to be.
struct Dirs {
  nvtest::TempDir work, elsewhere, program;
};

nvtest::RunResult run_case(const Report& c, const Dirs& dirs) {
  const nvtest::TempDir& dir = dirs.work;
  const nvtest::TempDir& elsewhere = dirs.elsewhere;
  if (c.input) nvtest::write_file(dir.file("trial_in.dat"), *c.input);
  std::string eer = our_error_file();
  std::string path = "/nonexistent";
  std::string program = dirs.program.file("pairtab");
  if (c.error_file == ErrorFile::kBesideBuiltProgram) {
    program = nvtest::program_under_test();
  } else {
    nvtest::write_file(program, nvtest::read_file(nvtest::program_under_test()).value_or(""));
    chmod(program.c_str(), 0755);
  }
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
    case ErrorFile::kUpperCaseHere:
      nvtest::write_file(dir.file("NORVA.EER"), eer);
      break;
    case ErrorFile::kFifoHereOnPath:
      mkfifo(dir.file("norva.eer").c_str(), 0644);
      nvtest::write_file(elsewhere.file("norva.eer"), eer);
      path = elsewhere.path();
      break;
    case ErrorFile::kBesideProgram:
      nvtest::write_file(dirs.program.file("norva.eer"), eer);
      break;
    case ErrorFile::kBesideBuiltProgram:
      break;
  }
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = path;
  options.timeout_seconds = 20;  // a search that blocks fails the case
  return nvtest::run({program}, options);
}

class Reports : public ::testing::TestWithParam<Report> {};

TEST_P(Reports, ConsoleShowsTheReportThenThePause) {
  Dirs dirs;
  auto r = run_case(GetParam(), dirs);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_BYTES_EQ(GetParam().expected + kPause, r.out);
  if (GetParam().error_file != ErrorFile::kNone) {
    EXPECT_EQ(r.err, "");
    return;
  }
  // One line of our own on standard error: every place looked in, in order, and what to do.
  char cwd[4096];
  ASSERT_NE(realpath(dirs.work.path().c_str(), cwd), nullptr);
  const std::string lead =
      "The error messages need the file norva.eer; it was looked for in the "
      "current directory (" +
      std::string(cwd) + "), /nonexistent, " + dirs.program.path();
  const std::string tail =
      ". Install it by copying norva.eer (or NORVA.EER) into one of these directories.\n";
  EXPECT_EQ(r.err.substr(0, lead.size()), lead) << r.err;
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

const std::string kEchoThree = "\r\nn=           3\r\n           1    1.00000000000000     \r\n";
const std::string kEofAt15 =
    "End of file: no further record to read, or no room left in an internal file,\r\n"
    " FILE=trial_in.dat, UNIT=3 RECORD=3, position 0.\r\nError occurred at line 15 of "
    "pairtab.f90" +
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
               "A value must be followed by a blank, comma, slash or end of line (CR LF),\r\n"
               " FILE=trial_in.dat, UNIT=3 RECORD=1, position 2.\r\n"
               "Error occurred at line 10 of pairtab.f90" +
                   kTrace},
        Report{"missing_input_file_reads_as_empty", std::nullopt, ErrorFile::kHere,
               "End of file: no further record to read, or no room left in an internal file,\r\n"
               " FILE=trial_in.dat, UNIT=3 RECORD=1, position 0.\r\nError occurred at line 10 of "
               "pairtab.f90" +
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
        Report{"error_file_in_upper_case_here", std::string("3\r\n1\r\n"),
               ErrorFile::kUpperCaseHere, kEchoThree + kEofAt15},
        Report{"fifo_of_that_name_passed_over", std::string("3\r\n1\r\n"),
               ErrorFile::kFifoHereOnPath, kEchoThree + kEofAt15},
        Report{"error_file_beside_the_program", std::string("3\r\n1\r\n"),
               ErrorFile::kBesideProgram, kEchoThree + kEofAt15},
        Report{"error_file_beside_the_built_program", std::string("3\r\n1\r\n"),
               ErrorFile::kBesideBuiltProgram, kEchoThree + kEofAt15},
        Report{"error_file_one_record_short", std::string("3\r\n1\r\n"), ErrorFile::kShort,
               // The texts read before the missing one stay: the trace-back's lead-in is there.
               kEchoThree + "Incompatible error file \"NORVA.EER\", error # 94" + kTrace}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of more than 30 digits is reported at its 31st digit, in the record that holds it,
// whatever line ends the records before it have. Only the position is checked here, with the
// line breaks of the report taken out.
TEST(Reports, TooManyDigitsNameTheirRecordAndColumn) {
  const std::string digits31 = "1234567890123456789012345678901";
  for (const std::string eol : {"\r\n", "\r"}) {
    SCOPED_TRACE(eol == "\r" ? "CR" : "CR LF");
    Dirs dirs;
    Report c{"", "2" + eol + digits31 + eol, ErrorFile::kHere, ""};
    auto r = run_case(c, dirs);
    EXPECT_EQ(r.exit_code, 4);
    std::string flat = r.out;
    for (std::size_t at; (at = flat.find("\r\n")) != std::string::npos;) flat.erase(at, 2);
    EXPECT_NE(flat.find("UNIT=3 RECORD=2, position 31."), std::string::npos) << r.out;
  }
}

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
    "The file cannot be opened (the path is not found, access is denied, or the\r\n"
    " system refused it), or a standard handle is closed, FILE=";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeniedReports,
    ::testing::Values(
        Denied{"unreadable_input_at_line_9", false,
               kCannotOpen + "trial_in.dat, UNIT=3.\r\nError occurred at line 9 of pairtab.f90" +
                   kTrace},
        Denied{"unwritable_output_at_line_25", true,
               "\r\nn=           1\r\n           1    2.00000000000000     \r\n" + kCannotOpen +
                   "trial_out.dat,\r\n UNIT=2.\r\nError occurred at line 25 of pairtab.f90" +
                   kTrace}),
    [](const auto& info) { return std::string(info.param.name); });

// A write-protected trial_out.dat in a directory the user may write: the read-only file is
// not replaced but refused as access denied, and keeps its bytes.
TEST(OutputFile, ReadOnlyOutputIsRefusedAtLine25) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), "1\r\n2\r\n");
  nvtest::write_file(dir.file("trial_out.dat"), "old\r\n");
  nvtest::write_file(dir.file("norva.eer"), our_error_file());
  chmod(dir.file("trial_in.dat").c_str(), 0666);
  chmod(dir.file("trial_out.dat").c_str(), 0444);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.unprivileged = true;
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::program_under_test()}, options);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_BYTES_EQ("\r\nn=           1\r\n           1    2.00000000000000     \r\n" + kCannotOpen +
                      "trial_out.dat,\r\n UNIT=2.\r\nError occurred at line 25 of pairtab.f90" +
                      kTrace + kPause,
                  r.out);
  EXPECT_EQ(nvtest::read_file(dir.file("trial_out.dat")).value_or(""), "old\r\n");
  struct stat st;
  ASSERT_EQ(0, stat(dir.file("trial_out.dat").c_str(), &st));
  EXPECT_EQ(0444u, st.st_mode & 0777);
}

// "pairtab > trial_out.dat": the file the shell holds as standard output is in use, so the
// REPLACE fails with the sharing status; the echo and the report stay in the file.
TEST(OutputFile, OutputThatIsStandardOutputIsInUseAtLine25) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), "1\r\n2\r\n");
  nvtest::write_file(dir.file("trial_out.dat"), "old\r\n");
  nvtest::write_file(dir.file("norva.eer"), our_error_file());
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdout_path = dir.file("trial_out.dat");
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::program_under_test()}, options);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_BYTES_EQ(
      "\r\nn=           1\r\n           1    2.00000000000000     \r\n"
      "The file is in use by another program, FILE=trial_out.dat, UNIT=2.\r\n"
      "Error occurred at line 25 of pairtab.f90" +
          kTrace + kPause,
      nvtest::read_file(dir.file("trial_out.dat")).value_or("<missing>"));
}

}  // namespace
