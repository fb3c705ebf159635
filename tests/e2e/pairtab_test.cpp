// The built program in a fresh directory, standard input from /dev/null: exact console bytes,
// exact "trial_out.dat" bytes and the exit code.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support.h"

namespace {

// Starts with its own line feed and has no line end after it, so it can be compared as the very
// last bytes of standard output.
const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// The files are kept as optionals so that a file that does not exist can be told from an empty
// one; some failures differ in just that.
struct Outcome {
  nvtest::RunResult result;
  std::optional<std::string> out_file;
  std::optional<std::string> in_file;
};

// Runs pairtab in a temporary directory holding the given input (none when nullopt).
Outcome run_pairtab(const std::optional<std::string>& input,
                    const std::optional<std::string>& old_output = std::nullopt,
                    bool error_file = true) {
  // The directory lives only as long as this call, so whatever a test wants to look at afterwards
  // must be copied into the result before returning.
  nvtest::TempDir dir;
  if (input) nvtest::write_file(dir.file("trial_in.dat"), *input);
  if (old_output) nvtest::write_file(dir.file("trial_out.dat"), *old_output);
  if (error_file) {
    // The program looks for its message texts in the working directory, so they are copied beside
    // the input. If the build has none, the run goes ahead without them.
    auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
    if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  }
  nvtest::RunOptions options;
  options.cwd = dir.path();
  // Nothing can be found through this PATH, so the result cannot depend on tools installed on the
  // machine.
  options.env["PATH"] = "/nonexistent";
  Outcome r;
  r.result = nvtest::run({nvtest::program_under_test()}, options);
  r.out_file = nvtest::read_file(dir.file("trial_out.dat"));
  // The input is read back too, because the program itself may create it when it is missing.
  r.in_file = nvtest::read_file(dir.file("trial_in.dat"));
  return r;
}

// The line end goes before each line, not after it: {"a", "b"} gives "\r\na\r\nb". The last line
// is therefore left open, and callers add the "\r\n" that follows it.
std::string console(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += "\r\n" + l;
  return s;
}

struct Success {
  const char* name;
  std::string input;
  // Without the final line end and the pause, which the test adds, since they are the same for
  // each successful run.
  std::string stdout_bytes;
  std::string trial_out;
};

class Completes : public ::testing::TestWithParam<Success> {};

TEST_P(Completes, ConsoleAndOutputFileExact) {
  const Success& c = GetParam();
  // Each run starts with an old output file. A program that appended to it or left it in place
  // would fail the exact comparison below.
  Outcome r = run_pairtab(c.input, std::string("old contents that must go\r\n"));
  EXPECT_EQ(r.result.exit_code, 0);
  EXPECT_BYTES_EQ(c.stdout_bytes + "\r\n" + kPause, r.result.out);
  // Stops the test here when there is no output file, because the next line dereferences the
  // optional.
  ASSERT_TRUE(r.out_file.has_value());
  EXPECT_BYTES_EQ(c.trial_out, *r.out_file);
}

// The echo has the index in 12 columns and the value in 25; the file has the value and its double.
// Twice 1.5E308 is beyond the largest double, so that field is asterisks while the run still
// succeeds. Each value is read from a new line: of "2 9 9" only 2 counts, the 7 after 1E20 is
// ignored, and the 42 after the second value is never read. "1.5\r92.5" must give 92.5, not 2.5:
// the byte after a lone CR belongs to the next line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Completes,
    ::testing::Values(
        Success{"example", "3\r\n1.5\r\n-2.0\r\n0.1\r\n",
                console({"n=           3", "           1    1.50000000000000     ",
                         "           2   -2.00000000000000     ",
                         "           3   0.100000000000000     "}),
                "           3\r\n"
                "    1.50000000000000         3.00000000000000     \r\n"
                "   -2.00000000000000        -4.00000000000000     \r\n"
                "   0.100000000000000        0.200000000000000     \r\n"},
        Success{"one_value", "1\r\n2.5\r\n",
                console({"n=           1", "           1    2.50000000000000     "}),
                "           1\r\n    2.50000000000000         5.00000000000000     \r\n"},
        Success{"more_values_than_count_and_extras_on_a_line",
                "2 9 9\r\n1E20, 7\r\n1.0E-5\r\n42\r\n",
                console({"n=           2", "           1   0.100000000000000D+021",
                         "           2   0.100000000000000D-004"}),
                "           2\r\n"
                "   0.100000000000000D+021   0.200000000000000D+021\r\n"
                "   0.100000000000000D-004   0.200000000000000D-004\r\n"},
        Success{"double_overflows_to_asterisks", "1\r\n1.5E308\r\n",
                console({"n=           1", "           1   0.150000000000000D+309"}),
                "           1\r\n   0.150000000000000D+309*************************\r\n"},
        Success{"last_line_without_line_end_and_blank_lines", "\r\n  \r\n2\r\n\r\n0\r\n-0",
                console({"n=           2", "           1   0.000000000000000     ",
                         "           2   0.000000000000000     "}),
                "           2\r\n"
                "   0.000000000000000        0.000000000000000     \r\n"
                "   0.000000000000000        0.000000000000000     \r\n"},
        // A CR alone ends a line too; the byte after it starts the next one.
        // A CR alone ends a line too; the byte after it starts the next one.
        Success{
            "count_of_two_digits_on_a_carriage_return_only_line",
            "12\r1.5\r2.5\r3.5\r4.5\r5.5\r6.5\r7.5\r8.5\r9.5\r10.5\r11.5\r12.5\r",
            console(
                {"n=          12", "           1    1.50000000000000     ",
                 "           2    2.50000000000000     ", "           3    3.50000000000000     ",
                 "           4    4.50000000000000     ", "           5    5.50000000000000     ",
                 "           6    6.50000000000000     ", "           7    7.50000000000000     ",
                 "           8    8.50000000000000     ", "           9    9.50000000000000     ",
                 "          10    10.5000000000000     ", "          11    11.5000000000000     ",
                 "          12    12.5000000000000     "}),
            "          12\r\n"
            "    1.50000000000000         3.00000000000000     \r\n"
            "    2.50000000000000         5.00000000000000     \r\n"
            "    3.50000000000000         7.00000000000000     \r\n"
            "    4.50000000000000         9.00000000000000     \r\n"
            "    5.50000000000000         11.0000000000000     \r\n"
            "    6.50000000000000         13.0000000000000     \r\n"
            "    7.50000000000000         15.0000000000000     \r\n"
            "    8.50000000000000         17.0000000000000     \r\n"
            "    9.50000000000000         19.0000000000000     \r\n"
            "    10.5000000000000         21.0000000000000     \r\n"
            "    11.5000000000000         23.0000000000000     \r\n"
            "    12.5000000000000         25.0000000000000     \r\n"},
        Success{"carriage_return_only_line_among_cr_lf_lines", "3\r\n1.5\r92.5\r\n-0.75\r\n",
                console({"n=           3", "           1    1.50000000000000     ",
                         "           2    92.5000000000000     ",
                         "           3  -0.750000000000000     "}),
                "           3\r\n"
                "    1.50000000000000         3.00000000000000     \r\n"
                "    92.5000000000000         185.000000000000     \r\n"
                "  -0.750000000000000        -1.50000000000000     \r\n"},
        // A LF alone ends a line, as on Linux; the three line ends mix freely, and an empty
        // line between values is passed over.
        Success{"line_feed_only_lines", "2\n1\n2\n",
                console({"n=           2", "           1    1.00000000000000     ",
                         "           2    2.00000000000000     "}),
                "           2\r\n"
                "    1.00000000000000         2.00000000000000     \r\n"
                "    2.00000000000000         4.00000000000000     \r\n"},
        Success{"line_feed_carriage_return_and_pair_mixed", "4\n1.5\r\n2.5\r3.5\n\n-0.75\r\n",
                console({"n=           4", "           1    1.50000000000000     ",
                         "           2    2.50000000000000     ",
                         "           3    3.50000000000000     ",
                         "           4  -0.750000000000000     "}),
                "           4\r\n"
                "    1.50000000000000         3.00000000000000     \r\n"
                "    2.50000000000000         5.00000000000000     \r\n"
                "    3.50000000000000         7.00000000000000     \r\n"
                "  -0.750000000000000        -1.50000000000000     \r\n"},
        // "1.5 LF 9" between two CR LF is two lines: 9 is the second value, not skipped as
        // the rest of the first value's line.
        Success{"line_feed_inside_a_cr_lf_line_ends_it", "3\r\n1.5 \n9\r\n2.5\r\n4\r\n",
                console({"n=           3", "           1    1.50000000000000     ",
                         "           2    9.00000000000000     ",
                         "           3    2.50000000000000     "}),
                "           3\r\n"
                "    1.50000000000000         3.00000000000000     \r\n"
                "    9.00000000000000         18.0000000000000     \r\n"
                "    2.50000000000000         5.00000000000000     \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Failure {
  const char* name;
  // nullopt means that no input file is made at all, which is a different case from an empty one.
  std::optional<std::string> input;
  // Compared only as the start of the output; an empty text therefore checks nothing about the
  // echo, and the row rests on the exit code, the pause and the missing output file.
  std::string echo_before;  // console bytes written before the report
};

class Fails : public ::testing::TestWithParam<Failure> {};

// The report between echo and pause is not compared here, so a change of its wording does not
// break these rows.
TEST_P(Fails, EndsWithExitCodeFourAfterThePauseAndLeavesNoOutputFile) {
  const Failure& c = GetParam();
  Outcome r = run_pairtab(c.input);
  EXPECT_EQ(r.result.exit_code, 4);
  const std::string& out = r.result.out;
  EXPECT_BYTES_EQ(c.echo_before, out.substr(0, c.echo_before.size()));
  // Must stop the test when it fails: the sizes are unsigned, so for a shorter output the
  // subtraction below would wrap round and substr() would throw.
  ASSERT_GE(out.size(), kPause.size());
  EXPECT_BYTES_EQ(kPause, out.substr(out.size() - kPause.size()));
  // No old output file was put there for these runs, so finding one would mean the program had
  // opened it before the failure.
  EXPECT_FALSE(r.out_file.has_value());
}

// With a count of 3 and two values, both values are echoed before the third READ fails. Counts of
// 0 and -4 are echoed first and refused afterwards, although a value follows. "three" and the
// missing file fail before anything is written, hence the empty echo.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fails,
    ::testing::Values(
        Failure{"fewer_values_than_count", std::string("3\r\n1\r\n2\r\n"),
                console({"n=           3", "           1    1.00000000000000     ",
                         "           2    2.00000000000000     "}) +
                    "\r\n"},
        Failure{"count_zero", std::string("0\r\n5\r\n"), console({"n=           0"}) + "\r\n"},
        Failure{"count_negative", std::string("-4\r\n5\r\n"), console({"n=          -4"}) + "\r\n"},
        Failure{"count_not_a_number", std::string("three\r\n"), ""},
        Failure{"missing_input_file", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST beside the parameterized ones: it looks at the input file after the run, which the
// rows above do not.
TEST(Fails, MissingInputFileIsCreatedEmpty) {
  Outcome r = run_pairtab(std::nullopt);
  EXPECT_EQ(r.result.exit_code, 4);
  // Both steps matter: the file must exist now, and it must hold nothing.
  ASSERT_TRUE(r.in_file.has_value());
  EXPECT_EQ(*r.in_file, "");
}

// Shows that the output file is opened only after the values have been read and echoed: the whole
// echo must appear before the failure.
TEST(Fails, UnwritableOutputFileStopsAfterTheEcho) {
  nvtest::TempDir dir;
  // Both files have to be in place before the directory loses its write permission.
  nvtest::write_file(dir.file("trial_in.dat"), "1\r\n2\r\n");
  nvtest::write_file(dir.file("trial_out.dat"), "keep\r\n");
  // A directory the user may not write: the old file can be neither deleted nor replaced.
  chmod(dir.file("trial_in.dat").c_str(), 0666);
  chmod(dir.path().c_str(), 0555);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  // Permission bits do not stop root, so in a container run as root the program would succeed; it
  // has to run as an ordinary user for the directory mode to matter.
  options.unprivileged = true;
  auto r = nvtest::run({nvtest::program_under_test()}, options);
  // Write permission comes back before any check, so that the temporary directory can be emptied
  // even when an expectation fails.
  chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(r.exit_code, 4);
  std::string echo = console({"n=           1", "           1    2.00000000000000     "}) + "\r\n";
  EXPECT_BYTES_EQ(echo, r.out.substr(0, echo.size()));
  // A file that has vanished reads as empty and fails the comparison just as a changed one does.
  EXPECT_EQ(nvtest::read_file(dir.file("trial_out.dat")).value_or(""), "keep\r\n");
}

}  // namespace
