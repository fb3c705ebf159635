// Every keyword value of OPEN: accepted with its effect on the unit, or refused with its
// status; letter case and trailing blanks do not matter, abbreviations never match.
#include <cstdio>
#include <functional>

#include "open_call.h"

namespace nvtest {
namespace {

using nv::Fcb;

// Drives OPEN from tables: a row changes one or more fields of an otherwise default request,
// open_with runs it, and the test checks the returned status together with the state of the unit.
// Accepted rows look at the control block while the unit is still open. Refused rows check that
// the unit is gone and that its block is left in nv_err_fcb. Further tests cover the order of the
// checks, conflicts with the form or access of a unit, re-opens, the console units and unit
// numbers out of range. Rows share one directory and mostly one unit, so a loop has to clean up
// before the next row.
struct Accepted {
  const char* label;
  std::function<void(OpenSpec&)> set;
  // Receives the control block after a successful OPEN and before the CLOSE.
  std::function<void(const Fcb&)> check;
};

class OpenSpecifiers : public UnitsFixture {};

TEST_F(OpenSpecifiers, AcceptedValuesTakeEffect) {
  // Built by count because a literal "\0" would end at its first character and give a string of
  // length zero.
  const std::string transparent(1, '\0');
  // In the ACTION rows the low bits of action_flags are the access, 0x01 for reading and 0x02 for
  // writing, and the high digit is the sharing: 0x10 DENYBOTH, 0x20 DENYWRITE, 0x30 DENYREAD, 0x40
  // DENYNONE. A sharing word alone keeps the default access 0x03, so DENYREAD gives 0x33, while
  // "READ,  DENYWRITE" gives 0x01 + 0x20 = 0x21.
  const Accepted cases[] = {
      {"STATUS UNKNOWN", [](OpenSpec& s) { s.status = "UNKNOWN"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.scratch_flag); }},
      {"STATUS lower case, trailing blanks", [](OpenSpec& s) { s.status = "unknown  "; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"STATUS NEW", [](OpenSpec& s) { s.status = "New"; }, [](const Fcb&) {}},
      {"STATUS REPLACE", [](OpenSpec& s) { s.status = "replace"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.file_size); }},
      {"STATUS OLD",
       [](OpenSpec& s) {
         // The only row with its own file: STATUS= "OLD" needs one that exists, and the loop
         // writes old.txt with the 5 bytes of "hello" before the OPEN.
         s.file = "old.txt";
         s.status = "OLD";
       },
       [](const Fcb& f) { EXPECT_EQ(5, f.file_size); }},
      {"STATUS SCRATCH with a name", [](OpenSpec& s) { s.status = "SCRATCH"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.scratch_flag); }},
      {"FORM FORMATTED", [](OpenSpec& s) { s.form = "FORMATTED"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"FORM UNFORMATTED", [](OpenSpec& s) { s.form = "unformatted "; },
       [](const Fcb& f) {
         // Sequential unformatted units get the stream kind; the direct row below gets the records
         // kind instead.
         EXPECT_EQ(nv::kUnformattedStream, f.unformatted_flag);
         EXPECT_EQ(0, f.form_flags);
       }},
      {"ACCESS SEQUENTIAL", [](OpenSpec& s) { s.access = "Sequential"; },
       [](const Fcb& f) {
         EXPECT_EQ(1, f.sequential_flag);
         EXPECT_EQ(0, f.direct_flag);
       }},
      {"ACCESS APPEND", [](OpenSpec& s) { s.access = "APPEND"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.sequential_flag); }},
      {"ACCESS DIRECT",
       [](OpenSpec& s) {
         s.access = "DIRECT";
         // DIRECT on a new connection needs a record length; the row gives no FORM=, and the unit
         // becomes unformatted.
         s.recl = 8;
       },
       [](const Fcb& f) {
         EXPECT_EQ(nv::kDirectAccess, f.direct_flag);
         EXPECT_EQ(nv::kUnformattedRecords, f.unformatted_flag);
         EXPECT_EQ(8, f.record_length);
       }},
      {"ACCESS transparent", [&](OpenSpec& s) { s.access = transparent; },
       [](const Fcb& f) {
         EXPECT_EQ(1, f.transparent_flag);
         EXPECT_EQ(nv::kDirectAccess, f.direct_flag);
         EXPECT_EQ(0, f.form_flags);
         // Transparent access counts as direct but is neither formatted nor unformatted, and its
         // record length is 1 without any RECL=.
         EXPECT_EQ(0, f.unformatted_flag);
         EXPECT_EQ(1, f.record_length);
       }},
      {"BLANK ZERO", [](OpenSpec& s) { s.blank = "zero"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.blank_zero_flag); }},
      {"BLANK NULL", [](OpenSpec& s) { s.blank = "NULL"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.blank_zero_flag); }},
      {"carriage control on", [](OpenSpec& s) { s.carriage = "fortran"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.cc_flag); }},
      {"carriage control off", [](OpenSpec& s) { s.carriage = "LIST"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.cc_flag); }},
      {"POSITION REWIND", [](OpenSpec& s) { s.position = "REWIND"; }, [](const Fcb&) {}},
      {"POSITION ASIS", [](OpenSpec& s) { s.position = "asis"; }, [](const Fcb&) {}},
      {"POSITION APPEND", [](OpenSpec& s) { s.position = "APPEND"; }, [](const Fcb&) {}},
      {"PAD NO", [](OpenSpec& s) { s.pad = "no"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted | nv::kFormPadNo, f.form_flags); }},
      {"PAD YES", [](OpenSpec& s) { s.pad = "YES"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"DELIM APOSTROPHE", [](OpenSpec& s) { s.delim = "APOSTROPHE"; },
       [](const Fcb& f) {
         EXPECT_EQ(nv::kFormFormatted | nv::kFormDelimApostrophe, f.form_flags);
       }},
      {"DELIM QUOTE", [](OpenSpec& s) { s.delim = "quote"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted | nv::kFormDelimQuote, f.form_flags); }},
      {"DELIM NONE", [](OpenSpec& s) { s.delim = "NONE"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"ACTION absent", [](OpenSpec&) {}, [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
      {"ACTION READ", [](OpenSpec& s) { s.action = "READ"; },
       [](const Fcb& f) { EXPECT_EQ(0x01, f.action_flags); }},
      {"ACTION WRITE", [](OpenSpec& s) { s.action = "write"; },
       [](const Fcb& f) { EXPECT_EQ(0x02, f.action_flags); }},
      {"ACTION READWRITE", [](OpenSpec& s) { s.action = "READWRITE"; },
       [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
      {"ACTION DENYBOTH alone", [](OpenSpec& s) { s.action = "DENYBOTH"; },
       [](const Fcb& f) { EXPECT_EQ(0x13, f.action_flags); }},
      {"ACTION DENYREAD alone", [](OpenSpec& s) { s.action = "DENYREAD"; },
       [](const Fcb& f) { EXPECT_EQ(0x33, f.action_flags); }},
      {"ACTION DENYWRITE alone", [](OpenSpec& s) { s.action = "denywrite"; },
       [](const Fcb& f) { EXPECT_EQ(0x23, f.action_flags); }},
      {"ACTION DENYNONE alone", [](OpenSpec& s) { s.action = "DENYNONE"; },
       [](const Fcb& f) { EXPECT_EQ(0x43, f.action_flags); }},
      {"ACTION list with blanks after the comma",
       [](OpenSpec& s) { s.action = "READ,  DENYWRITE"; },
       [](const Fcb& f) { EXPECT_EQ(0x21, f.action_flags); }},
      {"ACTION list, blanks before the comma", [](OpenSpec& s) { s.action = "write ,read"; },
       [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.label);
    // Written anew for each row, so the STATUS OLD row finds its 5 bytes whatever ran before.
    write_file(path("old.txt"), "hello");
    OpenSpec spec;
    spec.file = "data.txt";
    // Applied after the default name so that a row can replace it.
    c.set(spec);
    ASSERT_EQ(0, open_with(spec));
    // Checked before the CLOSE, and through spec.file because a row may have changed the name. The
    // scratch row also has its named file on disk while it is open.
    EXPECT_TRUE(file_exists(path(spec.file)));
    c.check(fcb_of(spec.unit));
    EXPECT_EQ(0, close_with(spec.unit));
    // Lets the next row start without data.txt; STATUS= "NEW" would otherwise meet a file left by
    // an earlier row. The result is ignored because the STATUS OLD row never makes data.txt.
    std::remove(path("data.txt").c_str());
  }
}

struct Refused {
  const char* label;
  // A pointer to member lets one table cover all the keyword fields: the row says which string of
  // the request gets the value.
  std::string OpenSpec::*field;
  std::string value;
  std::int32_t status;
};

TEST_F(OpenSpecifiers, RefusedValuesGiveTheirStatus) {
  // The status depends on the specifier and not on the kind of mistake: a misspelt and an
  // abbreviated PAD= both give 0x409c. Leading blanks are refused, unlike the trailing ones in the
  // accepted table.
  const Refused cases[] = {
      {"STATUS misspelt", &OpenSpec::status, "UNKNWON", 0x4063},
      {"STATUS abbreviated", &OpenSpec::status, "REP", 0x4063},
      {"STATUS with a leading blank", &OpenSpec::status, " NEW", 0x4063},
      {"FORM misspelt", &OpenSpec::form, "FORMATED", 0x4062},
      {"FORM abbreviated", &OpenSpec::form, "UNFORM", 0x4062},
      {"ACCESS misspelt", &OpenSpec::access, "RANDOM", 0x4061},
      {"ACCESS abbreviated", &OpenSpec::access, "SEQ", 0x4061},
      {"BLANK misspelt", &OpenSpec::blank, "ZEROS", 0x4064},
      {"carriage control misspelt", &OpenSpec::carriage, "FORTRAN77", 0x406b},
      {"carriage control abbreviated", &OpenSpec::carriage, "LIS", 0x406b},
      {"POSITION misspelt", &OpenSpec::position, "END", 0x409d},
      {"POSITION abbreviated", &OpenSpec::position, "APP", 0x409d},
      {"PAD misspelt", &OpenSpec::pad, "NOPE", 0x409c},
      {"PAD abbreviated", &OpenSpec::pad, "Y", 0x409c},
      {"DELIM misspelt", &OpenSpec::delim, "QUOTES", 0x409b},
      {"DELIM abbreviated", &OpenSpec::delim, "APOS", 0x409b},
      {"ACTION misspelt", &OpenSpec::action, "READONLY", 0x409a},
      {"ACTION bad second word", &OpenSpec::action, "READ,DENY", 0x409a},
      {"ACTION empty word after a comma", &OpenSpec::action, "READ,,WRITE", 0x409a},
      {"ACTION with a leading blank", &OpenSpec::action, " READ", 0x409a},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.label);
    OpenSpec spec;
    spec.file = "data.txt";
    // Reads as spec.*(c.field), since the member access binds tighter than the pointer-to-member
    // operator.
    spec.*c.field = c.value;
    EXPECT_EQ(c.status, open_with(spec));
    // A failed OPEN leaves the unit unconnected and its fcb tagged for the report.
    EXPECT_EQ(nullptr, nv::nv_curfcb);
    ASSERT_NE(nullptr, nv::nv_err_fcb);
    EXPECT_EQ(nv::kUnitTagged, nv::nv_err_fcb->unit);
    // The tag takes the place of the unit number in the block, so the number moves to line_width.
    // A lookup of the unit no longer finds the block, yet a report can still give both unit and
    // file name.
    EXPECT_EQ(spec.unit, nv::nv_err_fcb->line_width);
    EXPECT_STREQ("data.txt", nv::fcb_name(nv::nv_err_fcb));
    EXPECT_FALSE(connected(spec.unit));
    // The BLANK= and carriage control rows fail after the file is made, so it has to be removed;
    // for the other rows there may be nothing to remove.
    std::remove(path("data.txt").c_str());
  }
}

// STATUS=, PAD=, DELIM=, POSITION= and ACTION= are checked before the file is opened;
// BLANK= and carriage control only after it.
TEST_F(OpenSpecifiers, EarlySpecifiersFailBeforeTheFileIsMade) {
  OpenSpec early;
  early.file = "early.txt";
  early.position = "BOTTOM";
  EXPECT_EQ(0x409d, open_with(early));
  // POSITION= was refused before anything touched the disk.
  EXPECT_FALSE(file_exists(path("early.txt")));

  OpenSpec late;
  late.file = "late.txt";
  late.blank = "SPACE";
  EXPECT_EQ(0x4064, open_with(late));
  // The failure takes away the connection but not the new file, which stays behind.
  EXPECT_TRUE(file_exists(path("late.txt")));
  EXPECT_FALSE(connected(3));
}

// Shared by the next two tests. In the first, set completes the request of a new connection; in
// the second, it changes a re-open of a connected unit. A status of 0 marks a row that must be
// accepted.
struct Conflict {
  const char* label;
  std::function<void(OpenSpec&)> set;
  std::int32_t status;
};

TEST_F(OpenSpecifiers, FormattedOnlySpecifiersRefusedOnUnformattedUnits) {
  // These values are all valid on a formatted unit, as the accepted table shows, so the refusal
  // comes from the form alone. It gives the same status as a misspelt value would.
  const Conflict cases[] = {
      {"BLANK", [](OpenSpec& s) { s.blank = "ZERO"; }, 0x4064},
      {"carriage control", [](OpenSpec& s) { s.carriage = "LIST"; }, 0x406b},
      {"PAD", [](OpenSpec& s) { s.pad = "YES"; }, 0x409c},
      {"DELIM", [](OpenSpec& s) { s.delim = "NONE"; }, 0x409b},
  };
  for (const Conflict& c : cases) {
    SCOPED_TRACE(c.label);
    OpenSpec spec;
    spec.file = "u.bin";
    spec.form = "UNFORMATTED";
    c.set(spec);
    EXPECT_EQ(c.status, open_with(spec));
    EXPECT_FALSE(connected(3));
  }
}

TEST_F(OpenSpecifiers, FormAndAccessConflictsOnReopen) {
  // The DIRECT row has no RECL=, which on a new connection gives 0x4060. Here the clash with the
  // connected unit is reported instead.
  const Conflict cases[] = {
      {"UNFORMATTED on a formatted unit", [](OpenSpec& s) { s.form = "UNFORMATTED"; }, 0x4066},
      {"DIRECT on a sequential unit", [](OpenSpec& s) { s.access = "DIRECT"; }, 0x4066},
      {"transparent on a sequential unit", [](OpenSpec& s) { s.access = std::string(1, '\0'); },
       0x4066},
      {"RECL on a formatted sequential unit is its width", [](OpenSpec& s) { s.recl = 132; }, 0},
  };
  for (const Conflict& c : cases) {
    SCOPED_TRACE(c.label);
    OpenSpec first;
    first.file = "seq.txt";
    // Makes a formatted sequential connection, the default, for the row to clash with.
    ASSERT_EQ(0, open_with(first));
    OpenSpec again;
    again.file = "seq.txt";
    c.set(again);
    EXPECT_EQ(c.status, open_with(again));
    // A refused re-open also ends the connection that was there before, so the unit stays
    // connected only in the accepted row.
    EXPECT_EQ(c.status == 0, connected(3));
    if (c.status == 0) {
      // On a formatted sequential unit RECL= goes to the line width, not to a fixed record length.
      EXPECT_EQ(132, fcb_of(3).line_width);
    }
    // Frees unit 3 for the next row. The result is not checked because the refused rows have
    // already lost the unit.
    close_with(3);
  }
}

TEST_F(OpenSpecifiers, DirectReopenAcceptsOnlyItsOwnRecordLength) {
  OpenSpec spec;
  spec.file = "d.bin";
  spec.access = "DIRECT";
  spec.recl = 16;
  ASSERT_EQ(0, open_with(spec));
  OpenSpec same;
  same.file = "d.bin";
  // ACCESS= is left out: the unit stays direct from its first OPEN, and the length only has to
  // agree with the 16 given there.
  same.recl = 16;
  EXPECT_EQ(0, open_with(same));
  OpenSpec other = same;
  other.recl = 20;
  // 20 differs from the connected 16, so the re-open is refused and closes the unit as well.
  EXPECT_EQ(0x4060, open_with(other));
  EXPECT_FALSE(connected(3));
}

TEST_F(OpenSpecifiers, ConformanceRequiresScratchWithoutFile) {
  nv::nv_qel_conforming_flag = 1;
  OpenSpec nameless;
  // With the flag set, a new connection needs either a file name or STATUS= "SCRATCH"; this
  // request has neither.
  EXPECT_EQ(185, open_with(nameless));
  OpenSpec scratch;
  scratch.status = "SCRATCH";
  EXPECT_EQ(0, open_with(scratch));
  EXPECT_EQ(0, close_with(3));
}

// OPEN of a console code sets up both console units; FILE= and STATUS= are ignored.
TEST_F(OpenSpecifiers, ConsoleCodesSetTheConsoleUnits) {
  // Either code must give the same result, so the checks below look at both units in each round.
  for (std::int32_t unit : {nv::kUnitStdout, nv::kUnitStdin}) {
    SCOPED_TRACE(unit);
    OpenSpec spec;
    spec.unit = unit;
    spec.file = "ignored.txt";
    // No file of that name exists, so a STATUS= "OLD" that was applied would make the OPEN fail.
    spec.status = "OLD";
    spec.recl = 132;
    spec.carriage = "LIST";
    spec.blank = "ZERO";
    spec.pad = "NO";
    EXPECT_EQ(0, open_with(spec));
    EXPECT_FALSE(file_exists(path("ignored.txt")));
    // The request is split between the two units: the width 132 and the carriage control go to the
    // output unit, which ignores BLANK=.
    nv::Fcb out = fcb_of(nv::kUnitStdout);
    EXPECT_EQ(132, out.line_width);
    EXPECT_EQ(0, out.cc_flag);
    EXPECT_EQ(0, out.blank_zero_flag);
    nv::Fcb in = fcb_of(nv::kUnitStdin);
    // BLANK= and PAD= go to the input unit, whose width stays 80 despite RECL= 132.
    EXPECT_EQ(1, in.blank_zero_flag);
    EXPECT_EQ(nv::kFormFormatted | nv::kFormPadNo, in.form_flags);
    EXPECT_EQ(80, in.line_width);
  }
  OpenSpec bad;
  bad.unit = nv::kUnitStdout;
  bad.carriage = "PRINT";
  EXPECT_EQ(0x406b, open_with(bad));
  EXPECT_EQ(nv::kUnitStdout, fcb_of(nv::kUnitStdout).unit);  // still there, not tagged
}

TEST_F(OpenSpecifiers, UnitNumberOutsideTheRange) {
  // -1 and -32768 fit in a signed 16-bit number and 32768 is the first value that does not; all
  // three are refused.
  for (std::int32_t unit : {-1, 32768, -32768}) {
    SCOPED_TRACE(unit);
    OpenSpec spec;
    spec.unit = unit;
    spec.file = "x.txt";
    EXPECT_EQ(114, open_with(spec));
    // The number is checked before the file is made.
    EXPECT_FALSE(file_exists(path("x.txt")));
  }
}

}  // namespace
}  // namespace nvtest
