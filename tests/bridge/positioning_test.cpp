// REWIND, BACKSPACE, ENDFILE, FLUSH and INQUIRE in programs compiled by gfortran and linked
// through nvgfortran, and by flang through nvflang: positions, the file's bytes, INQUIRE's
// answers and the statuses, the same bytes from both builds.
#include <cstdlib>
#include <string>
#include <tuple>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

struct Case {
  const char* name;
  const char* choice;
  std::string console;  // before the pause
  int exit_code;
  const char* work;  // work.dat's bytes afterwards; null: not checked
};

// "bridge_" is nvgfortran's build, "flang_" nvflang's.
class FileStatements : public ::testing::TestWithParam<std::tuple<Case, const char*>> {};

TEST_P(FileStatements, ConsoleExitCodeAndFile) {
  const Case& c = std::get<0>(GetParam());
  const std::string program = std::string(std::get<1>(GetParam())) + "positioning";
#ifndef NV_HAVE_FLANG
  if (program.rfind("flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = std::string(c.choice) + "\r\n";
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path(program)}, options);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_BYTES_EQ(c.console + kPause, r.out);
  if (c.work != nullptr) {
    auto work = nvtest::read_file(dir.file("work.dat"));
    ASSERT_TRUE(work.has_value());
    EXPECT_BYTES_EQ(c.work, *work);
  }
}

const char kThree[] = "record 1\r\nrecord 2\r\nrecord 3\r\n";
// A report on work.dat up to its record number, and its last lines.
const char kBadNumber[] =
    "Number expected: no digits, an invalid character, or more than 30 digits,\r\n"
    " FILE=work.dat, UNIT=3 RECORD=";
const char kEndOfFile[] =
    "End of file: no further record to read, or no room left in an internal file,\r\n"
    " FILE=work.dat, UNIT=3 RECORD=";
const char kAtLine[] = "Error occurred at line ";
const char kInMain[] = " of positioning.f90\r\nIn routine positioning.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStatements,
    ::testing::Combine(
        ::testing::Values(
            Case{"rewind_reads_the_records_again", "1", "\r\nrecord 1\r\nrecord 2\r\nrecord 3\r\n",
                 0, kThree},
            // After two READs: record 2 again; at the end, two steps back: record 2; at the
            // start: no step, record 1.
            Case{"backspace_after_read_at_end_and_at_start", "2",
                 "\r\nrecord 2\r\nrecord 2\r\nrecord 1\r\n", 0, kThree},
            // The file is cut after the record read: END= at once, and one record left.
            Case{"endfile_cuts_after_the_record_read", "3", "\r\nrecords left: 1\r\n", 0,
                 "record 1\r\n"},
            // A reader through the C library sees the record only once FLUSH has written it out.
            Case{"flush_makes_the_record_visible_to_another_reader", "4",
                 "\r\nbefore FLUSH: (nothing)\r\nafter FLUSH: flushed record\r\n", 0,
                 "flushed record\r\n"},
            // Open: by unit and by name alike, standing after its record (APPEND), line width
            // 80. Closed: it exists, no unit (-1). Missing: does not exist. Unit 3 closed: a unit
            // that exists, not connected, nameless.
            Case{"inquire_open_closed_missing_by_unit_and_name", "5",
                 "\r\nunit 3 T T T  3 work.dat\r\n"
                 "SEQUENTIAL FORMATTED APPEND READWRITE YES UNKNOWN  2147483645\r\n"
                 "file work.dat T T T  3 work.dat\r\n"
                 "SEQUENTIAL YES YES YES NULL NONE YES\r\n"
                 "file work.dat T F T -1 work.dat\r\n"
                 "UNDEFINED UNKNOWN UNKNOWN UNKNOWN UNDEFINED UNDEFINED YES\r\n"
                 "file missing.dat F F T -1 missing.dat\r\n"
                 "UNDEFINED UNKNOWN UNKNOWN UNKNOWN UNDEFINED UNDEFINED YES\r\n"
                 "unit 3 T F F -1 \r\n"
                 "UNDEFINED UNDEFINED UNDEFINED UNDEFINED UNKNOWN UNKNOWN          -1\r\n",
                 0, "one record\r\n"},
            // Record 3 written: NEXTREC= 4 (where it is undefined: edges_test.cpp).
            Case{"inquire_direct_unit_with_integer_8_results", "6",
                 "\r\nT  4   8   4 DIRECT UNKNOWN YES YES UNKNOWN\r\n", 0, nullptr},
            // Status 0x4075 (error 117); IOMSG= cut to its 40 characters; an unconnected unit and
            // a FLUSH of the direct unit: 0.
            Case{"statuses_through_iostat_err_and_iomsg", "7",
                 "\r\nbackspace iostat= 16501\r\nendfile took ERR=\r\n"
                 "Not allowed on this unit: REWIND, BACKSP\r\n"
                 "rewind of unit 9: iostat= 0\r\nflush: iostat= 0\r\n",
                 0, nullptr},
            Case{"status_without_specifier_is_reported_at_its_line", "8",
                 "Not allowed on this unit: REWIND, BACKSPACE or ENDFILE on a direct-access "
                 "unit,\r\n"
                 " or BACKSPACE on a device or an unformatted sequential unit, FILE=direct.dat,\r\n"
                 " UNIT=4.\r\nError occurred at line 112 of positioning.f90\r\n"
                 "In routine positioning.\r\n",
                 4, nullptr},
            // The record numbers reports show after positioning.
            Case{"report_after_backspace_at_the_start_names_record_1", "9",
                 std::string(kBadNumber) + "1, position 1.\r\n" + kAtLine + "120" + kInMain, 4,
                 kThree},
            Case{"report_after_endfile_and_backspace_names_the_record_after_the_cut", "10",
                 std::string(kEndOfFile) + "2, position 0.\r\n" + kAtLine + "128" + kInMain, 4,
                 "record 1\r\n"},
            Case{"report_after_rewind_names_record_1", "11",
                 std::string(kBadNumber) + "1, position 1.\r\n" + kAtLine + "136" + kInMain, 4,
                 kThree},
            Case{"report_after_two_backspaces_from_the_end_names_the_last_record", "12",
                 std::string(kBadNumber) + "3, position 1.\r\n" + kAtLine + "147" + kInMain, 4,
                 kThree}),
        ::testing::Values("bridge_", "flang_")),
    [](const auto& info) {
      return std::string(std::get<1>(info.param)) + std::get<0>(info.param).name;
    });

}  // namespace
