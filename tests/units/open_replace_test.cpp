// STATUS= "REPLACE": the old file goes only when the OPEN goes on to create the new one;
// an OPEN refused for a specifier leaves it as it was.
#include "open_call.h"

namespace nvtest {
namespace {

class OpenReplace : public UnitsFixture {};

TEST_F(OpenReplace, ReplacesTheFile) {
  write_file(path("out.dat"), "old contents\r\n");
  OpenRequest req;
  req.unit = 2;
  req.file = "out.dat";
  req.status = "REPLACE";
  ASSERT_EQ(0, open_with(req));
  EXPECT_EQ(0, fcb_of(2).file_size);
  ASSERT_EQ(0, put_bytes(2, "new\r\n"));
  ASSERT_EQ(0, close_with(2));
  EXPECT_BYTES_EQ("new\r\n", contents("out.dat"));
}

struct Refused {
  const char* label;
  void (*set)(OpenRequest&);
  std::int32_t status;
};

TEST_F(OpenReplace, RefusedOpenKeepsTheOldFile) {
  const Refused cases[] = {
      {"ACTION word", [](OpenRequest& s) { s.action = "READ,SHARE"; }, 0x409a},
      {"PAD", [](OpenRequest& s) { s.pad = "MAYBE"; }, 0x409c},
      {"DELIM", [](OpenRequest& s) { s.delim = "SLASH"; }, 0x409b},
      {"POSITION", [](OpenRequest& s) { s.position = "MIDDLE"; }, 0x409d},
      {"BLANK", [](OpenRequest& s) { s.blank = "ONE"; }, 0x4064},
      {"carriage control", [](OpenRequest& s) { s.carriage = "PRINTER"; }, 0x406b},
      {"direct without RECL", [](OpenRequest& s) { s.access = "DIRECT"; }, 0x4060},
      {"direct with APPEND",
       [](OpenRequest& s) {
         s.access = "DIRECT";
         s.recl = 4;
         s.position = "APPEND";
       },
       202},
      {"unformatted with RECL",
       [](OpenRequest& s) {
         s.form = "UNFORMATTED";
         s.recl = 4;
       },
       0x4060},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("out.dat"), "precious\r\n");
    OpenRequest req;
    req.unit = 2;
    req.file = "out.dat";
    req.status = "REPLACE";
    c.set(req);
    EXPECT_EQ(c.status, open_with(req));
    EXPECT_FALSE(connected(2));
    EXPECT_BYTES_EQ("precious\r\n", contents("out.dat"));
  }
}

}  // namespace
}  // namespace nvtest
