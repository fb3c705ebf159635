// APPEND positioning on text files that hold Ctrl-Z bytes, read-only APPEND, and files too
// large for the run-time's 32-bit sizes and positions (sparse, so they cost no disk).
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

constexpr std::int64_t kGiB = 1ll << 30;
constexpr std::int64_t kMaxFileBytes = 0x7FFFFFFF;  // the largest signed 32-bit offset

// A file beyond the signed 32-bit range cannot be positioned by the run-time: the OPEN is
// refused and the file stays exactly as it was, whatever the connection asked for.
TEST_F(FileLimits, FilesBeyondTheThirtyTwoBitRangeAreRefused) {
  struct Case {
    const char* label;
    std::int64_t size;
    std::string position;
    std::string access;
    std::string form;
  };
  const Case cases[] = {
      {"5 GiB, APPEND", 5 * kGiB, "APPEND", "", ""},
      {"3 GiB, APPEND", 3 * kGiB, "APPEND", "", ""},
      {"3 GiB, from the start", 3 * kGiB, "", "", ""},
      {"one byte past the limit", kMaxFileBytes + 1, "", "", ""},
      {"3 GiB, transparent", 3 * kGiB, "", std::string(1, '\0'), ""},
      {"3 GiB, direct", 3 * kGiB, "", "DIRECT", ""},
      {"3 GiB, unformatted", 3 * kGiB, "", "", "UNFORMATTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sparse_file(path("big.dat"), c.size, "head\r\n");
    OpenRequest req;
    req.file = "big.dat";
    req.position = c.position;
    req.access = c.access;
    req.form = c.form;
    EXPECT_EQ(nv::kStatusSeekFailed, open_with(req));
    EXPECT_FALSE(connected(3));
    EXPECT_EQ(c.size, size_of(path("big.dat")));
    int fd = ::open(path("big.dat").c_str(), O_RDONLY);
    char head[6] = {};
    EXPECT_EQ(6, ::read(fd, head, sizeof head));
    ::close(fd);
    EXPECT_EQ("head\r\n", std::string(head, sizeof head));
  }
}

// At the limit itself: what fits is written; a write-out that would carry the file past it
// writes the bytes below the limit and fails with the positioning status.
TEST_F(FileLimits, WritingUpToTheLimitAndNoFurther) {
  struct Case {
    const char* label;
    std::string bytes;
    std::int32_t close_status;
    std::int64_t size_after;
  };
  constexpr std::int64_t kStart = kMaxFileBytes - 4;
  const Case cases[] = {
      {"ends at the limit", "abcd", 0, kMaxFileBytes},
      {"would pass it", "abcdef", nv::kStatusSeekFailed, kMaxFileBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sparse_file(path("edge.dat"), kStart, "");
    OpenRequest req;
    req.file = "edge.dat";
    req.position = "APPEND";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, put_bytes(3, c.bytes));
    EXPECT_EQ(c.close_status, close_with(3));
    EXPECT_EQ(c.size_after, size_of(path("edge.dat")));
  }
}

// WRITE statements near the limit: the one that would carry the file past it fails there,
// with its bytes below the limit written; every later one fails too and writes nothing, and
// CLOSE has nothing left to fail on. Formatted and unformatted alike.
TEST_F(FileLimits, TheWriteThatPassesTheLimitFails) {
  constexpr std::int64_t kStart = kMaxFileBytes - 100;
  constexpr int kWrites = 400;
  const std::string text = "abcdefghij";
  for (bool formatted : {true, false}) {
    SCOPED_TRACE(formatted ? "formatted" : "unformatted");
    // An unformatted sequential file begins with its marker byte.
    sparse_file(path("edge.dat"), kStart, formatted ? "head" : "\xfd");
    OpenRequest req;
    req.file = "edge.dat";
    req.position = "APPEND";
    if (!formatted) req.form = "UNFORMATTED";
    ASSERT_EQ(0, open_with(req));
    int first_failure = 0;
    for (int i = 1; i <= kWrites; ++i) {
      std::int32_t status = 0;
      if (formatted) {
        status = write_record(3, text);
      } else {
        status = nv_otunf(3, nullptr);
        if (status == 0) status = nv_otbytes(text.data(), static_cast<std::int32_t>(text.size()));
        std::int32_t end = nv_otdnf();
        if (status == 0) status = end;
      }
      if (status != 0 && first_failure == 0) first_failure = i;
      if (first_failure != 0) {
        ASSERT_EQ(nv::kStatusSeekFailed, status) << "WRITE " << i;
      }
    }
    EXPECT_EQ(0, close_with(3));
    EXPECT_EQ(kMaxFileBytes, size_of(path("edge.dat")));
    if (formatted) {
      // Eight records of 12 bytes fit in 100; the ninth gives its first 4 bytes.
      EXPECT_EQ(9, first_failure);
      int fd = ::open(path("edge.dat").c_str(), O_RDONLY);
      std::string tail(100, '?');
      EXPECT_EQ(100, ::pread(fd, tail.data(), tail.size(), kStart));
      ::close(fd);
      std::string expected;
      while (expected.size() < 100) expected += text + "\r\n";
      EXPECT_BYTES_EQ(expected.substr(0, 100), tail);
    } else {
      EXPECT_GT(first_failure, 1);
    }
  }
}

// A direct record past the limit is refused before anything is filled or written; reading
// one is an end of file like any record past the last.
TEST_F(FileLimits, DirectRecordsPastTheLimit) {
  constexpr std::int32_t kRecl = 100;
  OpenRequest req;
  req.file = "d.dat";
  req.access = "DIRECT";
  req.form = "FORMATTED";
  req.recl = kRecl;
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_record(3, 1, "one"));
  struct Case {
    const char* label;
    std::int32_t record;
  };
  const Case cases[] = {
      {"first record past the limit", static_cast<std::int32_t>(kMaxFileBytes / kRecl)},
      {"offset past 4 GiB", 50000000},
      {"the largest record number", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nv::kStatusSeekFailed, put_record(3, c.record, "far"));
    std::int32_t status = 0;
    get_record(3, c.record, 3, &status);
    EXPECT_EQ(nv::kStatusEof, status);
  }
  std::int32_t status = 0;
  EXPECT_EQ("one", get_record(3, 1, 3, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, close_with(3));
  EXPECT_EQ(2 * kRecl, size_of(path("d.dat")));  // the header record and record 1
}

}  // namespace
}  // namespace nvtest
