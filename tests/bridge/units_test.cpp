// Unit numbers through both bridges: unit 0 is standard error until the program connects it,
// and the run-time's console codes are numbers out of range like any other.
#include <sys/stat.h>

#include <string>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

struct UnitCase {
  const char* name;
  const char* input;  // the case number and what the case reads
  std::string out;    // before the pause
  std::string err;
  int exit_code;
};

class Units : public ::testing::TestWithParam<UnitCase> {};

void check(const std::string& program, const UnitCase& c) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = c.input;
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path(program)}, options);
  SCOPED_TRACE(program);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_BYTES_EQ(c.out + kPause, r.out);
  EXPECT_BYTES_EQ(c.err, r.err);
  // The codes refused, the OPEN of one made no file.
  EXPECT_FALSE(nvtest::file_exists(dir.file("codes.txt")));
}

TEST_P(Units, Gfortran) {
  check("bridge_units", GetParam());
}

TEST_P(Units, Flang) {
#ifndef NV_HAVE_FLANG
  GTEST_SKIP() << "flang-19 is not installed";
#endif
  check("flang_units", GetParam());
}

// Standard error stays open through the stop: the note on a missing error file, written after
// every unit is closed, still reaches it.
TEST(Units, StandardErrorOutlivesItsUnit) {
  for (const char* program : {"bridge_units", "flang_units"}) {
#ifndef NV_HAVE_FLANG
    if (std::string(program) == "flang_units") continue;
#endif
    SCOPED_TRACE(program);
    // A copy away from the build's error file, so that none is found.
    nvtest::TempDir dir;
    std::string copy = dir.file(program);
    nvtest::write_file(copy, nvtest::read_file(nvtest::bin_path(program)).value_or(""));
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.stdin_bytes = "6\r\n";
    options.env["PATH"] = "/nonexistent";
    auto r = nvtest::run({copy}, options);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(r.out.rfind("Cannot open error file", 0), 0u) << nvtest::escape(r.out);
    EXPECT_NE(r.err.find("norva.eer"), std::string::npos) << nvtest::escape(r.err);
  }
}

const std::string kThrough = "Error occurred at line ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Units,
    ::testing::Values(
        // Records on standard error end with their line end and take no control character
        // (list-directed output starts in column 1, as in a file); a non-advancing record goes
        // on with the next one.
        UnitCase{"error_unit_writes_each_record_on_its_line", "1\r\n", "\r\non standard output\r\n",
                 "list\r\nformatted\r\nn=  7 end\r\n", 0},
        UnitCase{"inquire_of_unit_zero_answers_it_connected", "2\r\n",
                 "\r\nT T  0 WRITE   STDERR  \r\n", "", 0},
        // The file takes unit 0's records; closed, unit 0 is standard error again.
        UnitCase{"open_of_unit_zero_replaces_it", "3\r\n", "\r\nto the file \r\n",
                 "to standard error\r\n", 0},
        // OPEN, WRITE and READ on -32762, -32763 and -32764, CLOSE, REWIND, BACKSPACE,
        // ENDFILE, FLUSH, then -1 and 32768: all 114; INQUIRE finds no such unit.
        UnitCase{"console_codes_are_out_of_range", "4\r\n",
                 "\r\n  114   114   114   114   114   114   114   114   114   114   114"
                 " F F   0\r\n",
                 "", 0},
        UnitCase{"console_code_without_iostat_is_reported", "5\r\n",
                 "Unit number must be 0 to 32767.\r\n" + kThrough +
                     "39 of units.f90\r\nIn routine units.\r\n",
                 "", 4},
        // The report names unit 0 by the program's number.
        UnitCase{"read_of_standard_error_is_refused", "6\r\n",
                 "The file cannot be read, or ACTION= does not allow reading, FILE=STDERR,\r\n"
                 " UNIT=0 RECORD=1, position 0.\r\n" +
                     kThrough + "42 of units.f90\r\nIn routine units.\r\n",
                 "", 4},
        UnitCase{"units_five_and_six_are_the_console", "7\r\n4\r\n", "\r\nread 4\r\n", "", 0},
        UnitCase{"inquire_by_console_names_finds_no_unit", "8\r\n4\r\n", "\r\no\r\n -1 -1 -1\r\n",
                 "e\r\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
