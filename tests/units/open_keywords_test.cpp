// Every keyword value of OPEN: accepted with its effect on the unit, or refused with its
// status; letter case and trailing blanks do not matter, abbreviations never match.
#include <cstdio>
#include <functional>

#include "open_call.h"

namespace nvtest {
namespace {

using nv::Fcb;

// One accepted keyword value. set alters a request that already names data.txt, and check inspects
// the fcb while the unit is still connected. std::function is needed because the transparent row
// captures a local string, which a plain function pointer could not hold.
struct Accepted {
  const char* label;
  std::function<void(OpenRequest&)> set;
  std::function<void(const Fcb&)> check;
};

class OpenSpecifiers : public UnitsFixture {};

// The byte of the file the unit's next transfer starts at.
std::int32_t position_of(const Fcb& f) {
  // The position is split between where the buffer starts in the file and the offset within it, so
  // only the sum is meaningful. After APPEND on the five bytes of old.txt it is 5, however the two
  // parts share it.
  return f.buffer_base + f.buffer_pos;
}

TEST_F(OpenSpecifiers, AcceptedValuesTakeEffect) {
  // Built by count because a literal "\0" would convert to an empty string, the conversion
  // stopping at the first NUL.
  const std::string transparent(1, '\0');
  // In the ACTION rows the low digit holds reading (0x01) and writing (0x02), and the high digit
  // the share code: 0x10 DENYBOTH, 0x20 DENYWRITE, 0x30 DENYREAD, 0x40 DENYNONE. A share code
  // alone keeps both accesses, so DENYWRITE gives 0x20 + 0x03 = 0x23, while "READ,  DENYWRITE"
  // gives 0x20 + 0x01 = 0x21.
  const Accepted cases[] = {
      {"STATUS UNKNOWN", [](OpenRequest& s) { s.status = "UNKNOWN"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.scratch_flag); }},
      {"STATUS lower case, trailing blanks", [](OpenRequest& s) { s.status = "unknown  "; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"STATUS NEW", [](OpenRequest& s) { s.status = "New"; },
       [](const Fcb& f) {
         EXPECT_EQ(0, f.file_size);
         EXPECT_EQ(0, position_of(f));
       }},
      {"STATUS REPLACE", [](OpenRequest& s) { s.status = "replace"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.file_size); }},
      {"STATUS OLD",
       [](OpenRequest& s) {
         // OLD needs a file that is already there. old.txt is written before each row and data.txt
         // is not, hence the change of name.
         s.file = "old.txt";
         s.status = "OLD";
       },
       [](const Fcb& f) { EXPECT_EQ(5, f.file_size); }},
      {"STATUS SCRATCH with a name", [](OpenRequest& s) { s.status = "SCRATCH"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.scratch_flag); }},
      {"FORM FORMATTED", [](OpenRequest& s) { s.form = "FORMATTED"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"FORM UNFORMATTED", [](OpenRequest& s) { s.form = "unformatted "; },
       [](const Fcb& f) {
         EXPECT_EQ(nv::kUnformattedStream, f.unformatted_flag);
         EXPECT_EQ(0, f.form_flags);
       }},
      {"ACCESS SEQUENTIAL", [](OpenRequest& s) { s.access = "Sequential"; },
       [](const Fcb& f) {
         EXPECT_EQ(1, f.sequential_flag);
         EXPECT_EQ(0, f.direct_flag);
       }},
      {"ACCESS APPEND", [](OpenRequest& s) { s.access = "APPEND"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.sequential_flag); }},
      {"ACCESS DIRECT",
       [](OpenRequest& s) {
         s.access = "DIRECT";
         // Direct access needs a record length: without RECL= the OPEN would be refused.
         s.recl = 8;
       },
       [](const Fcb& f) {
         EXPECT_EQ(nv::kDirectAccess, f.direct_flag);
         // No FORM= was given, so this also fixes the default for direct access: unformatted
         // records, where a sequential unit defaults to formatted.
         EXPECT_EQ(nv::kUnformattedRecords, f.unformatted_flag);
         EXPECT_EQ(8, f.record_length);
       }},
      {"ACCESS transparent", [&](OpenRequest& s) { s.access = transparent; },
       [](const Fcb& f) {
         // A transparent unit is direct access with records of one byte, though the request gives
         // no RECL=. It counts as neither formatted nor unformatted, so both of those flags stay
         // 0.
         EXPECT_EQ(1, f.transparent_flag);
         EXPECT_EQ(nv::kDirectAccess, f.direct_flag);
         EXPECT_EQ(0, f.form_flags);
         EXPECT_EQ(0, f.unformatted_flag);
         EXPECT_EQ(1, f.record_length);
       }},
      {"BLANK ZERO", [](OpenRequest& s) { s.blank = "zero"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.blank_zero_flag); }},
      {"BLANK NULL", [](OpenRequest& s) { s.blank = "NULL"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.blank_zero_flag); }},
      {"carriage control on", [](OpenRequest& s) { s.carriage = "fortran"; },
       [](const Fcb& f) { EXPECT_EQ(1, f.cc_flag); }},
      {"carriage control off", [](OpenRequest& s) { s.carriage = "LIST"; },
       [](const Fcb& f) { EXPECT_EQ(0, f.cc_flag); }},
      // On the five bytes of old.txt: at the first byte, or after the last.
      {"POSITION REWIND",
       [](OpenRequest& s) {
         s.file = "old.txt";
         s.position = "REWIND";
       },
       [](const Fcb& f) { EXPECT_EQ(0, position_of(f)); }},
      {"POSITION ASIS",
       [](OpenRequest& s) {
         s.file = "old.txt";
         s.position = "asis";
       },
       [](const Fcb& f) { EXPECT_EQ(0, position_of(f)); }},
      {"POSITION APPEND",
       [](OpenRequest& s) {
         s.file = "old.txt";
         s.position = "APPEND";
       },
       [](const Fcb& f) {
         // APPEND moves the position only: the size is still 5, and the next transfer starts right
         // after the last byte.
         EXPECT_EQ(5, f.file_size);
         EXPECT_EQ(5, position_of(f));
       }},
      {"PAD NO", [](OpenRequest& s) { s.pad = "no"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted | nv::kFormPadNo, f.form_flags); }},
      {"PAD YES", [](OpenRequest& s) { s.pad = "YES"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"DELIM APOSTROPHE", [](OpenRequest& s) { s.delim = "APOSTROPHE"; },
       [](const Fcb& f) {
         EXPECT_EQ(nv::kFormFormatted | nv::kFormDelimApostrophe, f.form_flags);
       }},
      {"DELIM QUOTE", [](OpenRequest& s) { s.delim = "quote"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted | nv::kFormDelimQuote, f.form_flags); }},
      {"DELIM NONE", [](OpenRequest& s) { s.delim = "NONE"; },
       [](const Fcb& f) { EXPECT_EQ(nv::kFormFormatted, f.form_flags); }},
      {"ACTION absent", [](OpenRequest&) {}, [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
      {"ACTION READ", [](OpenRequest& s) { s.action = "READ"; },
       [](const Fcb& f) { EXPECT_EQ(0x01, f.action_flags); }},
      {"ACTION WRITE", [](OpenRequest& s) { s.action = "write"; },
       [](const Fcb& f) { EXPECT_EQ(0x02, f.action_flags); }},
      {"ACTION READWRITE", [](OpenRequest& s) { s.action = "READWRITE"; },
       [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
      {"ACTION DENYBOTH alone", [](OpenRequest& s) { s.action = "DENYBOTH"; },
       [](const Fcb& f) { EXPECT_EQ(0x13, f.action_flags); }},
      {"ACTION DENYREAD alone", [](OpenRequest& s) { s.action = "DENYREAD"; },
       [](const Fcb& f) { EXPECT_EQ(0x33, f.action_flags); }},
      {"ACTION DENYWRITE alone", [](OpenRequest& s) { s.action = "denywrite"; },
       [](const Fcb& f) { EXPECT_EQ(0x23, f.action_flags); }},
      {"ACTION DENYNONE alone", [](OpenRequest& s) { s.action = "DENYNONE"; },
       [](const Fcb& f) { EXPECT_EQ(0x43, f.action_flags); }},
      {"ACTION list with blanks after the comma",
       [](OpenRequest& s) { s.action = "READ,  DENYWRITE"; },
       [](const Fcb& f) { EXPECT_EQ(0x21, f.action_flags); }},
      {"ACTION list, blanks before the comma", [](OpenRequest& s) { s.action = "write ,read"; },
       [](const Fcb& f) { EXPECT_EQ(0x03, f.action_flags); }},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.label);
    // Rewritten for every row, so the rows that use old.txt can rely on exactly five bytes
    // whatever ran before them.
    write_file(path("old.txt"), "hello");
    OpenRequest req;
    req.file = "data.txt";
    c.set(req);
    // Stops the test on failure, because the check reads the fcb of a unit that has to be
    // connected.
    ASSERT_EQ(0, open_with(req));
    EXPECT_TRUE(file_exists(path(req.file)));
    c.check(fcb_of(req.unit));
    EXPECT_EQ(0, close_with(req.unit));
    // Rows must not see each other's file. STATUS=NEW comes after two rows that create data.txt
    // and would be refused if it were still there.
    std::remove(path("data.txt").c_str());
  }
}

struct Refused {
  const char* label;
  // A pointer to member lets a single table address different string fields of OpenRequest. The
  // loop stores value through it and leaves the other keywords at their defaults.
  std::string OpenRequest::*field;
  std::string value;
  std::int32_t status;
};

TEST_F(OpenSpecifiers, RefusedValuesGiveTheirStatus) {
  // The status depends on the keyword, not on what is wrong with its value: a misspelling, an
  // abbreviation and a leading blank in STATUS= all give 0x4063. In an ACTION= list blanks may
  // surround a comma, but a blank before the first word is refused.
  const Refused cases[] = {
      {"STATUS misspelt", &OpenRequest::status, "UNKNWON", 0x4063},
      {"STATUS abbreviated", &OpenRequest::status, "REP", 0x4063},
      {"STATUS with a leading blank", &OpenRequest::status, " NEW", 0x4063},
      {"FORM misspelt", &OpenRequest::form, "FORMATED", 0x4062},
      {"FORM abbreviated", &OpenRequest::form, "UNFORM", 0x4062},
      {"ACCESS misspelt", &OpenRequest::access, "RANDOM", 0x4061},
      {"ACCESS abbreviated", &OpenRequest::access, "SEQ", 0x4061},
      {"BLANK misspelt", &OpenRequest::blank, "ZEROS", 0x4064},
      {"carriage control misspelt", &OpenRequest::carriage, "FORTRAN77", 0x406b},
      {"carriage control abbreviated", &OpenRequest::carriage, "LIS", 0x406b},
      {"POSITION misspelt", &OpenRequest::position, "END", 0x409d},
      {"POSITION abbreviated", &OpenRequest::position, "APP", 0x409d},
      {"PAD misspelt", &OpenRequest::pad, "NOPE", 0x409c},
      {"PAD abbreviated", &OpenRequest::pad, "Y", 0x409c},
      {"DELIM misspelt", &OpenRequest::delim, "QUOTES", 0x409b},
      {"DELIM abbreviated", &OpenRequest::delim, "APOS", 0x409b},
      {"ACTION misspelt", &OpenRequest::action, "READONLY", 0x409a},
      {"ACTION bad second word", &OpenRequest::action, "READ,DENY", 0x409a},
      {"ACTION empty word after a comma", &OpenRequest::action, "READ,,WRITE", 0x409a},
      {"ACTION with a leading blank", &OpenRequest::action, " READ", 0x409a},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.label);
    OpenRequest req;
    req.file = "data.txt";
    req.*c.field = c.value;
    EXPECT_EQ(c.status, open_with(req));
    // A failed OPEN leaves the unit unconnected and its fcb tagged for the report.
    EXPECT_EQ(nullptr, nv::nv_curfcb);
    ASSERT_NE(nullptr, nv::nv_err_fcb);
    EXPECT_EQ(nv::kUnitTagged, nv::nv_err_fcb->unit);
    // Tagging replaces the unit number in unit, so the number is kept in line_width, where the
    // report can still find it.
    EXPECT_EQ(req.unit, nv::nv_err_fcb->line_width);
    EXPECT_STREQ("data.txt", nv::fcb_name(nv::nv_err_fcb));
    EXPECT_FALSE(connected(req.unit));
    // BLANK= and carriage control are refused only after the file has been opened, so these rows
    // can leave data.txt behind. Removing it gives each row the same start.
    std::remove(path("data.txt").c_str());
  }
}

// STATUS=, PAD=, DELIM=, POSITION= and ACTION= are checked before the file is opened;
// BLANK= and carriage control only after it.
TEST_F(OpenSpecifiers, EarlySpecifiersFailBeforeTheFileIsMade) {
  // The default STATUS= creates a missing file, so whether the file exists afterwards shows on
  // which side of the open the keyword was checked.
  OpenRequest early;
  early.file = "early.txt";
  early.position = "BOTTOM";
  EXPECT_EQ(0x409d, open_with(early));
  EXPECT_FALSE(file_exists(path("early.txt")));

  OpenRequest late;
  late.file = "late.txt";
  late.blank = "SPACE";
  EXPECT_EQ(0x4064, open_with(late));
  // The file made by a failed OPEN stays when it is not a scratch file; only the connection is
  // undone.
  EXPECT_TRUE(file_exists(path("late.txt")));
  EXPECT_FALSE(connected(3));
}

// A keyword that clashes with the form or access of a unit. set is applied to a request the test
// has prepared, and status 0 marks a combination that must be allowed.
struct Conflict {
  const char* label;
  std::function<void(OpenRequest&)> set;
  std::int32_t status;
};

TEST_F(OpenSpecifiers, FormattedOnlySpecifiersRefusedOnUnformattedUnits) {
  // These values are all accepted on a formatted unit, so only FORM=UNFORMATTED can cause the
  // refusal. The status is the one a misspelt value of the same keyword gives.
  const Conflict cases[] = {
      {"BLANK", [](OpenRequest& s) { s.blank = "ZERO"; }, 0x4064},
      {"carriage control", [](OpenRequest& s) { s.carriage = "LIST"; }, 0x406b},
      {"PAD", [](OpenRequest& s) { s.pad = "YES"; }, 0x409c},
      {"DELIM", [](OpenRequest& s) { s.delim = "NONE"; }, 0x409b},
  };
  for (const Conflict& c : cases) {
    SCOPED_TRACE(c.label);
    OpenRequest req;
    req.file = "u.bin";
    req.form = "UNFORMATTED";
    c.set(req);
    EXPECT_EQ(c.status, open_with(req));
    EXPECT_FALSE(connected(3));
  }
}

TEST_F(OpenSpecifiers, FormAndAccessConflictsOnReopen) {
  const Conflict cases[] = {
      {"UNFORMATTED on a formatted unit", [](OpenRequest& s) { s.form = "UNFORMATTED"; }, 0x4066},
      {"DIRECT on a sequential unit", [](OpenRequest& s) { s.access = "DIRECT"; }, 0x4066},
      {"transparent on a sequential unit", [](OpenRequest& s) { s.access = std::string(1, '\0'); },
       0x4066},
      {"RECL on a formatted sequential unit is its width", [](OpenRequest& s) { s.recl = 132; }, 0},
  };
  for (const Conflict& c : cases) {
    SCOPED_TRACE(c.label);
    // Connects unit 3 as formatted sequential by default. The second request names the same file
    // and unit, so it meets an existing connection whose form and access are already settled.
    OpenRequest first;
    first.file = "seq.txt";
    ASSERT_EQ(0, open_with(first));
    OpenRequest again;
    again.file = "seq.txt";
    c.set(again);
    EXPECT_EQ(c.status, open_with(again));
    // A refused reopen does not fall back to the earlier connection: the unit ends up unconnected.
    EXPECT_EQ(c.status == 0, connected(3));
    if (c.status == 0) {
      EXPECT_EQ(132, fcb_of(3).line_width);
    }
    // The result is ignored because after the refused rows no unit is left to close.
    close_with(3);
  }
}

TEST_F(OpenSpecifiers, DirectReopenAcceptsOnlyItsOwnRecordLength) {
  OpenRequest req;
  req.file = "d.bin";
  req.access = "DIRECT";
  req.recl = 16;
  ASSERT_EQ(0, open_with(req));
  // ACCESS= is left out on purpose: the unit is already direct, and repeating its record length of
  // 16 is enough to be accepted. Asking for 20 is refused and also ends the connection.
  OpenRequest same;
  same.file = "d.bin";
  same.recl = 16;
  EXPECT_EQ(0, open_with(same));
  OpenRequest other = same;
  other.recl = 20;
  EXPECT_EQ(0x4060, open_with(other));
  EXPECT_FALSE(connected(3));
}

TEST_F(OpenSpecifiers, ConformanceRequiresScratchWithoutFile) {
  // With this flag set, a request with neither FILE= nor STATUS= gives 185 instead of quietly
  // opening a scratch file. Spelling out STATUS=SCRATCH makes the same request valid.
  nv::nv_qel_conforming_flag = 1;
  OpenRequest nameless;
  EXPECT_EQ(185, open_with(nameless));
  OpenRequest scratch;
  scratch.status = "SCRATCH";
  EXPECT_EQ(0, open_with(scratch));
  EXPECT_EQ(0, close_with(3));
}

// OPEN of a console code sets up both console units; FILE= and STATUS= are ignored.
TEST_F(OpenSpecifiers, ConsoleCodesSetTheConsoleUnits) {
  // Opening either code must give the same result on both units, so the checks do not depend on
  // which one was named.
  for (std::int32_t unit : {nv::kUnitStdout, nv::kUnitStdin}) {
    SCOPED_TRACE(unit);
    OpenRequest req;
    req.unit = unit;
    req.file = "ignored.txt";
    // On an ordinary unit OLD with a missing file would fail, so status 0 shows that both keywords
    // were passed over.
    req.status = "OLD";
    req.recl = 132;
    req.carriage = "LIST";
    req.blank = "ZERO";
    req.pad = "NO";
    EXPECT_EQ(0, open_with(req));
    EXPECT_FALSE(file_exists(path("ignored.txt")));
    nv::Fcb out = fcb_of(nv::kUnitStdout);
    // Each keyword reaches only the side it concerns: RECL= and carriage control go to the output
    // unit, BLANK= and PAD= to the input unit. Input therefore keeps its width of 80 although
    // RECL=132 was given, and output keeps blank_zero_flag at 0.
    EXPECT_EQ(132, out.line_width);
    EXPECT_EQ(0, out.cc_flag);
    EXPECT_EQ(0, out.blank_zero_flag);
    nv::Fcb in = fcb_of(nv::kUnitStdin);
    EXPECT_EQ(1, in.blank_zero_flag);
    EXPECT_EQ(nv::kFormFormatted | nv::kFormPadNo, in.form_flags);
    EXPECT_EQ(80, in.line_width);
  }
  OpenRequest bad;
  bad.unit = nv::kUnitStdout;
  // Keyword values are still checked on a console unit, with the same status as on a file.
  bad.carriage = "PRINT";
  EXPECT_EQ(0x406b, open_with(bad));
  EXPECT_EQ(nv::kUnitStdout, fcb_of(nv::kUnitStdout).unit);  // still there, not tagged
}

TEST_F(OpenSpecifiers, UnitNumberOutsideTheRange) {
  // 98310 and 98309 share their low 16 bits with the console codes, 65539 with unit 3.
  for (std::int32_t unit : {-1, 32768, -32768, 98310, 98309, 65539}) {
    SCOPED_TRACE(unit);
    OpenRequest req;
    req.unit = unit;
    req.file = "x.txt";
    EXPECT_EQ(114, open_with(req));
    // The default STATUS= would create x.txt, so its absence shows that the unit number is refused
    // before any file is opened.
    EXPECT_FALSE(file_exists(path("x.txt")));
  }
}

}  // namespace
}  // namespace nvtest
