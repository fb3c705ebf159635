// Direct access: record length rules, the header record of a new file and its check when
// the file is opened again, headerless files, and records that come back as written.
#include <cstdio>

#include "open_call.h"

namespace nvtest {
namespace {

// Opens, writes, closes and reopens direct-access files and compares both the status and the exact
// bytes on disk. The tests build an OPEN request with direct, move records with put_record and
// get_record, and look at the unit's fcb in between for the record length, record count and buffer
// size. A file with a header keeps its record length in a first record of its own, so record n
// starts at byte n times the length; without a header it starts at (n - 1) times the length. File
// bytes are compared after CLOSE, when buffered records have been written out.
class OpenDirect : public UnitsFixture {};

// An empty recl leaves RECL= out of the OPEN, which is different from passing 0. An empty form is
// left out too, and direct access then defaults to unformatted.
OpenRequest direct(const std::string& file, std::optional<std::int32_t> recl,
                   const std::string& form = "") {
  OpenRequest s;
  s.file = file;
  s.access = "DIRECT";
  s.recl = recl;
  s.form = form;
  return s;
}

struct Refusal {
  const char* label;
  OpenRequest req;
  std::int32_t status;
};

TEST_F(OpenDirect, RecordLengthAndPositionRules) {
  OpenRequest append = direct("a.dat", 10);
  append.position = "APPEND";
  OpenRequest huge = direct("h.dat", 32768);
  OpenRequest transparent_recl;
  transparent_recl.file = "t.dat";
  // The access value is a single NUL character. It is built with a count because the literal "\0"
  // would give an empty string, which open_with passes on as an absent specifier.
  transparent_recl.access = std::string(1, '\0');
  transparent_recl.recl = 4;
  const Refusal cases[] = {
      {"no RECL", direct("n.dat", std::nullopt), 0x4060},
      {"RECL 0", direct("z.dat", 0), 0x4060},
      {"negative RECL", direct("m.dat", -5), 0x4060},
      {"APPEND", append, 202},
      {"record too long", huge, 0x4099},
      {"transparent RECL other than 1", transparent_recl, 0x4097},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    // Besides the status, a refused OPEN must leave unit 3 unconnected; the next case uses the
    // same unit and would otherwise start from a leftover connection.
    EXPECT_EQ(c.status, open_with(c.req));
    EXPECT_FALSE(connected(3));
  }
}

TEST_F(OpenDirect, HeaderedRoundTrip) {
  ASSERT_EQ(0, open_with(direct("f.dat", 10, "FORMATTED")));
  EXPECT_EQ(0, put_record(3, 1, "first"));
  // Record 2 is skipped on purpose, and 9 characters go into a record of 10, so both the gap and
  // the tail must be filled with blanks.
  EXPECT_EQ(0, put_record(3, 3, "third rec"));
  EXPECT_EQ(0, close_with(3));
  // Header record: F8 + 3, the length low byte first, blanks; missing record 2 is blanks.
  EXPECT_BYTES_EQ(
      std::string("\xFB\x0A\x00       ", 10) + "first     " + "          " + "third rec ",
      contents("f.dat"));

  // Opened again without RECL=, the header gives the length.
  ASSERT_EQ(0, open_with(direct("f.dat", std::nullopt, "FORMATTED")));
  nv::Fcb f = fcb_of(3);
  EXPECT_EQ(10, f.record_length);
  // file_size counts records, not bytes, and leaves the header out: 40 bytes / 10 - 1 = 3. The
  // buffer of 8190 holds 819 whole records of 10.
  EXPECT_EQ(3, f.file_size);
  EXPECT_EQ(8190, f.buffer_size);
  EXPECT_BYTES_EQ("third rec ", get_record(3, 3, 10));
  EXPECT_BYTES_EQ("first     ", get_record(3, 1, 10));
  std::int32_t status = 0;
  // Record 4 is one past the last, so even a single byte cannot be read and the status is -1.
  get_record(3, 4, 1, &status);
  EXPECT_EQ(-1, status);
  EXPECT_EQ(0, close_with(3));

  // With the same RECL= it opens; with another it is refused and the file stays.
  EXPECT_EQ(0, open_with(direct("f.dat", 10, "FORMATTED")));
  EXPECT_EQ(0, close_with(3));
  EXPECT_EQ(0x4097, open_with(direct("f.dat", 12, "FORMATTED")));
  // The size is still the header plus three records, 4 * 10, so the refused OPEN neither cut nor
  // extended the file.
  EXPECT_EQ(40u, contents("f.dat").size());
}

struct HeaderCase {
  std::int32_t recl;
  const char* form;
  std::string header;
};

// The header fills one whole record, so its form depends on the length. Lengths 1 and 2 fit in the
// code byte itself (F8 + 1, F8 + 2), while longer ones use two more bytes, low byte first: 300 is
// 0x012C, stored as 2C 01. The rest is blanks for formatted files and zeros for unformatted ones,
// here 300 - 3 = 297 of them. Strings holding zeros need an explicit size.
TEST_F(OpenDirect, HeaderBytesOfNewFiles) {
  const HeaderCase cases[] = {
      {1, "FORMATTED", "\xF9"},
      {2, "FORMATTED", "\xFA "},
      {3, "FORMATTED", std::string("\xFB\x03\x00", 3)},
      {4, "", std::string("\xF7\x04\x00\x00", 4)},
      {300, "", std::string("\xF7\x2C\x01", 3) + std::string(297, '\0')},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.recl);
    // The file of the previous case has a header with another length, which would be checked
    // against the new RECL instead of a new header being written. On the first pass there is
    // nothing to remove, and the result is ignored.
    std::remove(path("h.dat").c_str());
    ASSERT_EQ(0, open_with(direct("h.dat", c.recl, c.form)));
    EXPECT_EQ(0, close_with(3));
    EXPECT_BYTES_EQ(c.header, contents("h.dat"));
    // And it is taken back without RECL=.
    ASSERT_EQ(0, open_with(direct("h.dat", std::nullopt, c.form)));
    EXPECT_EQ(c.recl, fcb_of(3).record_length);
    EXPECT_EQ(0, fcb_of(3).file_size);
    EXPECT_EQ(0, close_with(3));
  }
}

struct BadHeader {
  const char* label;
  std::string bytes;
  std::optional<std::int32_t> recl;
  const char* form;
  std::int32_t status;
};

// The header is checked against FORM first of all by its code byte, then for its length. A stored
// length of 4 against RECL 5 gives 0x4097, the status for a mismatch, while FF FF means 65535 and
// gives 0x4099, the same status as a RECL of 32768.
TEST_F(OpenDirect, HeadersThatDoNotFit) {
  const BadHeader cases[] = {
      {"unformatted header opened formatted", std::string("\xF7\x04\x00\x00", 4), std::nullopt,
       "FORMATTED", 0x4086},
      {"formatted header opened unformatted", std::string("\xFB\x04\x00 ", 4), std::nullopt, "",
       0x4086},
      {"not a header at all", "hello world", std::nullopt, "FORMATTED", 0x4086},
      {"length code 0", std::string("\xF8\x00\x00\x00", 4), std::nullopt, "FORMATTED", 0x4086},
      {"long code cut short", "\xFB\x04", std::nullopt, "FORMATTED", 0x4086},
      {"length differs from RECL", std::string("\xFB\x04\x00 ", 4), 5, "FORMATTED", 0x4097},
      {"length from the header too long", "\xFB\xFF\xFF", std::nullopt, "FORMATTED", 0x4099},
  };
  for (const BadHeader& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("bad.dat"), c.bytes);
    EXPECT_EQ(c.status, open_with(direct("bad.dat", c.recl, c.form)));
    EXPECT_FALSE(connected(3));
    // An existing file that fails the check must keep its bytes, since it may not be a
    // direct-access file at all.
    EXPECT_BYTES_EQ(c.bytes, contents("bad.dat"));
  }
}

TEST_F(OpenDirect, HeaderlessRoundTrip) {
  // The flag is read when a file is opened, so it has to be set before the first OPEN. With no
  // header to take a length from, RECL= becomes necessary on each OPEN of such a file.
  nv::nv_no_head_flag = 1;
  EXPECT_EQ(0x4060, open_with(direct("n.dat", std::nullopt)));
  ASSERT_EQ(0, open_with(direct("n.dat", 4)));
  EXPECT_EQ(nv::kDirectAccess | nv::kDirectNoHeader, fcb_of(3).direct_flag);
  // Record 2 goes first, so it lands at byte 4 while record 1 does not exist yet; writing record 1
  // afterwards must fill bytes 0 to 3 and leave record 2 alone.
  EXPECT_EQ(0, put_record(3, 2, std::string("\x01\x02\x03\x04", 4)));
  EXPECT_EQ(0, put_record(3, 1, "abcd"));
  EXPECT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(std::string("abcd\x01\x02\x03\x04", 8), contents("n.dat"));

  ASSERT_EQ(0, open_with(direct("n.dat", 4)));
  // No header is subtracted here: 8 bytes / 4 gives 2 records.
  EXPECT_EQ(2, fcb_of(3).file_size);
  EXPECT_BYTES_EQ(std::string("\x01\x02\x03\x04", 4), get_record(3, 2, 4));
  EXPECT_BYTES_EQ("abcd", get_record(3, 1, 4));
  EXPECT_EQ(0, close_with(3));
}

// A record written again with shorter data is blanks (formatted) or zeros after it, whatever
// the record held and wherever the window stood: in the window still being written, loaded
// by a read, or not loaded since the file was opened again.
TEST_F(OpenDirect, ShorterRewriteClearsTheRestOfTheRecord) {
  // Says what happens between filling the records and rewriting one. kWritten has no branch of its
  // own below, because the rewrite then simply follows the two writes.
  enum class Before { kWritten, kRead, kReopened };
  struct Case {
    const char* label;
    std::int32_t recl;
    const char* form;
    Before before;
  };
  const Case cases[] = {
      {"RECL 10 rewritten at once", 10, "FORMATTED", Before::kWritten},
      {"RECL 10 after a read", 10, "FORMATTED", Before::kRead},
      {"RECL 10 reopened", 10, "FORMATTED", Before::kReopened},
      {"RECL 300 rewritten at once", 300, "FORMATTED", Before::kWritten},
      {"RECL 300 after a read", 300, "FORMATTED", Before::kRead},
      {"RECL 300 reopened", 300, "FORMATTED", Before::kReopened},
      {"unformatted RECL 10 after a read", 10, "UNFORMATTED", Before::kRead},
      {"unformatted RECL 300 reopened", 300, "UNFORMATTED", Before::kReopened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(path("r.dat").c_str());
    const char fill = std::string(c.form) == "FORMATTED" ? ' ' : '\0';
    // The old contents are neither blank nor zero, so a byte that was not cleared shows up with
    // either fill.
    const std::string old_record(static_cast<std::size_t>(c.recl), '1');
    const std::string rewritten = "xy" + std::string(static_cast<std::size_t>(c.recl) - 2, fill);
    ASSERT_EQ(0, open_with(direct("r.dat", c.recl, c.form)));
    ASSERT_EQ(0, put_record(3, 1, old_record));
    ASSERT_EQ(0, put_record(3, 2, old_record));
    if (c.before == Before::kReopened) {
      ASSERT_EQ(0, close_with(3));
      ASSERT_EQ(0, open_with(direct("r.dat", c.recl, c.form)));
    } else if (c.before == Before::kRead) {
      EXPECT_BYTES_EQ(old_record, get_record(3, 2, c.recl));
    }
    ASSERT_EQ(0, put_record(3, 2, "xy"));
    EXPECT_BYTES_EQ(rewritten, get_record(3, 2, c.recl));
    EXPECT_BYTES_EQ(old_record, get_record(3, 1, c.recl));  // its neighbour is untouched
    ASSERT_EQ(0, close_with(3));
    std::string file = contents("r.dat");
    // Header, record 1 and record 2 make 3 * recl bytes. The comparison after it starts at recl to
    // step over the header, and confirms on disk what the reads saw in the buffer.
    ASSERT_EQ(static_cast<std::size_t>(3 * c.recl), file.size());
    EXPECT_BYTES_EQ(old_record + rewritten, file.substr(static_cast<std::size_t>(c.recl)));
  }
}

// A buffer-size argument below one record still gives a window of a whole record.
TEST_F(OpenDirect, BufferSmallerThanARecord) {
  OpenRequest req = direct("s.dat", 100, "FORMATTED");
  req.buffer = 30;
  ASSERT_EQ(0, open_with(req));
  EXPECT_EQ(100, fcb_of(3).buffer_size);
  // With room for one record, going from record 2 back to record 1 forces the window to move and
  // write out what it held. The expected file is three blocks of 100: 3 + 97, 5 + 95 and 6 + 94.
  EXPECT_EQ(0, put_record(3, 2, "second"));
  EXPECT_EQ(0, put_record(3, 1, "first"));
  EXPECT_EQ(0, close_with(3));
  std::string expected = std::string("\xFB\x64\x00", 3) + std::string(97, ' ') + "first" +
                         std::string(95, ' ') + "second" + std::string(94, ' ');
  EXPECT_BYTES_EQ(expected, contents("s.dat"));
}

TEST_F(OpenDirect, BufferHoldsWholeShortRecords) {
  // Short records get the largest multiple of their length that fits in 8192: 819 * 10 = 8190, 64
  // * 128 = 8192, 1170 * 7 = 8190. The lengths 129 and 5000 get a buffer of exactly one record, so
  // 128 and 129 sit on the two sides of the switch.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {10, 8190}, {128, 8192}, {7, 8190}, {129, 129}, {5000, 5000}};
  for (auto [recl, size] : cases) {
    SCOPED_TRACE(recl);
    // Without this, the header left by the previous length would make the OPEN fail with a length
    // mismatch.
    std::remove(path("b.dat").c_str());
    ASSERT_EQ(0, open_with(direct("b.dat", recl)));
    EXPECT_EQ(size, fcb_of(3).buffer_size);
    EXPECT_EQ(0, close_with(3));
  }
}

}  // namespace
}  // namespace nvtest
