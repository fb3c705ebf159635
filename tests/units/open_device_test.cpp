// Device names in FILE=: carriage control on, unformatted and direct connections refused.
// The platform opens every name but "CON" as an ordinary path, so these run in a temp dir.
#include "open_call.h"

namespace nvtest {
namespace {

struct DeviceCase {
  const char* file;
  const char* form;
  const char* access;
  std::int32_t status;
  int cc;            // carriage control after a successful OPEN
  const char* name;  // stored name after the colon is cut
};

class OpenDevice : public UnitsFixture {};

TEST_F(OpenDevice, DeviceNamesByTheirRules) {
  const DeviceCase cases[] = {
      {"LPT1:", "", "", 0, 1, "LPT1"},
      {"lpt1", "", "", 0, 1, "lpt1"},
      {"PRN", "", "", 0, 1, "PRN"},
      {"C:AUX:", "", "", 0, 1, "C:AUX"},
      {"com2:", "", "", 0, 1, "com2"},
      {"LPT3", "", "", 0, 1, "LPT3"},
      {"LPT4:", "", "", 0, 0, "LPT4:"},  // not a device: the colon is part of the name
      {"notes:", "", "", 0, 0, "notes:"},
      {"LPT1X", "", "", 0, 0, "LPT1X"},
      {"CO", "", "", 0, 0, "CO"},
      {"LPT1:", "UNFORMATTED", "", 0x4085, 0, nullptr},
      {"PRN", "FORMATTED", "DIRECT", 0x4074, 0, nullptr},
      {"PRN", "", "DIRECT", 0x4085, 0, nullptr},  // direct is unformatted by default
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.file);
    OpenRequest req;
    req.file = c.file;
    req.form = c.form;
    req.access = c.access;
    if (!req.access.empty()) req.recl = 10;
    EXPECT_EQ(c.status, open_with(req));
    if (c.status != 0) {
      EXPECT_FALSE(connected(3));
      continue;
    }
    nv::Fcb f = fcb_of(3);
    EXPECT_EQ(c.cc, f.cc_flag);
    EXPECT_EQ(c.name, name_of(3));
    // name_length still counts the colon that was cut.
    EXPECT_EQ(std::string(c.file).size(), f.name_length);
    EXPECT_EQ(0, close_with(3));
  }
}

TEST_F(OpenDevice, CarriageControlListOverridesTheDevice) {
  OpenRequest req;
  req.file = "LPT1:";
  req.carriage = "LIST";
  ASSERT_EQ(0, open_with(req));
  EXPECT_EQ(0, fcb_of(3).cc_flag);
  EXPECT_TRUE(file_exists(path("LPT1")));
}

// On Linux "notes:" is a file of its own: writing to it or deleting it leaves "notes" alone.
TEST_F(OpenDevice, ColonAfterAFileNameIsPartOfTheName) {
  struct Case {
    const char* label;
    const char* close_status;
    const char* colon_file;  // what "notes:" holds afterwards
  };
  const Case cases[] = {
      {"kept", "", "new\r\n"},
      {"deleted", "DELETE", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("notes"), "unrelated\r\n");
    OpenRequest req;
    req.file = "notes:";
    req.status = "REPLACE";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, put_bytes(3, "new\r\n"));
    ASSERT_EQ(0, close_with(3, c.close_status));
    EXPECT_BYTES_EQ("unrelated\r\n", contents("notes"));
    EXPECT_BYTES_EQ(c.colon_file, contents("notes:"));
  }
}

// A character device gets the small buffer.
TEST_F(OpenDevice, CharacterDeviceHandle) {
  OpenRequest req;
  req.file = "/dev/null";
  ASSERT_EQ(0, open_with(req));
  nv::Fcb f = fcb_of(3);
  EXPECT_EQ(nv::kDeviceChar, f.device_flags);
  EXPECT_EQ(256, f.buffer_size);
  EXPECT_EQ(0, close_with(3));
}

}  // namespace
}  // namespace nvtest
