// The stop closes every unit, newest first, even after a failure; the first failure's status
// is returned and only that unit's block survives, tagged, for the report.
#include <string>

#include "nvrt.h"
#include "open.h"
#include "os/os.h"
#include "runtime.h"
#include "support.h"
#include "units/units.h"

namespace {

std::int32_t open_file(std::int32_t unit, const std::string& path) {
  return nvtest::open_with({.unit = unit, .file = path, .status = "REPLACE"});
}

std::int32_t write_text(std::int32_t unit, const char* text) {
  nv_ontzf(unit, nullptr, 0, nullptr, 0, 0);
  nv_otchr(text, static_cast<std::int32_t>(std::string(text).size()), 1);
  return nv_otdnf();
}

TEST(StopClosesUnits, DataOfUnitsNeverClosedReachesTheirFiles) {
  nvtest::TempDir dir;
  nvtest::ScopedChdir here(dir.path());
  nvtest::start_runtime();
  ASSERT_EQ(open_file(2, "a.dat"), 0);
  ASSERT_EQ(open_file(3, "b.dat"), 0);
  ASSERT_EQ(write_text(2, "two"), 0);
  ASSERT_EQ(write_text(3, "three"), 0);
  EXPECT_EQ(nv_stop1("", 0), 0);
  EXPECT_EQ(nv::nv_fcb_list, nullptr);
  EXPECT_EQ(nv::nv_curfcb, nullptr);
  EXPECT_BYTES_EQ("two\r\n", nvtest::read_file("a.dat").value_or("?"));
  EXPECT_BYTES_EQ("three\r\n", nvtest::read_file("b.dat").value_or("?"));
}

TEST(StopClosesUnits, FirstFailureInTableOrderWinsAndItsBlockSurvives) {
  nvtest::TempDir dir;
  nvtest::ScopedChdir here(dir.path());
  nvtest::start_runtime();
  ASSERT_EQ(open_file(2, "a.dat"), 0);  // closed second: its handle will not close
  ASSERT_EQ(open_file(3, "b.dat"), 0);  // newest, closed first: its write-out fails
  ASSERT_EQ(write_text(2, "two"), 0);
  ASSERT_EQ(write_text(3, "three"), 0);
  nv::os_fail_nth(nv::Fault::kWrite, 1);
  nv::os_fail_nth(nv::Fault::kClose, 2);  // the first close is unit 3's, the second unit 2's
  EXPECT_EQ(nv_stop1("", 0), nv::kStatusWriteFailed);
  EXPECT_EQ(nv::nv_fcb_list, nullptr);  // every unit was taken out of the table
  ASSERT_NE(nv::nv_err_fcb, nullptr);
  EXPECT_EQ(nv::nv_err_fcb->unit, nv::kUnitTagged);
  EXPECT_EQ(nv::nv_err_fcb->line_width, 3);
  EXPECT_STREQ(nv::fcb_name(nv::nv_err_fcb), "b.dat");
  EXPECT_BYTES_EQ("two\r\n", nvtest::read_file("a.dat").value_or("?"));
  EXPECT_EQ(nvtest::read_file("b.dat").value_or("?"), "");
}

}  // namespace
