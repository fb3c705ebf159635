// The error report: its parts, the line breaking, the 256-character cut, the escapes and the
// statuses that reach it. Every report ends the process, so each case runs in a child.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "errors/errors_private.h"
#include "errors_fixture.h"
#include "lifecycle/lifecycle.h"
#include "open.h"
#include "support.h"
#include "units/units.h"

namespace {

using errtest::kPause;
using errtest::Record;

const char kSource[] = "pairtab.f90";

struct ReportCase {
  const char* name;
  std::int32_t status;
  std::int16_t unit;  // 0: no unit kept for the report
  std::int16_t saved_unit;
  std::int32_t line;
  std::string expected;
};

// Cases are named in test listings by their name only.
void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

// Message 93 is "EOF", 15 is "SUB", 40 carries references.
std::map<int, Record> fixture_records() {
  auto r = errtest::plain_aux();
  r[93] = {"EOF"};
  r[92] = {"EOR"};
  r[15] = {"SUB"};
  r[40] = {"REF0", 0, {3, 12}};
  r[41] = {"REF1", 1, {7}};
  r[42] = {"REFX", 5, {1, 2, 3, 4}};
  r[43] = {
      "A%\x13"
      "B%\x14"
      "C%&D"};
  r[44] = {"50%x done, 7% left%"};
  return r;
}

class ReportParts : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportParts, ComposesTheMessageWithItsParts) {
  const ReportCase& c = GetParam();
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    if (c.unit != 0) {
      nv::Fcb* f = errtest::make_fcb(c.unit, "trial_in.dat");
      f->line_width = c.saved_unit;
      f->record_number = 2;
      nv::nv_err_fcb = f;
      nv::nv_err_position = 5;
    }
    if (c.line != 0) nv_intrin_stat(c.line, kSource);
    nv_emit_error(c.status);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(c.expected + kPause, result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportParts,
    testing::Values(
        ReportCase{"FileUnitRecordLine", 0x4800 | 93, 3, 0, 15,
                   "EOF, FILE=trial_in.dat, UNIT=3 RECORD=2 pos 5.\r\nLine 15 of pairtab.f90.\r\n"},
        ReportCase{"NoRecordWithoutBit11", 0x4000 | 93, 3, 0, 15,
                   "EOF, FILE=trial_in.dat, UNIT=3.\r\nLine 15 of pairtab.f90.\r\n"},
        ReportCase{"NoFileWithoutBit14", 0x0800 | 93, 3, 0, 15,
                   "EOF.\r\nLine 15 of pairtab.f90.\r\n"},
        ReportCase{"NoFileWithoutUnitKept", 0x4800 | 93, 0, 0, 15,
                   "EOF.\r\nLine 15 of pairtab.f90.\r\n"},
        ReportCase{"ConsoleOutputUnit", 0x4000 | 93, -32762, 0, 0,
                   "EOF, FILE=trial_in.dat, UNIT=*.\r\n"},
        ReportCase{"ConsoleInputUnit", 0x4000 | 93, -32763, 0, 0,
                   "EOF, FILE=trial_in.dat, UNIT=*.\r\n"},
        ReportCase{"TaggedUnitShowsSavedNumber", 0x4000 | 93, -1, 7, 0,
                   "EOF, FILE=trial_in.dat, UNIT=7.\r\n"},
        ReportCase{"InternalUnitHasNoUnitPart", 0x4800 | 93, -32768, 0, 0,
                   "EOF, FILE=trial_in.dat RECORD=2 pos 5.\r\n"},
        ReportCase{"UnitShownUnsigned", 0x4000 | 93, -2, 0, 0,
                   "EOF, FILE=trial_in.dat, UNIT=65534.\r\n"},
        ReportCase{"NoLineRegistered", 15, 0, 0, 0, "SUB.\r\n"},
        ReportCase{"ReferencesClass0", 40, 0, 0, 0, "REF0 [3.12].\r\n"},
        ReportCase{"ReferencesClass1", 41, 0, 0, 0, "REF1 [7}.\r\n"},
        ReportCase{"ReferencesOtherClass", 42, 0, 0, 0, "REFX [1.2.3.4.\r\n"},
        ReportCase{"Escapes", 43, 0, 0, 0, "AX267B]C%D.\r\n"},
        ReportCase{"OtherPercentIsOrdinary", 44, 0, 0, 0, "50%x done, 7% left%.\r\n"}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// What reaches the report from nv_ioerr: end of file and end of record get their errors
// with the file and record parts; only the low 16 bits count.
struct StatusCase {
  const char* name;
  std::int32_t status;
  std::string expected;
};

// Cases are named in test listings by their name only.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class IoStatuses : public testing::TestWithParam<StatusCase> {};

TEST_P(IoStatuses, AreReportedAsTheirErrors) {
  const StatusCase& c = GetParam();
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    nv::Fcb* f = errtest::make_fcb(3, "trial_in.dat");
    f->record_number = 4;
    nv::nv_err_fcb = f;
    nv::nv_err_position = 0;
    nv_ioerr(c.status);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(c.expected + kPause, result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoStatuses,
    testing::Values(
        StatusCase{"EndOfFile", -1, "EOF, FILE=trial_in.dat, UNIT=3 RECORD=4 pos 0.\r\n"},
        StatusCase{"EndOfRecord", -2, "EOR, FILE=trial_in.dat, UNIT=3 RECORD=4 pos 0.\r\n"},
        StatusCase{"HighBitsDropped", 0x70000 | 15, "SUB.\r\n"},
        StatusCase{"LowHalfNegative", 0x1FFFF,
                   "EOF, FILE=trial_in.dat, UNIT=3 RECORD=4 pos 0.\r\n"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// RECORD= and the position show every digit: a record number as the unsigned 32-bit number
// it is, a transparent unit's byte position whole in 64 bits, past 2^32 too.
TEST(ReportNumbers, RecordAndPositionAreShownWhole) {
  struct Case {
    const char* label;
    bool transparent;
    std::int32_t record_number;
    std::int64_t byte_position;
    std::int32_t position;
    std::string expected;
  };
  const Case cases[] = {
      {"largest record and position", false, 2147483647, 0, 2147483647,
       "RECORD=2147483647 pos 2147483647"},
      {"record number shown unsigned", false, -1, 0, 0, "RECORD=4294967295 pos 0"},
      {"transparent below 2^31", true, 2147483647, 2147483647, 12, "RECORD=2147483647 pos 12"},
      {"transparent past 2^32", true, 1073741831, 5368709127ll, 3, "RECORD=5368709127 pos 3"},
      {"transparent at 2^62", true, 0, 4611686018427387904ll, 0,
       "RECORD=4611686018427387904 pos 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    nvtest::TempDir dir;
    nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
    auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
      nv::nv_trace = 0;
      nv::Fcb* f = errtest::make_fcb(3, "big.dat");
      f->transparent_flag = c.transparent ? 1 : 0;
      f->direct_flag = c.transparent ? nv::kDirectAccess : 0;
      f->record_number = c.record_number;
      f->byte_position = c.byte_position;
      nv::nv_err_fcb = f;
      nv::nv_err_position = c.position;
      nv_emit_error(0x4800 | 93);
    });
    EXPECT_EQ(4, result.exit_code);
    EXPECT_BYTES_EQ("EOF, FILE=big.dat, UNIT=3 " + c.expected + ".\r\n" + kPause, result.out);
  }
}

TEST(IoErr, StatusZeroReturnsSilently) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv_ioerr(0);
    nv_ioerr(0x10000);  // nothing in the low 16 bits: nothing to report
    nv_ioerr_detail(0, "never shown");
    EXPECT_EQ(0, nv_io_emit_err(0));
  });
  EXPECT_EQ(99, result.exit_code);
  EXPECT_BYTES_EQ("", result.out);
}

// A caller's detail follows the message text, before the file and record parts; the line
// breaking and the 256-character cut take it as part of the text.
struct DetailCase {
  const char* name;
  std::string detail;
  std::string expected;
};

void PrintTo(const DetailCase& c, std::ostream* os) {
  *os << c.name;
}

class Details : public testing::TestWithParam<DetailCase> {};

TEST_P(Details, FollowTheMessageText) {
  const DetailCase& c = GetParam();
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    nv::Fcb* f = errtest::make_fcb(3, "trial_in.dat");
    f->record_number = 4;
    nv::nv_err_fcb = f;
    nv::nv_err_position = 0;
    nv_ioerr_detail(-1, c.detail.c_str());
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(c.expected + kPause, result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Details,
    testing::Values(
        DetailCase{"BeforeTheFileAndRecordParts", " at column 7: why",
                   "EOF at column 7: why, FILE=trial_in.dat, UNIT=3 RECORD=4 pos 0.\r\n"},
        DetailCase{"BrokenAtTheLastBlank", ": " + std::string(70, 'w') + " tail",
                   "EOF: " + std::string(70, 'w') +
                       "\r\n tail, FILE=trial_in.dat, UNIT=3 RECORD=4 pos 0.\r\n"},
        DetailCase{"CutAt256", std::string(400, 'x'),
                   "EOF" + std::string(76, 'x') + "\r\n" + std::string(79, 'x') + "\r\n" +
                       std::string(79, 'x') + "\r\n" + std::string(13, 'x')}),
    [](const testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.name); });

// Line breaking at 79 columns, with the texts appended whole.
struct BreakCase {
  const char* name;
  std::string message;
  std::string expected;
};

// Cases are named in test listings by their name only.
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class LineBreaking : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, BreaksAtTheLastBlankWithinTheWidth) {
  const BreakCase& c = GetParam();
  nvtest::TempDir dir;
  auto records = errtest::plain_aux();
  records[50] = {c.message};
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(records));
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv_emit_error(50);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(c.expected + kPause, result.out);
}

const std::string kLetters100 = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaking,
    testing::Values(
        BreakCase{"NoBlankBreaksAfter79", kLetters100,
                  kLetters100.substr(0, 79) + "\r\n" + kLetters100.substr(79) + ".\r\n"},
        BreakCase{"BlankAt70", std::string(70, 'x') + " " + std::string(29, 'y'),
                  std::string(70, 'x') + "\r\n " + std::string(29, 'y') + ".\r\n"},
        BreakCase{"BlankAt79WinsOverBlankAt70",
                  std::string(70, 'x') + " " + std::string(8, 'y') + " " + std::string(20, 'z'),
                  std::string(70, 'x') + " " + std::string(8, 'y') + "\r\n " +
                      std::string(20, 'z') + ".\r\n"},
        // A text of exactly the width is broken: its full stop would make a line of 80.
        BreakCase{"Exactly79BeforeTheFullStop", std::string(70, 'x') + " " + std::string(8, 'y'),
                  std::string(70, 'x') + "\r\n " + std::string(8, 'y') + ".\r\n"},
        BreakCase{"ShortLineUnbroken", "short words only", "short words only.\r\n"}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// The line part's own line end does not restart the column count.
TEST(LineBreaking, LineEndsInsideTextsDoNotRestartTheCount) {
  nvtest::TempDir dir;
  auto records = errtest::plain_aux();
  records[15] = {"SUB"};
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(records));
  static const std::string file(70, 'f');
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv_refbnda(15, file.c_str());
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ("SUB.\r\nLine 15 of\r\n " + file + ".\r\n" + kPause, result.out);
}

// A long name: the line is broken at its only usable places, and the report is cut at 256
// characters. A line whose only blank is its first character is broken at the width.
// A caller's write routine that traps, as a unit's routines may: at once, or only from the
// first report on, when the closing of the units writes the unit's last line out.
bool g_trap_only_in_report = false;
bool g_reporting_now = false;
std::int32_t trapping_write(std::int32_t, const void*, std::int32_t) {
  if (!g_trap_only_in_report || g_reporting_now) nv_refbnda(7, "sub.f90");
  return 0;
}

// The report closes every unit first; the routine's trap then arrives inside the report. The
// report of the first failure is still made and shown, once, and the process ends.
TEST(ReportReentry, FailureWhileClosingTheUnitsShowsTheFirstReport) {
  struct Case {
    const char* name;
    bool trap_only_in_report;
    std::string expected;
  };
  const Case cases[] = {
      // The WRITE's own write-out traps: that is the first failure; the close, writing the
      // same window again, traps inside its report.
      {"trap in the WRITE, again at the close", false, "SUB.\r\nLine 7 of sub.f90.\r\n"},
      // The program's own failure first; the trap comes only while its report closes the unit.
      {"trap only at the close", true, "SUB.\r\nLine 15 of pairtab.f90.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nvtest::TempDir dir;
    nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
    g_trap_only_in_report = c.trap_only_in_report;
    auto result = errtest::run_child(dir.path(), std::nullopt, [] {
      nv::nv_trace = 0;
      if (nvtest::open_with({.unit = 4, .file = "cb", .status = "3RDPARTY"}) != 0) _exit(10);
      nv_set_io_callback(4, nullptr, trapping_write);
      nv_ontzf(4, nullptr, 0, nullptr, 0, 0);
      nv_otchr("abc", 3, 1);
      if (nv_otdnf() != 0) _exit(11);
      // A byte the window holds but has not written out: the closing of the units writes it.
      nv::nv_set_iostat(nv::nv_check_for_io());
      nv::nv_fndunit(4);
      nv::nv_put_byte('x');
      nv::nv_release_fcb();
      g_reporting_now = true;
      nv_refbnda(15, kSource);
    });
    EXPECT_EQ(0, result.signal);
    EXPECT_EQ(4, result.exit_code);
    EXPECT_BYTES_EQ(c.expected, result.out);
  }
}

}  // namespace

// The program routine the failures below are raised from, named in the trace-back as
// pairtab's own main program is.
volatile std::int32_t g_own_status;
volatile std::int32_t g_own_line;
extern "C" __attribute__((noinline)) void nv_main(void) {
  nv::nv_stackbottom =
      reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) + 2 * sizeof(void*);
  nv_intrin_stat(g_own_line, kSource);
  nv_ioerr(g_own_status);
  _exit(98);
}

namespace {

// A failure pairtab can report: its status as the run-time raises it.
struct OwnFailure {
  const char* name;
  std::int32_t status;
};

// Cases are named in test listings by their name only.
void PrintTo(const OwnFailure& c, std::ostream* os) {
  *os << c.name;
}

class OwnFailures : public testing::TestWithParam<OwnFailure> {};

// With every part its status names at its longest (a file name of 40 characters, record and
// position of 10 digits), the report of our error file fits in 256 characters with the
// trace-back whole.
TEST_P(OwnFailures, ReportFitsWithTheTraceBackWhole) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"),
                     nvtest::read_file(nvtest::bin_path("norva.eer")).value_or(""));
  static std::int32_t status;
  status = GetParam().status;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 1;
    nv_newmodule(nullptr, reinterpret_cast<const void*>(&nv_main));
    nv::Fcb* f = errtest::make_fcb(3, std::string(36, 'n') + ".dat");
    f->record_number = 2147483647;
    nv::nv_err_fcb = f;
    nv::nv_err_position = 2147483647;
    g_own_line = 28;
    g_own_status = status;
    nv_main();
  });
  EXPECT_EQ(4, result.exit_code) << "signal " << result.signal;
  const std::string pause = kPause;
  ASSERT_GE(result.out.size(), pause.size());
  std::string report = result.out.substr(0, result.out.size() - pause.size());
  const std::string trace = "\r\nIn routine _nv_main.\r\n";
  EXPECT_LE(report.size(), 256u);
  ASSERT_GE(report.size(), trace.size()) << nvtest::escape(report);
  EXPECT_BYTES_EQ(trace, report.substr(report.size() - trace.size()));
  EXPECT_EQ(std::string::npos, report.find("Run-time error")) << nvtest::escape(report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFailures,
    testing::Values(OwnFailure{"StackOverflow", 1}, OwnFailure{"Subscript", 15},
                    OwnFailure{"WorkArea", 16}, OwnFailure{"UnitMemory", 79},
                    OwnFailure{"EndOfRecord", -2}, OwnFailure{"EndOfFile", -1},
                    OwnFailure{"NoSeparator", 0x586f}, OwnFailure{"NotANumber", 0x5870},
                    OwnFailure{"SeekFailed", 0x4079}, OwnFailure{"CloseFailed", 0x407a},
                    OwnFailure{"ReadFailed", 0x487b}, OwnFailure{"CutFailed", 94},
                    OwnFailure{"WriteFailed", 0x487c}, OwnFailure{"BadRepeat", 0x587d},
                    OwnFailure{"DeleteFailed", 0x4082}, OwnFailure{"CannotOpen", 0x4088},
                    OwnFailure{"NoHandles", 141}, OwnFailure{"Exists", 0x4095},
                    OwnFailure{"Sharing", 0x409f}, OwnFailure{"NotAllocated", 166},
                    OwnFailure{"AllocateFailed", 167}, OwnFailure{"NoStorage", 168},
                    OwnFailure{"OutOfRange", 0x40ad}, OwnFailure{"Shape", 209}),
    [](const testing::TestParamInfo<OwnFailure>& info) { return std::string(info.param.name); });

// While a host's shutdown runs, the exit returns, and so does the report: a later failure is
// reported again rather than taken for one inside the report.
TEST(ReportReentry, ReportAfterAReturnedExitIsMadeAgain) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(fixture_records()));
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv_atexit_f_shutdown();
    nv_io_emit_err(15);
    nv_io_emit_err(-1);
  });
  EXPECT_EQ(99, result.exit_code) << "signal " << result.signal;
  EXPECT_BYTES_EQ("SUB.\r\nEOF.\r\n", result.out);
}

TEST(MessageBuffer, ReportIsCutAt256Characters) {
  nvtest::TempDir dir;
  auto records = errtest::plain_aux();
  records[93] = {"M"};
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(records));
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv::nv_err_fcb = errtest::make_fcb(3, std::string(300, 'a'));
    nv_emit_error(0x4000 | 93);
  });
  std::string expected = "M,\r\n FILE=" + std::string(73, 'a') + "\r\n" + std::string(79, 'a') +
                         "\r\n" + std::string(79, 'a') + "\r\n" + std::string(9, 'a');
  ASSERT_EQ(256u, expected.size());
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(expected + kPause, result.out);
}

TEST(MessageBuffer, EmitKeepsWhatFitsAndFinishWritesOnce) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv_emit_message_string_f("abcdef", 3);
    nv_emit_message_string_c(std::string(300, 'z').c_str());
    nv_finish_message();
    nv_emit_message_string_c("next");  // the buffer was emptied
    nv_finish_message();
  });
  EXPECT_EQ(99, result.exit_code);
  EXPECT_BYTES_EQ("abc" + std::string(253, 'z') + "next", result.out);
}

TEST(MessageBox, ConsoleProgramWritesTheText) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt,
                                   [] { nv_MessageBox(nullptr, "boxed text", "CAPTION", 0); });
  EXPECT_EQ(99, result.exit_code);
  EXPECT_BYTES_EQ("boxed text", result.out);
}

// Every trap reports its own error number: the fallback line shows the number plus one.
struct TrapCase {
  const char* name;
  void (*trap)(std::int32_t, const char*);
  int shown;
};

// Cases are named in test listings by their name only.
void PrintTo(const TrapCase& c, std::ostream* os) {
  *os << c.name;
}

class Traps : public testing::TestWithParam<TrapCase> {};

TEST_P(Traps, ReportTheirErrorNumber) {
  const TrapCase& c = GetParam();
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    c.trap(16, kSource);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string(nv::kTextCannotOpen) + std::to_string(c.shown) + kPause, result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Traps,
    testing::Values(TrapCase{"altreta", nv_altreta, 14}, TrapCase{"subbnda", nv_subbnda, 15},
                    TrapCase{"refbnda", nv_refbnda, 16}, TrapCase{"doinc0a", nv_doinc0a, 19},
                    TrapCase{"negdima", nv_negdima, 20},
                    TrapCase{"ptr_asgn_len", nv_ptr_asgn_len_error, 206},
                    TrapCase{"shape", nv_shape_error, 210},
                    TrapCase{"assign_goto", nv_assign_goto_error, 211}),
    [](const testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.name); });

struct EntryCase {
  const char* name;
  void (*entry)();
  int shown;
};

// Cases are named in test listings by their name only.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorEntries : public testing::TestWithParam<EntryCase> {};

TEST_P(ErrorEntries, ReportTheirErrorNumber) {
  const EntryCase& c = GetParam();
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    c.entry();
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string(nv::kTextCannotOpen) + std::to_string(c.shown) + kPause, result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorEntries,
    testing::Values(
        EntryCase{"fmalloc", nv_fmalloc_error, 17}, EntryCase{"vect_len", nv_vect_len_error, 193},
        EntryCase{"vect_len_193", nv_vect_len_error_193, 194},
        EntryCase{"vect_len_194", nv_vect_len_error_194, 195}, EntryCase{"cabs", nvcabs_error, 21},
        EntryCase{"sqrt", nvsqrt_error, 22}, EntryCase{"csqrt", nvcsqrt_error, 22},
        EntryCase{"log", nvlog_error, 25}, EntryCase{"clog", nvclog_error, 25},
        EntryCase{"log10", nvlog10_error, 26}, EntryCase{"cexp", nvcexp_error, 27},
        EntryCase{"exp", nvexp_error, 28}, EntryCase{"power", nvpower_error, 28},
        EntryCase{"csin", nvcsin_error, 29}, EntryCase{"ccos", nvccos_error, 30},
        EntryCase{"cosh", nvcosh_error, 33}, EntryCase{"sinh", nvsinh_error, 34},
        EntryCase{"asin", nvasin_error, 35}, EntryCase{"acos", nvacos_error, 36},
        EntryCase{"c_div_c", nvc_div_c_error, 40}, EntryCase{"z_div_z", nvz_div_z_error, 40},
        EntryCase{"rc_div", nvrc_div_error, 40}, EntryCase{"dz_div", nvdz_div_error, 40}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(ErrorEntries, StackErrorAndExceptionRecordTheirCallSite) {
  nvtest::TempDir dir;
  static int site;
  static int frame;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv_stack_error(&site, &frame);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string(nv::kTextCannotOpen) + "2" + kPause, result.out);
}

TEST(ErrorEntries, NoExpErrorReturnsWithoutReport) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] { nvno_exp_error(); });
  EXPECT_EQ(99, result.exit_code);
  EXPECT_BYTES_EQ("", result.out);
}

TEST(Registration, RecordsLineFileAndCallerFrame) {
  nv_intrin_stat(28, kSource);
  EXPECT_EQ(28, nv::nv_line_of_error);
  EXPECT_EQ(kSource, nv::nv_file_of_error);
  EXPECT_EQ(__builtin_frame_address(0), nv::nv_error_ebp);
  EXPECT_NE(nullptr, nv::nv_error_eip);
  nv_clear_intrin_stat();
  EXPECT_EQ(0, nv::nv_line_of_error);
  EXPECT_EQ(nullptr, nv::nv_file_of_error);
  EXPECT_EQ(nullptr, nv::nv_error_eip);
  EXPECT_EQ(nullptr, nv::nv_error_ebp);
  nv_intrin_stat(9, kSource);
  nv_error_intrin();  // call site and frame only
  EXPECT_EQ(9, nv::nv_line_of_error);
  EXPECT_EQ(__builtin_frame_address(0), nv::nv_error_ebp);
}

}  // namespace
