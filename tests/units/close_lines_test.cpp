// The last line of a carriage-control unit is ended at close, and the standard-output unit's
// pending line end and text are flushed before the run-time writes to the console itself.
#include <fcntl.h>
#include <unistd.h>

#include "open_call.h"
#include "transfer/transfer.h"

namespace nvtest {
namespace {

class CloseLines : public UnitsFixture {};

// One record as a WRITE makes it: the control character, then the text.
void write_record(nv::Fcb* f, const std::string& text) {
  f->record_start_flag = 1;
  nv::nv_put_fmt_byte(' ');
  for (unsigned char c : text) nv::nv_put_fmt_byte(c);
}

TEST_F(CloseLines, LastLineEndedAtClose) {
  struct Case {
    const char* label;
    std::uint8_t next;
    std::uint8_t plus;
    const char* file;
  };
  const Case cases[] = {
      {"plain", 0, 0, "\r\none\r\ntwo\r\n"},
      {"continuation request", nv::kContinuePending, 0, "\r\none\r\ntwo"},
      {"plus continuation request", 0, nv::kContinuePending, "\r\none\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpenRequest req;
    req.file = "LPT1:";
    req.status = "REPLACE";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, with_unit(3, [&](nv::Fcb* f) {
                nv::nv_set_write_mode();
                write_record(f, "one");
                write_record(f, "two");
                f->continue_next_flag = c.next;
                f->continue_plus_flag = c.plus;
              }));
    ASSERT_EQ(0, close_with(3));
    EXPECT_BYTES_EQ(c.file, contents("LPT1"));
  }
}

// The close ends the last line even when the statement has already failed: a rejected
// STATUS= of CLOSE, or a unit closed at stop after another unit's failure.
TEST_F(CloseLines, LastLineEndedAfterAFailure) {
  struct Case {
    const char* label;
    std::int32_t status;
    std::int32_t (*close)();
  };
  const Case cases[] = {
      {"rejected STATUS=", nv::kStatusBadStatusWord, [] { return close_with(3, "BOGUS"); }},
      {"stop after a failed write-out", nv::kStatusWriteFailed,
       [] {
         nv::os_fail_nth(nv::Fault::kWrite, 1);  // unit 2, newest, is closed first
         return nv_stop1("", 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    start_runtime();
    OpenRequest printer;
    printer.file = "LPT1:";
    printer.status = "REPLACE";
    ASSERT_EQ(0, open_with(printer));
    OpenRequest data;
    data.unit = 2;
    data.file = "a.dat";
    data.status = "REPLACE";
    ASSERT_EQ(0, open_with(data));
    ASSERT_EQ(0, put_bytes(2, "two"));
    ASSERT_EQ(0, with_unit(3, [&](nv::Fcb* f) {
                nv::nv_set_write_mode();
                write_record(f, "one");
              }));
    EXPECT_EQ(c.status, c.close());
    EXPECT_BYTES_EQ("\r\none\r\n", contents("LPT1"));
    nv_stop1("", 0);
  }
}

TEST_F(CloseLines, ReadingUnitGetsNoLineEnd) {
  write_file(path("PRN"), "text\r\n");
  OpenRequest req;
  req.file = "PRN";
  ASSERT_EQ(0, open_with(req));
  EXPECT_BYTES_EQ("text", get_bytes(3, 4));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("text\r\n", contents("PRN"));
}

// Standard output goes to a file for the test's length.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& file) {
    saved_ = ::dup(1);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::close(fd);
  }
  ~StdoutToFile() {
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST_F(CloseLines, ConsoleFlushWritesThePendingLineEnd) {
  StdoutToFile redirect(path("console.out"));
  EXPECT_EQ(0, nv::nv_conflsh());  // no standard-output unit yet: nothing to do
  EXPECT_EQ(nullptr, nv::nv_fcb_list);

  nv::nv_set_iostat(nv::nv_check_for_io());
  nv::nv_fndunit(nv::kUnitStdout);
  nv::nv_ensure_tty(nv::kUnitStdout);
  nv::Fcb* out = nv::nv_curfcb;
  ASSERT_NE(nullptr, out);
  nv::nv_set_write_mode();
  write_record(out, "hello");
  out->record_start_flag = 1;  // the record has ended
  nv::nv_release_fcb();

  // The caller's current fcb is put back.
  OpenRequest req;
  req.file = "other.txt";
  ASSERT_EQ(0, open_with(req));
  nv::nv_fndunit(3);
  nv::Fcb* current = nv::nv_curfcb;
  EXPECT_EQ(9, nv::nv_conflsh());
  EXPECT_EQ(current, nv::nv_curfcb);
  nv::nv_release_fcb();
  EXPECT_BYTES_EQ("\r\nhello\r\n", contents("console.out"));
  EXPECT_EQ(0, out->record_start_flag);
}

}  // namespace
}  // namespace nvtest
