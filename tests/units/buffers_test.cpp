// Unit buffers and record layout on real files: window writes, truncation when writing
// follows reading, input record ends, stepping back, and record bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "buffers_fixture.h"

namespace nv {
namespace {

class BufferFile : public ::testing::Test {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
  std::string path(const char* name = "data.txt") const { return dir_.file(name); }
  std::string contents(const char* name = "data.txt") const {
    return nvtest::read_file(path(name)).value_or("<missing>");
  }
  nvtest::TempDir dir_;
};

TEST_F(BufferFile, DiskRecordsGoOutOneWindowAtATime) {
  unitfix::connect_file(2, path());
  std::string expected;
  std::string line(98, 'x');
  std::uint32_t writes = os_call_count(Fault::kWrite);
  for (int i = 0; i < 100; ++i) {
    line[0] = static_cast<char>('A' + i % 26);
    ASSERT_EQ(unitfix::write_texts(2, {line}), 0);
    expected += line + "\r\n";
  }
  ASSERT_GT(expected.size(), 8192u);
  EXPECT_EQ(os_call_count(Fault::kWrite) - writes, 1u);
  EXPECT_BYTES_EQ(expected.substr(0, 8192), contents());
  unitfix::write_out(2);
  EXPECT_EQ(os_call_count(Fault::kWrite) - writes, 2u);
  EXPECT_BYTES_EQ(expected, contents());
}

TEST_F(BufferFile, ARecordLongerThanSeveralWindows) {
  unitfix::connect_file(2, path());
  std::string text(20000, 'q');
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(unitfix::write_texts(2, {"<", text, ">"}), 0);
  unitfix::write_out(2);
  EXPECT_BYTES_EQ("<" + text + ">\r\n", contents());
}

TEST_F(BufferFile, WritingAfterReadingCutsTheFileThere) {
  nvtest::write_file(path(), "first\r\nsecond\r\nthird\r\n");
  unitfix::connect_file(3, path());
  auto r = unitfix::read_record(3);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.text, "first");
  ASSERT_EQ(unitfix::write_texts(3, {"new"}), 0);
  EXPECT_BYTES_EQ("first\r\n", contents());  // cut at once, the new record still buffered
  unitfix::write_out(3);
  EXPECT_BYTES_EQ("first\r\nnew\r\n", contents());
}

TEST_F(BufferFile, InputRecordEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> records;  // then end of file
  };
  const Case cases[] = {
      {"crlf", "5\r\n7\r\n9\r\n", {"5", "7", "9"}},
      {"last without CRLF", "5\r\n7\r\n9", {"5", "7", "9"}},
      {"line feeds only", "5\n7\n9\n", {"5", "7", "9"}},
      {"line feeds, last without one", "5\n7", {"5", "7"}},
      {"empty LF lines", "\n\nx\n", {"", "", "x"}},
      {"CR LF then LF", "ab\r\n\ncd\r\n", {"ab", "", "cd"}},
      {"all three mixed", "a\nb\r\nc\rd\n", {"a", "b", "c", "d"}},
      {"lone CR ends the record alone", "ab\rcd\r\n", {"ab", "cd"}},
      {"CR-only lines", "5\r7\r9\r", {"5", "7", "9"}},
      {"CR then CR LF", "ab\r\r\ncd\r\n", {"ab", "", "cd"}},
      {"LF CR", "ab\n\rcd\r", {"ab", "", "cd"}},
      {"Ctrl-Z ends the data",
       std::string("12\r\n\x1a"
                   "34\r\n"),
       {"12"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"empty file", "", {}},
      {"CR at the very end", "5\r", {"5"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "in" + std::to_string(n++);
    nvtest::write_file(path(name.c_str()), c.bytes);
    std::int32_t unit = 10 + n;
    unitfix::connect_file(unit, path(name.c_str()));
    for (const std::string& expected : c.records) {
      auto r = unitfix::read_record(unit);
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_BYTES_EQ(expected, r.text);
    }
    EXPECT_EQ(unitfix::read_record(unit).status, kStatusEof) << c.name;
    EXPECT_EQ(unitfix::read_record(unit).status, kStatusEof) << c.name << " (again)";
  }
}

TEST_F(BufferFile, RecordBookkeepingForTheReport) {
  nvtest::write_file(path(), "abc\r\nxy 5\r\n");
  Fcb* f = unitfix::connect_file(3, path());
  auto first = unitfix::read_record(3);
  EXPECT_EQ(first.text, "abc");
  EXPECT_EQ(f->record_number, 1);
  EXPECT_EQ(f->record_pos, 0);
  // A syntax-class failure after two characters of the second record keeps that column for
  // the report, and the record is still finished.
  ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
  nv_get_fmt_byte();
  nv_get_fmt_byte();
  EXPECT_EQ(f->record_pos, 2);
  EXPECT_EQ(f->record_length, kRecordLengthUnknown);
  nv_set_iostat(0x5870);
  EXPECT_EQ(nv_indnf(), 0x5870);
  EXPECT_EQ(nv_err_fcb, f);
  EXPECT_EQ(nv_err_position, 2);
  EXPECT_EQ(f->record_number, 2);
  EXPECT_EQ(f->record_length, 4);  // the CR was found while skipping
  // An end of file is not of that class: the position is not taken.
  ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
  nv_err_position = -7;
  nv_get_fmt_byte();
  EXPECT_EQ(nv_indnf(), kStatusEof);
  EXPECT_EQ(nv_err_position, -7);
  EXPECT_EQ(f->record_number, 3);
}

TEST_F(BufferFile, OutputRecordBookkeeping) {
  Fcb* f = unitfix::connect_file(2, path());
  ASSERT_EQ(nv_ontzf(2, nullptr, 0, nullptr, 0, 0), 0);
  nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("hello"), 5);
  nv_put_fmt_byte('!');
  EXPECT_EQ(f->record_pos, 6);
  EXPECT_EQ(f->record_length, 6);
  EXPECT_EQ(f->record_number, 1);
  EXPECT_EQ(nv_otdnf(), 0);
  EXPECT_EQ(f->record_pos, 0);
  EXPECT_EQ(f->record_length, 0);
  ASSERT_EQ(unitfix::write_texts(2, {"x"}), 0);
  EXPECT_EQ(f->record_number, 2);
  unitfix::write_out(2);
  EXPECT_BYTES_EQ("hello!\r\nx\r\n", contents());
}

TEST_F(BufferFile, SteppingBackOverLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    int read;  // bytes taken first
    int back;  // then stepped back over
    std::int32_t result;
    int position;  // file offset of the next byte afterwards
    std::uint16_t window;
  };
  const Case cases[] = {
      {"CRLF is one step", "ab\r\ncd", 5, 2, '\r', 2, 8192},
      {"single bytes", "ab\r\ncd", 5, 1, 'c', 4, 8192},
      {"lone line feed", "ab\ncd", 4, 2, '\n', 2, 8192},
      {"across a window", "abcdefgh", 6, 3, 'd', 3, 4},
      {"to the start", "abc", 3, 3, 'a', 0, 8192},
      {"before the start", "abc", 2, 3, -1, 0, 8192},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "back" + std::to_string(n++);
    nvtest::write_file(path(name.c_str()), c.bytes);
    nv_buffer_size_default = c.window;
    Fcb* f = unitfix::connect_file(20 + n, path(name.c_str()));
    nv_curfcb = f;
    nv_set_read_mode();
    for (int i = 0; i < c.read; ++i) nv_get_byte();
    EXPECT_EQ(nv__gpvc(c.back), c.result) << c.name;
    EXPECT_EQ(f->buffer_base + f->buffer_pos, c.position) << c.name;
    EXPECT_EQ(nv_iostat, 0) << c.name;
    if (c.position < static_cast<int>(c.bytes.size())) {
      EXPECT_EQ(nv_get_byte(), static_cast<std::uint8_t>(c.bytes[c.position])) << c.name;
    }
    nv_curfcb = nullptr;
  }
}

// A unit whose window was never loaded (base -1, as OPEN's first-bytes read leaves it) has
// nothing before it: a step back finds no byte and leaves the window inside its buffer.
TEST_F(BufferFile, SteppingBackBeforeAnyWindowFindsNothing) {
  nvtest::write_file(path(), "ab\r\n");
  Fcb* f = unitfix::connect_file(2, path());
  nv_curfcb = f;
  nv_set_read_mode();
  f->buffer_base = -1;  // no window loaded: the step back once went to byte 65535 of it
  EXPECT_EQ(nv__gpvc(1), -1);
  EXPECT_EQ(nv_iostat, 0);
  EXPECT_LE(f->buffer_pos, f->buffer_size);
  EXPECT_LE(f->buffer_end, f->buffer_size);
  nv_curfcb = nullptr;
}

TEST_F(BufferFile, ReadAndWriteActionsAreEnforced) {
  Fcb* f = unitfix::connect_file(3, path());
  f->action_flags = kActionRead;
  EXPECT_EQ(unitfix::write_texts(3, {"x"}), kStatusWriteFailed);
  f->action_flags = kActionWrite;
  EXPECT_EQ(unitfix::read_record(3).status, kStatusReadFailed);
  EXPECT_BYTES_EQ("", contents());
}

TEST_F(BufferFile, FailedWriteOutEmptiesTheWindowAndReportsIt) {
  Fcb* f = unitfix::connect_file(2, path());
  ASSERT_EQ(unitfix::write_texts(2, {"lost"}), 0);
  os_fail_nth(Fault::kWrite, 1);
  nv_curfcb = f;
  EXPECT_EQ(nv_write_buffer(), 0);
  EXPECT_EQ(nv_iostat, kStatusWriteFailed);
  EXPECT_EQ(f->buffer_end, 0);
  EXPECT_EQ(f->dirty_flag, 0);
  // Writing out does not look at the status: the next window still goes out.
  nv_iostat = kStatusEof;
  f->buffer[0] = 'z';
  f->buffer_end = 1;
  f->dirty_flag = 1;
  EXPECT_EQ(nv_write_buffer(), 1);
  EXPECT_EQ(nv_iostat, kStatusEof);
  EXPECT_BYTES_EQ("z", contents());
}

std::int32_t g_written_unit;
std::string g_written;
std::int32_t record_write(std::int32_t unit, const void* data, std::int32_t count) {
  g_written_unit = unit;
  g_written.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
  return count;
}
std::int32_t failing_write(std::int32_t, const void*, std::int32_t) {
  return -1;
}
std::int32_t oversized_read(std::int32_t, void*, std::int32_t size) {
  return size + 1;
}
std::int32_t line_read(std::int32_t, void* data, std::int32_t size) {
  static const char kLine[] = "42\r\n";
  if (size < 4) return 0;
  std::memcpy(data, kLine, 4);
  return 4;
}

TEST_F(BufferFile, CallerSuppliedRoutines) {
  Fcb* f = unitfix::connect_file(4, path());
  nv_set_io_callback(4, line_read, record_write);
  EXPECT_EQ(f->device_flags & kDeviceCallback, kDeviceCallback);
  nv_set_io_callback(99, line_read, record_write);  // not connected: nothing happens
  EXPECT_EQ(fcb_of_unit(99), nullptr);
  Fcb* other = unitfix::connect_file(5, path() + ".other");
  nv_set_io_callback(65536 + 5, line_read, record_write);  // no unit, though its low bits are 5
  EXPECT_EQ(other->device_flags & kDeviceCallback, 0);
  auto r = unitfix::read_record(4);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text, "42");
  ASSERT_EQ(unitfix::write_texts(4, {"out"}), 0);
  unitfix::write_out(4);
  EXPECT_EQ(g_written_unit, 4);
  EXPECT_BYTES_EQ("out\r\n", g_written);
  EXPECT_BYTES_EQ("", contents());  // the file itself is never touched

  struct Case {
    nv_read_proc_t read;
    nv_write_proc_t write;
    bool reading;
    std::int32_t status;
  };
  const Case cases[] = {
      {nullptr, nullptr, true, kStatusNoProc},
      {nullptr, nullptr, false, kStatusNoProc},
      {nullptr, failing_write, false, kStatusWriteFailed},
      {oversized_read, nullptr, true, kStatusReadFailed},
  };
  for (const Case& c : cases) {
    nv_iostat = 0;
    f->read_proc = c.read;
    f->write_proc = c.write;
    if (c.reading) {
      f->buffer_pos = f->buffer_end = 0;
      f->eof_state = 0;
      EXPECT_EQ(unitfix::read_record(4).status, c.status);
    } else {
      // Caller-supplied units are written out at every record end.
      EXPECT_EQ(unitfix::write_texts(4, {"x"}), c.status);
    }
  }
}

// A write-out whose seek or write fails loses its window's bytes and says so at the WRITE
// that made it; the windows after it go after that window's place, never a byte before it
// (over what the file held there).
TEST_F(BufferFile, AFailedWriteOutLeavesLaterWindowsInTheirPlace) {
  constexpr std::uint16_t kWindow = 8;
  auto run = [&](const char* name, std::optional<Fault> fault) {
    Fcb* f = unitfix::connect_file(2, path(name));
    f->buffer_size = kWindow;
    std::vector<std::int32_t> statuses;
    for (const char* text : {"first", "second", "third", "fourth"}) {
      if (fault && std::strcmp(text, "second") == 0) os_fail_nth(*fault, 1);
      statuses.push_back(unitfix::write_texts(2, {text}));
    }
    if (fault) os_fail_nth(*fault, 0);
    unitfix::write_out(2);
    nv_curfcb = f;
    nv_delfcb();
    nv_curfcb = nullptr;
    return statuses;
  };
  run("clean.txt", std::nullopt);
  const std::string clean = contents("clean.txt");
  ASSERT_GT(clean.size(), 2u * kWindow);
  const struct {
    const char* name;
    Fault fault;
    std::int32_t status;
  } cases[] = {{"seek.txt", Fault::kSeek, kStatusSeekFailed},
               {"write.txt", Fault::kWrite, kStatusWriteFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> statuses = run(c.name, c.fault);
    EXPECT_EQ(std::vector<std::int32_t>({0, c.status, 0, 0}), statuses);
    // The first window and the rest of its WRITE are lost; the later records follow that
    // window's place in the file, a gap where its bytes would have been.
    std::string got = contents(c.name);
    std::size_t third = clean.find("third");
    ASSERT_NE(std::string::npos, third);
    EXPECT_BYTES_EQ(std::string(kWindow, '\0') + clean.substr(third), got);
  }
}

// A refill whose positioning failed reads nothing: the descriptor may stand anywhere, and
// its bytes would be taken for the window's.
TEST_F(BufferFile, FailedSeekBeforeARefillFailsTheRead) {
  nvtest::write_file(path(), "first\r\nsecond\r\n");
  unitfix::connect_file(2, path());
  std::uint32_t reads = os_call_count(Fault::kRead);
  os_fail_nth(Fault::kSeek, 1);
  auto r = unitfix::read_record(2);
  os_fail_nth(Fault::kSeek, 0);
  EXPECT_EQ(r.status, kStatusSeekFailed);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(os_call_count(Fault::kRead), reads);
  // The window stays where it was: the next READ takes the record the failed one missed.
  auto again = unitfix::read_record(2);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.text, "first");
}

std::int32_t g_reads;
std::int32_t one_line_then_nothing(std::int32_t, void* data, std::int32_t size) {
  static const char kLine[] = "7\r\n";
  if (g_reads++ > 0 || size < 3) return 0;
  std::memcpy(data, kLine, 3);
  return 3;
}

// A routine that returns 0 has no more data: the READ meets end of file instead of going
// round the old window for ever.
TEST_F(BufferFile, CallerSuppliedReadOfNothingIsEndOfFile) {
  unitfix::connect_file(4, path());
  nv_set_io_callback(4, one_line_then_nothing, record_write);
  g_reads = 0;
  auto first = unitfix::read_record(4);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.text, "7");
  EXPECT_EQ(unitfix::read_record(4).status, kStatusEof);
  EXPECT_EQ(g_reads, 2);
}

TEST_F(BufferFile, FlushUnitWritesTheWindowAndMovesOn) {
  Fcb* f = unitfix::connect_file(2, path());
  ASSERT_EQ(unitfix::write_texts(2, {"one"}), 0);
  EXPECT_EQ(nv_flush_unit(2), 0);
  EXPECT_BYTES_EQ("one\r\n", contents());
  EXPECT_EQ(f->buffer_base, 5);
  ASSERT_EQ(unitfix::write_texts(2, {"two"}), 0);
  EXPECT_EQ(nv_flush_unit(2), 0);
  EXPECT_BYTES_EQ("one\r\ntwo\r\n", contents());
  EXPECT_EQ(nv_flush_unit(40000), kStatusBadUnit);
  EXPECT_EQ(nv_flush_unit(9), 0);  // not connected: nothing to do
}

// Before a child process: every unit's window goes out, and each unit goes on after it; while
// a statement holds a unit nothing moves.
TEST_F(BufferFile, FlushUnitsWritesEveryWindowAndMovesOn) {
  Fcb* a = unitfix::connect_file(2, path("a.txt"));
  unitfix::connect_file(3, path("b.txt"));
  ASSERT_EQ(unitfix::write_texts(2, {"one"}), 0);
  ASSERT_EQ(unitfix::write_texts(3, {"uno"}), 0);
  ASSERT_EQ(unitfix::write_texts(3, {"dos"}), 0);
  EXPECT_BYTES_EQ("", contents("a.txt"));
  EXPECT_EQ(nv_flush_units(), 0);
  EXPECT_BYTES_EQ("one\r\n", contents("a.txt"));
  EXPECT_BYTES_EQ("uno\r\ndos\r\n", contents("b.txt"));
  ASSERT_EQ(unitfix::write_texts(2, {"two"}), 0);
  EXPECT_EQ(nv_flush_units(), 0);
  EXPECT_BYTES_EQ("one\r\ntwo\r\n", contents("a.txt"));
  ASSERT_EQ(unitfix::write_texts(2, {"three"}), 0);
  nv_curfcb = a;  // a statement under way
  EXPECT_EQ(nv_flush_units(), kStatusStatementActive);
  EXPECT_EQ(nv_curfcb, a);
  nv_curfcb = nullptr;
  EXPECT_BYTES_EQ("one\r\ntwo\r\n", contents("a.txt"));
}

TEST_F(BufferFile, UnbufferedDiskUnitKeepsEveryRecord) {
  unitfix::connect_file(2, path());
  EXPECT_EQ(nv_set_unbuffered(2), 0);
  ASSERT_EQ(unitfix::write_texts(2, {"a"}), 0);
  EXPECT_BYTES_EQ("a\r\n", contents());
  ASSERT_EQ(unitfix::write_texts(2, {"b"}), 0);
  EXPECT_BYTES_EQ("a\r\nb\r\n", contents());
  EXPECT_EQ(nv_set_device(77), 0);  // an unconnected unit is left alone
  EXPECT_EQ(nv_set_device(-3), kStatusBadUnit);
}

}  // namespace
}  // namespace nv
