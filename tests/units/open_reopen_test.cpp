// A second OPEN of a connected unit: the same file keeps its connection and position,
// another file replaces the connection, and the formatted properties are applied again.
#include "open_call.h"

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
  // A copy by value, so the re-opens below cannot change what they are compared with.
  nv::Fcb before = fcb_of(3);

  // Blanks around the name do not matter.
  for (const char* name : {"log.txt", "  log.txt  "}) {
    SCOPED_TRACE(name);
    OpenRequest again;
    again.file = name;
    EXPECT_EQ(0, open_with(again));
    nv::Fcb after = fcb_of(3);
    EXPECT_EQ(before.handle, after.handle);
    EXPECT_EQ(before.buffer, after.buffer);
    // The five bytes of "abc\r\n" are still pending here. A re-open that flushed or rewound the
    // unit would move the position or the base.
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

  OpenRequest second;
  second.file = "two.txt";
  ASSERT_EQ(0, open_with(second));
  EXPECT_BYTES_EQ("first\r\n", contents("one.txt"));
  EXPECT_EQ("two.txt", name_of(3));
  int count = 0;
  // Replacing the connection must not leave a second block for unit 3 in the list, or a lookup by
  // number could find the stale one.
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
