// The compiled code's own checks through both bridges: each failure is the run-time's error
// with its text and the statement's line, and a stack that runs out ends with one line on
// standard error and the exit code of the run-time's errors.
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// The message of an error in the error file's source: the text of its line "N  - - "TEXT"".
std::string message_of(int number) {
  auto source = nvtest::read_file(nvtest::source_path("errors/norva.eer.txt"));
  if (!source) return "";
  std::istringstream lines(*source);
  std::string line;
  std::string prefix = std::to_string(number) + " ";
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    auto open = line.find('"');
    auto close = line.rfind('"');
    if (open != std::string::npos && close > open) return line.substr(open + 1, close - open - 1);
  }
  return "";
}

// Standard error without a sanitizer build's own notes ("==pid==WARNING: ...").
std::string without_sanitizer_notes(const std::string& err) {
  std::istringstream lines(err);
  std::string line;
  std::string kept;
  while (std::getline(lines, line)) {
    if (line.rfind("==", 0) != 0) kept += line + "\n";
  }
  if (!err.empty() && err.back() != '\n' && !kept.empty()) kept.pop_back();
  return kept;
}

enum class Compilers { kBoth, kGfortranOnly };

struct CheckCase {
  const char* name;
  const char* choice;
  std::string out;  // standard output before the pause; empty: no pause either
  std::string err;
  int exit_code;
  Compilers compilers;
  // flang's output where it differs: a failure in flang's own library has no trace-back (the
  // library keeps no frame chain).
  std::optional<std::string> flang_out = std::nullopt;
};

class Checks : public ::testing::TestWithParam<CheckCase> {};

void check(const std::string& program, CheckCase c) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = std::string(c.choice) + "\r\n";
  options.env["PATH"] = "/nonexistent";
  // Under AddressSanitizer a refused allocation must come back empty, as malloc's does.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env["ASAN_OPTIONS"] =
      std::string(asan != nullptr ? asan : "") + ":allocator_may_return_null=1";
  auto r = nvtest::run({nvtest::bin_path(program)}, options);
  SCOPED_TRACE(program);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_BYTES_EQ(c.out.empty() ? "" : c.out + kPause, r.out);
  EXPECT_BYTES_EQ(c.err, without_sanitizer_notes(r.err));
}

TEST_P(Checks, Gfortran) {
  check("bridge_checks", GetParam());
}

TEST_P(Checks, Flang) {
#ifndef NV_HAVE_FLANG
  GTEST_SKIP() << "flang-19 is not installed";
#endif
  if (GetParam().compilers == Compilers::kGfortranOnly) GTEST_SKIP() << "flang makes no such check";
  CheckCase c = GetParam();
  if (c.flang_out) c.out = *c.flang_out;
  check("flang_checks", c);
}

TEST(Checks, StackOverflowLineIsTheErrorFilesText) {
  std::string text = message_of(1);
  ASSERT_FALSE(text.empty());
  nvtest::TempDir dir;
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = "7\r\n";
  auto r = nvtest::run({nvtest::bin_path("bridge_checks")}, options);
  EXPECT_BYTES_EQ(text + ".\n", r.err);
}

TEST(Checks, OtherFaultsStayTheSignal) {
  for (const char* program : {"bridge_checks", "flang_checks"}) {
#ifndef NV_HAVE_FLANG
    if (std::string(program) == "flang_checks") continue;
#endif
    SCOPED_TRACE(program);
    nvtest::TempDir dir;
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = "10\r\n";
    auto r = nvtest::run({nvtest::bin_path(program)}, options);
    // A sanitizer build's own handler, which had the signal before, reports it instead.
    bool sanitizer = r.err.find("AddressSanitizer: SEGV") != std::string::npos;
    EXPECT_TRUE(r.signal == SIGSEGV || sanitizer) << r.exit_code << " " << r.err;
    EXPECT_EQ(r.err.find("Stack overflow"), std::string::npos) << r.err;
  }
}

// gfortran's own library ends the program after a failure it reports itself (MATMUL's
// operands): its exit code stays, never the 0 of the main program's END, and the units are
// closed (the PRINT it interrupted ends its line).
TEST(Checks, ExitOfGfortransLibraryKeepsItsCode) {
  nvtest::TempDir dir;
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = "18\r\n";
  auto r = nvtest::run({nvtest::bin_path("bridge_checks")}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_BYTES_EQ("\r\n\r\n" + kPause, r.out);
  EXPECT_NE(r.err.find("MATMUL"), std::string::npos) << nvtest::escape(r.err);
}

const std::string kAt = ".\r\nError occurred at line ";
const std::string kInMain = " of checks.f90\r\nIn routine checks.\r\n";
const std::string kNoCheck = "\r\nno check\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    ::testing::Values(
        // flang checks these only for arrays it allocates through its library (here a
        // derived type's).
        CheckCase{"allocate_of_an_allocated_array", "1",
                  "The array is already allocated" + kAt + "25" + kInMain, "", 4, Compilers::kBoth},
        CheckCase{"deallocate_of_an_unallocated_array", "2",
                  "The array is not allocated, or its storage belongs to another array" + kAt +
                      "27" + kInMain,
                  "", 4, Compilers::kBoth},
        CheckCase{"do_step_of_zero", "3", "DO loop increment is zero" + kAt + "29" + kInMain, "", 4,
                  Compilers::kGfortranOnly},
        // The check is made on entry to once, the second time: the trace-back shows both.
        CheckCase{"recursive_call_of_a_procedure_not_recursive", "4",
                  "A procedure that is not RECURSIVE was called while it was running" + kAt +
                      "92 of checks.f90\r\nIn routine once\r\nCalled from again\r\n"
                      "Called from once\r\nCalled from checks.\r\n",
                  "", 4, Compilers::kGfortranOnly},
        CheckCase{
            "array_assignment_of_another_shape", "5",
            "Arrays of different shape in an array assignment" + kAt + "34" + kInMain, "", 4,
            Compilers::kBoth,
            "Arrays of different shape in an array assignment" + kAt + "34 of checks.f90.\r\n"},
        CheckCase{
            "function_result_of_another_extent", "6",
            "Arrays of different shape in an array assignment" + kAt +
                "83 of checks.f90\r\nIn routine same\r\nCalled from checks.\r\n",
            "", 4, Compilers::kBoth,
            // flang checks the assignment of the function's result.
            "Arrays of different shape in an array assignment" + kAt + "36 of checks.f90.\r\n"},
        // No report can be made: one line on standard error, nothing on the console.
        CheckCase{"stack_overflow", "7", "",
                  "Stack overflow: the program needs more stack than the system allows.\n", 4,
                  Compilers::kBoth},
        // With STAT= each failure is the program's to handle, and it goes on.
        CheckCase{"stat_keeps_the_program_going", "8",
                  "\r\nallocated T\r\ndeallocated T\r\ntoo large T" + kNoCheck, "", 0,
                  Compilers::kBoth},
        CheckCase{"do_variable_changed_in_its_loop", "9",
                  "The DO variable was changed inside its loop" + kAt + "51" + kInMain, "", 4,
                  Compilers::kGfortranOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- STOP and ERROR STOP at the edges of their codes ---------------------------------------
struct StopCase {
  const char* name;
  const char* choice;
  std::string shown;  // on the console before the pause
  int exit_code;
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, BothCompilersShowTheCodeAndExit) {
  const StopCase& c = GetParam();
  for (const char* program : {"bridge_checks", "flang_checks"}) {
#ifndef NV_HAVE_FLANG
    if (std::string(program) == "flang_checks") continue;
#endif
    SCOPED_TRACE(program);
    nvtest::TempDir dir;
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = std::string(c.choice) + "\r\n";
    auto r = nvtest::run({nvtest::bin_path(program)}, options);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_BYTES_EQ(c.shown + kPause, r.out);
    EXPECT_BYTES_EQ("", r.err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        // A code below zero keeps its sign; the code never changes the exit code.
        StopCase{"stop_code_below_zero", "11", "\r\n-3", 0},
        StopCase{"stop_quiet_shows_no_code", "12", "", 0},
        // QUIET= known only at run time, either way.
        StopCase{"stop_quiet_variable_true", "13", "", 0},
        StopCase{"stop_quiet_variable_false", "14", "\r\ntext", 0},
        StopCase{"error_stop_without_code", "15", "", 4},
        StopCase{"error_stop_code_below_zero", "16", "\r\n-2", 4},
        StopCase{"error_stop_quiet", "17", "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
