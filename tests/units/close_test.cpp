// CLOSE: keeping and deleting files, scratch units, unconnected units, rejected STATUS=
// values, and failures of the close itself.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "open_call.h"

namespace nvtest {
namespace {

class Close : public UnitsFixture {};

std::int32_t open_file(std::int32_t unit, const std::string& file, const std::string& status = "") {
  OpenRequest req;
  req.unit = unit;
  req.file = file;
  req.status = status;
  return open_with(req);
}

TEST_F(Close, StatusWords) {
  struct Case {
    const char* word;
    bool kept;
  };
  const Case cases[] = {{"", true},        {"KEEP", true},     {"keep  ", true},
                        {"DELETE", false}, {"delete ", false}, {"Delete", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ASSERT_EQ(0, open_file(3, "f.txt", "REPLACE"));
    ASSERT_EQ(0, put_bytes(3, "data\r\n"));
    EXPECT_EQ(0, close_with(3, c.word));
    EXPECT_FALSE(connected(3));
    EXPECT_EQ(c.kept, file_exists(path("f.txt")));
    if (c.kept) {
      EXPECT_BYTES_EQ("data\r\n", contents("f.txt"));
    }
  }
}

TEST_F(Close, DeleteWritesTheBufferFirst) {
  ASSERT_EQ(0, open_file(3, "gone.txt"));
  ASSERT_EQ(0, put_bytes(3, "data\r\n"));
  std::uint32_t writes = nv::os_call_count(nv::Fault::kWrite);
  EXPECT_EQ(0, close_with(3, "delete "));
  EXPECT_EQ(writes + 1, nv::os_call_count(nv::Fault::kWrite));
  EXPECT_FALSE(file_exists(path("gone.txt")));
}

// A rejected word still closes the connection: the output reaches the file.
TEST_F(Close, RejectedStatusStillClosesTheFile) {
  for (const char* word : {"DELET", "KEEPIT", "SAVE"}) {
    SCOPED_TRACE(word);
    ASSERT_EQ(0, open_file(3, "f.txt", "REPLACE"));
    ASSERT_EQ(0, put_bytes(3, "buffered\r\n"));
    EXPECT_EQ(0x4063, close_with(3, word));
    EXPECT_BYTES_EQ("buffered\r\n", contents("f.txt"));
    ASSERT_NE(nullptr, nv::nv_err_fcb);
    EXPECT_EQ(nv::kUnitTagged, nv::nv_err_fcb->unit);
    EXPECT_EQ(3, nv::nv_err_fcb->line_width);
    EXPECT_EQ(nv::kNoHandle, nv::nv_err_fcb->handle);
    EXPECT_FALSE(connected(3));
    // The file is free again: a NEW-less OPEN of it works and the tagged fcb goes.
    ASSERT_EQ(0, open_file(4, "other.txt"));
    for (nv::Fcb* f = nv::nv_fcb_list; f != nullptr; f = f->next) {
      EXPECT_NE(nv::kUnitTagged, f->unit);
    }
    EXPECT_EQ(0, close_with(4));
  }
}

TEST_F(Close, KeepOnAScratchUnitIsRefusedButTheFileGoes) {
  OpenRequest req;
  req.unit = 8;
  ASSERT_EQ(0, open_with(req));
  std::string name = name_of(8);
  ASSERT_EQ(0, put_bytes(8, "temporary\r\n"));
  std::uint32_t writes = nv::os_call_count(nv::Fault::kWrite);
  EXPECT_EQ(0x4063, close_with(8, "KEEP"));
  EXPECT_EQ(writes + 1, nv::os_call_count(nv::Fault::kWrite));
  EXPECT_FALSE(file_exists(name));
  EXPECT_FALSE(connected(8));
}

TEST_F(Close, UnconnectedUnitIsNoError) {
  ASSERT_EQ(0, open_file(3, "f.txt"));
  nv::Fcb* table = nv::nv_fcb_list;
  EXPECT_EQ(0, close_with(7));
  EXPECT_EQ(0, close_with(7, "BOGUS"));  // STATUS= is not looked at
  EXPECT_EQ(table, nv::nv_fcb_list);
  EXPECT_EQ(nullptr, table->next);
  EXPECT_TRUE(connected(3));
  EXPECT_EQ(114, close_with(-7));
}

TEST_F(Close, UnitSixDoesNotTouchTheConsole) {
  EXPECT_EQ(0, close_with(6));
  EXPECT_EQ(nullptr, nv::nv_fcb_list);  // no console unit made

  // Once the console unit exists, CLOSE of unit 6 leaves it and its buffered text alone.
  nv::nv_set_iostat(nv::nv_check_for_io());
  nv::nv_fndunit(6);
  nv::nv_ensure_tty(6);
  ASSERT_NE(nullptr, nv::nv_curfcb);
  nv::nv_set_write_mode();
  nv::nv_put_byte('x');
  nv::nv_release_fcb();
  nv::Fcb before = fcb_of(nv::kUnitStdout);
  ASSERT_EQ(1, before.buffer_end);

  EXPECT_EQ(0, close_with(6));
  nv::Fcb after = fcb_of(nv::kUnitStdout);
  EXPECT_EQ(nv::kUnitStdout, after.unit);
  EXPECT_EQ(1, after.buffer_end);
  EXPECT_EQ(before.buffer, after.buffer);
}

// A device file is the run-time's own handle: CLOSE gives it back, so OPEN and CLOSE can go
// on for ever under a small descriptor limit.
TEST_F(Close, DeviceFilesOpenedByNameAreClosed) {
  constexpr rlim_t kLowLimit = 20;
  constexpr int kRounds = 40;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit low{kLowLimit, kLowLimit};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(100);
    for (int round = 0; round < kRounds; ++round) {
      const char* device = round % 2 == 0 ? "/dev/null" : "/dev/zero";
      if (open_file(3, device) != 0) _exit(1);
      int fd = nv::os_fd_of(fcb_of(3).handle);
      if (close_with(3) != 0) _exit(2);
      if (fcntl(fd, F_GETFD) != -1) _exit(3);  // the descriptor is gone
    }
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: OPEN failed, 2: CLOSE failed, 3: left open";
}

struct Failure {
  const char* label;
  nv::Fault fault;
  const char* word;
  std::int32_t status;
};

TEST_F(Close, FailuresOfTheCloseTagTheUnit) {
  const Failure cases[] = {
      {"write", nv::Fault::kWrite, "", 0x487c},
      {"close", nv::Fault::kClose, "", 0x407a},
      {"delete", nv::Fault::kDelete, "DELETE", 0x4082},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.label);
    // A handle whose close failed may still hold its file: each case has a file of its own.
    std::string file = std::string(c.label) + ".txt";
    ASSERT_EQ(0, open_file(3, file, "REPLACE"));
    ASSERT_EQ(0, put_bytes(3, "abc"));
    nv::os_fail_nth(c.fault, 1);
    EXPECT_EQ(c.status, close_with(3, c.word));
    nv::os_fail_nth(c.fault, 0);
    ASSERT_NE(nullptr, nv::nv_err_fcb);
    EXPECT_EQ(file, nv::fcb_name(nv::nv_err_fcb));
    EXPECT_FALSE(connected(3));
  }
}

}  // namespace
}  // namespace nvtest
