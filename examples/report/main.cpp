// REPORT: the program unit's statements as calls into the run-time, in source order, as
// app/main.cpp does for pairtab. Line numbers are those of report.f90.
//
// Formats are given as text and encoded once by the format encoder, where a compiler would
// put the encoded bytes in the program.
#include <cstdint>

#include "encoder.h"
#include "nvrt.h"

namespace {

const char kSourceFile[] = "report.f90";

constexpr std::int32_t kReportUnit = 4;
constexpr std::int32_t kConsole = -32762;  // the default unit * of WRITE
constexpr std::int32_t kNameLength = 6;
constexpr std::int32_t kRows = 4;
constexpr std::int32_t kLabelLength = 10;
constexpr std::int32_t kTextLength = 11;

const char kReportName[] = "report.txt";
const char kReplace[] = "REPLACE";
const char kTitle[] = "Readings";
const char kPage[] = "page 1";
const char kFirsts[] = "Firsts:";
const char kGroup[] = "GROUP-";
const char kStopCode[] = "";

// The program's data, as the compiler lays it out: CHARACTER*6 NAMES(4) is one run of bytes.
const char NAMES[kRows * kNameLength + 1] = "north south east  west  ";
std::int32_t FIRST[kRows] = {12, 30, 5, 0};
std::int32_t SECOND[kRows] = {7, 1, 250, 42};
double LEVELS[kRows] = {1.5, -0.25, 1234.75, 0.375};
char TEXT[kTextLength + 1] = "  2.75  -16";
char LABEL[kLabelLength];
double SCALE;
std::int32_t I;
std::int32_t SHIFT;

std::int32_t open_unit(std::int32_t unit, const char* file, std::int32_t file_len,
                       const char* status, std::int32_t status_len) {
  return nv_open(unit, file, file_len, status, status_len, nullptr, 0, nullptr, 0, nullptr, nullptr,
                 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
}

std::int32_t length(const char* text) {
  std::int32_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// Begins a formatted WRITE on a unit.
std::int32_t write_begin(std::int32_t unit, const nvfmt::Encoded& format) {
  return nv_ontzf(unit, nvfmt::data(format), nvfmt::size(format), nullptr, 0, 0);
}

}  // namespace

extern "C" void nv_main(void) {
  // The formats of lines 14 to 26; the encoder accepts each of them.
  const nvfmt::Encoded title = nvfmt::encode("(A, T21, A)");
  const nvfmt::Encoded heading =
      nvfmt::encode("('Name', T11, 'A', T16, 'B', T22, 'Fixed', T32, 'Exponent', T42, 'General')");
  const nvfmt::Encoded row = nvfmt::encode("(A6, 2(1X, I4), 2X, F8.3, 2X, E11.4, 2X, G10.3)");
  const nvfmt::Encoded firsts = nvfmt::encode("(A, 4(1X, I3.3))");
  const nvfmt::Encoded seconds = nvfmt::encode("('Seconds:', 2(1X, I3))");
  const nvfmt::Encoded label = nvfmt::encode("(A, I2.2)");
  const nvfmt::Encoded parse = nvfmt::encode("(F6.0, I5)");
  const nvfmt::Encoded show = nvfmt::encode("(1X, A, F8.2, I5)");

  // 13: OPEN(4, FILE='report.txt', STATUS='REPLACE')
  nv_intrin_stat(13, kSourceFile);
  nv_ioerr(open_unit(kReportUnit, kReportName, length(kReportName), kReplace, length(kReplace)));

  // 14: WRITE(4, '(A, T21, A)') 'Readings', 'page 1'
  nv_intrin_stat(14, kSourceFile);
  if (write_begin(kReportUnit, title) == 0 && nv_otchr(kTitle, length(kTitle), 1) == 0) {
    nv_otchr(kPage, length(kPage), 1);
  }
  nv_ioerr(nv_otdnf());

  // 15: WRITE(4, heading): the format's own texts, no items
  nv_intrin_stat(15, kSourceFile);
  write_begin(kReportUnit, heading);
  nv_ioerr(nv_otdnf());

  // 16-19: DO I = 1, 4; one row per pass
  for (I = 1; I <= kRows; ++I) {
    // 17: WRITE(4, row) NAMES(I), FIRST(I), SECOND(I), LEVELS(I), LEVELS(I), LEVELS(I)
    nv_intrin_stat(17, kSourceFile);
    const std::int32_t k = I - 1;
    if (write_begin(kReportUnit, row) == 0 &&
        nv_otchr(NAMES + k * kNameLength, kNameLength, 1) == 0 && nv_otint4(&FIRST[k], 1) == 0 &&
        nv_otint4(&SECOND[k], 1) == 0 && nv_otrel8(&LEVELS[k], 1) == 0 &&
        nv_otrel8(&LEVELS[k], 1) == 0) {
      nv_otrel8(&LEVELS[k], 1);
    }
    nv_ioerr(nv_otdnf());
  }

  // 20: WRITE(4, '(A, 4(1X, I3.3))') 'Firsts:', FIRST  -- the whole array as one item
  nv_intrin_stat(20, kSourceFile);
  if (write_begin(kReportUnit, firsts) == 0 && nv_otchr(kFirsts, length(kFirsts), 1) == 0) {
    nv_otint4(FIRST, kRows);
  }
  nv_ioerr(nv_otdnf());

  // 21: WRITE(4, '(''Seconds:'', 2(1X, I3))') SECOND  -- the group serves two items a record
  nv_intrin_stat(21, kSourceFile);
  if (write_begin(kReportUnit, seconds) == 0) nv_otint4(SECOND, kRows);
  nv_ioerr(nv_otdnf());

  // 22: CLOSE(4)
  nv_intrin_stat(22, kSourceFile);
  nv_ioerr(nv_close(kReportUnit, nullptr, 0));

  // 24: WRITE(LABEL, '(A, I2.2)') 'GROUP-', 4  -- an internal file of one record
  nv_intrin_stat(24, kSourceFile);
  {
    const std::int32_t records = 1;
    const std::int32_t four = 4;
    if (nv_ncode(0, nvfmt::data(label), nvfmt::size(label), &records, LABEL, kLabelLength) == 0 &&
        nv_otchr(kGroup, length(kGroup), 1) == 0) {
      nv_otint4(&four, 1);
    }
    nv_ioerr(nv_otdnf());
  }

  // 25: READ(TEXT, '(F6.0, I5)') SCALE, SHIFT
  nv_intrin_stat(25, kSourceFile);
  {
    const std::int32_t records = 1;
    if (nv_dcode(0, nvfmt::data(parse), nvfmt::size(parse), &records, TEXT, kTextLength) == 0 &&
        nv_inrel8(&SCALE, 1) == 0) {
      nv_inint4(&SHIFT, 1);
    }
    nv_ioerr(nv_indnf());
  }

  // 26: WRITE(*, '(1X, A, F8.2, I5)') LABEL, SCALE * SHIFT, SHIFT
  nv_intrin_stat(26, kSourceFile);
  {
    const double product = SCALE * SHIFT;
    if (write_begin(kConsole, show) == 0 && nv_otchr(LABEL, kLabelLength, 1) == 0 &&
        nv_otrel8(&product, 1) == 0) {
      nv_otint4(&SHIFT, 1);
    }
    nv_ioerr(nv_otdnf());
  }

  // 27: END
  nv_ioerr(nv_stop1(kStopCode, 0));
  nv_exitdos(0);
}
