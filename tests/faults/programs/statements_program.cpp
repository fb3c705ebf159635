// A program for the fault sweep of the positioning statements and INQUIRE: a small file
// written, flushed, rewound, read, stepped back over, cut and asked about, in windows of a
// few bytes so every statement reaches the platform layer. Each statement runs as with
// IOSTAT= given, and its status goes to standard error as "stmt LINE STATUS".
// With STATEMENTS_FAR set, the same statements work on records beyond 5 GiB: the file is
// made sparse first, opened with APPEND, and stepped back over instead of rewound.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "encoder.h"
#include "nvrt.h"
#include "open.h"

extern "C" {
std::int32_t _FLG2RT_ARRAY[16] = {
    0,     // direct-access files without a header record: off
    8192,  // default unit buffer size
    1,    4, 8, 0, 0,
    0,  // association rings: off
    0,  // standard-conformance checks: off
    0,  // trace-back: off
    0,  // pause at the end: off
    0,    0, 0, 0, 0,
};
}

namespace {

const char kSource[] = "statements.f90";
const char kFile[] = "data.txt";
const char kReplace[] = "REPLACE";
constexpr std::int32_t kUnit = 3;
// Windows of a few bytes: the records lie across several, so steps back refill them.
constexpr std::int32_t kSmallWindow = 8;
const std::string& format_a() {
  static const std::string bytes = nvfmt::encode("(A)").bytes;
  return bytes;
}
const std::uint8_t* fmt() {
  return reinterpret_cast<const std::uint8_t*>(format_a().data());
}
std::int32_t fmt_len() {
  return static_cast<std::int32_t>(format_a().size());
}

std::int32_t g_line = 0;

void report(std::int32_t status) {
  char line[64];
  int n = std::snprintf(line, sizeof line, "stmt %d %d\n", g_line, status);
  if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
}

void at(std::int32_t line) {
  g_line = line;
  nv_intrin_stat(line, kSource);
}

void write_record(const char* text) {
  std::int32_t status = nv_ontzf(kUnit, fmt(), fmt_len(), nullptr, 0, 0);
  if (status == 0) status = nv_otchr(text, static_cast<std::int32_t>(std::strlen(text)), 1);
  std::int32_t end = nv_otdnf();
  report(status != 0 ? status : end);
}

void read_record() {
  char text[16];
  std::int32_t status = nv_intzf(kUnit, fmt(), fmt_len(), nullptr, 0, 0);
  if (status == 0) status = nv_inchr(text, sizeof text, 1);
  std::int32_t end = nv_indnf();
  report(status != 0 ? status : end);
}

void inquire_report(std::int32_t status, std::int32_t exist, std::int32_t opened,
                    const char* position) {
  report(status);
  char line[96];
  int n = std::snprintf(line, sizeof line, "answer %d exist=%d opened=%d position=%.6s\n", g_line,
                        exist, opened, position);
  if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
}

const char kOld[] = "OLD";
const char kAppend[] = "APPEND";
// The records go after this many bytes, of which only the last few are written: short
// records, so that a step back too many (a failed WRITE drops a record) stops at one of
// them instead of walking back through the gap a few bytes at a time.
constexpr off_t kFarOffset = (5ll << 30) + 7;
const char kFarTail[] = "\nx\nx\nx\nx\n";
constexpr off_t kFarTailLength = sizeof kFarTail - 1;

void make_far_file() {
  int fd = ::open(kFile, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::ftruncate(fd, kFarOffset) != 0 ||
      ::pwrite(fd, kFarTail, kFarTailLength, kFarOffset - kFarTailLength) != kFarTailLength) {
    (void)!::write(2, "no far file\n", 12);
  }
  if (fd >= 0) ::close(fd);
}

// The statements on records far into the file, numbered in the order they run.
void far_statements() {
  make_far_file();
  at(1);
  report(nv_open(kUnit, kFile, sizeof kFile - 1, kOld, sizeof kOld - 1, nullptr, 0, nullptr, 0,
                 nullptr, nullptr, 0, nullptr, 0, kAppend, sizeof kAppend - 1, nullptr, 0, nullptr,
                 0, nullptr, 0, &kSmallWindow));
  at(2);
  write_record("one");
  at(3);
  write_record("two");
  at(4);
  write_record("three");
  at(5);
  report(nv_flush(kUnit));
  for (std::int32_t line = 6; line <= 8; ++line) {
    at(line);
    report(nv_backspace(kUnit));
  }
  at(9);
  read_record();
  at(10);
  read_record();
  at(11);
  report(nv_backspace(kUnit));
  at(12);
  read_record();
  at(13);
  report(nv_endfile(kUnit));
  at(14);
  report(nv_backspace(kUnit));
  at(15);
  report(nv_backspace(kUnit));
  at(16);
  read_record();
  at(17);
  report(nv_close(kUnit, nullptr, 0));
  at(18);
  nv_stop1("", 0);
  nv_exitdos(0);
}

}  // namespace

extern "C" void nv_main(void) {
  fmt();  // encoded before the first statement, so its heap use is no statement's
  if (std::getenv("STATEMENTS_FAR") != nullptr) far_statements();
  at(1);
  report(nvtest::open_with(
      {.unit = kUnit, .file = kFile, .status = kReplace, .buffer = kSmallWindow}));
  at(2);
  write_record("one");
  at(3);
  write_record("two");
  at(4);
  write_record("three");
  at(5);
  report(nv_flush(kUnit));
  at(6);
  report(nv_rewind(kUnit));
  at(7);
  read_record();
  at(8);
  read_record();
  at(9);
  report(nv_backspace(kUnit));
  at(10);
  read_record();
  at(11);
  report(nv_endfile(kUnit));
  {
    at(12);
    std::int32_t exist = -1, opened = -1;
    char position[6];
    std::memset(position, '?', sizeof position);
    nv_inquire_t r{};
    r.exist = &exist;
    r.opened = &opened;
    r.position = position;
    r.position_len = sizeof position;
    std::int32_t status = nv_inquire_file(kFile, sizeof kFile - 1, &r);
    inquire_report(status, exist, opened, position);
  }
  at(13);
  report(nv_backspace(kUnit));
  at(14);
  report(nv_backspace(kUnit));
  at(15);
  read_record();
  at(16);
  report(nv_close(kUnit, nullptr, 0));
  at(17);
  nv_stop1("", 0);
  nv_exitdos(0);
}
