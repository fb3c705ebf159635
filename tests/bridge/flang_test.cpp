// Programs compiled by flang and linked through nvflang: every case of the statement and
// refusal programs gives the bytes and exit code the gfortran build gives, the refusals name
// their statement and line, and the driver keeps no program that would take flang's own I/O.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support.h"

namespace {

#ifndef NV_HAVE_FLANG
#define NV_NEEDS_FLANG() GTEST_SKIP() << "flang-19 is not installed"
#define NV_FLANG_RUNTIME ""
#else
#define NV_NEEDS_FLANG() (void)0
#endif

struct Choice {
  const char* program;  // without its compiler's prefix
  const char* choice;
  const char* values;  // values.dat
};

class BothCompilers : public ::testing::TestWithParam<Choice> {};

TEST_P(BothCompilers, SameBytesAndExitCode) {
  NV_NEEDS_FLANG();
  const Choice& c = GetParam();
  auto run = [&](const std::string& program) {
    nvtest::TempDir dir;
    auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
    if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
    nvtest::write_file(dir.file("values.dat"), c.values);
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = std::string(c.choice) + "\r\n";
    options.env["PATH"] = "/nonexistent";
    return nvtest::run({nvtest::bin_path(program)}, options);
  };
  auto gfortran = run(std::string("bridge_") + c.program);
  auto flang = run(std::string("flang_") + c.program);
  EXPECT_EQ(gfortran.exit_code, flang.exit_code);
  EXPECT_BYTES_EQ(gfortran.out, flang.out);
}

// The statements program's cases (END=, ERR= with IOSTAT= and IOMSG=, EOR= with SIZE=,
// IOSTAT= on OPEN, an unhandled end of file, STOP, ERROR STOP, EXIT) and each refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, BothCompilers,
    ::testing::Values(
        Choice{"statements", "1", "1\r\n2\r\n3"}, Choice{"statements", "2", "x1\r\n"},
        Choice{"statements", "3", "ab\r\n"}, Choice{"statements", "4", ""},
        Choice{"statements", "5", "1\r\n"}, Choice{"statements", "6", ""},
        Choice{"statements", "7", ""}, Choice{"statements", "8", ""},
        Choice{"statements", "11", ""}, Choice{"statements", "12", ""},
        // INQUIRE specifiers the run-time does not answer, then other refusals.
        Choice{"refusals", "1", ""}, Choice{"refusals", "2", ""}, Choice{"refusals", "3", ""},
        Choice{"refusals", "4", ""}, Choice{"refusals", "5", ""}, Choice{"refusals", "11", ""},
        Choice{"refusals", "12", ""}, Choice{"refusals", "0", ""}, Choice{"refusals", "6", ""},
        Choice{"refusals", "7", ""}, Choice{"refusals", "8", ""}, Choice{"refusals", "9", ""},
        Choice{"refusals", "10", ""},
        // REAL(16) and COMPLEX(16): each compiler's own entry, one text.
        Choice{"refusals", "13", ""}, Choice{"refusals", "14", ""}, Choice{"refusals", "15", ""},
        // A refusal three calls down: the trace-back's names of both compilers'
        // routines (module, external and internal procedures, the main program).
        Choice{"callers", "1", ""},
        // Arrays of every kind, out and in.
        Choice{"kinds", "F T 7 8", ""}));

// ---- Reports of flang's build alone -----------------------------------------------------
struct Alone {
  const char* name;
  const char* program;
  const char* choice;
  std::string console;
  int exit_code;
};

class FlangReports : public ::testing::TestWithParam<Alone> {};

const std::string kRefused = "Not supported by this run-time: the ";
const std::string kOfInquire = "= specifier of INQUIRE.\r\nError occurred at line ";
const std::string kInRefusals = " of refusals.f90\r\nIn routine refusals.\r\n";

TEST_P(FlangReports, ConsoleAndExitCode) {
  NV_NEEDS_FLANG();
  const Alone& c = GetParam();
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
  auto r = nvtest::run({nvtest::bin_path(c.program)}, options);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_BYTES_EQ(c.console + "\nProgram completed\nPress Enter to Continue.", r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlangReports,
    ::testing::Values(
        // flang allocates inline and names no line: the run-time's allocation error without
        // one, where flang's own code would go on with a null array.
        Alone{"allocate_size_overflow", "flang_statements", "9",
              "Not enough memory to allocate the array\r\nIn routine statements.\r\n", 4},
        Alone{"allocate_without_memory", "flang_statements", "10",
              "Not enough memory to allocate the array\r\nIn routine statements.\r\n", 4},
        // Through flang's allocate entry, which names the line.
        Alone{"allocate_entry_without_memory", "flang_allocate", "2000000000",
              "Not enough memory to allocate the array.\r\nError occurred at line 11 of "
              "allocate.f90\r\nIn routine allocate.\r\n",
              4},
        Alone{"allocate_entry_with_memory", "flang_allocate", "5", "\r\n           5\r\n", 0},
        // flang's own failure report: the file without its directories, the line as passed.
        Alone{"fatal_subscript", "flang_fatal", "1",
              "Array subscript is out of range.\r\nError occurred at line 42 of where.f90\r\n"
              "In routine fatal.\r\n",
              4},
        Alone{"fatal_other", "flang_fatal", "2",
              "Run-time error 211.\r\nError occurred at line 43 of where.f90\r\n"
              "In routine fatal.\r\n",
              4},
        // A refusal without a line keeps its full stop before the trace-back's lines.
        Alone{"refusal_without_a_line", "flang_fatal", "3",
              "Not supported by this run-time: the FAIL IMAGE statement.\r\nIn routine fatal.\r\n",
              4},
        // Logicals read over storage of other bits (-1; 256 in the element not read): flang's
        // code widens the byte the bridge stores to the variable's kind, so each is whole.
        Alone{"logical_read_whole_value", "flang_logical_read", "F F F F\r\nT T T T",
              "\r\n           0         256           0      0    0"
              "\r\n           1         256           1      1    1\r\n",
              0},
        // flang names each INQUIRE specifier by its own call: the ones the run-time does not
        // answer are refused by name, after those it does (EXIST=, OPENED=) have been asked.
        Alone{"inquire_pos", "flang_refusals", "1",
              kRefused + "POS" + kOfInquire + "15" + kInRefusals, 4},
        Alone{"inquire_size", "flang_refusals", "2",
              kRefused + "SIZE" + kOfInquire + "16" + kInRefusals, 4},
        Alone{"inquire_convert", "flang_refusals", "3",
              kRefused + "CONVERT" + kOfInquire + "17" + kInRefusals, 4},
        Alone{"inquire_decimal", "flang_refusals", "4",
              kRefused + "DECIMAL" + kOfInquire + "18" + kInRefusals, 4},
        // PENDING= alone and with ID= come through different calls.
        Alone{"inquire_pending", "flang_refusals", "5",
              kRefused + "PENDING" + kOfInquire + "19" + kInRefusals, 4},
        Alone{"inquire_pending_with_id", "flang_refusals", "11",
              kRefused + "PENDING" + kOfInquire + "25" + kInRefusals, 4},
        Alone{"inquire_stream", "flang_refusals", "12",
              kRefused + "STREAM" + kOfInquire + "26" + kInRefusals, 4}),

    [](const auto& info) { return std::string(info.param.name); });

// ---- The driver ----------------------------------------------------------------------------
nvtest::RunResult drive(const nvtest::TempDir& dir, const std::string& source,
                        const std::string& output) {
  nvtest::write_file(dir.file("prog.f90"), source);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  return nvtest::run({nvtest::bin_path("nvflang"), "prog.f90", "-o", output}, options);
}

TEST(FlangDriver, PassesSpacedArgumentsIntactAndGivesTheGfortranBuildsBytes) {
  NV_NEEDS_FLANG();
  nvtest::TempDir dir;
  const std::string output = "a b;$(touch x)";
  const std::string source = "program spaced\n  print *, 'hi'\n  stop 'bye'\nend program spaced\n";
  auto built = drive(dir, source, output);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_FALSE(nvtest::file_exists(dir.file("x")));
  nvtest::RunOptions options;
  options.cwd = dir.path();
  auto gfortran_built =
      nvtest::run({nvtest::bin_path("nvgfortran"), "prog.f90", "-o", "by_gfortran"}, options);
  ASSERT_EQ(gfortran_built.exit_code, 0) << gfortran_built.err;
  auto r = nvtest::run({dir.file(output)}, options);
  auto expected = nvtest::run({dir.file("by_gfortran")}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ(expected.out, r.out);
}

TEST(FlangDriver, RefusesALinkThatTakesFlangsOwnIo) {
  NV_NEEDS_FLANG();
  // flang's library named ahead of the bridge: its I/O entries would be the ones linked.
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("prog.f90"), "program p\n  print *, 'hi'\nend program p\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  auto r = nvtest::run({nvtest::bin_path("nvflang"), "prog.f90", NV_FLANG_RUNTIME, "-o", "prog"},
                       options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("_FortranAioBeginExternalListOutput"), std::string::npos) << r.err;
  EXPECT_FALSE(nvtest::file_exists(dir.file("prog")));
}

TEST(FlangDriver, RefusesAFlangOfAnotherVersion) {
  NV_NEEDS_FLANG();
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("flang"),
                     "#!/bin/sh\n[ \"$1\" = -dumpversion ] && { echo 20.1.0; exit 0; }\n"
                     "touch compiled\n");
  chmod(dir.file("flang").c_str(), 0755);
  nvtest::write_file(dir.file("prog.f90"), "program p\nend program p\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["NVFLANG_FC"] = dir.file("flang");
  auto r = nvtest::run({nvtest::bin_path("nvflang"), "prog.f90", "-o", "prog"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("flang 20.1.0"), std::string::npos) << r.err;
  EXPECT_FALSE(nvtest::file_exists(dir.file("compiled")));
  EXPECT_FALSE(nvtest::file_exists(dir.file("prog")));
}

}  // namespace
