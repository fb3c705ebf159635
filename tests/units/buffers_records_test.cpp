// The record-start translation of carriage-control units, line continuation with and without
// console input in between, and direct-access positioning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "buffers_fixture.h"

namespace nv {
namespace {

// Each test runs against a freshly started run-time and its own temporary directory. Units are
// driven in two ways: by setting Fcb fields and calling the byte routines directly, or by whole
// statements through the fixture helpers.
class Records : public ::testing::Test {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
  std::string contents(const std::string& name) const {
    return nvtest::read_file(dir_.file(name)).value_or("<missing>");
  }
  // A unit that behaves like the console: carriage control, written out at every record end.
  Fcb* console_like(std::int32_t unit, const std::string& name) {
    // connect_file leaves an ordinary disk unit; the three fields below turn it into a console, so
    // the tests can read what it wrote from a file.
    Fcb* f = unitfix::connect_file(unit, dir_.file(name));
    f->cc_flag = 1;
    f->device_flags = kDeviceChar;
    f->console_flag = 1;
    return f;
  }
  nvtest::TempDir dir_;
};

// Takes the bytes by count up to buffer_end, since the buffer is not a terminated string; it shows
// output that has not reached the file yet.
std::string window(const Fcb* f) {
  return std::string(reinterpret_cast<const char*>(f->buffer), f->buffer_end);
}

TEST_F(Records, ControlCharacterTable) {
  struct Case {
    char control;
    const char* bytes;
    std::int32_t pos_after;
    std::int32_t tab_after;
  };
  // Most controls restart the record: one position for the control plus four for the data gives 5,
  // and the tab origin returns to 0. '&' writes nothing and carries on from the preset state, so 5
  // + 4 = 9 and the tab origin stays 3. The unknown control 'x' acts like a blank.
  const Case cases[] = {
      {' ', "\r\ndata", 5, 0}, {'0', "\r\n\r\ndata", 5, 0}, {'1', "\r\n\fdata", 5, 0},
      {'+', "\rdata", 5, 0},   {'x', "\r\ndata", 5, 0},     {'&', "data", 9, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new unit and file for each case, so the window starts empty and holds only that case's
    // bytes.
    Fcb* f = console_like(10 + n, "cc" + std::to_string(n));
    ++n;
    nv_curfcb = f;
    f->mode = kModeWrite;
    // Makes the next byte count as the control character; the translation has to clear it again,
    // or the data would be translated too.
    f->record_start_flag = 1;
    f->record_pos = 5;
    f->record_length = 5;
    f->tab_origin = 3;
    nv_put_fmt_byte(static_cast<std::uint8_t>(c.control));
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("data"), 4);
    EXPECT_BYTES_EQ(c.bytes, window(f)) << "control " << c.control;
    EXPECT_EQ(f->record_pos, c.pos_after) << c.control;
    EXPECT_EQ(f->record_length, c.pos_after) << c.control;
    EXPECT_EQ(f->tab_origin, c.tab_after) << c.control;
    EXPECT_EQ(f->record_start_flag, 0);
    nv_curfcb = nullptr;
  }
}

TEST_F(Records, ContinuationVariants) {
  struct Case {
    const char* name;
    bool next;
    bool plus;
    bool after_input;
    std::uint8_t console;
    char control;
    const char* bytes;
  };
  // With a plain "next" request the control is kept as data. After console input each control
  // loses one line advance instead: blank gives nothing, '0' gives one "\r\n" rather than two, and
  // '1' gives a bare form feed. The last two rows show that the input mark has no effect on a unit
  // that is no console, or without a request.
  const Case cases[] = {
      {"next writes the control as data", true, false, false, 1, ' ', " data"},
      {"next, page control as data", true, false, false, 1, '1', "1data"},
      {"plus swallows +", false, true, false, 1, '+', "data"},
      {"plus translates blank", false, true, false, 1, ' ', "\r\ndata"},
      {"plus translates 0", false, true, false, 1, '0', "\r\n\r\ndata"},
      {"both: plus wins", true, true, false, 1, '+', "data"},
      {"next after input: blank", true, false, true, 1, ' ', "data"},
      {"next after input: +", true, false, true, 1, '+', "data"},
      {"next after input: other", true, false, true, 1, 'x', "data"},
      {"next after input: 0", true, false, true, 1, '0', "\r\ndata"},
      {"plus after input: 1", false, true, true, 1, '1', "\fdata"},
      {"input mark on a unit that is no console", true, false, true, 0, ' ', " data"},
      {"mark without a request", false, false, true, 1, ' ', "\r\ndata"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Fcb* f = console_like(30 + n, "cont" + std::to_string(n));
    ++n;
    f->console_flag = c.console;
    nv_curfcb = f;
    f->mode = kModeWrite;
    f->record_start_flag = 1;
    // The requests are set as already pending, the state in which a record start acts on them; the
    // statement tests below set kContinueBuilding during a WRITE instead.
    f->continue_next_flag = c.next ? kContinuePending : 0;
    f->continue_plus_flag = c.plus ? kContinuePending : 0;
    nv_output_append_reset_by_input = c.after_input ? 1 : 0;
    nv_put_fmt_byte(static_cast<std::uint8_t>(c.control));
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("data"), 4);
    EXPECT_BYTES_EQ(c.bytes, window(f)) << c.name;
    EXPECT_EQ(f->continue_next_flag, 0) << c.name;
    EXPECT_EQ(f->continue_plus_flag, 0) << c.name;
    // Only a console unit consumes the mark.
    EXPECT_EQ(nv_output_append_reset_by_input, c.after_input && !c.console ? 1 : 0) << c.name;
    nv_curfcb = nullptr;
  }
}

// A console WRITE asking that the next record continue its line, then (or not) a READ from
// the console, then another console WRITE.
TEST_F(Records, ContinuationAroundConsoleInput) {
  for (bool read_between : {false, true}) {
    std::string out = read_between ? "out_read" : "out_plain";
    std::string in = read_between ? "in_read" : "in_plain";
    nvtest::write_file(dir_.file(in), "typed\r\n");
    Fcb* o = console_like(2, out);
    Fcb* i = console_like(3, in);
    ASSERT_EQ(nv_ontzf(2, nullptr, 0, nullptr, 0, 0), 0);
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("one"), 3);
    o->continue_next_flag |= kContinueBuilding;  // what the continuation descriptor does
    ASSERT_EQ(nv_otdnf(), 0);
    if (read_between) {
      auto r = unitfix::read_record(3);
      EXPECT_EQ(r.text, "typed");
    }
    ASSERT_EQ(unitfix::write_texts(2, {"two"}), 0);
    // The first "\r\n" is the advance of the first WRITE. Without a READ the second record's blank
    // control lands in the line as data, giving "one two"; after the READ it is swallowed.
    EXPECT_BYTES_EQ(read_between ? "\r\nonetwo" : "\r\none two", contents(out));
    // nv_delfcb works on the current unit. Both units must go before the second pass connects 2
    // and 3 again.
    nv_curfcb = o;
    nv_delfcb();
    nv_curfcb = i;
    nv_delfcb();
    nv_curfcb = nullptr;
  }
}

TEST_F(Records, ContinuationOnAFileWithoutCarriageControl) {
  Fcb* f = unitfix::connect_file(2, dir_.file("plain"));
  ASSERT_EQ(nv_ontzf(2, nullptr, 0, nullptr, 0, 0), 0);
  nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("one"), 3);
  f->continue_next_flag |= kContinueBuilding;
  ASSERT_EQ(nv_otdnf(), 0);
  ASSERT_EQ(unitfix::write_texts(2, {"two"}), 0);
  // A disk unit keeps its records in the window, so nothing can be compared until it is written
  // out.
  unitfix::write_out(2);
  EXPECT_BYTES_EQ("one two\r\n", contents("plain"));
}

// Standard output is a file here: the records collect in the console's window and leave at
// the exit, unless NV_UNBUFFERED_CONSOLE=1 asks for one write per record.
TEST_F(Records, ConsoleRecordsAreWrittenInWindowsOrOnePerRecord) {
  struct Case {
    const char* unbuffered;  // NV_UNBUFFERED_CONSOLE, null: not set
    int writes;              // during the statements
  };
  // With "1" the three texts and the empty WRITE make four writes; otherwise none happens before
  // the exit.
  for (const Case& c : {Case{nullptr, 0}, Case{"0", 0}, Case{"1", 4}}) {
    SCOPED_TRACE(c.unbuffered ? c.unbuffered : "(not set)");
    auto r = unitfix::run_child([&c] {
      // Runs in the child, so the parent's environment and the later cases are unaffected.
      if (c.unbuffered != nullptr) setenv("NV_UNBUFFERED_CONSOLE", c.unbuffered, 1);
      std::uint32_t before = os_call_count(Fault::kWrite);
      for (const char* t : {"a", "bb", "ccc"}) {
        if (unitfix::write_texts(kUnitStdout, {t}) != 0) return 100;
      }
      // An empty list-directed WRITE still gives its line advance.
      if (unitfix::write_texts(kUnitStdout, {}) != 0) return 101;
      // The count travels back as the exit code, taken before the exit writes out the window. The
      // failure codes 100 and 101 cannot be mistaken for a count of 0 to 4.
      return static_cast<int>(os_call_count(Fault::kWrite) - before);
    });
    EXPECT_EQ(r.exit_code, c.writes);
    EXPECT_BYTES_EQ("\r\na\r\nbb\r\nccc\r\n", r.out);
  }
}

class Direct : public Records {
 protected:
  // Rebuilds a sequential unit as a direct one and leaves it current, so tests can call
  // nv_set_record without a statement around it. Here file_size counts records, not bytes.
  Fcb* direct_unit(std::int32_t unit, const std::string& name, std::int32_t record_length,
                   std::uint16_t buffer_size, bool header, bool formatted = true) {
    Fcb* f = unitfix::connect_file(unit, dir_.file(name));
    f->sequential_flag = 0;
    f->direct_flag = header ? kDirectAccess : (kDirectAccess | kDirectNoHeader);
    f->form_flags = formatted ? kFormFormatted : 0;
    f->unformatted_flag = formatted ? 0 : kUnformattedRecords;
    f->record_length = record_length;
    // Base -1 means no window is loaded, so the first positioning cannot take the empty buffer for
    // file contents.
    f->buffer_base = -1;
    f->file_size = 0;
    // nv_alloc_buffer serves the current unit and its buffer_size, so both are set before it, and
    // the old buffer is freed while its pointer is still there.
    nv_curfcb = f;
    nv_free(f->buffer);
    f->buffer_size = buffer_size;
    nv_alloc_buffer();
    return f;
  }
  static void put(const char* text) {
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>(text),
                       static_cast<std::int32_t>(std::strlen(text)));
  }
  static std::string get(std::int32_t n) {
    // Prefilled with '?', so bytes that were not delivered show up in the comparison.
    std::string s(static_cast<std::size_t>(n), '?');
    nv_get_n_fmt_bytes(reinterpret_cast<std::uint8_t*>(s.data()), n);
    return s;
  }
};

TEST_F(Direct, MissingRecordsAreFilledAndRoundTrip) {
  Fcb* f = direct_unit(4, "d", 10, 8190, false);
  const std::int32_t three = 3, one = 1, four = 4, zero = 0;
  // Writing record 3 of an empty file brings records 1 and 2 into being, hence a file_size of 3 at
  // once.
  nv_set_record(&three, kModeWrite);
  put("abc");
  EXPECT_EQ(f->file_size, 3);
  EXPECT_EQ(f->record_number, 3);
  EXPECT_EQ(f->record_pos, 3);
  nv_set_record(&one, kModeWrite);
  put("z");
  ASSERT_EQ(nv_iostat, 0);
  nv_write_buffer();
  // Formatted records are padded with blanks: record 1 is "z" and nine blanks, record 2 is all
  // blanks, and record 3 starts at (3 - 1) * 10 = 20.
  EXPECT_BYTES_EQ("z         " + std::string(10, ' ') + "abc       ", contents("d"));
  nv_set_record(&three, kModeRead);
  EXPECT_EQ(get(10), "abc       ");
  EXPECT_EQ(nv_get_byte(), 0);  // a record holds record_length bytes
  EXPECT_EQ(nv_iostat, kStatusEor);
  // The status stays set until cleared, so it is reset before the next step is checked.
  nv_iostat = 0;
  nv_set_record(&four, kModeRead);
  EXPECT_EQ(nv_iostat, kStatusEof);
  EXPECT_EQ(f->eof_state, kEofPending);
  nv_iostat = 0;
  nv_set_record(&zero, kModeWrite);
  EXPECT_EQ(nv_iostat, kStatusBadRecord);
}

TEST_F(Direct, HeaderRecordAndUnformattedFill) {
  direct_unit(4, "h", 4, 8192, true, false);
  const std::int32_t two = 2;
  nv_set_record(&two, kModeWrite);
  nv_put_n_d(reinterpret_cast<const std::uint8_t*>("ab"), 2);
  nv_write_buffer();
  // The header takes the space of one 4-byte record, so record 2 starts at 4 + (2 - 1) * 4 = 8.
  // Unformatted fill is zero bytes, not blanks.
  EXPECT_BYTES_EQ(std::string(8, '\0') + std::string("ab\0\0", 4), contents("h"));
  // A record is the limit of a block transfer.
  nv_iostat = 0;
  nv_set_record(&two, kModeWrite);
  EXPECT_EQ(nv_put_n_d(reinterpret_cast<const std::uint8_t*>("12345"), 5), nullptr);
  EXPECT_EQ(nv_iostat, kStatusEorReported);
}

TEST_F(Direct, RecordsAcrossWindows) {
  // A 200-byte window holds two 100-byte records, so five records force windows out and the reads
  // in the order 2, 5, 1 force reloads.
  Fcb* f = direct_unit(4, "w", 100, 200, false);
  for (std::int32_t r = 1; r <= 5; ++r) {
    nv_set_record(&r, kModeWrite);
    put(("rec" + std::to_string(r)).c_str());
  }
  ASSERT_EQ(nv_iostat, 0);
  for (std::int32_t r : {2, 5, 1}) {
    nv_set_record(&r, kModeRead);
    EXPECT_EQ(get(4), "rec" + std::to_string(r));
  }
  nv_write_buffer();
  std::string file = contents("w");
  // Five records of 100 bytes; record 5 starts at 400 and its unwritten tail is blank.
  ASSERT_EQ(file.size(), 500u);
  EXPECT_EQ(file.substr(400, 5), "rec5 ");
  EXPECT_EQ(f->file_size, 5);
}

TEST_F(Direct, StatementsOnDirectUnits) {
  Fcb* f = direct_unit(4, "s", 10, 8190, false);
  // direct_unit left the unit current; the statements below find it by number.
  nv_curfcb = nullptr;
  // Reading a record the file does not have is an end of file, reported as error 93.
  const std::int32_t seven = 7;
  // Passing a format makes the transfer formatted; a null format makes it list-directed.
  const std::uint8_t fmt[] = {1};
  EXPECT_EQ(nv_intzf(4, fmt, 1, &seven, 0, 0), kStatusEofReported);
  // The end call follows even a failed start and returns the same status.
  EXPECT_EQ(nv_indnf(), kStatusEofReported);
  EXPECT_EQ(nv_err_fcb, f);
  // List-directed transfers are refused.
  EXPECT_EQ(nv_ontzf(4, nullptr, 0, nullptr, 0, 0), kStatusListOnDirect);
  EXPECT_EQ(nv_otdnf(), kStatusListOnDirect);
  const std::int32_t one = 1;  // the WRITE above created it
  EXPECT_EQ(nv_intzf(4, nullptr, 0, &one, 0, 0), kStatusListOnDirect);
  EXPECT_EQ(nv_indnf(), kStatusListOnDirect);
  // Positioning respects ACTION=.
  f->action_flags = kActionRead;
  EXPECT_EQ(nv_ontzf(4, fmt, 1, &seven, 0, 0), kStatusWriteFailed);
  EXPECT_EQ(nv_otdnf(), kStatusWriteFailed);
}

}  // namespace
}  // namespace nv
