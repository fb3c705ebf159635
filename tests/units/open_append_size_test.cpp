// APPEND positioning on text files that hold Ctrl-Z bytes, read-only APPEND, and the largest
// size a file system keeps (sparse files, so they cost no disk).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "statements_call.h"

namespace nvtest {
namespace {

class OpenAppend : public UnitsFixture {};
class FileLimits : public UnitsFixture {};

const std::string kZ(1, '\x1a');

// Only the Ctrl-Z bytes that end the file are stepped over; one with text after it is text,
// wherever it sits (in the first window, the second, or the last record).
TEST_F(OpenAppend, OnlyTheCtrlZAtTheVeryEndIsSteppedOver) {
  struct Case {
    const char* label;
    std::string before;
    std::string kept;
  };
  auto with_z_at = [](std::size_t at, std::size_t size) {
    std::string s(size, 'x');
    for (std::size_t i = 80; i < size; i += 80) s[i - 2] = '\r', s[i - 1] = '\n';
    s[at] = '\x1a';
    return s;
  };
  const Case cases[] = {
      {"record after an inner Ctrl-Z", "ab\r\n" + kZ + "cd\r\n", "ab\r\n" + kZ + "cd\r\n"},
      {"inner and trailing", "ab" + kZ + "cd" + kZ + kZ, "ab" + kZ + "cd"},
      {"Ctrl-Z at byte 12000 of 20000", with_z_at(12000, 20000), with_z_at(12000, 20000)},
      {"Ctrl-Z at byte 100 of 20000", with_z_at(100, 20000), with_z_at(100, 20000)},
      {"Ctrl-Z ending the first window, text after", with_z_at(8191, 9000), with_z_at(8191, 9000)},
      {"trailing run across a window start", "text" + std::string(8200, '\x1a'), "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("log.txt"), c.before);
    OpenRequest req;
    req.file = "log.txt";
    req.position = "APPEND";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, nv_ontzf(3, nullptr, 0, nullptr, 0, 0));
    ASSERT_EQ(0, nv_otchr("new", 3, 1));
    ASSERT_EQ(0, nv_otdnf());
    ASSERT_EQ(0, close_with(3));
    std::string after = contents("log.txt");
    EXPECT_EQ(c.kept.size() + 5, after.size());
    EXPECT_TRUE(after == c.kept + "new\r\n") << escape(after.substr(0, 40));
  }
}

// ACTION='READ' with APPEND: nothing is cut on a unit that may not write; it stands at the
// end, so a READ meets end of file and a WRITE is refused.
TEST_F(OpenAppend, ReadOnlyUnitIsPositionedAtTheEnd) {
  for (const std::string& before : {std::string("one\r\n"), "one\r\n" + kZ + kZ}) {
    SCOPED_TRACE(escape(before));
    write_file(path("log.txt"), before);
    OpenRequest req;
    req.file = "log.txt";
    req.position = "APPEND";
    req.action = "READ";
    ASSERT_EQ(0, open_with(req));
    EXPECT_BYTES_EQ(before, contents("log.txt"));
    std::int32_t status = 0;
    EXPECT_EQ("", get_bytes(3, 1, &status));
    EXPECT_EQ(nv::kStatusEof, status);
    EXPECT_EQ(nv::kStatusWriteFailed, put_bytes(3, "x"));
    EXPECT_EQ(0, close_with(3));
    EXPECT_BYTES_EQ(before, contents("log.txt"));
  }
}

// A sparse file of the given size, with a few bytes of its own at the start.
void sparse_file(const std::string& path, std::int64_t size, const std::string& head) {
  write_file(path, head);
  ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(size)));
}

std::int64_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// The largest size the file system keeps for a file in the current directory: the furthest
// offset its seek reaches. 0 when it reaches the run-time's own limit.
std::int64_t file_system_limit() {
  write_file("probe", "");
  int fd = ::open("probe", O_RDONLY);
  std::int64_t low = 1ll << 31;  // reachable on every file system the run-time serves
  std::int64_t high = nv::kMaxFilePosition;
  if (::lseek(fd, static_cast<off_t>(high), SEEK_SET) >= 0) low = high;
  while (low < high) {
    std::int64_t mid = low + (high - low + 1) / 2;
    if (::lseek(fd, static_cast<off_t>(mid), SEEK_SET) >= 0) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  ::close(fd);
  ::unlink("probe");
  return low == nv::kMaxFilePosition ? 0 : low;
}

// At the file system's own limit: what fits is written; a write-out that would carry the
// file past it writes the bytes below the limit and fails with the positioning status, as
// at the run-time's own limit.
TEST_F(FileLimits, WritingUpToTheFileSystemsLimitAndNoFurther) {
  const std::int64_t limit = file_system_limit();
  if (limit == 0) GTEST_SKIP() << "the file system keeps files as large as the run-time does";
  struct Case {
    const char* label;
    std::string bytes;
    std::int32_t close_status;
  };
  const Case cases[] = {
      {"ends at the limit", "abcd", 0},
      {"would pass it", "abcdef", nv::kStatusSeekFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sparse_file(path("edge.dat"), limit - 4, "");
    OpenRequest req;
    req.file = "edge.dat";
    req.position = "APPEND";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, put_bytes(3, c.bytes));
    EXPECT_EQ(c.close_status, close_with(3));
    EXPECT_EQ(limit, size_of(path("edge.dat")));
  }
}

}  // namespace
}  // namespace nvtest
