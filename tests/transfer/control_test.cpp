// Transfer statement control: what begin calls refuse, how a failed statement still ends,
// non-advancing records, record ends on input and output, and the shared item services.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "../units/buffers_fixture.h"
#include "format_helpers.h"
#include "nvrt.h"
#include "transfer/transfer_private.h"

namespace nv {
namespace {

// Each test gets its own fixture object, and so a started run-time and an empty directory that
// goes away with it. Run-time state such as nv_iostat and nv_fcb_list is global, so a test that
// loops over cases has to reset what one case could leave to the next.
class Control : public ::testing::Test {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
  std::string path(const std::string& name) const { return dir_.file(name); }
  std::string contents(const std::string& name) const {
    // A missing file must not compare equal to an expected empty one.
    return nvtest::read_file(path(name)).value_or("<missing>");
  }
  nvtest::TempDir dir_;
};

const std::uint8_t kSomeFormat[] = {1, 0, 5};  // any encoded format: not list-directed
// REC= is passed by address, and a null pointer means it was not given. This is at namespace scope
// so that the lambdas below can use its address without a capture, and it outlives their calls.
const std::int32_t kRecord = 2;

// Each case connects unit 3 to a file of its own, brings it into the state the case needs and
// makes a begin call that must fail. Items and the end call follow as in a real program, to show
// that the failure lasts to the end of the statement and leaves no output behind.
TEST_F(Control, BeginCallsThatFail) {
  // A null prepare leaves the unit as connect_file made it. The input member chooses the end call,
  // nv_indnf or nv_otdnf, which must match the kind of statement begun.
  struct Case {
    const char* name;
    std::function<void(Fcb*)> prepare;  // the state of unit 3 (connected to a file)
    std::function<std::int32_t()> begin;
    bool input;
    std::int32_t status;
    bool unit_recorded;     // the failing unit is kept for the report
    const char* file = "";  // what reaches the file
  };
  // A null format of length 0 makes a statement list-directed. The ADVANCE= cases name the
  // connected unit 3 and still expect no unit to be recorded, unlike the REC= cases on the same
  // unit. "yes  " counts as YES in spite of its case and blanks, so that case fails on SIZE= and
  // not on the word.
  const Case cases[] = {
      {"READ of a unit never opened", nullptr,
       [] { return nv_intzf(7, nullptr, 0, nullptr, 0, 0); }, true, kStatusNotConnected, false},
      {"WRITE to a unit never opened", nullptr,
       [] { return nv_ontzf(7, nullptr, 0, nullptr, 0, 0); }, false, kStatusNotConnected, false},
      {"bad unit number", nullptr, [] { return nv_ontzf(-5, nullptr, 0, nullptr, 0, 0); }, false,
       kStatusBadUnit, false},
      {"REC= on a sequential unit (WRITE)", nullptr,
       [] { return nv_ontzf(3, nullptr, 0, &kRecord, 0, 0); }, false, kStatusNotOnThisUnit, true},
      {"REC= on a sequential unit (READ)", nullptr,
       [] { return nv_intzf(3, nullptr, 0, &kRecord, 0, 0); }, true, kStatusNotOnThisUnit, true},
      {"ADVANCE= neither YES nor NO (READ)", nullptr,
       [] { return nv_intzfa(3, 0, "SOMETIMES", 9, nullptr, 0, nullptr, 0, 0); }, true,
       kStatusBadAdvance, false},
      {"ADVANCE= neither YES nor NO (WRITE)", nullptr,
       [] { return nv_ontzfa(3, 0, "NOT", 3, nullptr, 0, nullptr, 0, 0); }, false,
       kStatusBadAdvance, false},
      {"SIZE= with ADVANCE='YES'", nullptr,
       [] { return nv_intzfa(3, kSizeOrEorGiven, "yes  ", 5, nullptr, 0, nullptr, 0, 0); }, true,
       kStatusSizeWithAdvance, false},
      {"list-directed on a direct unit",
       [](Fcb* f) {
         // The unit was connected as sequential, which the REC= cases above depend on; here it
         // becomes a direct one with records of 4 bytes. That length is why exactly four blanks
         // are expected in the file.
         f->sequential_flag = 0;
         f->direct_flag = kDirectAccess | kDirectNoHeader;
         f->record_length = 4;
         f->buffer_base = -1;
       },
       [] { return nv_ontzf(3, nullptr, 0, nullptr, 0, 0); }, false, kStatusListOnDirect, true,
       "    "},  // the record was positioned, and so created, before the check
      {"formatted on an unformatted unit (READ)",
       [](Fcb* f) { f->unformatted_flag = kUnformattedStream; },
       [] { return nv_intzf(3, kSomeFormat, 3, nullptr, 0, 0); }, true, kStatusUnformatted, true},
      {"formatted on an unformatted unit (WRITE)",
       [](Fcb* f) { f->unformatted_flag = kUnformattedStream; },
       [] { return nv_ontzf(3, kSomeFormat, 3, nullptr, 0, 0); }, false, kStatusUnformatted, true},
      {"WRITE after a READ reached end of file",
       [](Fcb*) { ASSERT_EQ(unitfix::read_record(3).status, kStatusEof); },
       [] { return nv_ontzf(3, nullptr, 0, nullptr, 0, 0); }, false, kStatusWriteAtEof, true},
  };
  // Numbers the files f0, f1 and so on, and ends up as the count of directory entries expected
  // after the loop.
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "f" + std::to_string(n++);
    nv_iostat = 0;
    nv_err_fcb = nullptr;
    nv_fcb_list = nullptr;  // each case starts with an empty table
    Fcb* f = unitfix::connect_file(3, path(name));
    if (c.prepare) c.prepare(f);
    // The prepare step can run a statement itself, as the end-of-file case does with its READ.
    // Clearing the pointer again makes sure that a unit found there later was put there by the
    // begin call under test.
    nv_err_fcb = nullptr;
    EXPECT_EQ(c.begin(), c.status) << c.name;
    // The items do nothing after a failed begin; the end call returns the same status.
    nv_put_fmt_byte('x');
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("yz"), 2);
    EXPECT_EQ(c.input ? nv_indnf() : nv_otdnf(), c.status) << c.name;
    // No unit stays current after the end call, so the next statement can begin.
    EXPECT_EQ(nv_curfcb, nullptr) << c.name;
    EXPECT_EQ(nv_err_fcb, c.unit_recorded ? f : nullptr) << c.name;
    // The output is written out before the file is read by its path, here and in the other output
    // tests, because the unit is still connected.
    unitfix::write_out(3);
    EXPECT_BYTES_EQ(c.file, contents(name)) << c.name;
  }
  // Nothing but the files the cases made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            n);
}

TEST_F(Control, StatementBegunInsideAnother) {
  unitfix::connect_file(2, path("out"));
  unitfix::connect_file(3, path("in"));
  ASSERT_EQ(nv_ontzf(2, nullptr, 0, nullptr, 0, 0), 0);
  // An item of the WRITE calls a function that READs.
  EXPECT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), kStatusStatementActive);
  // The refused READ also takes away the current unit of the WRITE around it, so the outer
  // statement cannot carry on as if nothing had happened.
  EXPECT_EQ(nv_curfcb, nullptr);
  EXPECT_EQ(nv_indnf(), kStatusStatementActive);
}

// The status of a statement is the first one set in it. If the end of file could replace the
// scanner's rejection, the program would be told of a consequence and not of the cause.
TEST_F(Control, FirstConditionOfAStatementStays) {
  nvtest::write_file(path("in"), "5");
  unitfix::connect_file(3, path("in"));
  ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
  nv_get_fmt_byte();
  nv_set_iostat(0x5870);  // the scanner rejects the value
  nv_set_iostat(kStatusEof);
  EXPECT_EQ(nv_indnf(), 0x5870);
  // A blank is all a failed statement reads.
  nv_iostat = kStatusEof;
  // The blank is both returned and stored as the look-ahead character, so code that reads either
  // one sees the same thing.
  EXPECT_EQ(nv_get_fmt_byte(), ' ');
  EXPECT_EQ(nv_crrnt_char, ' ');
}

// The look-ahead and the repeat count are globals that outlive a statement. They are given
// leftover values first, so the test fails if the begin call does not set them itself.
TEST_F(Control, ListDirectedReadSetsItsLookAheadAndSkipsTheRestOfTheRecord) {
  nvtest::write_file(path("in"), "5 7 9\r\n11\r\n");
  Fcb* f = unitfix::connect_file(3, path("in"));
  nv_crrnt_char = 'q';
  nv_rep_cnt = 4;
  ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
  // A list-directed READ starts as if a separator had just been read.
  EXPECT_EQ(nv_crrnt_char, ',');
  EXPECT_EQ(nv_rep_cnt, 0);
  EXPECT_EQ(nv_fmtflag[kFlagInput], 1);
  EXPECT_EQ(nv_fmtflag[kFlagListDirected], 1);
  EXPECT_EQ(nv_get_fmt_byte(), '5');
  // Only the 5 has been taken. The end call drops the " 7 9" that remains, so the READ that
  // follows gets "11".
  EXPECT_EQ(nv_indnf(), 0);
  EXPECT_EQ(f->record_start_flag, 1);
  auto next = unitfix::read_record(3);
  EXPECT_EQ(next.text, "11");
}

TEST_F(Control, EndOfReadReleasesTheCharacterRepeatBuffer) {
  nvtest::write_file(path("in"), "x\r\n");
  unitfix::connect_file(3, path("in"));
  ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
  // The buffer comes from the run-time's own allocator because the end call is what releases it.
  // The pointer and its size are set together and must be cleared together; a size left at 40
  // beside a null pointer would claim space that is gone.
  nv_repeat_pointer = static_cast<char*>(nv_malloc(40));
  nvrep_char_alloc = 40;
  EXPECT_EQ(nv_indnf(), 0);
  EXPECT_EQ(nv_repeat_pointer, nullptr);
  EXPECT_EQ(nvrep_char_alloc, 0);
}

TEST_F(Control, NonAdvancingWritesContinueTheRecord) {
  unitfix::connect_file(2, path("out"));
  ASSERT_EQ(nv_ontzfa(2, 0, "no", 2, nullptr, 0, nullptr, 0, 0), 0);
  nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("abc"), 3);
  ASSERT_EQ(nv_otdnf(), 0);
  // The mode goes back to advancing as soon as the statement ends, so the next WRITE, which says
  // nothing of ADVANCE=, finishes the record. The file thus holds one record, "abc" and "def"
  // followed by a single CR LF.
  EXPECT_EQ(nv_output_advance_mode, kAdvanceYes);
  ASSERT_EQ(unitfix::write_texts(2, {"def"}), 0);
  unitfix::write_out(2);
  EXPECT_BYTES_EQ("abcdef\r\n", contents("out"));
}

// ADVANCE='NO' holds for its own statement only, even when that statement fails to begin.
TEST_F(Control, AFailedNonAdvancingBeginLeavesTheNextStatementsAdvancing) {
  struct Case {
    const char* name;
    std::int32_t unit;
    std::int32_t status;
  };
  const Case cases[] = {
      {"unit never opened", 7, kStatusNotConnected},
      {"bad unit number", -5, kStatusBadUnit},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = "in" + std::to_string(n);
    std::string out = "out" + std::to_string(n++);
    // Records of two characters tell the modes apart. With ADVANCE='NO' still in force the second
    // READ would go on inside the first record and get 'B'; an advancing one skips to the next
    // record and gets 'C'.
    nvtest::write_file(path(in), "AB\r\nCD\r\nEF\r\n");
    nv_fcb_list = nullptr;
    unitfix::connect_file(3, path(in));
    unitfix::connect_file(2, path(out));

    EXPECT_EQ(nv_intzfa(c.unit, 0, "NO", 2, nullptr, 0, nullptr, 0, 0), c.status);
    EXPECT_EQ(nv_indnf(), c.status);
    // Two plain READs of one character each: each finishes its own record.
    ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(nv_get_fmt_byte(), 'A');
    EXPECT_EQ(nv_indnf(), 0);
    ASSERT_EQ(nv_intzf(3, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(nv_get_fmt_byte(), 'C');
    EXPECT_EQ(nv_indnf(), 0);
    EXPECT_EQ(unitfix::read_record(3).text, "EF");

    // The same for output, which has a mode of its own. Were it left at NO, the two WRITEs below
    // would run together as "abcd".
    EXPECT_EQ(nv_ontzfa(c.unit, 0, "NO", 2, nullptr, 0, nullptr, 0, 0), c.status);
    EXPECT_EQ(nv_otdnf(), c.status);
    ASSERT_EQ(unitfix::write_texts(2, {"ab"}), 0);
    ASSERT_EQ(unitfix::write_texts(2, {"cd"}), 0);
    unitfix::write_out(2);
    EXPECT_BYTES_EQ("ab\r\ncd\r\n", contents(out));
  }
}

// The unit and position a report names are the failing statement's own, never those of an
// earlier failure that the program handled.
TEST_F(Control, TheReportNamesOnlyTheStatementThatFailed) {
  nvtest::write_file(path("empty"), "");
  nvtest::write_file(path("bad"), "12345678x\r\nx\r\n");
  Fcb* at_end = unitfix::connect_file(3, path("empty"));
  Fcb* bad = unitfix::connect_file(4, path("bad"));
  // Reads one list-directed integer. The item is asked for only when the begin call succeeded, but
  // the end call is made either way, since it closes the statement and returns its status.
  auto read_int = [](std::int32_t unit) {
    std::int32_t n = 0;
    if (nv_intzf(unit, nullptr, 0, nullptr, 0, 0) == 0) nv_inint4(&n, 1);
    return nv_indnf();
  };
  // A handled bad value at column 9, then an end of file: no position of its own.
  EXPECT_EQ(read_int(4), kStatusNoSeparator);
  // Eight digits are accepted and the x in column 9 is what cannot follow them. Columns count from
  // 1, which leaves 0 to mean that a failure has no position.
  EXPECT_EQ(nv_err_position, 9);
  EXPECT_EQ(read_int(3), kStatusEof);
  EXPECT_EQ(nv_err_fcb, at_end);
  EXPECT_EQ(nv_err_position, 0);
  // A handled end of file, then a bad value on another unit.
  EXPECT_EQ(read_int(4), kStatusBadNumber);
  // The failed READ of unit 4 had still finished its record, so this one starts on the second,
  // where the x stands in column 1.
  EXPECT_EQ(nv_err_fcb, bad);
  EXPECT_EQ(nv_err_position, 1);
}

TEST_F(Control, NonAdvancingReadReportsItsSize) {
  nvtest::write_file(path("in"), "abcd\r\nnext\r\n");
  unitfix::connect_file(3, path("in"));
  ASSERT_EQ(nv_intzfa(3, kSizeOrEorGiven, "NO", 2, nullptr, 0, nullptr, 0, 0), 0);
  for (int i = 0; i < 3; ++i) nv_get_fmt_byte();
  // Starts at a value that no size can have, so a call that stores nothing is noticed.
  std::int32_t size = -1;
  EXPECT_EQ(nv_indnfa(&size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(nv_input_advance_mode, kAdvanceYes);
  // The record stayed open: the next READ goes on inside it.
  auto rest = unitfix::read_record(3);
  EXPECT_EQ(rest.text, "d");
}

// A non-advancing READ that reaches its record's end: nv_indnf ends the record, so the next
// statement reads the next one, whatever the format asked for past that end.
TEST_F(Control, NonAdvancingReadToTheRecordsEnd) {
  struct Case {
    const char* name;
    const char* format;
    std::int32_t items;
    std::int32_t length;  // each item's
    bool pad_no;
    const char* got;
    std::int32_t status;  // of nv_indnf
    std::int32_t size;
    const char* next;  // what an advancing READ then reads
  };
  // The size is 3 throughout, since it counts characters taken from the record and not the blanks
  // added by padding. In the 5A1 case the first three items get a, b and c, the fourth gets a
  // blank together with kStatusEor, and the fifth is not asked for.
  const Case cases[] = {
      {"exactly the record", "(A)", 1, 3, false, "abc", 0, 3, ""},
      {"past the end, padded", "(A)", 1, 5, false, "abc  ", kStatusEor, 3, "next"},
      {"past the end, PAD='NO'", "(A)", 1, 5, true, "abc##", kStatusEor, 3, "next"},
      // The item that meets the end is padded, and its status stops the list.
      {"byte by byte past the end", "(5A1)", 5, 1, false, "abc ", kStatusEor, 3, "next"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = "in" + std::to_string(n++);
    nvtest::write_file(path(in), "abc\r\nnext\r\n");
    nv_fcb_list = nullptr;
    Fcb* f = unitfix::connect_file(3, path(in));
    if (c.pad_no) f->form_flags |= kFormPadNo;
    nvfmt::Encoded e = fmttest::encoded(c.format);
    ASSERT_EQ(nv_intzfa(3, kSizeOrEorGiven, "NO", 2, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0),
              0);
    std::string got;
    for (std::int32_t i = 0; i < c.items; ++i) {
      // The filler shows which characters an item left alone: with PAD='NO' two of the five are
      // still '#', while padding would have made them blanks.
      std::string item(static_cast<std::size_t>(c.length), '#');
      std::int32_t status = nv_inchr(item.data(), c.length, 1);
      got += item;
      if (status != 0) break;
    }
    std::int32_t size = -1;
    EXPECT_EQ(nv_indnfa(&size), c.status);
    EXPECT_BYTES_EQ(c.got, got);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(unitfix::read_record(3).text, c.next);
  }
}

// "ab" fills columns 1 and 2, T6 puts "c" in column 6 and "def" follows in 7 to 9. From column 10,
// TL6 goes back to 4, where X is written. Columns 3 and 5 were passed over and come out as blanks.
TEST_F(Control, GapsAndLeftMovesOnOutput) {
  unitfix::connect_file(2, path("out"));
  // A move to the right past the written end leaves blanks; one to the left overwrites.
  ASSERT_EQ(fmttest::write_unit(
                2, "(A,T6,A,A,TL6,A)",
                {fmttest::chr("ab"), fmttest::chr("c"), fmttest::chr("def"), fmttest::chr("X")}),
            0);
  // The first statement ended with its position at column 5, yet its record must keep all nine
  // columns. A second record shows that the CR LF was placed after the furthest column written.
  ASSERT_EQ(unitfix::write_texts(2, {"2"}), 0);
  unitfix::write_out(2);
  EXPECT_BYTES_EQ("ab X cdef\r\n2\r\n", contents("out"));
}

// Asks for four bytes in one call from records of various lengths. A short record ends in one of
// three ways: blanks and no status for an advancing READ, blanks and kStatusEor for a
// non-advancing one, and with PAD='NO' kStatusEor with the rest of the field untouched.
TEST_F(Control, BlockInputOfFormattedRecords) {
  struct Case {
    const char* name;
    const char* bytes;
    std::uint8_t form;
    bool nonadvance;
    const char* got;
    std::int32_t status;
  };
  const Case cases[] = {
      {"whole field", "abcdef\r\n", kFormFormatted, false, "abcd", 0},
      {"short record padded", "ab\r\nxy\r\n", kFormFormatted, false, "ab  ", 0},
      {"PAD='NO'", "ab\r\nxy\r\n", kFormFormatted | kFormPadNo, false, "ab??", kStatusEor},
      {"non-advancing", "ab\r\nxy\r\n", kFormFormatted, true, "ab  ", kStatusEor},
      {"line feed ends it too", "a\nbc\r\n", kFormFormatted, false, "a   ", 0},
      {"last record without CR", "ab", kFormFormatted, false, "ab  ", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "in" + std::to_string(n);
    nvtest::write_file(path(name), c.bytes);
    // Each case has a unit number of its own, from 10 up, so the units of earlier cases can stay
    // connected.
    Fcb* f = unitfix::connect_file(10 + n++, path(name));
    // Set before the begin call, so that the whole statement runs under the case's padding rule.
    f->form_flags = c.form;
    nv_intzfa(f->unit, 0, c.nonadvance ? "NO" : "YES", c.nonadvance ? 2 : 3, kSomeFormat, 3,
              nullptr, 0, 0);
    ASSERT_EQ(nv_iostat, 0) << c.name;
    std::string got(4, '?');
    std::uint8_t* end = nv_get_n_fmt_bytes(reinterpret_cast<std::uint8_t*>(got.data()), 4);
    EXPECT_EQ(got, c.got) << c.name;
    EXPECT_EQ(nv_iostat, c.status) << c.name;
    // Only the upper bound of the returned pointer is checked: it may not lie beyond the four
    // bytes asked for.
    EXPECT_LE(end, reinterpret_cast<std::uint8_t*>(got.data()) + 4) << c.name;
    // The statement is not ended by nv_indnf here, so its unit is released by hand. The next case
    // begins a READ of its own, which would be refused while another statement is active.
    nv_release_fcb();
  }
}

// An internal file is storage of the program's own, here ten characters seen as two records of
// five. The block is filled in by hand in place of a begin call, with file_size counting records
// and not bytes. No record separators are stored, so record 2 starts right at the sixth character.
TEST_F(Control, InternalFileRecords) {
  char storage[10];
  std::memset(storage, '?', sizeof storage);
  Fcb* f = nv_alocfcb(kUnitInternal, 0);
  f->direct_flag = kDirectAccess;
  f->internal_flag = 1;
  f->form_flags = kFormFormatted;
  f->buffer = reinterpret_cast<std::uint8_t*>(storage);
  f->buffer_size = 5;
  f->record_length = 5;
  f->file_size = 2;
  f->record_number = 1;
  nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("ab"), 2);
  end_output_record();
  EXPECT_EQ(nv_iostat, 0);
  EXPECT_EQ(f->record_number, 2);
  // Blanks are laid down in a record when the output moves on to it, so all of record 2 is blank
  // already. Record 1 was made current by hand and keeps its question marks after "ab".
  EXPECT_EQ(std::string(storage, 10), "ab???     ");
  nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>("123456"), 6);
  // Five of the six characters fit and are stored; the sixth does not spill over the end of the
  // storage.
  EXPECT_EQ(nv_iostat, kStatusEorReported);
  // A condition already set would stay in place, so it is cleared to let the one from the missing
  // third record show.
  nv_iostat = 0;
  end_output_record();
  EXPECT_EQ(nv_iostat, kStatusEofReported);  // past the last record
  EXPECT_EQ(std::string(storage, 10), "ab???12345");
}

TEST(ControlServices, AdvanceClasses) {
  struct Case {
    const char* text;
    std::uint8_t mode;
  };
  // The word must match as a whole, whatever its case, and may be followed by blanks. A beginning
  // such as "N" or a longer text such as "YESNO" is not taken for the word it resembles.
  const Case cases[] = {{"YES", kAdvanceYes},  {"yes   ", kAdvanceYes},
                        {"No", kAdvanceNo},    {"N", kAdvanceInvalid},
                        {"", kAdvanceInvalid}, {"YESNO", kAdvanceInvalid}};
  for (const Case& c : cases) {
    EXPECT_EQ(determine_advance_type(c.text, static_cast<std::int32_t>(std::strlen(c.text))),
              c.mode)
        << c.text;
  }
}

TEST(ControlServices, ItemSizesAndKindFlags) {
  struct Case {
    FmtFlag kind;
    std::int32_t size;
  };
  const Case cases[] = {{kFlagInt8, 8}, {kFlagReal8, 8}, {kFlagInt4, 4}, {kFlagReal4, 4},
                        {kFlagLog4, 4}, {kFlagInt2, 2},  {kFlagInt1, 1}, {kFlagLog1, 1}};
  for (const Case& c : cases) {
    nv_iostat = 0;
    // One flag belongs to the statement and the other is left from an earlier item. ntznumf has to
    // clear the second, or the item would have two kinds, and keep the first, which holds for the
    // whole list.
    nv_fmtflag[kFlagListDirected] = 1;
    nv_fmtflag[kFlagChar] = 1;
    EXPECT_EQ(ntznumf(), 0);
    EXPECT_EQ(nv_fmtflag[kFlagChar], 0);
    EXPECT_EQ(nv_fmtflag[kFlagListDirected], 1);  // statement members stay
    nv_fmtflag[c.kind] = 1;
    EXPECT_EQ(current_item_size(), c.size) << c.kind;
    EXPECT_EQ(nv_iostat, 0);
    clenflag();
  }
  // With only the character flag set there is no numeric kind to take a size from, so the size is
  // 0 and the status is set. The ntznumf call after it returns that same status, which shows that
  // it passes on a standing error and does not reset it.
  nv_fmtflag[kFlagChar] = 1;
  EXPECT_EQ(current_item_size(), 0);
  EXPECT_EQ(nv_iostat, kStatusBadKind);
  EXPECT_EQ(ntznumf(), kStatusBadKind);
}

}  // namespace
}  // namespace nv
