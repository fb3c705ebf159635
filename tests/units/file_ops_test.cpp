// Reading, writing, positioning, sizing, cutting and deleting through the current fcb.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "current_fcb.h"
#include "support.h"

namespace {

using nv::nv_iostat;
using nvtest::CurrentFcb;
using nvtest::TempDir;

// Runs the routines that act on the current fcb against real temporary files, pipes and /dev/null.
// Each test makes a CurrentFcb, gives it a handle, sets the flags the routine looks at, and checks
// the result together with the file's bytes, nv_iostat or buffer_base. Failures are armed with
// os_fail_nth just before the call that must fail. The Ctrl-Z here is a separate char because
// "\x1a34" in one literal would be read as a single hex escape.
const std::string kTextWithCtrlZ = std::string("12\r\n") + '\x1a' + "34";

// The file must exist already, so tests write it first. Write access is asked for as well because
// the same handle is used for cutting.
nv::Handle open_existing(const std::string& path) {
  return nv::os_create_file(path.c_str(), nv::kGenericRead | nv::kGenericWrite,
                            nv::kShareRead | nv::kShareWrite, nv::kOpenExisting,
                            nv::kAttributeNormal, nullptr);
}

// A pipe's read end holding bytes, its write end closed.
nv::Handle pipe_with(const std::string& bytes) {
  // The bytes are written before anyone reads, so they must fit in the pipe's own buffer. Closing
  // the write end lets a reader reach end of file instead of waiting. The read end passes to the
  // returned handle, which CurrentFcb closes.
  int fds[2];
  if (pipe(fds) != 0) return nv::kInvalidHandle;
  if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    return nv::kInvalidHandle;
  }
  close(fds[1]);
  return nv::os_handle_from_fd(fds[0]);
}

// Only the first row stops at the Ctrl-Z, giving 4 of the 7 bytes; the others deliver it and the
// "34" behind it. The row "pipe opened as a file" has the same flags as the first, so the flags
// alone cannot decide: what the handle refers to counts too.
TEST(Read, CtrlZEndsOnlyFormattedSequentialDiskText) {
  const struct {
    const char* label;
    bool through_pipe;
    std::uint8_t form, sequential, device, console;
    std::string expected;
  } cases[] = {
      {"formatted sequential disk file", false, nv::kFormFormatted, 1, 0, 0, "12\r\n"},
      {"unformatted sequential disk file", false, 0, 1, 0, 0, kTextWithCtrlZ},
      {"formatted direct disk file", false, nv::kFormFormatted, 0, 0, 0, kTextWithCtrlZ},
      {"character device", false, nv::kFormFormatted, 1, nv::kDeviceChar, 0, kTextWithCtrlZ},
      {"pipe opened as a file", true, nv::kFormFormatted, 1, 0, 0, kTextWithCtrlZ},
      {"pipe as console input", true, nv::kFormFormatted, 1, nv::kDeviceChar, 0, kTextWithCtrlZ},
      {"console read", true, nv::kFormFormatted, 1, nv::kDeviceChar, 1, kTextWithCtrlZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.file("in.dat");
    nvtest::write_file(path, kTextWithCtrlZ);
    CurrentFcb f(path);
    f->handle = c.through_pipe ? pipe_with(kTextWithCtrlZ) : open_existing(path);
    ASSERT_GT(f->handle, 0);
    f->form_flags = c.form;
    f->sequential_flag = c.sequential;
    f->device_flags = c.device;
    f->console_flag = c.console;
    std::int32_t n = nv::nv_7_read();
    ASSERT_GE(n, 0);
    EXPECT_BYTES_EQ(c.expected, f.data(n));
  }
}

TEST(Read, ReadingAgainFromTheCtrlZDeliversNothing) {
  TempDir dir;
  std::string path = dir.file("in.dat");
  nvtest::write_file(path, kTextWithCtrlZ);
  CurrentFcb f(path);
  f->handle = open_existing(path);
  f->form_flags = nv::kFormFormatted;
  f->sequential_flag = 1;
  ASSERT_EQ(4, nv::nv_7_read());
  // Offset 4 is the Ctrl-Z itself. The read starting there returns 0, the same count as a real end
  // of file.
  ASSERT_EQ(4, nv::nv__lseek(4, nv::kFileBegin));
  EXPECT_EQ(0, nv::nv_7_read());
}

TEST(Read, AsksForTheBufferSizeAndFailsWithoutAHandle) {
  TempDir dir;
  std::string path = dir.file("in.dat");
  nvtest::write_file(path, "abcdef");
  {
    // A 4-byte buffer on a 6-byte file gives reads of 4, 2 and then 0.
    CurrentFcb f(path, 4);
    f->handle = open_existing(path);
    ASSERT_EQ(4, nv::nv_7_read());
    EXPECT_BYTES_EQ("abcd", f.data(4));
    ASSERT_EQ(2, nv::nv_7_read());
    EXPECT_BYTES_EQ("ef", f.data(2));
    EXPECT_EQ(0, nv::nv_7_read());  // end of file is a count of 0, not a failure
  }
  // This fcb's handle stays 0. Both the plain and the console read must report that as -1,
  // distinct from the 0 of end of file.
  CurrentFcb f(path);
  EXPECT_EQ(-1, nv::nv_7_read());
  f->console_flag = 1;
  EXPECT_EQ(-1, nv::nv_7_read());
}

// The standard-input unit reads console lines ended by CR LF, whatever standard input is: a
// terminal's bare LF gains its CR, a CR LF stays, even when a read ends between the two.
TEST(Read, ConsoleLinesEndInCrLf) {
  struct Case {
    const char* label;
    std::vector<std::string> pieces;  // each written, then read
    std::vector<std::string> delivered;
  };
  // The two-piece cases depend on how the read before ended: after "a\r" a leading LF is passed on
  // as it is, while after "a\n" it gains a CR.
  const Case cases[] = {
      {"bare LF", {"12\n"}, {"12\r\n"}},
      {"CR LF", {"12\r\n"}, {"12\r\n"}},
      {"mixed lines", {"a\nb\r\n\nc\n"}, {"a\r\nb\r\n\r\nc\r\n"}},
      {"a read ends between CR and LF", {"a\r", "\nb\n"}, {"a\r", "\nb\r\n"}},
      {"an empty line in a read of its own", {"a\n", "\n"}, {"a\r\n", "\r\n"}},
      {"a lone CR and other bytes stay", {"a\rb\x1a\n"}, {"a\rb\x1a\r\n"}},
  };
  // Both rounds read from a pipe. Only console_flag differs, and the delivered bytes must not.
  for (std::uint8_t console : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (console ? ", terminal" : ", pipe"));
      int fds[2];
      ASSERT_EQ(0, pipe(fds));
      CurrentFcb f("", 64);
      f->handle = nv::os_handle_from_fd(fds[0]);
      f->unit = static_cast<std::int16_t>(nv::kUnitStdin);
      f->device_flags = nv::kDeviceChar;
      f->console_flag = console;
      f->form_flags = nv::kFormFormatted;
      f->sequential_flag = 1;
      for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        // Each piece is read before the next is written, so the pieces fix where one read ends and
        // the next begins. The write end stays open meanwhile, and a read returns what is there
        // without waiting for a full buffer.
        const std::string& piece = c.pieces[i];
        ASSERT_EQ(static_cast<ssize_t>(piece.size()), write(fds[1], piece.data(), piece.size()));
        std::int32_t n = nv::nv_7_read();
        ASSERT_GE(n, 0);
        EXPECT_BYTES_EQ(c.delivered[i], f.data(n));
      }
      // The read end belongs to the fcb's handle and is closed by CurrentFcb.
      close(fds[1]);
    }
  }
}

TEST(Write, WritesTheBufferStartAndReportsShortWrites) {
  TempDir dir;
  std::string path = dir.file("out.dat");
  CurrentFcb f(path);
  nv::nvsure_the_file(nv::kChoiceOther);
  ASSERT_EQ(0, nv_iostat);
  std::memcpy(f->buffer, "hello\r\n", 7);
  EXPECT_EQ(0, nv::nv_7_write(7));
  EXPECT_EQ(0, nv::nv_7_write(0));
  // Each write starts again at the front of the buffer. The short write gets one of its two bytes
  // out, the "h", and the failed write adds none, so the file ends as "hello\r\nh".
  nv::os_fail_nth(nv::Fault::kShortWrite, 1);
  EXPECT_EQ(-1, nv::nv_7_write(2));
  nv::os_fail_nth(nv::Fault::kWrite, 1);
  EXPECT_EQ(-1, nv::nv_7_write(2));
  EXPECT_BYTES_EQ("hello\r\nh", nvtest::read_file(path).value_or("?"));
  ASSERT_EQ(0, nv::nv___close());
  f->handle = nv::kNoHandle;  // no handle: the write fails
  EXPECT_EQ(-1, nv::nv_7_write(1));
}

TEST(Seek, DevicesAreNeverPositioned) {
  CurrentFcb f("/dev/null");
  nv::nvsure_the_file(nv::kChoiceOld);
  ASSERT_EQ(nv::kDeviceChar, f->device_flags);
  // A marker that a real seek to 5 would overwrite. The call returns 0, not the offset asked for,
  // and never reaches the system's seek.
  f->buffer_base = 77;
  std::uint32_t calls = nv::os_call_count(nv::Fault::kSeek);
  EXPECT_EQ(0, nv::nv__lseek(5, nv::kFileBegin));
  EXPECT_EQ(77, f->buffer_base);
  EXPECT_EQ(calls, nv::os_call_count(nv::Fault::kSeek));
}

TEST(Seek, StoresTheNewOffsetOrMinusOne) {
  TempDir dir;
  std::string path = dir.file("f");
  nvtest::write_file(path, "0123456789");
  CurrentFcb f(path);
  f->handle = open_existing(path);
  // The rows share one handle and run in order: 5 from the start, 2 further on is 7, and the end
  // is 10. A negative target fails, while 20, past the end, is accepted.
  const struct {
    std::int32_t offset, origin, result;
  } cases[] = {
      {5, nv::kFileBegin, 5},   {2, nv::kFileCurrent, 7}, {0, nv::kFileEnd, 10},
      {-1, nv::kFileBegin, -1}, {20, nv::kFileBegin, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(c.result, nv::nv__lseek(c.offset, c.origin));
    EXPECT_EQ(c.result, f->buffer_base);
  }
  nv::os_fail_nth(nv::Fault::kSeek, 1);
  EXPECT_EQ(-1, nv::nv__lseek(3, nv::kFileBegin));
  EXPECT_EQ(-1, f->buffer_base);
}

TEST(Size, IsTheLengthOrZeroOnFailure) {
  TempDir dir;
  std::string path = dir.file("f");
  nvtest::write_file(path, std::string(1000, 'x'));
  CurrentFcb f(path);
  // No handle yet. The failure gives 0, so a caller cannot tell it from an empty file.
  EXPECT_EQ(0, nv::nv__lsize());
  f->handle = open_existing(path);
  EXPECT_EQ(1000, nv::nv__lsize());
}

TEST(Chop, CutsTheFileAtTheLength) {
  TempDir dir;
  std::string path = dir.file("f");
  nvtest::write_file(path, "abcdefgh");
  CurrentFcb f(path);
  f->handle = open_existing(path);
  nv::nv_chopfil(3);
  EXPECT_EQ(0, nv_iostat);
  EXPECT_BYTES_EQ("abc", nvtest::read_file(path).value_or("?"));
  nv_iostat = -1;  // a successful cut leaves the status alone
  nv::nv_chopfil(1);
  EXPECT_EQ(-1, nv_iostat);
  EXPECT_BYTES_EQ("a", nvtest::read_file(path).value_or("?"));
}

// The third row needs no injected fault, since a negative length fails by itself; kCount marks
// that. In each case the file keeps all 8 bytes.
TEST(Chop, EitherCallFailingGives94InPlaceOfTheStatus) {
  const struct {
    const char* label;
    nv::Fault fault;
    std::int32_t length;
  } cases[] = {
      {"positioning fails", nv::Fault::kSeek, 2},
      {"cutting fails", nv::Fault::kTruncate, 2},
      {"negative length", nv::Fault::kCount, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.file("f");
    nvtest::write_file(path, "abcdefgh");
    CurrentFcb f(path);
    f->handle = open_existing(path);
    if (c.fault != nv::Fault::kCount) nv::os_fail_nth(c.fault, 1);
    // Starting from -1 shows that a failed cut replaces a status already set, where a successful
    // one leaves it.
    nv_iostat = -1;
    nv::nv_chopfil(c.length);
    EXPECT_EQ(nv::kStatusChopFailed, nv_iostat);
    EXPECT_BYTES_EQ("abcdefgh", nvtest::read_file(path).value_or("?"));
  }
}

TEST(CloseAndDelete, ReportSuccessAndFailure) {
  TempDir dir;
  std::string path = dir.file("f");
  nvtest::write_file(path, "x");
  CurrentFcb f(path);
  f->handle = open_existing(path);
  // The injected failure leaves the handle open, so the second close succeeds on the same handle.
  nv::os_fail_nth(nv::Fault::kClose, 1);
  EXPECT_EQ(1, nv::nv___close());
  EXPECT_EQ(0, nv::nv___close());
  // Clearing the handle gives the next close nothing to work on, and keeps the destructor from
  // closing the old one again.
  f->handle = nv::kNoHandle;
  EXPECT_EQ(1, nv::nv___close());
  nv::os_fail_nth(nv::Fault::kDelete, 1);
  // Deleting goes by the fcb's name, so it works here without a handle.
  EXPECT_EQ(1, nv::nv__unlink());
  EXPECT_TRUE(nvtest::file_exists(path));
  EXPECT_EQ(0, nv::nv__unlink());
  EXPECT_FALSE(nvtest::file_exists(path));
  EXPECT_EQ(1, nv::nv__unlink());  // gone already
}

TEST(CloseAndDelete, AFileHeldOpenIsNotDeleted) {
  TempDir dir;
  std::string path = dir.file("f");
  CurrentFcb f(path);
  nv::nvsure_the_file(nv::kChoiceOther);
  ASSERT_EQ(0, nv_iostat);
  // A second fcb with the same name and no handle becomes current, so the delete is tried while
  // the first still holds the file open.
  CurrentFcb g(path);
  EXPECT_EQ(1, nv::nv__unlink());
  EXPECT_TRUE(nvtest::file_exists(path));
  // nv___close works on the current fcb, so the holder must be made current first. Once it has
  // closed, the same delete through the second fcb succeeds.
  nv::nv_curfcb = f.get();
  EXPECT_EQ(0, nv::nv___close());
  f->handle = nv::kNoHandle;
  nv::nv_curfcb = g.get();
  EXPECT_EQ(0, nv::nv__unlink());
  EXPECT_FALSE(nvtest::file_exists(path));
}

}  // namespace
