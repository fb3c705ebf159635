// The alternative console entry points.
#include <string>

#include "open_call.h"

namespace nvtest {
namespace {

// Exercises three entry points: nv_tidewell_open turns a unit into a console device with a name
// and width, nv_tidewell_close takes that role away but leaves the unit connected, and
// nv_tidewell_unit gives the unit of the running statement. The tests mix them with ordinary OPEN
// and CLOSE calls on the same units and read the outcome from the control block.
class OpenTidewell : public UnitsFixture {};

std::int32_t tidewell_open(std::int32_t unit, const std::string& name, std::int32_t choice,
                           std::int32_t width) {
  return nv_tidewell_open(unit, name.data(), static_cast<std::int32_t>(name.size()), choice, width);
}

// A number beyond 16 bits is no unit, whatever its low bits: neither the console unit nor
// unit 7 is touched.
TEST_F(OpenTidewell, UnitNumberOutsideTheRange) {
  ASSERT_EQ(0, tidewell_open(7, "WINDOW", 0, 60));
  // The unit stays in the list with its name and width, which the checks at the end rely on.
  ASSERT_EQ(0, nv_tidewell_close(7));
  OpenRequest console;
  console.unit = nv::kUnitStdout;
  ASSERT_EQ(0, open_with(console));  // the console unit exists
  // 65536 + 7 is 0x10007, whose low 16 bits are 7: a number cut to 16 bits would reach unit 7.
  for (std::int32_t unit : {65536 + 7, 65536 + nv::kUnitStdout, -1, 32768}) {
    SCOPED_TRACE(unit);
    // Name, choice and width differ from those of unit 7, so a wrongly reached unit would show.
    EXPECT_EQ(114, tidewell_open(unit, "OTHER", 1, 40));
    EXPECT_EQ(-1, nv_tidewell_close(unit));
  }
  EXPECT_EQ(nv::kDeviceChar, fcb_of(nv::kUnitStdout).device_flags);
  EXPECT_EQ("STDOUT", name_of(nv::kUnitStdout));
  EXPECT_EQ(nv::kDeviceChar, fcb_of(7).device_flags);
  EXPECT_EQ("WINDOW", name_of(7));
  EXPECT_EQ(60, fcb_of(7).line_width);
}

TEST_F(OpenTidewell, NewUnitBecomesAConsoleDevice) {
  struct Case {
    std::int32_t choice;
    std::uint8_t cc;
  };
  // The flag is the reverse of the choice: 0 turns carriage control on and 1 turns it off.
  for (Case c : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.choice);
    EXPECT_EQ(0, tidewell_open(7, "WINDOW", c.choice, 60));
    EXPECT_EQ(nullptr, nv::nv_curfcb);
    nv::Fcb f = fcb_of(7);
    EXPECT_EQ(nv::kDeviceChar | nv::kDeviceTidewell, f.device_flags);
    EXPECT_EQ(c.cc, f.cc_flag);
    EXPECT_EQ(1, f.console_flag);
    EXPECT_EQ(1, f.sequential_flag);
    EXPECT_EQ(nv::kFormFormatted, f.form_flags);
    EXPECT_EQ(60, f.line_width);
    EXPECT_EQ(8192, f.buffer_size);
    EXPECT_NE(nullptr, f.buffer);
    EXPECT_EQ("WINDOW", name_of(7));
    EXPECT_EQ(0, nv_tidewell_close(7));
    // Only the kDeviceTidewell bit is gone; the unit itself needs the ordinary CLOSE below.
    EXPECT_EQ(nv::kDeviceChar, fcb_of(7).device_flags);
    EXPECT_EQ(0, close_with(7));
  }
  // After that CLOSE there is no unit 7 left to act on.
  EXPECT_EQ(-1, nv_tidewell_close(7));
}

TEST_F(OpenTidewell, StandardOutputUnit) {
  EXPECT_EQ(0, tidewell_open(nv::kUnitStdout, "OUT", 0, 72));
  nv::Fcb f = fcb_of(nv::kUnitStdout);
  EXPECT_EQ(nv::kDeviceChar | nv::kDeviceTidewell, f.device_flags);
  EXPECT_EQ(72, f.line_width);
}

// A refused connection leaves no statement in progress behind it.
TEST_F(OpenTidewell, DiskFileIsRefused) {
  OpenRequest req;
  req.file = "disk.txt";
  ASSERT_EQ(0, open_with(req));
  EXPECT_EQ(203, tidewell_open(3, "W", 0, 80));
  EXPECT_EQ(nullptr, nv::nv_curfcb);
  EXPECT_EQ(0, nv::nv_iostat);
  // The refusal leaves the disk file connected, so it still closes normally.
  EXPECT_EQ(0, close_with(3));
  EXPECT_EQ(-1, nv_tidewell_unit());
}

// A device connection keeps the buffer it has and its size: a larger count would overrun it.
TEST_F(OpenTidewell, DeviceKeepsItsBuffer) {
  OpenRequest req;
  req.file = "/dev/null";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(256, fcb_of(3).buffer_size);
  std::uint8_t* buffer = fcb_of(3).buffer;
  EXPECT_EQ(0, tidewell_open(3, "/dev/null", 1, 80));
  EXPECT_EQ(256, fcb_of(3).buffer_size);
  EXPECT_EQ(buffer, fcb_of(3).buffer);
  // 1000 bytes are more than three times the 256-byte buffer, so the write has to empty it on the
  // way.
  EXPECT_EQ(0, put_bytes(3, std::string(1000, 'x')));
  EXPECT_EQ(0, close_with(3));
}

TEST_F(OpenTidewell, UnitOfTheRunningStatement) {
  EXPECT_EQ(-1, nv_tidewell_unit());
  OpenRequest req;
  req.unit = 12;
  req.file = "u.txt";
  ASSERT_EQ(0, open_with(req));
  std::int32_t seen = 0;
  // The callback runs while a statement on unit 12 is in progress; outside one the answer is -1.
  with_unit(12, [&](nv::Fcb*) { seen = nv_tidewell_unit(); });
  EXPECT_EQ(12, seen);
}

}  // namespace
}  // namespace nvtest
