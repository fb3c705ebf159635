// Files beyond 2 GiB: sequential records, direct records, transparent bytes and BACKSPACE at
// offsets past the signed and unsigned 32-bit ranges. Every file is sparse: only the bytes
// a test places or writes take disk room.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "statements_call.h"

namespace nvtest {
namespace {

class LargeFiles : public UnitsFixture {};

constexpr std::int64_t kGiB = 1ll << 30;
constexpr std::int64_t kTwo31 = 1ll << 31;
constexpr std::int64_t kTwo32 = 1ll << 32;

// A sparse file of the given size, with a few bytes of its own at the start.
void sparse_file(const std::string& path, std::int64_t size, const std::string& head = "") {
  write_file(path, head);
  ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(size)));
}

void place(const std::string& path, std::int64_t at, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
            ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)));
  ::close(fd);
}

std::string bytes_at(const std::string& path, std::int64_t at, std::size_t n) {
  std::string out(n, '\0');
  int fd = ::open(path.c_str(), O_RDONLY);
  ssize_t got = fd < 0 ? -1 : ::pread(fd, out.data(), n, static_cast<off_t>(at));
  if (fd >= 0) ::close(fd);
  out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return out;
}

std::int64_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::int32_t open_append(const std::string& file, const std::string& form = "") {
  OpenRequest req;
  req.file = file;
  req.position = "APPEND";
  req.form = form;
  return open_with(req);
}

// Records appended at the edges of the 32-bit ranges and far past them land at the file's
// end, and read back after BACKSPACE; the file is as long as its records make it.
TEST_F(LargeFiles, SequentialRecordsWrittenAndReadBackFarOn) {
  const std::int64_t offsets[] = {kTwo31 - 1, kTwo31, kTwo32 + 7, 5 * kGiB};
  for (std::int64_t at : offsets) {
    SCOPED_TRACE(at);
    sparse_file(path("log.txt"), at);
    place(path("log.txt"), at - 1, "\n");  // the gap before is one record
    ASSERT_EQ(0, open_append("log.txt"));
    EXPECT_EQ("APPEND", inquire_unit(3).position);
    ASSERT_EQ(0, write_record(3, "first record"));
    ASSERT_EQ(0, write_record(3, "second"));
    ASSERT_EQ(0, close_with(3));
    EXPECT_BYTES_EQ("\nfirst record\r\nsecond\r\n", bytes_at(path("log.txt"), at - 1, 40));
    EXPECT_EQ(at + 22, size_of(path("log.txt")));

    ASSERT_EQ(0, open_append("log.txt"));
    ASSERT_EQ(0, nv_backspace(3));
    ASSERT_EQ(0, nv_backspace(3));
    EXPECT_EQ("ASIS", inquire_unit(3).position);
    std::string text;
    EXPECT_EQ(0, read_record(3, &text));
    EXPECT_EQ("first record", text);
    EXPECT_EQ(0, read_record(3, &text));
    EXPECT_EQ("second", text);
    EXPECT_EQ(nv::kStatusEof, read_record(3, &text));
    // After the end of file a step back goes before it, and a record replaces "second".
    ASSERT_EQ(0, nv_backspace(3));
    ASSERT_EQ(0, nv_backspace(3));
    ASSERT_EQ(0, write_record(3, "2nd"));
    ASSERT_EQ(0, close_with(3));
    EXPECT_BYTES_EQ("first record\r\n2nd\r\n", bytes_at(path("log.txt"), at, 40));
    EXPECT_EQ(at + 19, size_of(path("log.txt")));
  }
}

// Records of a few thousand bytes on both sides of 2^31: each step back refills windows
// that begin below 2^31 while the position is above it, and the records read back whole.
TEST_F(LargeFiles, BackspaceAcrossTwoToTheThirtyOne) {
  constexpr int kRecords = 6;
  constexpr std::size_t kLength = 3000;
  const std::int64_t start = kTwo31 - 2 * static_cast<std::int64_t>(kLength) - 500;
  sparse_file(path("big.txt"), start);
  place(path("big.txt"), start - 1, "\n");
  ASSERT_EQ(0, open_append("big.txt"));
  auto record = [&](int i) { return std::string(kLength, static_cast<char>('a' + i)); };
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(0, write_record(3, record(i)));
  for (int i = kRecords - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(0, nv_backspace(3));
    std::string text;
    ASSERT_EQ(0, read_record(3, &text));
    EXPECT_EQ(record(i).substr(0, kRecordRoom), text);
    ASSERT_EQ(0, nv_backspace(3));
  }
  ASSERT_EQ(0, close_with(3));
  EXPECT_EQ(start + kRecords * static_cast<std::int64_t>(kLength + 2), size_of(path("big.txt")));
  // The third record lies across 2^31.
  EXPECT_BYTES_EQ(record(2).substr(0, 10),
                  bytes_at(path("big.txt"), start + 2 * (kLength + 2), 10));
  EXPECT_EQ(std::string(2, 'c'), bytes_at(path("big.txt"), kTwo31 - 1, 2));
}

// A headered direct file of RECL=100 that already holds records up to past 5 GiB: records
// across 2^31, past 2^32 and near the end are written and read back, and the record after
// the last one extends the file by one record.
TEST_F(LargeFiles, DirectRecordsFarOn) {
  constexpr std::int32_t kRecl = 100;
  constexpr std::int32_t kRecords = 53687092;  // the last one at about 5 GiB
  OpenRequest req;
  req.file = "d.dat";
  req.access = "DIRECT";
  req.form = "FORMATTED";
  req.recl = kRecl;
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_record(3, 1, "one"));
  ASSERT_EQ(0, close_with(3));
  const std::int64_t bytes = static_cast<std::int64_t>(kRecl) * (kRecords + 1);
  ASSERT_EQ(0, ::truncate(path("d.dat").c_str(), static_cast<off_t>(bytes)));
  ASSERT_EQ(0, open_with(req));
  const std::int32_t records[] = {21474836, 42949673, kRecords, kRecords + 1};
  for (std::int32_t r : records) {
    SCOPED_TRACE(r);
    const std::string text = "far " + std::to_string(r);
    ASSERT_EQ(0, put_record(3, r, text));
    std::int32_t status = -7;
    EXPECT_EQ(text, get_record(3, r, static_cast<int>(text.size()), &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(r + 1, inquire_unit(3).nextrec);
  }
  std::int32_t status = 0;
  EXPECT_EQ("one", get_record(3, 1, 3, &status));
  ASSERT_EQ(0, close_with(3));
  EXPECT_EQ(bytes + kRecl, size_of(path("d.dat")));
  for (std::int32_t r : records) {
    SCOPED_TRACE(r);
    std::string text = "far " + std::to_string(r);
    text.resize(kRecl, ' ');
    EXPECT_BYTES_EQ(text, bytes_at(path("d.dat"), static_cast<std::int64_t>(r) * kRecl, kRecl));
  }
  // Record 21474836 lies across 2^31: its offset is computed in 64 bits.
  EXPECT_EQ(kTwo31 - 48, 21474836ll * kRecl);
}

std::int32_t unformatted_record(std::int32_t unit, std::int32_t rec, std::string* bytes,
                                bool write) {
  std::int32_t status = write ? nv_otunf(unit, &rec) : nv_inunf(unit, &rec);
  auto n = static_cast<std::int32_t>(bytes->size());
  if (status == 0) status = write ? nv_otbytes(bytes->data(), n) : nv_inbytes(bytes->data(), n);
  std::int32_t end = write ? nv_otdnf() : nv_indnf();
  return status != 0 ? status : end;
}

// REC=2147483647, the largest record number, of a long record: an offset of 16 TB, in a
// file that holds every record before it without their bytes.
TEST_F(LargeFiles, TheLargestRecordNumberOfALongRecord) {
  constexpr std::int32_t kRecl = 8000;
  constexpr std::int32_t kLast = 0x7FFFFFFF;
  OpenRequest req;
  req.file = "u.dat";
  req.access = "DIRECT";
  req.recl = kRecl;
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, close_with(3));
  const std::int64_t bytes =
      static_cast<std::int64_t>(kRecl) * (static_cast<std::int64_t>(kLast) + 1);
  if (::truncate(path("u.dat").c_str(), static_cast<off_t>(bytes)) != 0) {
    GTEST_SKIP() << "the file system keeps no file of " << bytes << " bytes";
  }
  ASSERT_EQ(0, open_with(req));
  std::string out = "the last record";
  ASSERT_EQ(0, unformatted_record(3, kLast, &out, true));
  std::string in(out.size(), '?');
  ASSERT_EQ(0, unformatted_record(3, kLast, &in, false));
  EXPECT_EQ(out, in);
  ASSERT_EQ(0, close_with(3));
  EXPECT_EQ(bytes, size_of(path("u.dat")));
  EXPECT_BYTES_EQ(out + std::string(5, '\0'),
                  bytes_at(path("u.dat"), static_cast<std::int64_t>(kLast) * kRecl, 20));
}

// A record past what the file system keeps is refused at once with the positioning status:
// nothing is filled, the file stays as it was.
TEST_F(LargeFiles, DirectRecordPastTheFileSystemsLimit) {
  constexpr std::int32_t kRecl = 32767;
  constexpr std::int32_t kLast = 0x7FFFFFFF;
  const std::int64_t offset = static_cast<std::int64_t>(kRecl) * kLast;
  write_file(path("probe"), "");
  int fd = ::open(path("probe").c_str(), O_RDONLY);
  bool refused = ::lseek(fd, static_cast<off_t>(offset + kRecl), SEEK_SET) < 0;
  ::close(fd);
  if (!refused) GTEST_SKIP() << "the file system keeps files of " << offset << " bytes";
  for (const char* form : {"FORMATTED", "UNFORMATTED"}) {
    SCOPED_TRACE(form);
    OpenRequest req;
    req.file = "far.dat";
    req.status = "REPLACE";
    req.access = "DIRECT";
    req.form = form;
    req.recl = kRecl;
    ASSERT_EQ(0, open_with(req));
    EXPECT_EQ(nv::kStatusSeekFailed, put_record(3, kLast, "x"));
    std::int32_t status = 0;
    get_record(3, kLast, 1, &status);
    EXPECT_EQ(nv::kStatusEof, status);
    ASSERT_EQ(0, close_with(3));
    EXPECT_EQ(kRecl, size_of(path("far.dat")));  // the header record alone
  }
}

// Transparent bytes on both sides of 2^31: a READ or WRITE without REC= goes on at the byte
// after the last one the one before moved, past the 32-bit positions.
TEST_F(LargeFiles, TransparentBytesGoOnPastTwoToTheThirtyOne) {
  sparse_file(path("t.dat"), kTwo31 + 16);
  place(path("t.dat"), kTwo31 - 4, "ABCDEFGHIJ");
  OpenRequest req;
  req.file = "t.dat";
  req.access = std::string(1, '\0');
  ASSERT_EQ(0, open_with(req));
  auto read4 = [](const std::int32_t* rec, std::string* text) {
    char room[4];
    std::int32_t status = nv_intzf(3, fmt_data(), fmt_size(), rec, 0, 0);
    if (status == 0) status = nv_inchr(room, 4, 1);
    std::int32_t end = nv_indnf();
    *text = std::string(room, 4);
    return status != 0 ? status : end;
  };
  auto write3 = [](const std::int32_t* rec, const char* text) {
    std::int32_t status = nv_ontzf(3, fmt_data(), fmt_size(), rec, 0, 0);
    if (status == 0) status = nv_otchr(text, 3, 1);
    std::int32_t end = nv_otdnf();
    return status != 0 ? status : end;
  };
  const std::int32_t first = static_cast<std::int32_t>(kTwo31 - 3);  // byte offset 2^31 - 4
  std::string text;
  ASSERT_EQ(0, read4(&first, &text));
  EXPECT_EQ("ABCD", text);
  ASSERT_EQ(0, read4(nullptr, &text));
  EXPECT_EQ("EFGH", text);
  EXPECT_EQ(-7, inquire_unit(3).nextrec);  // past the 32-bit NEXTREC=: undefined
  const std::int32_t last = 0x7FFFFFFF;    // byte offset 2^31 - 2
  ASSERT_EQ(0, write3(&last, "xyz"));
  ASSERT_EQ(0, write3(nullptr, "uvw"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("ABxyzuvwIJ", bytes_at(path("t.dat"), kTwo31 - 4, 10));
  EXPECT_EQ(kTwo31 + 16, size_of(path("t.dat")));
}

// A statement that moves 2 GiB and more: its byte count, kept in 32 bits as the record
// column, wraps without overflow, and a transparent unit's next statement still goes on at the
// byte after the last one moved. The count is set as if the bytes had moved, so that none
// has to be written.
TEST_F(LargeFiles, StatementsMovingTwoGiBAndMore) {
  OpenRequest req;
  req.file = "s.dat";
  req.form = "UNFORMATTED";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, with_unit(3, [](nv::Fcb* f) {
              nv::nv_set_write_mode();
              f->record_pos = INT32_MAX - 2;
              nv::nv_put_n_d(reinterpret_cast<const std::uint8_t*>("12345678"), 8);
              nv::nv_put_byte('9');
              EXPECT_EQ(INT32_MIN + 6, f->record_pos);
            }));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(
      "\xfd"
      "123456789",
      bytes_at(path("s.dat"), 0, 20));
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, with_unit(3, [](nv::Fcb* f) {
              nv::nv_set_read_mode();
              f->record_pos = INT32_MAX - 2;
              std::uint8_t in[8] = {};
              nv::nv_get_n_d(in, 8);
              EXPECT_EQ("12345678", std::string(reinterpret_cast<char*>(in), 8));
              EXPECT_EQ('9', nv::nv_get_byte());
              EXPECT_EQ(INT32_MIN + 6, f->record_pos);
            }));
  ASSERT_EQ(0, close_with(3));

  sparse_file(path("t.dat"), kTwo31 + 16);
  place(path("t.dat"), kTwo31 + 5, "Q");
  OpenRequest transparent;
  transparent.file = "t.dat";
  transparent.access = std::string(1, '\0');
  ASSERT_EQ(0, open_with(transparent));
  const std::int32_t first = 1;
  ASSERT_EQ(0, nv_intzf(3, fmt_data(), fmt_size(), &first, 0, 0));
  nv::nv_curfcb->record_pos = static_cast<std::int32_t>(INT32_MIN + 5);  // 2^31 + 5 bytes
  ASSERT_EQ(0, nv_indnf());
  char got = '?';
  std::int32_t status = nv_intzf(3, fmt_data(), fmt_size(), nullptr, 0, 0);
  if (status == 0) status = nv_inchr(&got, 1, 1);
  std::int32_t end = nv_indnf();
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, end);
  EXPECT_EQ('Q', got);
  ASSERT_EQ(0, close_with(3));
}

// The run-time's own limit, 2^62 bytes: the WRITE whose record would carry the file past it
// fails there, and so does every later one, whatever the file system keeps (no file system
// here reaches it, so the unit is put near it as if that much had been written).
TEST_F(LargeFiles, TheWriteThatPassesTheRunTimesLimitFails) {
  for (bool formatted : {true, false}) {
    SCOPED_TRACE(formatted ? "formatted" : "unformatted");
    OpenRequest req;
    req.file = "edge.dat";
    req.status = "REPLACE";
    if (!formatted) req.form = "UNFORMATTED";
    ASSERT_EQ(0, open_with(req));
    ASSERT_EQ(0, with_unit(3, [](nv::Fcb* f) {
                nv::nv_write_buffer();
                f->buffer_base = nv::kMaxFilePosition - 4;
                f->buffer_pos = 0;
                f->buffer_end = 0;
              }));
    const std::string text = "abcdef";
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      std::int32_t status = 0;
      if (formatted) {
        status = write_record(3, text);
      } else {
        status = nv_otunf(3, nullptr);
        if (status == 0) status = nv_otbytes(text.data(), static_cast<std::int32_t>(text.size()));
        std::int32_t end = nv_otdnf();
        if (status == 0) status = end;
      }
      EXPECT_EQ(nv::kStatusSeekFailed, status);
    }
    EXPECT_EQ(0, close_with(3));
  }
}

// OPEN takes files of every kind past 4 GiB, and puts an APPEND at their end.
TEST_F(LargeFiles, OpenTakesFilesPastFourGiB) {
  struct Case {
    const char* label;
    std::string access;
    std::string form;
    std::string head;
  };
  const Case cases[] = {
      {"formatted sequential", "", "", "head\r\n"},
      {"unformatted sequential", "", "UNFORMATTED", "\xfd"},
      {"transparent", std::string(1, '\0'), "", "head"},
  };
  const std::int64_t size = 5 * kGiB + 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sparse_file(path("big.dat"), size, c.head);
    OpenRequest req;
    req.file = "big.dat";
    req.access = c.access;
    req.form = c.form;
    req.position = "APPEND";
    ASSERT_EQ(0, open_with(req));
    EXPECT_EQ(size, fcb_of(3).buffer_base + fcb_of(3).buffer_pos);
    EXPECT_EQ(0, put_bytes(3, "tail"));
    ASSERT_EQ(0, close_with(3));
    EXPECT_EQ(size + 4, size_of(path("big.dat")));
    EXPECT_EQ("tail", bytes_at(path("big.dat"), size, 4));
    EXPECT_EQ(c.head, bytes_at(path("big.dat"), 0, c.head.size()));
  }
}

}  // namespace
}  // namespace nvtest
