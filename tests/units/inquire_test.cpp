// INQUIRE by unit and by file: every specifier for open, closed and missing files and the
// console units, texts blank-padded to the caller's length, nothing stored on a failure.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "statements_call.h"

namespace nvtest {
namespace {

// Checks what INQUIRE answers, first with a table of cases that run through one parameterized
// test, then with single tests for answers that change as a unit is used. A table case may open a
// unit, asks by unit or by file name, and hands the stored result to expect_answers, which
// compares it field by field. The expected values come from a few base records (sequential,
// direct, console, unconnected) that the cases copy and alter in a field or two. The single tests
// run OPEN, transfers, REWIND, ENDFILE and CLOSE in a fixed order, because the expected answer
// depends on the statement just before it.
constexpr std::int32_t kUnit = 3;

// The answers a case expects; NEXTREC -7 means left as it was.
struct Expect {
  // The records below are filled by position, so the order of these fields is part of every
  // initializer. Neighbours mostly share a type, and swapping two of them would still compile and
  // quietly compare the wrong specifiers.
  std::int32_t exist, opened, number, named;
  std::string name, access, sequential, direct, form, formatted, unformatted;
  std::int32_t recl, nextrec;
  std::string blank, position, action, read, write, readwrite, delim, pad;
};

// The status is checked first, but nothing here is fatal: one run reports all specifiers that
// differ. The streamed names are needed because several answers are the same text, such as YES,
// and the values alone would not tell which one failed.
void expect_answers(const Inquired& q, const Expect& e) {
  EXPECT_EQ(0, q.status);
  EXPECT_EQ(e.exist, q.exist) << "EXIST";
  EXPECT_EQ(e.opened, q.opened) << "OPENED";
  EXPECT_EQ(e.number, q.number) << "NUMBER";
  EXPECT_EQ(e.named, q.named) << "NAMED";
  EXPECT_EQ(e.name, q.name) << "NAME";
  EXPECT_EQ(e.access, q.access) << "ACCESS";
  EXPECT_EQ(e.sequential, q.sequential) << "SEQUENTIAL";
  EXPECT_EQ(e.direct, q.direct) << "DIRECT";
  EXPECT_EQ(e.form, q.form) << "FORM";
  EXPECT_EQ(e.formatted, q.formatted) << "FORMATTED";
  EXPECT_EQ(e.unformatted, q.unformatted) << "UNFORMATTED";
  EXPECT_EQ(e.recl, q.recl) << "RECL";
  EXPECT_EQ(e.nextrec, q.nextrec) << "NEXTREC";
  EXPECT_EQ(e.blank, q.blank) << "BLANK";
  EXPECT_EQ(e.position, q.position) << "POSITION";
  EXPECT_EQ(e.action, q.action) << "ACTION";
  EXPECT_EQ(e.read, q.read) << "READ";
  EXPECT_EQ(e.write, q.write) << "WRITE";
  EXPECT_EQ(e.readwrite, q.readwrite) << "READWRITE";
  EXPECT_EQ(e.delim, q.delim) << "DELIM";
  EXPECT_EQ(e.pad, q.pad) << "PAD";
}

// What a unit or name without a connection answers (EXIST and NAME differ by case).
Expect unconnected(std::int32_t exist, const std::string& name) {
  // NAMED follows from the name: an empty one gives 0, as for a question by unit, and a given one
  // gives 1 even when no such file exists. NUMBER is -1, RECL is -1 and NEXTREC is not stored. PAD
  // is the odd one out, answering YES where the other text specifiers are UNDEFINED or UNKNOWN.
  return {exist,       0,           -1,          name.empty() ? 0 : 1,
          name,        "UNDEFINED", "UNKNOWN",   "UNKNOWN",
          "UNDEFINED", "UNKNOWN",   "UNKNOWN",   -1,
          -7,          "UNDEFINED", "UNDEFINED", "UNDEFINED",
          "UNKNOWN",   "UNKNOWN",   "UNKNOWN",   "UNDEFINED",
          "YES"};
}

// One row of the table. A question by unit takes its number from open.unit and ignores ask, so
// those rows leave ask empty. That also holds when nothing is opened: unit_only(9) opens no file
// but still asks about unit 9.
struct InquireCase {
  const char* name;
  OpenRequest open;  // neither file nor status: nothing opened
  bool by_file;      // by the opened (or given) file's name, else by unit
  std::string ask;   // the unit's name, or the name asked about
  Expect expect;
};

class Inquire : public UnitsFixture, public ::testing::WithParamInterface<InquireCase> {};

// The file "there" and the folder exist before any OPEN, so rows that open nothing can tell an
// existing name from a missing one. "d" and "u" are deliberately not made here; the OPEN of those
// rows creates them.
TEST_P(Inquire, AnswersEverySpecifier) {
  const InquireCase& c = GetParam();
  write_file(path("there"), "one\r\ntwo\r\n");
  ASSERT_EQ(0, ::mkdir(path("folder").c_str(), 0777));
  // A status alone is enough to open, which is how the scratch row gets a unit without naming a
  // file.
  if (!c.open.file.empty() || !c.open.status.empty()) {
    ASSERT_EQ(0, open_with(c.open));
  }
  Inquired q = c.by_file ? inquire_file(c.ask) : inquire_unit(c.open.unit);
  expect_answers(q, c.expect);
}

OpenRequest opened(const std::string& file) {
  OpenRequest r;
  r.unit = kUnit;
  r.file = file;
  return r;
}

// The request is taken by value, so calls can be nested to set several specifiers without touching
// a shared one. The member pointer reaches text fields only; RECL is an optional number and is set
// directly by the code that needs it.
OpenRequest with(OpenRequest r, std::string OpenRequest::*field, const std::string& value) {
  r.*field = value;
  return r;
}

// A record length of 10 is set because direct access is refused without one on a new file.
// direct_expect repeats the 10 as its RECL answer, so the two must change together.
OpenRequest direct(const std::string& form) {
  OpenRequest r = opened("d");
  r.access = "DIRECT";
  r.form = form;
  r.recl = 10;
  return r;
}

OpenRequest unit_only(std::int32_t unit) {
  OpenRequest r;
  r.unit = unit;
  return r;
}

// RECL= of a formatted sequential unit without one from OPEN: the longest record it holds.
constexpr std::int32_t kLongestRecord = 2147483645;

const Expect kSequentialThere = {
    1,         1,           kUnit, 1,         "there",        "SEQUENTIAL", "YES",
    "UNKNOWN", "FORMATTED", "YES", "UNKNOWN", kLongestRecord, -7,           "NULL",
    "REWIND",  "READWRITE", "YES", "YES",     "YES",          "NONE",       "YES"};

Expect changed(Expect e, std::string Expect::*field, const std::string& value) {
  e.*field = value;
  return e;
}

// Limiting ACTION changes four answers together: ACTION itself, WRITE, READWRITE, and READ, which
// here stays YES from the base record.
Expect read_only() {
  Expect e = changed(kSequentialThere, &Expect::action, "READ");
  e.write = "NO";
  e.readwrite = "NO";
  return e;
}

// NEXTREC is 1 because nothing has been transferred yet. The empty form texts are placeholders set
// just below, and BLANK and DELIM start as UNDEFINED, which is the right answer for the
// unformatted case.
Expect direct_expect(bool formatted) {
  Expect e = {1,           1,           kUnit, 1,     "d",   "DIRECT",    "UNKNOWN",
              "YES",       "",          "",    "",    10,    1,           "UNDEFINED",
              "UNDEFINED", "READWRITE", "YES", "YES", "YES", "UNDEFINED", "YES"};
  e.form = formatted ? "FORMATTED" : "UNFORMATTED";
  e.formatted = formatted ? "YES" : "UNKNOWN";
  e.unformatted = formatted ? "UNKNOWN" : "YES";
  // BLANK and DELIM have a meaning only for formatted records, so the unformatted connection keeps
  // UNDEFINED for both.
  if (formatted) {
    e.blank = "NULL";
    e.delim = "NONE";
  }
  return e;
}

Expect console(std::int32_t unit, const std::string& name, bool input) {
  return {1,
          1,
          unit,
          1,
          name,
          "SEQUENTIAL",
          "YES",
          "NO",
          "FORMATTED",
          "YES",
          "NO",
          kLongestRecord,
          -7,
          "NULL",
          "ASIS",
          input ? "READ" : "WRITE",
          input ? "YES" : "NO",
          input ? "NO" : "YES",
          "NO",
          "NONE",
          "YES"};
}

INSTANTIATE_TEST_SUITE_P(
    Specifiers, Inquire,
    ::testing::Values(
        InquireCase{"unit_sequential", opened("there"), false, "", kSequentialThere},
        InquireCase{"file_sequential", opened("there"), true, "there", kSequentialThere},
        InquireCase{"file_with_blanks", opened("there"), true, "  there  ", kSequentialThere},
        InquireCase{"unit_read_only", with(opened("there"), &OpenRequest::action, "READ"), false,
                    "", read_only()},
        InquireCase{"unit_write_only", with(opened("there"), &OpenRequest::action, "WRITE"), false,
                    "",
                    [] {
                      Expect e = changed(kSequentialThere, &Expect::action, "WRITE");
                      e.read = "NO";
                      e.readwrite = "NO";
                      return e;
                    }()},
        InquireCase{"unit_append", with(opened("there"), &OpenRequest::position, "APPEND"), false,
                    "", changed(kSequentialThere, &Expect::position, "APPEND")},
        InquireCase{
            "unit_blank_pad_delim",
            with(with(with(opened("there"), &OpenRequest::blank, "ZERO"), &OpenRequest::pad, "NO"),
                 &OpenRequest::delim, "QUOTE"),
            false, "",
            [] {
              Expect e = changed(kSequentialThere, &Expect::blank, "ZERO");
              e.pad = "NO";
              e.delim = "QUOTE";
              return e;
            }()},
        InquireCase{"unit_recl",
                    [] {
                      OpenRequest r = opened("there");
                      r.recl = 132;
                      return r;
                    }(),
                    false, "",
                    [] {
                      Expect e = kSequentialThere;
                      e.recl = 132;
                      return e;
                    }()},
        // RECL=80 from OPEN is the record length asked for, not the default line width.
        InquireCase{"unit_recl_80",
                    [] {
                      OpenRequest r = opened("there");
                      r.recl = 80;
                      return r;
                    }(),
                    false, "",
                    [] {
                      Expect e = kSequentialThere;
                      e.recl = 80;
                      return e;
                    }()},
        InquireCase{"unit_direct_formatted", direct("FORMATTED"), false, "", direct_expect(true)},
        InquireCase{"unit_direct_unformatted", direct("UNFORMATTED"), false, "",
                    direct_expect(false)},
        InquireCase{"unit_unformatted_sequential",
                    with(opened("u"), &OpenRequest::form, "UNFORMATTED"),
                    false,
                    "",
                    {1,     1,           kUnit,         1,           "u",   "SEQUENTIAL",
                     "YES", "UNKNOWN",   "UNFORMATTED", "UNKNOWN",   "YES", -2,
                     -7,    "UNDEFINED", "REWIND",      "READWRITE", "YES", "YES",
                     "YES", "UNDEFINED", "YES"}},
        InquireCase{"unit_scratch", with(unit_only(kUnit), &OpenRequest::status, "SCRATCH"), false,
                    "",
                    [] {
                      Expect e = kSequentialThere;
                      e.named = 0;
                      e.name = "";
                      return e;
                    }()},
        InquireCase{"unit_not_connected", unit_only(9), false, "", unconnected(1, "")},
        InquireCase{"unit_out_of_range", unit_only(40000), false, "", unconnected(0, "")},
        InquireCase{"unit_negative", unit_only(-5), false, "", unconnected(0, "")},
        InquireCase{"file_closed", {}, true, "there", unconnected(1, "there")},
        InquireCase{"file_missing", {}, true, "missing", unconnected(0, "missing")},
        InquireCase{"file_directory", {}, true, "folder", unconnected(1, "folder")},
        InquireCase{"file_empty_name", {}, true, "   ", unconnected(0, "")},
        InquireCase{"file_inner_nul",
                    {},
                    true,
                    std::string("there\0x", 7),
                    unconnected(0, std::string("there\0x", 7))},
        // Another unit's file is not this name's file, and the console is no file by name.
        InquireCase{"file_other_name", opened("there"), true, "there2", unconnected(0, "there2")},
        InquireCase{"unit_console_out", unit_only(6), false, "", console(6, "STDOUT", false)},
        InquireCase{"unit_console_in", unit_only(5), false, "", console(5, "STDIN", true)},
        InquireCase{"unit_console_code", unit_only(-32762), false, "",
                    console(-32762, "STDOUT", false)}),
    [](const auto& info) { return std::string(info.param.name); });

class InquireFile : public UnitsFixture {};

// A file is one file however its name is spelled: by another path to it, by a hard link and by
// a symbolic link, INQUIRE finds the unit connected to it; NAME= is the name asked about.
TEST_F(InquireFile, AnySpellingOfTheFileFindsItsUnit) {
  write_file(path("there"), "one\r\n");
  ASSERT_EQ(0, ::mkdir(path("sub").c_str(), 0777));
  ASSERT_EQ(0, ::link(path("there").c_str(), path("hard").c_str()));
  ASSERT_EQ(0, ::symlink("there", path("soft").c_str()));
  ASSERT_EQ(0, open_with(opened("there")));
  for (const std::string& spelling :
       {std::string("./there"), path("there"), std::string("sub/../there"), std::string(".//there"),
        std::string("hard"), std::string("soft")}) {
    SCOPED_TRACE(spelling);
    Inquired q = inquire_file(spelling);
    EXPECT_EQ(1, q.exist);
    EXPECT_EQ(1, q.opened);
    EXPECT_EQ(kUnit, q.number);
    EXPECT_EQ(spelling, q.name);
    EXPECT_EQ("SEQUENTIAL", q.access);
  }
  // Another file, and a name of the unit's file once it is gone, are not the unit's.
  write_file(path("other"), "");
  EXPECT_EQ(0, inquire_file("./other").opened);
  ASSERT_EQ(0, ::unlink(path("hard").c_str()));
  EXPECT_EQ(0, inquire_file("hard").opened);
  EXPECT_EQ(0, inquire_file("hard").exist);
}

// A device name given with its colon answers NAME= without the NUL that cut the colon.
TEST_F(InquireFile, DeviceNameWithColonHasNoNul) {
  ASSERT_EQ(0, open_with(opened("lpt1:")));
  Inquired q = inquire_unit(kUnit);
  EXPECT_EQ(1, q.named);
  EXPECT_EQ("lpt1", q.name);
}

// A text file's trailing Ctrl-Z bytes are not data: a read-only unit before them is at the
// file's end, as OPEN's POSITION='APPEND' puts it there; a Ctrl-Z with text after it is text.
TEST_F(InquireFile, PositionBeforeTrailingCtrlZIsAppend) {
  const std::string z(1, '\x1a');
  write_file(path("z"), "one\r\ntwo\r\n" + z + z);
  OpenRequest reader = with(opened("z"), &OpenRequest::action, "READ");
  ASSERT_EQ(0, open_with(reader));
  std::string text;
  ASSERT_EQ(0, read_record(kUnit, &text));
  EXPECT_EQ("ASIS", inquire_unit(kUnit).position);
  ASSERT_EQ(0, read_record(kUnit, &text));
  EXPECT_EQ("APPEND", inquire_unit(kUnit).position);
  EXPECT_EQ(-1, read_record(kUnit, &text));
  EXPECT_EQ("APPEND", inquire_unit(kUnit).position);
  ASSERT_EQ(0, close_with(kUnit));
  ASSERT_EQ(0, open_with(with(reader, &OpenRequest::position, "APPEND")));
  EXPECT_EQ("APPEND", inquire_unit(kUnit).position);
  ASSERT_EQ(0, close_with(kUnit));

  write_file(path("zt"), "one\r\n" + z + "two\r\n");
  ASSERT_EQ(0, open_with(with(opened("zt"), &OpenRequest::action, "READ")));
  ASSERT_EQ(0, read_record(kUnit, &text));
  EXPECT_EQ("ASIS", inquire_unit(kUnit).position);
}

// The empty file stands at its start and its end at once, and the answer must be REWIND. Two
// records are written so that reading one leaves the unit between them, the one place here that
// gives ASIS. ENDFILE there makes that point the end, so the answer turns to APPEND without a
// further transfer.
TEST_F(InquireFile, PositionFollowsTheUnit) {
  write_file(path("f"), "");
  ASSERT_EQ(0, open_with(opened("f")));
  EXPECT_EQ("REWIND", inquire_unit(kUnit).position);
  ASSERT_EQ(0, write_record(kUnit, "one"));
  ASSERT_EQ(0, write_record(kUnit, "two"));
  EXPECT_EQ("APPEND", inquire_unit(kUnit).position);
  ASSERT_EQ(0, nv_rewind(kUnit));
  EXPECT_EQ("REWIND", inquire_unit(kUnit).position);
  std::string text;
  ASSERT_EQ(0, read_record(kUnit, &text));
  EXPECT_EQ("ASIS", inquire_unit(kUnit).position);
  ASSERT_EQ(0, nv_endfile(kUnit));
  EXPECT_EQ("APPEND", inquire_unit(kUnit).position);
}

// NEXTREC is the last record transferred plus one, not the highest record plus one: writing record
// 3 gives 4, and reading record 1 afterwards gives 2. Record 1 was never written, but it lies
// before record 3 and so reads without an error.
TEST_F(InquireFile, NextRecordFollowsDirectTransfers) {
  write_file(path("d"), "");
  ASSERT_EQ(0, open_with(direct("FORMATTED")));
  ASSERT_EQ(0, put_record(kUnit, 3, "abc"));
  EXPECT_EQ(4, inquire_unit(kUnit).nextrec);
  std::int32_t status = 0;
  get_record(kUnit, 1, 3, &status);
  ASSERT_EQ(0, status);
  EXPECT_EQ(2, inquire_unit(kUnit).nextrec);
}

TEST_F(InquireFile, ClosedUnitIsNotConnectedAndItsFileStays) {
  ASSERT_EQ(0, open_with(opened("f")));
  ASSERT_EQ(0, write_record(kUnit, "one"));
  ASSERT_EQ(0, close_with(kUnit));
  // By unit the name is gone with the connection, while by file the name comes from the question
  // itself. EXIST is 1 in both, once for the valid unit number and once for the file left on disk.
  expect_answers(inquire_unit(kUnit), unconnected(1, ""));
  expect_answers(inquire_file("f"), unconnected(1, "f"));
  EXPECT_EQ("one\r\n", contents("f"));
}

// The caller's length decides: a short area takes the text's start, a long one gets blanks.
TEST_F(InquireFile, TextsFitTheCallersLength) {
  write_file(path("there"), "");
  ASSERT_EQ(0, open_with(opened("there")));
  char access[3];
  char name[9];
  // The mark shows that an area of length 0 is not written at all, not even with one blank or a
  // terminator.
  char form[0 + 1] = {'?'};
  nv_inquire_t r{};
  r.access = access;
  r.access_len = sizeof access;
  r.name = name;
  r.name_len = sizeof name;
  r.form = form;
  r.form_len = 0;
  ASSERT_EQ(0, nv_inquire_unit(kUnit, &r));
  // The texts carry no terminating NUL, so the strings are built with explicit sizes. SEQUENTIAL
  // is cut to its first 3 characters, and "there" is followed by 4 blanks to fill 9.
  EXPECT_EQ("SEQ", std::string(access, sizeof access));
  EXPECT_EQ("there    ", std::string(name, sizeof name));
  EXPECT_EQ('?', form[0]);
  // No result areas at all is a valid question.
  EXPECT_EQ(0, nv_inquire_unit(kUnit, nullptr));
  EXPECT_EQ(0, nv_inquire_file("there", 5, nullptr));
}

TEST_F(InquireFile, InsideAnotherStatementNothingIsStored) {
  write_file(path("there"), "");
  ASSERT_EQ(0, open_with(opened("there")));
  // The inner question runs while with_unit holds the statement open, and its body is called only
  // if the unit is found, hence the OPEN above. The value -7 in EXIST and OPENED shows that the
  // refusal came before any answer was stored.
  for (bool by_file : {false, true}) {
    Inquired q;
    with_unit(kUnit, [&](nv::Fcb*) { q = by_file ? inquire_file("there") : inquire_unit(kUnit); });
    EXPECT_EQ(nv::kStatusStatementActive, q.status);
    EXPECT_EQ(-7, q.exist);
    EXPECT_EQ(-7, q.opened);
  }
}

TEST_F(InquireFile, TheConsoleIsNoFileByName) {
  // The write makes sure the console unit is connected under the name STDOUT; without it, the
  // answer "not connected" would prove nothing about the name.
  ASSERT_EQ(0, write_record(6, "x"));
  ASSERT_TRUE(connected(nv::kUnitStdout));
  expect_answers(inquire_file("STDOUT"), unconnected(0, "STDOUT"));
}

// A console unit asked about before any statement used it is made then, as every statement
// on it does; asking again finds the same unit.
TEST_F(InquireFile, ConsoleUnitIsMadeOnFirstUse) {
  // This look-up must come before the first question, and it must not create the unit itself, or
  // the change seen two lines further on would not be due to INQUIRE.
  EXPECT_FALSE(connected(nv::kUnitStdout));
  EXPECT_EQ(1, inquire_unit(6).opened);
  EXPECT_TRUE(connected(nv::kUnitStdout));
  EXPECT_EQ("STDOUT", inquire_unit(6).name);
}

}  // namespace
}  // namespace nvtest
