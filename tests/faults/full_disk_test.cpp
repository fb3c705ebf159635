// "trial_out.dat" on a real file system that fills up: a small tmpfs mounted in this test
// process's own mount namespace. The run must end with the write failure's report and exit
// code 4, never as a success, and every window written before the disk filled stays.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "fault_run.h"

namespace faults {
namespace {

constexpr char kFsSize[] = "size=64k";
constexpr std::size_t kWindow = 8192;

// Mounts a tmpfs on dir for its lifetime; ok() is false where the machine does not allow it.
class SmallFs {
 public:
  explicit SmallFs(const std::string& dir) : dir_(dir) {
    ok_ = unshare(CLONE_NEWNS) == 0 &&
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          mount("tmpfs", dir.c_str(), "tmpfs", 0, kFsSize) == 0;
  }
  ~SmallFs() {
    if (ok_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

// Fills the file system that holds path, then gives back exactly spare bytes.
bool fill(const std::string& path, std::size_t spare) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  char block[4096] = {};
  off_t size = 0;
  for (;;) {
    ssize_t n = write(fd, block, sizeof block);
    if (n <= 0) break;
    size += n;
  }
  bool ok =
      size >= static_cast<off_t>(spare) && ftruncate(fd, size - static_cast<off_t>(spare)) == 0;
  close(fd);
  return ok;
}

struct FullDisk {
  const char* name;
  std::string input;
  std::size_t spare;  // bytes left free for "trial_out.dat"
  int line;           // the statement whose write-out fails
};

void PrintTo(const FullDisk& c, std::ostream* os) {
  *os << c.name;
}

class FullDiskRun : public ::testing::TestWithParam<FullDisk> {};

TEST_P(FullDiskRun, EndsWithTheWriteFailureReport) {
  const FullDisk& c = GetParam();
  // What a run with room to spare writes.
  nvtest::TempDir roomy;
  nvtest::write_file(roomy.file("trial_in.dat"), c.input);
  nvtest::RunOptions options;
  options.cwd = roomy.path();
  auto clean = nvtest::run({nvtest::bin_path("pairtab")}, options);
  auto clean_out = nvtest::read_file(roomy.file("trial_out.dat"));
  ASSERT_EQ(clean.exit_code, 0);
  ASSERT_TRUE(clean_out.has_value());

  nvtest::TempDir dir, elsewhere;
  SmallFs fs(dir.path());
  if (!fs.ok()) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of its own here";
  nvtest::write_file(dir.file("trial_in.dat"), c.input);
  ASSERT_TRUE(fill(dir.file("filler"), c.spare));
  // The error file lies on the PATH, outside the full file system.
  nvtest::write_file(elsewhere.file("norva.eer"),
                     nvtest::read_file(nvtest::bin_path("norva.eer")).value_or(""));
  options.cwd = dir.path();
  options.env["PATH"] = elsewhere.path();
  auto r = nvtest::run({nvtest::bin_path("pairtab")}, options);

  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 4);
  // The whole echo came out before the report, its last line ended by the stop.
  std::string echo = clean.out.substr(0, clean.out.size() - kPause.size());
  ASSERT_GE(r.out.size(), echo.size() + kPause.size()) << nvtest::escape(r.out);
  EXPECT_BYTES_EQ(echo, r.out.substr(0, echo.size()));
  EXPECT_BYTES_EQ(kPause, r.out.substr(r.out.size() - kPause.size()));
  std::string report =
      joined(r.out.substr(echo.size(), r.out.size() - echo.size() - kPause.size()));
  std::regex expected(
      "The file cannot be written \\(is the disk full\\?\\), or ACTION= does not allow writing, "
      "FILE=trial_out\\.dat, UNIT=2 RECORD=[0-9]+, position [0-9]+\\.Error occurred at line " +
      std::to_string(c.line) + " of pairtab\\.f90In routine _nv_main\\.");
  EXPECT_TRUE(std::regex_match(report, expected)) << nvtest::escape(report);
  auto out = nvtest::read_file(dir.file("trial_out.dat"));
  ASSERT_TRUE(out.has_value());
  EXPECT_BYTES_EQ(clean_out->substr(0, c.spare), *out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskRun,
    ::testing::Values(
        // No room at all: the one write-out, at the CLOSE, fails.
        FullDisk{"no_room_for_the_example", example_input(), 0, 30},
        // Room for one window: it reaches the file, the rest fails at the CLOSE.
        FullDisk{"room_for_one_window", long_input(200), kWindow, 30},
        // Room for less than a window: the write-out of the full window fails part way.
        FullDisk{"room_for_half_a_window", long_input(200), kWindow / 2, 28}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
