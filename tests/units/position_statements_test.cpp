// REWIND, BACKSPACE, ENDFILE and FLUSH through their entry points, on real files: the
// records READ sees afterwards, the file's bytes, and the statuses where a unit cannot do
// what the statement asks.
#include <optional>
#include <string>
#include <vector>

#include "statements_call.h"

namespace nvtest {
namespace {

constexpr std::int32_t kUnit = 3;
constexpr std::int32_t kNotAllowed = 0x4075;
constexpr std::int32_t kWriteAtEof = 0x59;
constexpr std::int32_t kCannotWrite = 0x487c;
constexpr std::int32_t kCannotRead = 0x487b;
constexpr std::int32_t kBadUnit = 114;

class Positioning : public UnitsFixture {
 protected:
  std::int32_t open_file(const std::string& name, const std::string& action = "") {
    return open_with({.unit = kUnit, .file = name, .action = action});
  }
  std::string next_record(std::int32_t* status = nullptr) {
    std::string text;
    std::int32_t st = read_record(kUnit, &text);
    if (status != nullptr) *status = st;
    return st == 0 ? text : "<status " + std::to_string(st) + ">";
  }
};

// A script of statements on one unit: each step and what it must give.
enum class Op { kWrite, kRead, kEof, kRewind, kBackspace, kEndfile, kFlush, kFileHolds };

struct Step {
  Op op;
  std::string text;         // the record written or read, or the file's bytes
  std::int32_t status = 0;  // of the WRITE or the positioning statement
};

Step write(const std::string& text, std::int32_t status = 0) {
  return {Op::kWrite, text, status};
}
Step read(const std::string& text) {
  return {Op::kRead, text};
}
Step eof() {
  return {Op::kEof, ""};
}
Step rewind() {
  return {Op::kRewind, ""};
}
Step backspace(std::int32_t status = 0) {
  return {Op::kBackspace, "", status};
}
Step endfile() {
  return {Op::kEndfile, ""};
}
Step flush() {
  return {Op::kFlush, ""};
}
Step file_holds(const std::string& bytes) {
  return {Op::kFileHolds, bytes};
}
const std::vector<Step> kWriteThree = {write("one"), write("two"), write("three")};

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ScriptCase {
  const char* name;
  std::optional<std::string> bytes;  // the file before the OPEN; none: no file
  std::vector<Step> steps;
  std::string after;  // the file's bytes after the CLOSE
  OpenRequest open{.unit = kUnit, .file = "f"};
};

class Script : public Positioning, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Script, EachStepGivesWhatItShould) {
  const ScriptCase& c = GetParam();
  if (c.bytes) write_file(path(c.open.file), *c.bytes);
  ASSERT_EQ(0, open_with(c.open));
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    std::int32_t status = 0;
    switch (step.op) {
      case Op::kWrite:
        ASSERT_EQ(step.status, write_record(kUnit, step.text));
        break;
      case Op::kRead:
        ASSERT_EQ(step.text, next_record());
        break;
      case Op::kEof:
        next_record(&status);
        ASSERT_EQ(nv::kStatusEof, status);
        break;
      case Op::kRewind:
        ASSERT_EQ(step.status, nv_rewind(kUnit));
        break;
      case Op::kBackspace:
        ASSERT_EQ(step.status, nv_backspace(kUnit));
        break;
      case Op::kEndfile:
        ASSERT_EQ(step.status, nv_endfile(kUnit));
        break;
      case Op::kFlush:
        ASSERT_EQ(step.status, nv_flush(kUnit));
        break;
      case Op::kFileHolds:
        ASSERT_EQ(escape(step.text), escape(contents(c.open.file)));
        break;
    }
  }
  EXPECT_EQ(0, close_with(kUnit));
  EXPECT_EQ(escape(c.after), escape(contents(c.open.file)));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, Script,
    ::testing::Values(
        // After the end of file, a REWIND reads from the start again.
        ScriptCase{"RewindAfterWritingReadsTheRecordsBack", std::nullopt,
                   kWriteThree + std::vector<Step>{rewind(), read("one"), read("two"),
                                                   read("three"), eof(), rewind(), read("one")},
                   "one\r\ntwo\r\nthree\r\n"},
        ScriptCase{"WriteAfterRewindReplacesTheWholeFile", std::nullopt,
                   kWriteThree + std::vector<Step>{rewind(), write("new")}, "new\r\n"},
        // READ sees the lines: the empty one the first line end makes, then the records.
        ScriptCase{"CarriageControlFileGetsItsLastLineEndBeforeRewind",
                   std::nullopt,
                   {write(" one"), write(" two"), rewind(), file_holds("\r\none\r\ntwo\r\n"),
                    read(""), read("one"), read("two")},
                   "\r\none\r\ntwo\r\n",
                   {.unit = kUnit, .file = "cc", .carriage = "FORTRAN"}},
        ScriptCase{"BackspaceAtTheStartDoesNothing",
                   "one\r\ntwo\r\n",
                   {backspace(), read("one"), backspace(), backspace(), read("one")},
                   "one\r\ntwo\r\n"},
        // Read to the end of file, step back, write: the new record goes after the last one.
        ScriptCase{"BackspaceAfterEndOfFileGoesBeforeTheEndOnly",
                   "one\r\ntwo\r\n",
                   {read("one"), read("two"), eof(), backspace(), write("three")},
                   "one\r\ntwo\r\nthree\r\n"},
        // Lines ended by LF alone: the step back goes one line back, and the WRITE after it
        // replaces only the last line.
        ScriptCase{"BackspaceOverLineFeedLinesThenWrite",
                   "one\ntwo\nthree\n",
                   {read("one"), read("two"), read("three"), backspace(), write("new")},
                   "one\ntwo\nnew\r\n"},
        ScriptCase{"TwoBackspacesAfterEndOfFileReachTheLastRecord",
                   "one\r\ntwo\r\n",
                   {read("one"), read("two"), eof(), backspace(), backspace(), read("two")},
                   "one\r\ntwo\r\n"},
        ScriptCase{"UnterminatedLastRecordIsReachedAgainAfterTheEndOfFile",
                   "one\r\ntwo",
                   {read("one"), read("two"), eof(), backspace(), backspace(), read("two"), eof()},
                   "one\r\ntwo"},
        ScriptCase{
            "BackspaceAfterWritingRereadsOrReplacesTheLastRecord", std::nullopt,
            kWriteThree + std::vector<Step>{backspace(), read("three"), backspace(), write("new")},
            "one\r\ntwo\r\nnew\r\n"},
        // Writing after the end asks for a step back first; the step back allows it.
        ScriptCase{"EndfileCutsTheFileAndReadingGivesEndOfFile", std::nullopt,
                   kWriteThree +
                       std::vector<Step>{rewind(), read("one"), endfile(), file_holds("one\r\n"),
                                         eof(), write("x", kWriteAtEof), backspace(), write("two")},
                   "one\r\ntwo\r\n"},
        ScriptCase{"EndfileAfterWritingKeepsWhatWasWritten", std::nullopt,
                   kWriteThree + std::vector<Step>{endfile(), file_holds("one\r\ntwo\r\nthree\r\n"),
                                                   eof(), rewind(), endfile(), file_holds("")},
                   ""},
        // The lone CR that ends the last record meets the end of file while looking for its
        // LF; the unit stands before that end, so a WRITE goes after the record.
        ScriptCase{"WriteAfterALastRecordEndedByALoneCr",
                   "one\r",
                   {read("one"), write("two")},
                   "one\rtwo\r\n"},
        // A unit that may not be written says so first, at its end of file as anywhere.
        ScriptCase{"WriteAtEndOfFileOfAReadOnlyUnit",
                   "a\r\n",
                   {read("a"), eof(), write("x", kCannotWrite)},
                   "a\r\n",
                   {.unit = kUnit, .file = "f", .action = "READ"}},
        // A record written with a Ctrl-Z in it, in windows of 8 bytes: the step back finds the
        // record ends before and after that byte where they are in the file.
        ScriptCase{"BackspaceStepsOverAWrittenCtrlZ",
                   std::nullopt,
                   {write("one"), write("\x1atwo"), write("three"), backspace(), read("three"),
                    backspace(), backspace(), write("new")},
                   "one\r\nnew\r\n",
                   {.unit = kUnit, .file = "f", .buffer = 8}},
        ScriptCase{"BackspaceOnAWriteOnlyUnitIsRefusedAndMovesNothing",
                   std::nullopt,
                   {write("one"), write("two"), backspace(kCannotRead), write("three")},
                   "one\r\ntwo\r\nthree\r\n",
                   {.unit = kUnit, .file = "f", .action = "WRITE"}},
        // FLUSH makes the bytes visible to another reader.
        ScriptCase{"FlushMakesTheBytesVisibleToAnotherReader",
                   std::nullopt,
                   {write("one"), file_holds(""), flush(), file_holds("one\r\n"), write("two"),
                    flush(), file_holds("one\r\ntwo\r\n")},
                   "one\r\ntwo\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Positioning, RewindOfAnUnformattedFileKeepsItsMarker) {
  ASSERT_EQ(0, open_with({.unit = kUnit, .file = "u", .form = "UNFORMATTED"}));
  ASSERT_EQ(0, put_bytes(kUnit, "abc"));
  EXPECT_EQ(0, nv_rewind(kUnit));
  EXPECT_EQ("abc", get_bytes(kUnit, 3));
  EXPECT_EQ(0, nv_rewind(kUnit));
  ASSERT_EQ(0, put_bytes(kUnit, "x"));
  EXPECT_EQ(0, close_with(kUnit));
  EXPECT_EQ("\xfdx", contents("u"));
}

// A file as it is on disk, records skipped before the BACKSPACE, and the bytes that follow
// the position after it.
struct BackCase {
  const char* name;
  std::string bytes;
  int skips;
  std::string then;
};

// READ(3,*) with no items: the record is skipped by the record rules every READ keeps.
std::int32_t skip_record(std::int32_t unit) {
  std::int32_t status = nv_intzf(unit, nullptr, 0, nullptr, 0, 0);
  std::int32_t end = nv_indnf();
  return status != 0 ? status : end;
}

class Backspace : public Positioning, public ::testing::WithParamInterface<BackCase> {};

TEST_P(Backspace, GoesToTheStartOfThePreviousRecord) {
  const BackCase& c = GetParam();
  write_file(path("f"), c.bytes);
  ASSERT_EQ(0, open_file("f"));
  for (int i = 0; i < c.skips; ++i) ASSERT_EQ(0, skip_record(kUnit)) << "record " << i + 1;
  EXPECT_EQ(0, nv_backspace(kUnit));
  EXPECT_EQ(c.then, get_bytes(kUnit, static_cast<int>(c.then.size())));
  EXPECT_EQ(0, close_with(kUnit));
  EXPECT_EQ(c.bytes, contents("f")) << "BACKSPACE and READ change no byte";
}

std::string long_record(std::size_t length) {
  return std::string(length, 'x');
}

constexpr std::size_t kWindow = 8192;

INSTANTIATE_TEST_SUITE_P(
    RecordEnds, Backspace,
    ::testing::Values(
        BackCase{"crlf", "one\r\ntwo\r\nthree\r\n", 2, "two\r\nthree"},
        BackCase{"crlf_first", "one\r\ntwo\r\nthree\r\n", 1, "one\r\n"},
        BackCase{"crlf_last", "one\r\ntwo\r\nthree\r\n", 3, "three\r\n"},
        BackCase{"lone_cr", "one\rtwo\rthree\r", 2, "two\rthree"},
        BackCase{"lone_cr_then_crlf", "one\rtwo\r\nthree\r\n", 2, "two\r\n"},
        BackCase{"crlf_then_lone_cr", "one\r\ntwo\rthree\r\n", 3, "three\r\n"},
        // The byte after a lone CR begins the next record, a LF included when a CR LF follows.
        BackCase{"lone_cr_before_crlf", "one\r\r\ntwo\r\n", 2, "\r\ntwo"},
        // A LF alone ends a record too.
        BackCase{"lone_lf", "a\nb\r\nc\r\n", 2, "b\r\nc"},
        BackCase{"lf_only", "one\ntwo\nthree\n", 2, "two\nthree"},
        BackCase{"lf_only_last", "one\ntwo\nthree\n", 3, "three\n"},
        BackCase{"lf_after_crlf_is_an_empty_record", "one\r\n\ntwo\r\nthree\r\n", 2, "\ntwo\r\n"},
        BackCase{"record_after_an_empty_lf_record", "one\r\n\ntwo\r\nthree\r\n", 3, "two\r\n"},
        BackCase{"lf_then_lone_cr", "one\ntwo\rthree\n", 2, "two\rthree"},
        BackCase{"lf_ends_window", long_record(kWindow - 1) + "\nabc\n", 2, "abc\n"},
        BackCase{"lf_starts_window", long_record(kWindow) + "\nabc\n", 2, "abc\n"},
        BackCase{"empty_records", "\r\n\r\nthree\r\n", 2, "\r\nthree"},
        BackCase{"unterminated_last", "one\r\ntwo", 2, "two"},
        BackCase{"lone_cr_at_end", "one\r\ntwo\r", 2, "two\r"},
        BackCase{"ctrl_z_at_end", "one\r\ntwo\r\n\x1a", 2, "two\r\n"},
        BackCase{"ctrl_z_after_unterminated", "one\r\ntwo\x1a", 2, "two"},
        // The record end lies at the window's edge: CR LF as its last two bytes, and split
        // with the CR last in one window and the LF first in the next.
        BackCase{"crlf_ends_window", long_record(kWindow - 2) + "\r\nabc\r\n", 2, "abc\r\n"},
        BackCase{"crlf_split_by_window", long_record(kWindow - 1) + "\r\nabc\r\n", 2, "abc\r\n"},
        BackCase{"record_across_window", "ab\r\n" + long_record(kWindow) + "yz\r\nc\r\n", 2,
                 long_record(kWindow) + "yz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Positioning, BackspaceInsideARecordGoesToItsStart) {
  write_file(path("f"), "one\r\ntwo\r\n");
  ASSERT_EQ(0, open_file("f"));
  ASSERT_EQ("one", next_record());
  char two[2];
  ASSERT_EQ(0, nv_intzfa(kUnit, 0, "NO", 2, fmt_data(), fmt_size(), nullptr, 0, 0));
  EXPECT_EQ(0, nv_inchr(two, 2, 1));
  ASSERT_EQ(0, nv_indnf());
  EXPECT_EQ("tw", std::string(two, 2));
  EXPECT_EQ(0, nv_backspace(kUnit));
  EXPECT_EQ("two", next_record());
}

// A READ that takes only the first value still ends its record: the step back goes to that
// record's start, and the value is read again.
TEST_F(Positioning, BackspaceAfterAPartialReadRereadsTheRecord) {
  write_file(path("f"), "12 34\r\n56\r\n");
  ASSERT_EQ(0, open_file("f"));
  std::int32_t value = 0;
  auto read_one = [&] {
    std::int32_t status = nv_intzf(kUnit, nullptr, 0, nullptr, 0, 0);
    if (status == 0) status = nv_inint4(&value, 1);
    std::int32_t end = nv_indnf();
    return status != 0 ? status : end;
  };
  ASSERT_EQ(0, read_one());
  EXPECT_EQ(12, value);
  EXPECT_EQ(0, nv_backspace(kUnit));
  ASSERT_EQ(0, read_one());
  EXPECT_EQ(12, value);
  ASSERT_EQ(0, read_one());
  EXPECT_EQ(56, value);
}

// A record that a non-advancing WRITE left open is ended before the unit moves.
TEST_F(Positioning, OpenRecordIsEndedBeforePositioning) {
  std::int32_t (*const statements[])(std::int32_t) = {nv_rewind, nv_backspace, nv_endfile};
  for (auto statement : statements) {
    write_file(path("f"), "");
    ASSERT_EQ(0, open_file("f"));
    ASSERT_EQ(0, write_record(kUnit, "one"));
    ASSERT_EQ(0, nv_ontzfa(kUnit, 0, "NO", 2, fmt_data(), fmt_size(), nullptr, 0, 0));
    ASSERT_EQ(0, nv_otchr("ab", 2, 1));
    ASSERT_EQ(0, nv_otdnf());
    EXPECT_EQ(0, statement(kUnit));
    EXPECT_EQ(0, close_with(kUnit));
    EXPECT_EQ("one\r\nab\r\n", contents("f"));
  }
}

// CLOSE ends it as well, as the stop does and a CLOSE whose STATUS= is refused: a WRITE after
// the unit is connected again begins a record of its own.
TEST_F(Positioning, OpenRecordIsEndedAtClose) {
  struct Case {
    const char* label;
    std::int32_t (*close)();
    std::int32_t status;
  };
  const Case cases[] = {
      {"CLOSE", [] { return close_with(kUnit); }, 0},
      {"refused STATUS=", [] { return close_with(kUnit, "BOGUS"); }, nv::kStatusBadStatusWord},
      {"stop", [] { return nv_stop1("", 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    start_runtime();
    write_file(path("f"), "");
    ASSERT_EQ(0, open_file("f"));
    ASSERT_EQ(0, nv_ontzfa(kUnit, 0, "NO", 2, fmt_data(), fmt_size(), nullptr, 0, 0));
    ASSERT_EQ(0, nv_otchr("abc", 3, 1));
    ASSERT_EQ(0, nv_otdnf());
    EXPECT_EQ(c.status, c.close());
    EXPECT_EQ("abc\r\n", contents("f"));
    start_runtime();
    ASSERT_EQ(0, open_file("f"));
    EXPECT_EQ("abc", next_record());
    std::int32_t status = 0;
    next_record(&status);
    ASSERT_EQ(nv::kStatusEof, status);
    ASSERT_EQ(0, nv_backspace(kUnit));
    ASSERT_EQ(0, write_record(kUnit, "def"));
    EXPECT_EQ(0, close_with(kUnit));
    EXPECT_EQ("abc\r\ndef\r\n", contents("f"));
  }
}

// A WRITE refused at the end of file changes no byte: the text after a Ctrl-Z stays, and no
// record end is added by the REWIND, BACKSPACE, ENDFILE or CLOSE that follows.
TEST_F(Positioning, RefusedWriteAtEndOfFileChangesNoByte) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* advance;  // of the READ that meets the end of file
    std::int32_t (*then)(std::int32_t);
  };
  const std::string ctrl_z = std::string("ab\r\n\x1a") + "cd\r\nef\r\n";
  const Case cases[] = {
      {"Ctrl-Z inside, CLOSE", ctrl_z, nullptr, nullptr},
      {"Ctrl-Z inside, REWIND", ctrl_z, nullptr, nv_rewind},
      {"Ctrl-Z inside, BACKSPACE", ctrl_z, nullptr, nv_backspace},
      {"non-advancing READ, CLOSE", "a\r\n", "NO", nullptr},
      {"non-advancing READ, REWIND", "a\r\n", "NO", nv_rewind},
      {"non-advancing READ, BACKSPACE", "a\r\n", "NO", nv_backspace},
      {"non-advancing READ, ENDFILE", "a\r\n", "NO", nv_endfile},
      {"advancing READ, ENDFILE", "a\r\n", nullptr, nv_endfile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("f"), c.bytes);
    ASSERT_EQ(0, open_file("f"));
    std::string text;
    ASSERT_EQ(0, read_record(kUnit, &text));
    ASSERT_EQ(nv::kStatusEof, read_record(kUnit, &text, c.advance));
    EXPECT_EQ(kWriteAtEof, write_record(kUnit, "x"));
    EXPECT_EQ(c.bytes, contents("f"));
    if (c.then != nullptr) {
      EXPECT_EQ(0, c.then(kUnit));
    }
    EXPECT_EQ(0, close_with(kUnit));
    EXPECT_BYTES_EQ(c.bytes, contents("f"));
  }
}

// The step back needs an earlier window, and reading it fails: the unit stays where it was,
// so the next WRITE goes after the records instead of cutting them.
TEST_F(Positioning, FailedBackspaceLeavesThePosition) {
  write_file(path("f"), "one\r\ntwo\r\n");
  ASSERT_EQ(0, open_with({.unit = kUnit, .file = "f", .buffer = 8}));
  ASSERT_EQ("one", next_record());
  ASSERT_EQ("two", next_record());
  nv::os_fail_nth(nv::Fault::kRead, 1);
  EXPECT_EQ(kCannotRead, nv_backspace(kUnit));
  nv::os_fail_nth(nv::Fault::kRead, 0);
  EXPECT_EQ(0, write_record(kUnit, "new"));
  EXPECT_EQ(0, close_with(kUnit));
  EXPECT_EQ("one\r\ntwo\r\nnew\r\n", contents("f"));
}

// What each statement gives on units where it has nothing to do or may not act.
struct UnitCase {
  const char* name;
  const char* statement;
  std::int32_t (*run)(std::int32_t);
  OpenRequest open;  // file empty: the unit is not opened
  std::int32_t unit;
  std::int32_t status;
};

const OpenRequest kDirect{
    .unit = kUnit, .file = "d", .access = "DIRECT", .form = "FORMATTED", .recl = 4};
const OpenRequest kUnformatted{.unit = kUnit, .file = "u", .form = "UNFORMATTED"};
const OpenRequest kReadOnly{.unit = kUnit, .file = "ro", .action = "READ"};

class UnitStatus : public Positioning, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitStatus, GivesTheStatusAndKeepsTheFile) {
  const UnitCase& c = GetParam();
  write_file(path("ro"), "one\r\n");
  write_file(path("d"), "");
  if (!c.open.file.empty()) {
    ASSERT_EQ(0, open_with(c.open));
    if (c.open.access == "DIRECT") {
      ASSERT_EQ(0, put_record(kUnit, 1, "abcd"));
    }
  }
  std::string before = c.open.file.empty() ? "" : contents(c.open.file);
  EXPECT_EQ(c.status, c.run(c.unit)) << c.statement;
  if (!c.open.file.empty()) {
    EXPECT_EQ(before, contents(c.open.file));
    // The unit goes on working.
    EXPECT_TRUE(connected(kUnit));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitStatus,
    ::testing::Values(
        UnitCase{"backspace_direct", "BACKSPACE", nv_backspace, kDirect, kUnit, kNotAllowed},
        UnitCase{"endfile_direct", "ENDFILE", nv_endfile, kDirect, kUnit, kNotAllowed},
        UnitCase{"rewind_direct", "REWIND", nv_rewind, kDirect, kUnit, kNotAllowed},
        UnitCase{"backspace_unformatted", "BACKSPACE", nv_backspace, kUnformatted, kUnit,
                 kNotAllowed},
        UnitCase{"endfile_read_only", "ENDFILE", nv_endfile, kReadOnly, kUnit, kCannotWrite},
        UnitCase{"backspace_console_out", "BACKSPACE", nv_backspace, {}, 6, kNotAllowed},
        UnitCase{"backspace_console_in", "BACKSPACE", nv_backspace, {}, 5, kNotAllowed},
        UnitCase{"rewind_console", "REWIND", nv_rewind, {}, 6, 0},
        UnitCase{"endfile_console", "ENDFILE", nv_endfile, {}, 6, 0},
        UnitCase{"flush_console", "FLUSH", nv_flush, {}, 6, 0},
        UnitCase{"rewind_unconnected", "REWIND", nv_rewind, {}, 9, 0},
        UnitCase{"backspace_unconnected", "BACKSPACE", nv_backspace, {}, 9, 0},
        UnitCase{"endfile_unconnected", "ENDFILE", nv_endfile, {}, 9, 0},
        UnitCase{"flush_unconnected", "FLUSH", nv_flush, {}, 9, 0},
        UnitCase{"rewind_bad_unit", "REWIND", nv_rewind, {}, 40000, kBadUnit},
        UnitCase{"backspace_bad_unit", "BACKSPACE", nv_backspace, {}, -5, kBadUnit},
        UnitCase{"endfile_bad_unit", "ENDFILE", nv_endfile, {}, 32768, kBadUnit},
        UnitCase{"flush_bad_unit", "FLUSH", nv_flush, {}, -1, kBadUnit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Positioning, AStatementInsideAnotherIsRefused) {
  ASSERT_EQ(0, open_file("f"));
  std::int32_t (*const statements[])(std::int32_t) = {nv_rewind, nv_backspace, nv_endfile,
                                                      nv_flush};
  for (auto statement : statements) {
    std::int32_t inner = 0;
    with_unit(kUnit, [&](nv::Fcb*) { inner = statement(kUnit); });
    EXPECT_EQ(nv::kStatusStatementActive, inner);
  }
}

}  // namespace
}  // namespace nvtest
