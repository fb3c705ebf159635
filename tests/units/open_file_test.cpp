// Opening files for OPEN: dispositions, failure statuses, devices, share modes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "current_fcb.h"
#include "support.h"

namespace {

using nv::nv_iostat;
using nvtest::CurrentFcb;
using nvtest::TempDir;

// One row of the disposition table: the choice handed to the call, whether the file is there
// beforehand, and the status, existence and content expected afterwards. content_after is compared
// only where exists_after is set, so the "old, missing" row never uses its empty string.
struct DispositionCase {
  const char* label;
  std::int32_t choice;
  bool exists_before;
  std::int32_t status;
  bool exists_after;
  const char* content_after;
};

TEST(OpenFile, DispositionsAndTheirStatuses) {
  const DispositionCase cases[] = {
      {"old, missing", nv::kChoiceOld, false, nv::kStatusNotFound, false, ""},
      {"old, existing", nv::kChoiceOld, true, 0, true, "keep"},
      {"new, existing", nv::kChoiceNew, true, nv::kStatusExists, true, "keep"},
      {"new, missing", nv::kChoiceNew, false, 0, true, ""},
      {"unknown, missing", nv::kChoiceOther, false, 0, true, ""},
      {"unknown, existing keeps the data", nv::kChoiceOther, true, 0, true, "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh directory for each row, so a file created by one row cannot turn a later "missing"
    // row into an "existing" one.
    TempDir dir;
    std::string path = dir.file("data.txt");
    if (c.exists_before) nvtest::write_file(path, "keep");
    CurrentFcb f(path);
    // The call takes only the choice. The name goes in, and the handle and name length come out,
    // through the current fcb, while the result lands in nv_iostat.
    nv::nvsure_the_file(c.choice);
    EXPECT_EQ(c.status, nv_iostat);
    // Status and handle must agree: status 0 comes with a real handle, and a failure leaves
    // kNoHandle.
    EXPECT_EQ(c.status == 0, f->handle != nv::kNoHandle);
    EXPECT_EQ(c.exists_after, nvtest::file_exists(path));
    if (c.exists_after) {
      EXPECT_BYTES_EQ(c.content_after, nvtest::read_file(path).value_or("?"));
    }
    // Only "file not found" forgets the name.
    EXPECT_EQ(c.status == nv::kStatusNotFound ? 0u : path.size(), f->name_length);
    // A file opened under a given name is not marked as scratch, whichever disposition was used
    // and whether or not it had to be created.
    EXPECT_EQ(0, f->scratch_flag);
  }
}

TEST(OpenFile, ReasonsThatAreNotNotFoundGiveCannotOpen) {
  TempDir dir;
  nvtest::write_file(dir.file("plain"), "x");
  mkdir(dir.file("sub").c_str(), 0777);
  // kChoiceOther creates a file that is merely missing, so in those rows the failure comes from
  // the path itself. With kChoiceOld, a missing directory must give kStatusCannotOpen, unlike a
  // missing file in an existing directory, which gives kStatusNotFound.
  const struct {
    const char* label;
    std::string name;
    std::int32_t choice;
  } cases[] = {
      {"missing directory", dir.file("nodir/x"), nv::kChoiceOld},
      {"missing directory, create", dir.file("nodir/x"), nv::kChoiceOther},
      {"a file used as a directory", dir.file("plain/x"), nv::kChoiceOther},
      {"a directory", dir.file("sub"), nv::kChoiceOther},
      {"a directory, old", dir.file("sub"), nv::kChoiceOld},
      {"a name too long", dir.file(std::string(300, 'n')), nv::kChoiceOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CurrentFcb f(c.name);
    nv::nvsure_the_file(c.choice);
    EXPECT_EQ(nv::kStatusCannotOpen, nv_iostat);
    EXPECT_EQ(nv::kNoHandle, f->handle);
    EXPECT_EQ(c.name.size(), f->name_length);  // the name stays for the report
  }
}

TEST(OpenFile, DoesNothingOnceTheStatusIsSet) {
  TempDir dir;
  CurrentFcb f(dir.file("never"));
  // A status set beforehand must stop the call at once. The choice would otherwise create the
  // missing file, so the absent file, the unchanged -1 and the empty handle together show that
  // nothing was attempted.
  nv_iostat = -1;
  nv::nvsure_the_file(nv::kChoiceOther);
  EXPECT_EQ(-1, nv_iostat);
  EXPECT_FALSE(nvtest::file_exists(dir.file("never")));
  EXPECT_EQ(nv::kNoHandle, f->handle);
}

TEST(OpenFile, NoNameOpensAScratchFileUnlessOld) {
  TempDir dir;
  // Scratch files are made in the directory TMP names, which lets the test predict the start of
  // the generated name.
  setenv("TMP", dir.path().c_str(), 1);
  {
    CurrentFcb f;
    nv::nvsure_the_file(nv::kChoiceOther);
    EXPECT_EQ(0, nv_iostat);
    EXPECT_EQ(1, f->scratch_flag);
    EXPECT_NE(nv::kNoHandle, f->handle);
    // The extra 4 covers "/TMP": for a directory path of 10 characters the first 14 are compared.
    // The rest of the generated name is left open.
    EXPECT_EQ(dir.path() + "/TMP", f.name().substr(0, dir.path().size() + 4));
    EXPECT_TRUE(nvtest::file_exists(f.name()));
  }
  {
    // Without a name, kChoiceOld has no existing file to refer to, so the call is refused and the
    // fcb is not marked as scratch.
    CurrentFcb f;
    nv::nvsure_the_file(nv::kChoiceOld);
    EXPECT_EQ(nv::kStatusCannotOpen, nv_iostat);
    EXPECT_EQ(0, f->scratch_flag);
  }
}

TEST(OpenFile, ReadOnlyFileIsRefusedForWritingButOpensForReading) {
  TempDir dir;
  std::string path = dir.file("ro.txt");
  nvtest::write_file(path, "data");
  chmod(path.c_str(), 0444);
  // Root ignores the permission: both cases run as an ordinary user.
  const struct {
    const char* label;
    // Flags put into the fcb before the call. 0 stands for an OPEN without ACTION=, which asks for
    // both reading and writing and so is refused just like READWRITE.
    std::uint8_t action;
    std::int32_t status;
  } cases[] = {
      {"read and write (no ACTION=)", 0, nv::kStatusCannotOpen},
      {"ACTION=READWRITE", nv::kActionRead | nv::kActionWrite, nv::kStatusCannotOpen},
      {"ACTION=READ", nv::kActionRead, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int got = nvtest::run_unprivileged([&] {
      CurrentFcb f(path);
      f->action_flags = c.action;
      nv::nvsure_the_file(nv::kChoiceOther);
      // Only the low byte of the status is handed back, so the expected status is masked in the
      // same way before the comparison.
      return nv_iostat & 0xFF;
    });
    EXPECT_EQ(c.status & 0xFF, got);
  }
  // Neither the refused openings nor the successful one for reading may have truncated or changed
  // the file.
  EXPECT_BYTES_EQ("data", nvtest::read_file(path).value_or("?"));
}

TEST(OpenFile, CharacterDeviceIsMarked) {
  {
    CurrentFcb f("/dev/null");
    nv::nvsure_the_file(nv::kChoiceOld);
    ASSERT_EQ(0, nv_iostat);
    EXPECT_EQ(nv::kDeviceChar, f->device_flags);
  }
  TempDir dir;
  // The counterpart: an ordinary file leaves device_flags at 0, so the mark does tell devices from
  // disk files.
  CurrentFcb f(dir.file("disk"));
  nv::nvsure_the_file(nv::kChoiceOther);
  ASSERT_EQ(0, nv_iostat);
  EXPECT_EQ(0, f->device_flags);
}

TEST(OpenFile, TooManyOpenFilesGives141) {
  TempDir dir;
  std::string path = dir.file("f");
  int got = nvtest::run_unprivileged([&] {
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Lowering the soft limit needs no privilege. From here on new descriptors can only be
    // numbered 0 to 15.
    lim.rlim_cur = 16;
    setrlimit(RLIMIT_NOFILE, &lim);
    // Opens until the first failure, which leaves no descriptor free. The OPEN that follows then
    // fails for want of a handle.
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    CurrentFcb f(path);
    nv::nvsure_the_file(nv::kChoiceOther);
    return nv_iostat;
  });
  EXPECT_EQ(nv::kStatusNoHandles, got);
}

// ---- Share modes ----------------------------------------------------------------------

// Opens path through the layer with the given ACTION= flags; returns the status.
std::int32_t open_with(CurrentFcb& f, std::uint8_t action) {
  // The flags must be in the fcb before the call, which takes no argument for them. kChoiceOther
  // creates a missing file, so callers need not make one first.
  f->action_flags = action;
  nv::nvsure_the_file(nv::kChoiceOther);
  return nv_iostat;
}

TEST(ShareModes, AnotherProcessHoldingTheFileGivesSharingViolation) {
  TempDir dir;
  std::string path = dir.file("held.dat");
  nvtest::write_file(path, "x");
  // Two pipes fix the order: ready tells the parent how the child's OPEN went, and release keeps
  // the child alive, holding the file, until the parent has finished its checks.
  int ready[2], release[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(release));
  pid_t child = fork();
  if (child == 0) {
    CurrentFcb f(path);
    nv::nvsure_the_file(nv::kChoiceOther);  // the application's OPEN: no sharing
    char c = nv_iostat == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // Ends the child without returning into the test framework, so it cannot run the parent's
    // checks or the remaining tests.
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has tried its OPEN. Without this wait the parent could get to the file
  // first.
  ASSERT_EQ(1, read(ready[0], &c, 1));
  ASSERT_EQ('y', c);
  {
    CurrentFcb f(path);
    EXPECT_EQ(nv::kStatusSharing, open_with(f, 0));
    EXPECT_EQ(nv::kNoHandle, f->handle);
    EXPECT_EQ(path.size(), f->name_length);
  }
  {
    CurrentFcb f(path);  // the error file's way: sharing both, still refused
    EXPECT_EQ(1, nv::nv_7_open(0));
  }
  EXPECT_FALSE(nv::os_delete_file(path.c_str()));  // held: a REPLACE cannot remove it
  EXPECT_TRUE(nvtest::file_exists(path));
  (void)!write(release[1], "x", 1);
  int st = 0;
  // The file is surely free only once the child has ended, so the last OPEN has to come after this
  // wait.
  waitpid(child, &st, 0);
  CurrentFcb f(path);
  EXPECT_EQ(0, open_with(f, 0));
}

TEST(ShareModes, SharingCodesBetweenTwoOpenings) {
  constexpr std::uint8_t R = nv::kActionRead, W = nv::kActionWrite, RW = R | W;
  constexpr std::uint8_t kBoth = nv::kShareDenyBoth, kRead = nv::kShareDenyRead,
                         kWrite = nv::kShareDenyWrite, kNone = nv::kShareDenyNone;
  const struct {
    const char* label;
    // Each value joins read and write bits with one share code, and 0 means neither was given. The
    // check runs both ways: in "DENYWRITE refused while someone writes" the first opening shares
    // everything, yet the second is refused because its own code does not tolerate the first one's
    // writing.
    std::uint8_t first, second;
    std::int32_t status;
  } cases[] = {
      {"no code shares nothing", 0, 0, nv::kStatusSharing},
      {"DENYNONE with DENYNONE", RW | kNone, RW | kNone, 0},
      {"DENYNONE then no code", RW | kNone, 0, nv::kStatusSharing},
      {"no code then DENYNONE", 0, RW | kNone, nv::kStatusSharing},
      {"DENYWRITE readers share reading", R | kWrite, R | kWrite, 0},
      {"DENYWRITE refuses a writer", R | kWrite, RW | kNone, nv::kStatusSharing},
      {"DENYWRITE refused while someone writes", RW | kNone, R | kWrite, nv::kStatusSharing},
      {"DENYWRITE beside a sharing reader", R | kNone, R | kWrite, 0},
      {"DENYREAD refuses a reader", W | kRead, R | kNone, nv::kStatusSharing},
      {"DENYBOTH refuses a reader", R | kBoth, R | kNone, nv::kStatusSharing},
      {"DENYBOTH refused beside a reader", R | kNone, R | kBoth, nv::kStatusSharing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.file("s");
    // a stays in scope, and so keeps its file open, while b tries. Both openings belong to one
    // process, so the rules hold there as well as between processes.
    CurrentFcb a(path);
    ASSERT_EQ(0, open_with(a, c.first));
    CurrentFcb b(path);
    EXPECT_EQ(c.status, open_with(b, c.second));
  }
}

TEST(ShareModes, DenyBothAndDenyReadShareWhatTheySay) {
  // A writer that does not read: allowed beside DENYREAD, refused beside DENYBOTH.
  const struct {
    const char* label;
    std::uint8_t first;
    bool writer_allowed;
  } cases[] = {
      {"DENYREAD shares writing", nv::kActionWrite | nv::kShareDenyRead, true},
      {"DENYBOTH shares nothing", nv::kActionWrite | nv::kShareDenyBoth, false},
      {"DENYWRITE shares no writing", nv::kActionRead | nv::kShareDenyWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.file("s");
    CurrentFcb a(path);
    ASSERT_EQ(0, open_with(a, c.first));
    std::uint32_t err = 0;
    // Goes below the fcb layer to ask for writing alone while sharing both reading and writing.
    // The only thing left that can refuse it is the share code of the first opening.
    nv::Handle h =
        nv::os_create_file(path.c_str(), nv::kGenericWrite, nv::kShareRead | nv::kShareWrite,
                           nv::kOpenExisting, nv::kAttributeNormal, &err);
    EXPECT_EQ(c.writer_allowed, h != nv::kInvalidHandle);
    if (h != nv::kInvalidHandle) {
      nv::os_close(h);
    } else {
      EXPECT_EQ(nv::kErrorSharingViolation, err);
    }
  }
}

TEST(ShareModes, ClosingReleasesTheFileAndDevicesAreNotLocked) {
  TempDir dir;
  std::string path = dir.file("s");
  {
    CurrentFcb a(path);
    ASSERT_EQ(0, open_with(a, 0));
    // The close acts on the current fcb, which is a only until b is constructed, so it has to come
    // first.
    EXPECT_EQ(0, nv::nv___close());
    a->handle = nv::kNoHandle;
    CurrentFcb b(path);
    EXPECT_EQ(0, open_with(b, 0));
  }
  // The same pair of openings without a share code is a sharing violation on an ordinary file, but
  // a device accepts both.
  CurrentFcb a("/dev/null");
  ASSERT_EQ(0, open_with(a, 0));
  CurrentFcb b("/dev/null");
  EXPECT_EQ(0, open_with(b, 0));
}

TEST(OpenForLookup, OpensOnlyExistingFilesAndSharesWithReaders) {
  TempDir dir;
  std::string path = dir.file("norva.eer");
  {
    CurrentFcb f(path);
    // A lookup of a missing file reports 1 and must not create it.
    EXPECT_EQ(1, nv::nv_7_open(0));
    EXPECT_EQ(nv::kNoHandle, f->handle);
    EXPECT_FALSE(nvtest::file_exists(path));
  }
  nvtest::write_file(path, "text");
  CurrentFcb a(path);
  ASSERT_EQ(0, nv::nv_7_open(0));
  EXPECT_NE(nv::kNoHandle, a->handle);
  CurrentFcb b(path);
  EXPECT_EQ(0, nv::nv_7_open(1));  // both share reading and writing
  // Opened for reading only: a write through it fails.
  nv::nv_curfcb = a.get();
  a->buffer[0] = 'x';
  EXPECT_EQ(-1, nv::nv_7_write(1));
}

}  // namespace
