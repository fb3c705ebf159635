// STATUS= "REPLACE": the old file goes only when the OPEN goes on to create the new one;
// an OPEN refused for a specifier leaves it as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "open_call.h"

namespace nvtest {
namespace {

class OpenReplace : public UnitsFixture {
 protected:
  // The names in the test's directory besides the scratch folder.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = e.path().filename().string();
      if (name != "tmp") out.insert(name);
    }
    return out;
  }
};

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
  EXPECT_EQ(std::set<std::string>{"out.dat"}, names());  // the old file is gone for good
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
      // The set-up of the new file must write its header or marker, which ACTION=READ forbids.
      {"direct, reading only",
       [](OpenRequest& s) {
         s.access = "DIRECT";
         s.recl = 10;
         s.action = "READ";
       },
       0x487c},
      {"unformatted, reading only",
       [](OpenRequest& s) {
         s.form = "UNFORMATTED";
         s.action = "READ";
       },
       0x487c},
      {"the new file cannot be opened", [](OpenRequest&) { nv::os_fail_nth(nv::Fault::kOpen, 1); },
       0x4088},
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
    nv::os_fail_nth(nv::Fault::kOpen, 0);
    EXPECT_FALSE(connected(2));
    EXPECT_BYTES_EQ("precious\r\n", contents("out.dat"));
    EXPECT_EQ(std::set<std::string>{"out.dat"}, names());
  }
}

// A refused REPLACE of a name that held nothing leaves nothing behind either.
TEST_F(OpenReplace, RefusedOpenOfANewNameLeavesNoFile) {
  OpenRequest req;
  req.unit = 2;
  req.file = "fresh.dat";
  req.status = "REPLACE";
  req.access = "DIRECT";
  req.recl = 10;
  req.action = "READ";
  EXPECT_EQ(0x487c, open_with(req));
  EXPECT_TRUE(names().empty());
}

// Specials are opened as they are: a REPLACE never removes a directory entry that is no
// regular file, and "CON" names the terminal, not a file of that name.
TEST_F(OpenReplace, SpecialFilesAreNotReplaced) {
  ASSERT_EQ(0, ::mkfifo(path("pipe").c_str(), 0666));
  ASSERT_EQ(0, ::mkdir(path("folder").c_str(), 0777));
  write_file(path("CON"), "mine\r\n");
  OpenRequest folder;
  folder.unit = 2;
  folder.file = "folder";
  folder.status = "REPLACE";
  EXPECT_EQ(0x4088, open_with(folder));
  EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
  OpenRequest pipe = folder;
  pipe.file = "pipe";
  pipe.action = "WRITE";
  // A reader keeps the FIFO open so the open for writing does not wait.
  int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(0, open_with(pipe));
  EXPECT_TRUE(std::filesystem::is_fifo(path("pipe")));
  EXPECT_EQ(0, close_with(2));
  ::close(reader);
  OpenRequest console = folder;
  console.file = "CON";
  open_with(console);  // the terminal may be missing here; the file stays either way
  close_with(2);
  EXPECT_BYTES_EQ("mine\r\n", contents("CON"));
}

// A file without write permission for the user is read-only: REPLACE refuses it as access
// denied and CLOSE cannot delete it. Root may write anything, so each case runs as nobody in
// the writable test directory.
TEST_F(OpenReplace, ReadOnlyFileIsNeitherReplacedNorDeleted) {
  enum class Step { kReplace, kCloseDelete };
  struct Case {
    const char* label;
    mode_t mode;
    Step step;
    std::int32_t status;
    bool kept;
  };
  const Case cases[] = {
      {"REPLACE of mode 444", 0444, Step::kReplace, 0x4088, true},
      {"REPLACE of mode 000", 0000, Step::kReplace, 0x4088, true},
      {"REPLACE of root's mode 644", 0644, Step::kReplace, 0x4088, true},
      {"REPLACE of a writable file", 0666, Step::kReplace, 0, false},
      {"DELETE of mode 444", 0444, Step::kCloseDelete, 0x4082, true},
      {"DELETE of a writable file", 0666, Step::kCloseDelete, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("out.dat"), "precious\r\n");
    ASSERT_EQ(0, ::chmod(path("out.dat").c_str(), c.mode));
    int got = run_unprivileged([&] {
      OpenRequest req;
      req.unit = 2;
      req.file = "out.dat";
      if (c.step == Step::kReplace) {
        req.status = "REPLACE";
        std::int32_t status = open_with(req);
        if (status == 0) close_with(2);
        return status == c.status ? 0 : 1;
      }
      req.action = "READ";
      if (open_with(req) != 0) return 2;
      return close_with(2, "DELETE") == c.status ? 0 : 1;
    });
    EXPECT_EQ(0, got);
    EXPECT_FALSE(connected(2));
    if (c.kept) {
      EXPECT_BYTES_EQ("precious\r\n", contents("out.dat"));
      EXPECT_EQ(std::set<std::string>{"out.dat"}, names());
    } else if (c.step == Step::kReplace) {
      EXPECT_BYTES_EQ("", contents("out.dat"));
    } else {
      EXPECT_TRUE(names().empty());
    }
    ::unlink(path("out.dat").c_str());
  }
}

// A file that is one of the process's standard handles (a shell's "> out.dat") is held by
// another opener: REPLACE fails with the sharing status and CLOSE cannot delete it.
TEST_F(OpenReplace, FileHeldAsAStandardHandleStays) {
  struct Case {
    const char* label;
    int std_fd;
    bool replace;
    std::int32_t status;
  };
  const Case cases[] = {
      {"REPLACE of standard output", 1, true, 0x409f},
      {"REPLACE of standard input", 0, true, 0x409f},
      {"REPLACE of standard error", 2, true, 0x409f},
      {"DELETE of standard output", 1, false, 0x4082},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("out.dat"), "shell's\r\n");
    // The child takes the file as its standard handle, then runs the statement.
    pid_t child = fork();
    if (child == 0) {
      int fd = ::open(path("out.dat").c_str(), O_RDWR);
      if (fd < 0 || ::dup2(fd, c.std_fd) < 0) _exit(2);
      ::close(fd);
      OpenRequest req;
      req.unit = 2;
      req.file = "out.dat";
      if (c.replace) {
        req.status = "REPLACE";
        _exit(open_with(req) == c.status && !connected(2) ? 0 : 1);
      }
      if (open_with(req) != 0) _exit(3);
      _exit(close_with(2, "DELETE") == c.status ? 0 : 1);
    }
    int st = -1;
    ASSERT_EQ(child, ::waitpid(child, &st, 0));
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(0, WEXITSTATUS(st));
    EXPECT_BYTES_EQ("shell's\r\n", contents("out.dat"));
    EXPECT_EQ(std::set<std::string>{"out.dat"}, names());
  }
}

}  // namespace
}  // namespace nvtest
