// A second OPEN of a connected unit: the same file keeps its connection and position,
// another file replaces the connection, and the formatted properties are applied again.
#include "statements_call.h"

namespace nvtest {
namespace {

// Opens unit 3, writes to it in several tests, then issues further OPENs without a close_with
// between them. The effect is read from copies of the control block taken by fcb_of, from the
// bytes on disk, or from both. Bytes from put_bytes wait in the unit's buffer, so what a file
// holds at a given moment shows whether its connection has been closed. A request that sets no
// unit goes to unit 3.
class OpenReopen : public UnitsFixture {};

TEST_F(OpenReopen, SameFileKeepsTheConnectionAndPosition) {
  OpenRequest req;
  req.file = "log.txt";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_bytes(3, "abc\r\n"));
  nv::Fcb before = fcb_of(3);

  // Blanks around the name do not matter, nor how the path to the same file is spelled.
  for (const std::string& name : {std::string("log.txt"), std::string("  log.txt  "),
                                  std::string("./log.txt"), path("log.txt")}) {
    SCOPED_TRACE(name);
    OpenRequest again;
    again.file = name;
    EXPECT_EQ(0, open_with(again));
    nv::Fcb after = fcb_of(3);
    EXPECT_EQ(before.handle, after.handle);
    EXPECT_EQ(before.buffer, after.buffer);
    EXPECT_EQ(before.buffer_pos, after.buffer_pos);
    EXPECT_EQ(before.buffer_base, after.buffer_base);
  }
  // FILE= absent is a re-open as well.
  OpenRequest nameless;
  EXPECT_EQ(0, open_with(nameless));
  ASSERT_EQ(0, put_bytes(3, "def\r\n"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("abc\r\ndef\r\n", contents("log.txt"));
}

// A disk file held by a unit is refused to an OPEN on another unit, by any spelling, with
// error 162 naming the unit that holds it, and the file and that unit stay as they were.
// STATUS='NEW' of it is still "the file exists".
TEST_F(OpenReopen, AnotherUnitsFileIsRefusedNamingThatUnit) {
  write_file(path("held.txt"), "one\r\ntwo\r\n");
  OpenRequest first;
  first.file = "held.txt";
  ASSERT_EQ(0, open_with(first));
  std::string text;
  ASSERT_EQ(0, read_record(3, &text));
  const struct {
    const char* label;
    std::string file;
    const char* status;
    std::int32_t expected;
  } cases[] = {
      {"same spelling", "held.txt", "", 0x40a2},
      {"another path", "./held.txt", "OLD", 0x40a2},
      {"absolute", path("held.txt"), "UNKNOWN", 0x40a2},
      {"replace", "held.txt", "REPLACE", 0x40a2},
      {"scratch by name", "./held.txt", "SCRATCH", 0x40a2},
      {"new", "./held.txt", "NEW", 0x4095},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    OpenRequest second;
    second.unit = 4;
    second.file = c.file;
    second.status = c.status;
    EXPECT_EQ(c.expected, open_with(second));
    if (c.expected == 0x40a2) {  // what a report would name
      ASSERT_NE(nullptr, nv::nv_err_fcb);
      EXPECT_EQ(3, nv::nv_err_fcb->unit);
      EXPECT_STREQ("held.txt", nv::fcb_name(nv::nv_err_fcb));
    }
    EXPECT_FALSE(connected(4));
    EXPECT_BYTES_EQ("one\r\ntwo\r\n", contents("held.txt"));
  }
  ASSERT_EQ(0, read_record(3, &text));
  EXPECT_EQ("two", text);
  ASSERT_EQ(0, close_with(3));
  // Once the first unit has let it go, the file can be connected elsewhere.
  OpenRequest later;
  later.unit = 4;
  later.file = "./held.txt";
  EXPECT_EQ(0, open_with(later));
  // Share modes that admit each other still let two units hold one file; one that excludes a
  // holder names that holder, and REPLACE cannot remove a file any unit holds.
  write_file(path("shared.txt"), "s\r\n");
  for (std::int32_t unit : {7, 8}) {
    OpenRequest sharing;
    sharing.unit = unit;
    sharing.file = unit == 7 ? "shared.txt" : "./shared.txt";
    sharing.action = unit == 7 ? "READWRITE, DENYNONE" : "READ, DENYNONE";
    EXPECT_EQ(0, open_with(sharing)) << unit;
  }
  const struct {
    const char* action;
    const char* status;
    std::int32_t holder;  // 0: no unit is named
  } shared_cases[] = {
      {"READ, DENYNONE", "", 0},   // admitted by both
      {"", "", 8},                 // no sharing: the newest holder is named
      {"READ, DENYWRITE", "", 7},  // excludes only unit 7, the writer
      {"READ, DENYNONE", "REPLACE", 8},
  };
  for (const auto& c : shared_cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.status);
    OpenRequest third;
    third.unit = 9;
    third.file = path("shared.txt");
    third.action = c.action;
    third.status = c.status;
    std::int32_t st = open_with(third);
    if (c.holder == 0) {
      EXPECT_EQ(0, st);
      EXPECT_EQ(0, close_with(9));
      continue;
    }
    EXPECT_EQ(0x40a2, st);
    ASSERT_NE(nullptr, nv::nv_err_fcb);
    EXPECT_EQ(c.holder, nv::nv_err_fcb->unit);
  }
  EXPECT_BYTES_EQ("s\r\n", contents("shared.txt"));
  // Devices are no disk files: two units may share one.
  for (std::int32_t unit : {7, 8}) {
    OpenRequest device;
    device.unit = unit;
    device.file = "/dev/null";
    EXPECT_EQ(0, open_with(device)) << unit;
  }
}

// File names compare as the file system compares them: a name in other letters is another
// file. Device names are the same device in any letters.
TEST_F(OpenReopen, LetterCaseTellsFilesApartButNotDevices) {
  OpenRequest lower;
  lower.file = "data.txt";
  ASSERT_EQ(0, open_with(lower));
  ASSERT_EQ(0, put_bytes(3, "lower\r\n"));
  OpenRequest upper;
  upper.file = "DATA.TXT";
  // This OPEN must close data.txt first. If the names were taken as equal, both lines would end up
  // in data.txt and DATA.TXT would not exist.
  ASSERT_EQ(0, open_with(upper));
  EXPECT_EQ("DATA.TXT", name_of(3));
  ASSERT_EQ(0, put_bytes(3, "upper\r\n"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("lower\r\n", contents("data.txt"));
  EXPECT_BYTES_EQ("upper\r\n", contents("DATA.TXT"));

  OpenRequest device;
  device.file = "lpt1";
  ASSERT_EQ(0, open_with(device));
  nv::Fcb before = fcb_of(3);
  for (const char* name : {"LPT1", "Lpt1:"}) {
    SCOPED_TRACE(name);
    OpenRequest again;
    again.file = name;
    EXPECT_EQ(0, open_with(again));
    EXPECT_EQ(before.handle, fcb_of(3).handle);
    // The unit keeps the spelling of its first OPEN, and a trailing colon does not make another
    // device.
    EXPECT_EQ("lpt1", name_of(3));
  }
  ASSERT_EQ(0, close_with(3));
}

TEST_F(OpenReopen, ReopenIgnoresStatusAndAction) {
  OpenRequest req;
  req.file = "keep.txt";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_bytes(3, "data\r\n"));
  OpenRequest again;
  again.file = "keep.txt";
  again.status = "NEW";
  again.action = "READ";
  EXPECT_EQ(0, open_with(again));
  // 0x03 is reading and writing, as set by the first OPEN, which had no ACTION=. An applied READ
  // would give 0x01.
  EXPECT_EQ(0x03, fcb_of(3).action_flags);
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("data\r\n", contents("keep.txt"));
}

TEST_F(OpenReopen, AnotherFileClosesTheFirst) {
  OpenRequest first;
  first.file = "one.txt";
  ASSERT_EQ(0, open_with(first));
  ASSERT_EQ(0, put_bytes(3, "first\r\n"));
  EXPECT_BYTES_EQ("", contents("one.txt"));  // still in the buffer

  // The leading blanks are gone before the new block is sized: its name room is the name's.
  OpenRequest second;
  second.file = "  two.txt";
  ASSERT_EQ(0, open_with(second));
  EXPECT_BYTES_EQ("first\r\n", contents("one.txt"));
  EXPECT_EQ("two.txt", name_of(3));
  EXPECT_EQ(sizeof(nv::Fcb) + 7 + 1 + nv::kFcbNameSpare, fcb_of(3).fcb_size);
  int count = 0;
  for (nv::Fcb* f = nv::nv_fcb_list; f != nullptr; f = f->next) count += f->unit == 3;
  EXPECT_EQ(1, count);
  ASSERT_EQ(0, put_bytes(3, "second\r\n"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("first\r\n", contents("one.txt"));
  EXPECT_BYTES_EQ("second\r\n", contents("two.txt"));
}

TEST_F(OpenReopen, FailedCloseOfTheOldFileEndsTheOpen) {
  OpenRequest first;
  first.file = "one.txt";
  ASSERT_EQ(0, open_with(first));
  // Armed after the first OPEN, so the close that fails is the one of one.txt.
  nv::os_fail_nth(nv::Fault::kClose, 1);
  OpenRequest second;
  second.file = "two.txt";
  EXPECT_EQ(0x407a, open_with(second));
  // The old file is closed before the new one is opened, so the failure comes too early for
  // two.txt to be made.
  EXPECT_FALSE(file_exists(path("two.txt")));
  ASSERT_NE(nullptr, nv::nv_err_fcb);
  EXPECT_STREQ("one.txt", nv::fcb_name(nv::nv_err_fcb));
  // In a block kept for the error report, line_width holds the unit number.
  EXPECT_EQ(3, nv::nv_err_fcb->line_width);
  EXPECT_FALSE(connected(3));
}

TEST_F(OpenReopen, PadAndDelimResetUnlessGivenAgain) {
  OpenRequest req;
  req.file = "pad.txt";
  req.pad = "NO";
  req.delim = "QUOTE";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(nv::kFormFormatted | nv::kFormPadNo | nv::kFormDelimQuote, fcb_of(3).form_flags);

  OpenRequest plain;
  plain.file = "pad.txt";
  ASSERT_EQ(0, open_with(plain));
  EXPECT_EQ(nv::kFormFormatted, fcb_of(3).form_flags);

  // Only PAD= is given, so the QUOTE delimiter of the first OPEN must not come back.
  OpenRequest pad_again = plain;
  pad_again.pad = "NO";
  ASSERT_EQ(0, open_with(pad_again));
  EXPECT_EQ(nv::kFormFormatted | nv::kFormPadNo, fcb_of(3).form_flags);

  // ACCESS= "SEQUENTIAL" sets the form anew as well.
  OpenRequest sequential = plain;
  sequential.access = "SEQUENTIAL";
  ASSERT_EQ(0, open_with(sequential));
  EXPECT_EQ(nv::kFormFormatted, fcb_of(3).form_flags);
}

TEST_F(OpenReopen, FailedReopenClosesTheConnection) {
  OpenRequest req;
  req.file = "r.txt";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_bytes(3, "kept\r\n"));
  OpenRequest bad;
  bad.file = "r.txt";
  bad.blank = "MAYBE";
  EXPECT_EQ(0x4064, open_with(bad));
  EXPECT_FALSE(connected(3));
  // There is no close_with here: the failed OPEN itself must write out the buffered bytes.
  EXPECT_BYTES_EQ("kept\r\n", contents("r.txt"));
}

}  // namespace
}  // namespace nvtest
