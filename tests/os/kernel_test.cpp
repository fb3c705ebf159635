// Kernel services: handles, standard handles, fault injection, process information, the
// console name, exit.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "os/os.h"
#include "support.h"

namespace {

using nvtest::TempDir;

// Runs fn in a forked child; its result becomes the exit code (-1 on trouble).
int in_child(const std::function<int()>& fn) {
  // The child leaves through _exit, so it neither runs the exit handlers inherited from the test
  // program nor flushes copied stdio buffers. Only the low eight bits of fn's result survive. A
  // child ended by a signal gives -1, which no exit code can equal.
  pid_t pid = fork();
  if (pid == 0) _exit(fn() & 0xFF);
  int st = 0;
  if (waitpid(pid, &st, 0) < 0 || !WIFEXITED(st)) return -1;
  return WEXITSTATUS(st);
}

// Standard input is descriptor 0, a valid one, so its handle must still differ from both special
// values. The mapping is checked in both directions. Both special handles map back to -1, but -1
// maps only to kInvalidHandle.
TEST(Handles, NoDescriptorIsStoredAsZero) {
  for (int fd : {0, 1, 2, 7}) {
    SCOPED_TRACE(fd);
    nv::Handle h = nv::os_handle_from_fd(fd);
    EXPECT_NE(nv::kNoHandle, h);
    EXPECT_NE(nv::kInvalidHandle, h);
    EXPECT_EQ(fd, nv::os_fd_of(h));
  }
  EXPECT_EQ(-1, nv::os_fd_of(nv::kNoHandle));
  EXPECT_EQ(-1, nv::os_fd_of(nv::kInvalidHandle));
  EXPECT_EQ(nv::kInvalidHandle, nv::os_handle_from_fd(-1));
}

// The cases that close a descriptor or take the handles run in children, so this process keeps its
// own standard handles.
TEST(Handles, StandardHandlesAndAMissingOne) {
  EXPECT_EQ(0, nv::os_fd_of(nv::os_std_handle(nv::kStdInputHandle)));
  EXPECT_EQ(1, nv::os_fd_of(nv::os_std_handle(nv::kStdOutputHandle)));
  EXPECT_EQ(2, nv::os_fd_of(nv::os_std_handle(nv::kStdErrorHandle)));
  // Started without standard input: no handle at all.
  EXPECT_EQ(1, in_child([] {
              close(0);
              return nv::os_std_handle(nv::kStdInputHandle) == nv::kNoHandle ? 1 : 0;
            }));
  // Absent when start-up took the handles: absent for good, even once a file has its number.
  EXPECT_EQ(1, in_child([] {
              // The order matters: the descriptor is closed before the handles are taken, and the
              // file is opened after. open returns the lowest free number, here 1, and reused
              // confirms that the situation really arose.
              close(1);
              nv::os_take_std_handles();
              int fd = open("/dev/null", O_WRONLY);
              bool reused = fd == 1;
              return reused && nv::os_std_handle(nv::kStdOutputHandle) == nv::kNoHandle ? 1 : 0;
            }));
  // Present at start-up: the handle.
  EXPECT_EQ(1, in_child([] {
              nv::os_take_std_handles();
              return nv::os_fd_of(nv::os_std_handle(nv::kStdOutputHandle)) == 1 ? 1 : 0;
            }));
}

TEST(FileType, TellsDevicesDiskFilesAndPipes) {
  TempDir dir;
  nvtest::write_file(dir.file("f"), "x");
  int file = open(dir.file("f").c_str(), O_RDONLY);
  int dev = open("/dev/null", O_RDONLY);
  int p[2];
  ASSERT_EQ(0, pipe(p));
  EXPECT_EQ(nv::kFileTypeDisk, nv::os_file_type(nv::os_handle_from_fd(file)));
  EXPECT_EQ(nv::kFileTypeChar, nv::os_file_type(nv::os_handle_from_fd(dev)));
  EXPECT_EQ(nv::kFileTypePipe, nv::os_file_type(nv::os_handle_from_fd(p[0])));
  // A missing handle has a type of its own and is not mistaken for one of the three kinds.
  EXPECT_EQ(nv::kFileTypeUnknown, nv::os_file_type(nv::kNoHandle));
  for (int fd : {file, dev, p[0], p[1]}) close(fd);
}

TEST(CreateFile, FailureReasons) {
  TempDir dir;
  nvtest::write_file(dir.file("plain"), "x");
  mkdir(dir.file("sub").c_str(), 0777);
  // The rows separate a missing last component from a missing directory on the way. A plain file
  // used as a directory counts as a missing path, and so does an empty name. Opening an existing
  // directory is an access error, even with kOpenAlways. The 300-character name exceeds the
  // 255-byte limit that common Linux file systems set for one component.
  const struct {
    const char* label;
    std::string name;
    std::uint32_t disposition, error;
  } cases[] = {
      {"missing file", dir.file("none"), nv::kOpenExisting, nv::kErrorFileNotFound},
      {"missing file, relative", "nv-surely-not-here", nv::kOpenExisting, nv::kErrorFileNotFound},
      {"missing directory", dir.file("no/none"), nv::kOpenExisting, nv::kErrorPathNotFound},
      {"missing directory, create", dir.file("no/none"), nv::kOpenAlways, nv::kErrorPathNotFound},
      {"file as directory", dir.file("plain/x"), nv::kOpenAlways, nv::kErrorPathNotFound},
      {"exists", dir.file("plain"), nv::kCreateNew, nv::kErrorFileExists},
      {"directory", dir.file("sub"), nv::kOpenAlways, nv::kErrorAccessDenied},
      {"empty name", "", nv::kOpenAlways, nv::kErrorPathNotFound},
      {"name too long", dir.file(std::string(300, 'n')), nv::kOpenAlways,
       nv::kErrorFilenameTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts at 0 so that the reason must come from the call itself.
    std::uint32_t err = 0;
    nv::Handle h = nv::os_create_file(c.name.c_str(), nv::kGenericRead | nv::kGenericWrite,
                                      nv::kShareNone, c.disposition, nv::kAttributeNormal, &err);
    EXPECT_EQ(nv::kInvalidHandle, h);
    EXPECT_EQ(c.error, err);
  }
  // Permission is a matter for an ordinary user.
  std::string ro = dir.file("ro");
  nvtest::write_file(ro, "x");
  // Root is not held back by mode bits, so the refusal can only be seen from an unprivileged
  // process. The error code travels back as the callback's result.
  chmod(ro.c_str(), 0444);
  EXPECT_EQ(static_cast<int>(nv::kErrorAccessDenied), nvtest::run_unprivileged([&] {
              std::uint32_t err = 0;
              nv::os_create_file(ro.c_str(), nv::kGenericRead | nv::kGenericWrite, nv::kShareNone,
                                 nv::kOpenExisting, nv::kAttributeNormal, &err);
              return static_cast<int>(err);
            }));
}

TEST(CreateFile, ConIsTheControllingTerminal) {
  // With a terminal of its own, "CON" in any letter case opens it as a character device.
  int r = in_child([] {
    // Each step that can go wrong has its own exit code: 10 no terminal pair, 11 slave not opened,
    // 12 console name not opened, 13 wrong file type, 14 inner child ended by a signal. The value
    // compared with 0 at the end therefore tells where it stopped.
    int master = -1, first_slave = -1;
    char slave_name[128];
    if (openpty(&master, &first_slave, slave_name, nullptr, nullptr) != 0) return 10;
    pid_t pid = fork();
    if (pid == 0) {
      // setsid works here because a freshly forked child is not a process group leader. The new
      // session starts without a controlling terminal, and on Linux the first terminal its leader
      // opens without O_NOCTTY becomes one, so setsid must come before open.
      setsid();
      int slave = open(slave_name, O_RDWR);  // becomes the controlling terminal
      if (slave < 0) _exit(11);
      nv::Handle h = nv::os_create_file("con", nv::kGenericRead | nv::kGenericWrite, nv::kShareNone,
                                        nv::kOpenExisting, nv::kAttributeNormal, nullptr);
      if (h == nv::kInvalidHandle) _exit(12);
      _exit(nv::os_file_type(h) == nv::kFileTypeChar ? 0 : 13);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 14;
  });
  EXPECT_EQ(0, r);
  // Without one, "CON" cannot be opened, and "CONX" is an ordinary name.
  EXPECT_EQ(0, in_child([] {
              // Leaving the old session drops any terminal the test was started from, so the
              // outcome does not depend on how the tests are run.
              setsid();
              nv::Handle h = nv::os_create_file("CON", nv::kGenericRead, nv::kShareNone,
                                                nv::kOpenExisting, nv::kAttributeNormal, nullptr);
              return h == nv::kInvalidHandle ? 0 : 1;
            }));
  TempDir dir;
  nvtest::ScopedChdir in(dir.path());
  // Opened inside the temporary directory, where kOpenAlways creates it; the disk type shows that
  // only the exact name is special.
  nv::Handle h = nv::os_create_file("CONX", nv::kGenericRead | nv::kGenericWrite, nv::kShareNone,
                                    nv::kOpenAlways, nv::kAttributeNormal, nullptr);
  ASSERT_NE(nv::kInvalidHandle, h);
  EXPECT_EQ(nv::kFileTypeDisk, nv::os_file_type(h));
  nv::os_close(h);
}

TEST(FaultInjection, TheNthCallOfEachKindFails) {
  TempDir dir;
  std::string path = dir.file("f");
  nvtest::write_file(path, "abcdef");
  // Both kinds of sharing are granted because h stays open while the first case opens the same
  // file again.
  auto open_it = [&] {
    return nv::os_create_file(path.c_str(), nv::kGenericRead | nv::kGenericWrite,
                              nv::kShareRead | nv::kShareWrite, nv::kOpenExisting,
                              nv::kAttributeNormal, nullptr);
  };
  nv::Handle h = open_it();
  ASSERT_NE(nv::kInvalidHandle, h);
  char buf[4];
  std::uint32_t done;
  // All cases work on h and its one file position, so their order matters. The two read cases make
  // at most six one-byte reads, no more than the six bytes in the file, so a failed read comes
  // from the injected fault and not from the end of the file. Truncation comes after the reads for
  // the same reason.
  const struct {
    const char* label;
    nv::Fault kind;
    std::function<bool()> call;  // true when the call did what was asked
  } cases[] = {
      {"open", nv::Fault::kOpen,
       [&] {
         nv::Handle g = open_it();
         if (g == nv::kInvalidHandle) return false;
         nv::os_close(g);
         return true;
       }},
      {"read", nv::Fault::kRead, [&] { return nv::os_read(h, buf, 1, &done) && done == 1; }},
      {"console read", nv::Fault::kRead,
       [&] { return nv::os_console_read(h, buf, 1, &done) && done == 1; }},
      {"write", nv::Fault::kWrite, [&] { return nv::os_write(h, "xy", 2, &done) && done == 2; }},
      {"short write", nv::Fault::kShortWrite,
       [&] { return nv::os_write(h, "xy", 2, &done) && done == 2; }},
      {"seek", nv::Fault::kSeek, [&] { return nv::os_set_file_pointer(h, 1, 0) == 1; }},
      {"truncate", nv::Fault::kTruncate, [&] { return nv::os_set_end_of_file(h); }},
      {"close", nv::Fault::kClose,
       [&] {
         // Closes a duplicate, so h stays usable for the other cases. When the injected failure
         // strikes, the descriptor is closed directly and does not leak.
         nv::Handle g = nv::os_handle_from_fd(dup(nv::os_fd_of(h)));
         bool ok = nv::os_close(g);
         if (!ok) close(nv::os_fd_of(g));
         return ok;
       }},
      {"delete", nv::Fault::kDelete,
       [&] {
         // The file is written afresh in each round, since a successful round removes it and a
         // failed one may leave it behind.
         std::string victim = dir.file("victim");
         nvtest::write_file(victim, "v");
         bool ok = nv::os_delete_file(victim.c_str());
         return ok && !nvtest::file_exists(victim);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The 2 counts from this point on, not from the start of the process. The fault fires once:
    // the first call works, the second fails and the third works again without being reset.
    nv::os_fail_nth(c.kind, 2);
    // Read after arming the fault, so the difference covers just the three calls below. The failed
    // call is counted too.
    std::uint32_t before = nv::os_call_count(c.kind);
    EXPECT_TRUE(c.call());
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(c.call());
    EXPECT_EQ(before + 3, nv::os_call_count(c.kind));
  }
  nv::os_close(h);
}

TEST(FaultInjection, ShortWriteMovesFewerBytes) {
  TempDir dir;
  std::string path = dir.file("f");
  nv::Handle h = nv::os_create_file(path.c_str(), nv::kGenericRead | nv::kGenericWrite,
                                    nv::kShareNone, nv::kOpenAlways, nv::kAttributeNormal, nullptr);
  nv::os_fail_nth(nv::Fault::kShortWrite, 1);
  // Starts above 4, so the check below fails unless the call stores a count.
  std::uint32_t done = 99;
  // A short write is reported as success, and only done tells how much went out. Callers must
  // compare it with what they asked for. The file must hold exactly that many leading bytes of
  // "abcd".
  EXPECT_TRUE(nv::os_write(h, "abcd", 4, &done));
  EXPECT_GT(4u, done);
  EXPECT_EQ(std::string("abcd").substr(0, done), nvtest::read_file(path).value_or("?"));
  nv::os_close(h);
}

TEST(Process, VersionHeapAndConsole) {
  EXPECT_EQ(0u, nv::os_version() & 0x80000000u);  // not the restricted platform
  EXPECT_NE(nv::kNoHandle, nv::os_process_heap());
  EXPECT_FALSE(nv::os_alloc_console());  // the console exists already
}

TEST(Process, ExitCodeIsTheOneGiven) {
  for (int code : {0, 4, 7}) {
    SCOPED_TRACE(code);
    // The lambda has no return statement because the call ends the child. The return type is
    // spelled out to fit in_child's parameter.
    EXPECT_EQ(code, in_child([code]() -> int { nv::os_exit_process(code); }));
  }
}

TEST(Process, SystemTimeIsSecondsAndMillisecondsOfTheMinute) {
  for (int i = 0; i < 100; ++i) {
    // Both start outside the valid range, so a value that is not stored fails the check.
    std::int32_t s = -1, ms = -1;
    nv::os_system_time(&s, &ms);
    ASSERT_TRUE(s >= 0 && s < 60) << s;
    ASSERT_TRUE(ms >= 0 && ms < 1000) << ms;
  }
}

// Started again with NV_PRINT_COMMAND_LINE set, the test program prints what the layer
// reports and ends before any test runs.
const bool g_printing_child = [] {
  // Runs as a static initializer, before main, so the test framework does not get to interpret the
  // child's arguments.
  if (std::getenv("NV_PRINT_COMMAND_LINE") == nullptr) return false;
  std::string out = std::string(nv::os_command_line()) + "\n";
  char module[1024];
  std::uint32_t n = nv::os_module_file_name(module, sizeof module);
  out += std::string(module, n) + "\n";
  char small[8];
  std::uint32_t cut = nv::os_module_file_name(small, sizeof small);
  out += std::to_string(cut) + ":" + small + "\n";
  std::uint32_t done;
  // Goes straight to descriptor 1, because _exit would discard anything still held in a stdio
  // buffer.
  nv::os_write(nv::os_handle_from_fd(1), out.data(), static_cast<std::uint32_t>(out.size()), &done);
  _exit(0);
}();

TEST(Process, CommandLineAndModuleFileName) {
  TempDir dir;
  char self[1024];
  // readlink adds no NUL, so one byte is kept free for the terminator set below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const struct {
    const char* label;
    std::string program;
    std::string quoted;
  } cases[] = {
      {"a name with a space is quoted", dir.file("my prog"), "\"" + dir.file("my prog") + "\""},
      {"a plain name is not", dir.file("plain"), dir.file("plain")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The link gives this executable a second name. The command line must show the link's path,
    // while the module name must show the file it leads to.
    ASSERT_EQ(0, symlink(self, c.program.c_str()));
    nvtest::RunOptions options;
    options.env["NV_PRINT_COMMAND_LINE"] = "1";
    // "a b" is passed as one argument but appears without quotes: only the program name is quoted,
    // so the boundary between arguments is lost in the text.
    auto r = nvtest::run({c.program, "a b", "c"}, options);
    EXPECT_EQ(0, r.exit_code);
    // Arguments joined by single spaces; the module is the executable itself; a small area
    // gets the name cut with its NUL, and the area's size back.
    EXPECT_BYTES_EQ(c.quoted + " a b c\n" + self + "\n8:" + std::string(self).substr(0, 7) + "\n",
                    r.out);
  }
}

}  // namespace
