// records.f90 through nvgfortran: internal files of 65,535 to 10^7 characters with T moves, an
// I field past its kind's range, an INTEGER(8) I field, and a file a second unit asks for
// under another name, which names the unit that holds it.
#include <string>

#include "support.h"

namespace {

TEST(BridgeRecords, LongInternalFilesIntegerRangeAndOneFileOneUnit) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  ASSERT_TRUE(eer.has_value());
  nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path("bridge_records")}, options);
  EXPECT_EQ(4, r.exit_code) << r.err;
  EXPECT_BYTES_EQ(
      "\r\n 65535   0 aXYa7 T T"
      "\r\n 65536   0 aXYa7 T T"
      "\r\n 70000   0 aXYa7 T T"
      "\r\n   -12345"
      "\r\nI10 16557  5"
      "\r\nI12     0 T"
      "\r\ntwo units 16546 T  3"
      "\r\nThe file is already connected to another unit of this program, the one named\r\n"
      " here, FILE=one.dat, UNIT=3.\r\n"
      "Error occurred at line 39 of records.f90\r\n"
      "In routine records.\r\n"
      "\nProgram completed\nPress Enter to Continue.",
      r.out);
}

}  // namespace
