// Programs compiled by gfortran and linked through nvgfortran: the parameter blocks as the
// bridge reads them, the error branches and status specifiers, the refused statements, the
// trace-back's names, and the driver's link-time check.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

struct ProgramRun {
  nvtest::RunResult result;
  nvtest::TempDir dir;
};

// Runs a program of the build in a fresh directory holding the error file and the given
// files, with the given standard input.
void run_program(ProgramRun& r, const std::string& program, const std::string& input,
                 const std::vector<std::pair<std::string, std::string>>& files = {}) {
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(r.dir.file("norva.eer"), *eer);
  for (const auto& [name, bytes] : files) nvtest::write_file(r.dir.file(name), bytes);
  nvtest::RunOptions options;
  options.cwd = r.dir.path();
  options.stdin_bytes = input;
  options.env["PATH"] = "/nonexistent";
  // Under AddressSanitizer a refused allocation must come back empty, as malloc's does.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env["ASAN_OPTIONS"] =
      std::string(asan != nullptr ? asan : "") + ":allocator_may_return_null=1";
  r.result = nvtest::run({nvtest::bin_path(program)}, options);
}

// ---- The layout --------------------------------------------------------------------------
// layout_probe.f90 compiled by the machine's gfortran, its library calls answered by a
// stand-in that prints each field at the bridge's offsets: a changed layout shows here.
TEST(Layout, FieldsAtTheBridgesOffsetsHoldWhatTheProbeWrote) {
  auto r = nvtest::run({nvtest::bin_path("layout_probe")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ(
      "open flags=0x101ffe4 unit=41 line=13 file=layout_probe.f90 iomsg_len=23 iostat=set\n"
      "open recl=77 file=probe.dat status=NEW access=SEQUENTIAL form=FORMATTED blank=ZERO\n"
      "open position=APPEND action=WRITE delim=QUOTE pad=NO readonly=0\n"
      "write flags=0x1260 unit=42 line=14 file=layout_probe.f90 iomsg_len=23 iostat=set\n"
      "write rec=123456789012 format=(I9)\n"
      "item integer kind=4\n"
      "read flags=0x3418 unit=43 line=15 file=layout_probe.f90\n"
      "read size=set format=(A3) advance=NO\n"
      "item character length=7\n"
      "write flags=0x4080 unit=-1 line=16 file=layout_probe.f90\n"
      "write internal_len=7\n"
      "item integer kind=4\n"
      "read flags=0x5000 unit=-1 line=17 file=layout_probe.f90\n"
      "read format=(A) internal_len=5 array rank=1 type=6 elem_len=5 span=5 bounds=1:3 "
      "stride=1 first=internal_unit\n"
      "item character length=7\n"
      "close flags=0xa4 unit=44 line=18 file=layout_probe.f90 iostat=set\n"
      "close status=DELETE\n"
      "rewind flags=0x64 unit=45 line=19 file=layout_probe.f90 iomsg_len=23 iostat=set\n"
      // Every INQUIRE specifier the bridge answers, with ERR= and IOSTAT=.
      "inquire flags=0x3fff9fa4 unit=46 line=62 file=layout_probe.f90 iostat=set\n"
      "number 11\nnumber 12\nnumber 13\nnumber 14\nnumber 15\nnumber 16\n"
      "text name.......\ntext access......\ntext sequential...\ntext direct........\n"
      "text form...........\ntext formatted.......\ntext unformatted......\n"
      "text blank.............\ntext position...........\ntext action..............\n"
      "text read.................\ntext write.................\n"
      "text readwrite...............\ntext delim....................\n"
      "text pad.......................\n"
      // FILE= and PENDING=, a bit of the second flag word; CONVERT= is a bit of the first.
      "inquire flags=0xc0004000 unit=0 line=84 file=layout_probe.f90\n"
      "inquire file=probe.dat\ninquire flags2=0x20\n"
      // Compiled with -fdec: READONLY's flag always, CARRIAGECONTROL= and SHARE= in the
      // compiler's order of length and address; the DEC bit (1 << 27) on the transfer.
      "open flags=0x7000000 unit=47 line=7 file=layout_probe_dec.f90\n"
      "open readonly=0 cc=FORTRAN share=DENYRW\n"
      "write flags=0x8001000 unit=48 line=8 file=layout_probe_dec.f90\n"
      "write format=(I3)\n"
      "item integer kind=4\n",
      r.out);
}

// ---- Error branches and status specifiers ------------------------------------------------
struct Statement {
  const char* name;
  const char* choice;
  std::string values;  // values.dat
  std::string console;
  int exit_code;
};

class Statements : public ::testing::TestWithParam<Statement> {};

TEST_P(Statements, ConsoleAndExitCode) {
  const Statement& c = GetParam();
  ProgramRun r;
  run_program(r, "bridge_statements", std::string(c.choice) + "\r\n", {{"values.dat", c.values}});
  EXPECT_EQ(r.result.exit_code, c.exit_code);
  EXPECT_BYTES_EQ(c.console + kPause, r.result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Statements,
    ::testing::Values(
        // The loop ends at the END= branch; list-directed integers take 12 columns.
        Statement{"end_branch_after_every_value", "1", "1\r\n2\r\n3",
                  "\r\ncount=           3 sum=           6\r\n", 0},
        // Status 0x5870 (error 112) for "x1"; IOMSG= gets the message cut to its 40 characters.
        Statement{"err_branch_with_iostat_and_iomsg", "2", "x1\r\n",
                  "\r\n       22640\r\nNumber expected: no digits, an invalid c\r\n", 0},
        // Two characters before the record's end: SIZE= 2, the rest of A5 padded with blanks.
        Statement{"eor_branch_with_size", "3", "ab\r\n", "\r\nsize=           2 word=ab   \r\n", 0},
        // The run-time's status for a missing OLD file, 0x4096, and no report.
        Statement{"iostat_alone_on_open", "4", "", "\r\nopen ios=       16534\r\n", 0},
        Statement{"end_of_file_without_specifier_is_reported", "5", "1\r\n",
                  "End of file: no further record to read, or no room left in an internal file,\r\n"
                  " FILE=values.dat, UNIT=3 RECORD=2, position 0.\r\n"
                  "Error occurred at line 49 of statements.f90\r\n"
                  "In routine statements.\r\n",
                  4},
        // The stop code's text after a line end; the stop code never changes the exit code.
        Statement{"stop_with_text", "6", "", "\r\nstopped", 0},
        Statement{"error_stop_with_number", "7", "", "\r\n7", 4},
        Statement{"exit_intrinsic_keeps_its_code", "8", "", "\r\nexiting\r\n", 3},
        // gfortran names no line for the size check: the report has none, and without a line
        // the message takes no full stop before the trace-back.
        Statement{"allocate_size_overflow", "9", "",
                  "Not enough memory to allocate the array\r\nIn routine statements.\r\n", 4},
        // For a failed allocation gfortran names the line after the statement ("around").
        Statement{"allocate_without_memory", "10", "",
                  "Not enough memory to allocate the array.\r\nError occurred at line 64 of "
                  "statements.f90\r\nIn routine statements.\r\n",
                  4},
        Statement{"format_variable_changing_its_text", "11", "", "\r\n  1\r\n    2\r\n  3\r\n", 0},
        // Records 1, 3 and 5 written; records 5, 3 and 1 read back in that order.
        Statement{"internal_file_sections_with_gaps", "12", "",
                  "\r\n   1....   2....   3....\r\n 3 2 1\r\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Statements outside the subset -------------------------------------------------------
struct Refused {
  const char* name;
  const char* choice;
  const char* what;
  int line;
};

class Refusals : public ::testing::TestWithParam<Refused> {};

TEST_P(Refusals, ReportNamesTheStatementAndItsLine) {
  const Refused& c = GetParam();
  ProgramRun r;
  run_program(r, "bridge_refusals", std::string(c.choice) + "\r\n");
  EXPECT_EQ(r.result.exit_code, 4);
  EXPECT_BYTES_EQ(std::string("Not supported by this run-time: ") + c.what +
                      ".\r\nError occurred at line " + std::to_string(c.line) +
                      " of refusals.f90\r\nIn routine refusals.\r\n" + kPause,
                  r.result.out);
  // Units are closed before the report: the file opened before the statement exists.
  EXPECT_TRUE(nvtest::file_exists(r.dir.file("scratch.dat")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refused{"inquire_pos", "1", "the POS= specifier of INQUIRE", 15},
        Refused{"inquire_size", "2", "the SIZE= specifier of INQUIRE", 16},
        Refused{"inquire_convert", "3", "the CONVERT= specifier of INQUIRE", 17},
        Refused{"inquire_decimal", "4", "the DECIMAL= specifier of INQUIRE", 18},
        Refused{"inquire_pending", "5", "the PENDING= specifier of INQUIRE", 19},
        Refused{"namelist_real_10", "6", "a REAL(10) item", 20},
        Refused{"real_10", "7", "a REAL(10) item", 21},
        Refused{"unformatted_real_10", "8", "a REAL(10) item", 22},
        Refused{"newunit", "9", "the NEWUNIT= specifier of OPEN", 23},
        Refused{"decimal", "10", "a WRITE specifier (DECIMAL=, SIGN=, POS=, ...)", 24},
        // As flang's build names them.
        Refused{"real_16", "13", "a REAL(16) item", 27},
        Refused{"complex_16", "14", "a COMPLEX(16) item", 28},
        Refused{"open_asynchronous", "15", "the ASYNCHRONOUS= specifier of OPEN", 29}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusals, StatementsInsideTheSubsetRunOn) {
  ProgramRun r;
  run_program(r, "bridge_refusals", "0\r\n");
  EXPECT_EQ(r.result.exit_code, 0);
  EXPECT_BYTES_EQ("\r\nnot refused\r\n" + kPause, r.result.out);
}

// ---- The trace-back's names --------------------------------------------------------------
TEST(Names, ExternalAndModuleProceduresAndTheMainProgramBySourceName) {
  ProgramRun r;
  run_program(r, "bridge_names", "5\r\n");
  EXPECT_EQ(r.result.exit_code, 4);
  EXPECT_BYTES_EQ(
      "Array subscript is out of range.\r\nError occurred at line 17 of names.f90\r\n"
      "In routine poke\r\nCalled from fill in module tables\r\nCalled from names.\r\n" +
          kPause,
      r.result.out);
}

// ---- The driver ----------------------------------------------------------------------------
struct Driven {
  nvtest::RunResult result;
  bool program_kept;
};

Driven drive(const nvtest::TempDir& dir, const std::string& source) {
  nvtest::write_file(dir.file("prog.f90"), source);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  auto result = nvtest::run({nvtest::bin_path("nvgfortran"), "prog.f90", "-o", "prog"}, options);
  return Driven{result, nvtest::file_exists(dir.file("prog"))};
}

TEST(Driver, RefusesAProgramThatWouldCallGfortransOwnIo) {
  // FNUM needs an entry the bridge leaves to gfortran's library, which would reach its units.
  nvtest::TempDir dir;
  Driven d = drive(dir, "program p\n  print *, fnum(6)\nend program p\n");
  EXPECT_NE(d.result.exit_code, 0);
  EXPECT_FALSE(d.program_kept);
  EXPECT_NE(d.result.err.find("_gfortran_fnum_i4"), std::string::npos) << d.result.err;
}

TEST(Driver, NamesTheProgramAndPassesSpacedArgumentsIntact) {
  // An argument with blanks and shell characters reaches gfortran as one argument.
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("prog.f90"), "program spaced\n  print *, 'hi'\nend program spaced\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  auto built =
      nvtest::run({nvtest::bin_path("nvgfortran"), "prog.f90", "-o", "a b;$(touch x)"}, options);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_FALSE(nvtest::file_exists(dir.file("x")));
  ProgramRun r;
  nvtest::RunOptions run_options;
  run_options.cwd = dir.path();
  r.result = nvtest::run({dir.file("a b;$(touch x)")}, run_options);
  EXPECT_EQ(r.result.exit_code, 0);
  EXPECT_BYTES_EQ("\r\nhi\r\n" + kPause, r.result.out);
}

TEST(Driver, RefusesAGfortranOfAnotherVersion) {
  nvtest::TempDir dir;
  // A stand-in compiler that reports version 13 and would leave a mark if it compiled.
  nvtest::write_file(dir.file("gfortran"),
                     "#!/bin/sh\n[ \"$1\" = -dumpversion ] && { echo 13.2.0; exit 0; }\n"
                     "touch compiled\n");
  chmod(dir.file("gfortran").c_str(), 0755);
  nvtest::write_file(dir.file("prog.f90"), "program p\nend program p\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["NVGFORTRAN_FC"] = dir.file("gfortran");
  auto r = nvtest::run({nvtest::bin_path("nvgfortran"), "prog.f90", "-o", "prog"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("gfortran 13.2.0"), std::string::npos) << r.err;
  EXPECT_FALSE(nvtest::file_exists(dir.file("compiled")));
  EXPECT_FALSE(nvtest::file_exists(dir.file("prog")));
}

TEST(Driver, CompileOnlyLeavesAnObject) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("sub.f90"), "subroutine s\nend subroutine s\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  auto r = nvtest::run({nvtest::bin_path("nvgfortran"), "-c", "sub.f90"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(nvtest::file_exists(dir.file("sub.o")));
}

}  // namespace
