// An arbitrary error file in the working directory: its look-up and loading, the message
// text a program asks for, and a whole report. Reports run in the process: a host's
// shutdown hook makes the exit return, and the report's bytes go to a capture file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "errors/errors_private.h"
#include "fuzz_support.h"
#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "targets.h"
#include "units/units.h"

namespace nvfuzz {
namespace {

constexpr std::size_t kRecord = static_cast<std::size_t>(nv::kRecordSize);
constexpr std::size_t kWholeFile = kRecord * static_cast<std::size_t>(nv::kErrorFileRecords);
constexpr std::size_t kMaxName = 300;
constexpr std::int32_t kMaxMessageBuffer = 200;
constexpr std::uint8_t kWithUnit = 0x01;
constexpr std::uint8_t kWithRecord = 0x02;
constexpr std::uint8_t kWithLine = 0x04;
constexpr std::uint8_t kWithTrace = 0x08;
constexpr std::uint8_t kEndOfFile = 0x10;
constexpr char kSourceName[] = "pairtab.f90";

int g_capture = -1;

// Puts the run-time in a host's shutdown once: from then on the exit returns.
void init_reports() {
  static bool done = false;
  if (done) return;
  done = true;
  unsetenv("PATH");  // the file in the working directory is the only one
  nv_atexit_f_shutdown();
  g_capture = ::open(scratch_file("report.out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  require(g_capture >= 0, "open the capture file");
}

// A whole file with the right header whose records are the input's bytes over and over:
// every message and auxiliary record then holds bytes the fuzzer controls.
std::string expanded_file(const std::string& bytes) {
  std::string file(kWholeFile, '\0');
  file.replace(0, nv::kErrorFileHeaderLength, nv::kErrorFileHeader);
  if (bytes.empty()) return file;
  for (std::size_t i = kRecord; i < kWholeFile; ++i) file[i] = bytes[(i - kRecord) % bytes.size()];
  return file;
}

// A unit's block in static storage, as a report finds it: the report keeps it, never frees it.
nv::Fcb* static_fcb(const std::string& name, std::int16_t unit) {
  alignas(nv::Fcb) static std::uint8_t block[sizeof(nv::Fcb) + kMaxName + 1];
  std::memset(block, 0, sizeof block);
  auto* f = reinterpret_cast<nv::Fcb*>(block);
  f->unit = unit;
  f->line_width = unit;
  f->record_number = 7;
  f->fcb_size = sizeof block;
  std::memcpy(nv::fcb_name(f), name.data(), name.size());
  f->name_length = static_cast<std::uint16_t>(name.size());
  return f;
}

// The text of a message record up to its NUL.
std::string record_text(const std::string& file, std::int32_t k, std::size_t limit) {
  std::string text;
  std::size_t at = static_cast<std::size_t>(k) * kRecord;
  for (std::size_t i = 0; i < limit && at + i < file.size() && file[at + i] != '\0'; ++i) {
    text.push_back(file[at + i]);
  }
  return text;
}

void check_aux(const std::string& file, bool valid) {
  for (std::int32_t r = nv::kFirstAuxRecord; r < nv::kErrorFileRecords; ++r) {
    std::size_t limit = static_cast<std::size_t>(nv::aux_limit(r));
    const char* text = nv::aux_text(r);
    require(std::strlen(text) <= limit, "an auxiliary text over its limit", r);
    if (valid && limit != 0) {
      require(record_text(file, r, limit) == text, "an auxiliary text is not its record's", r);
    }
  }
}

// The message text a program asks for: up to the first '%', blank-filled, in bounds.
void check_message_text(const std::string& file, bool valid, std::int32_t status,
                        std::int32_t length) {
  Guarded buffer(static_cast<std::size_t>(length), 0);
  nv_iostat_msg_subroutine(&status, reinterpret_cast<char*>(buffer.data()), length);
  require(buffer.guards_intact(), "the message text ran past its buffer", length);
  std::string expected;
  std::int32_t k = (status == nv::kStatusEor ? nv::kStatusEorReported
                    : status < 0             ? nv::kStatusEofReported
                                             : status) &
                   nv::kErrorNumberMask;
  if (valid && k != 0) {  // error number 0 is success, with no text
    std::string whole = record_text(file, k, static_cast<std::size_t>(nv::kMessageBytes));
    std::size_t cut = whole.find('%');
    expected = cut == 0 || cut == std::string::npos ? whole : whole.substr(0, cut);
  }
  expected.resize(static_cast<std::size_t>(length), ' ');
  require(std::memcmp(buffer.data(), expected.data(), expected.size()) == 0,
          "the message text differs from its record", status);
}

std::string captured() {
  std::string out;
  char chunk[512];
  require(::lseek(g_capture, 0, SEEK_SET) == 0, "rewind the capture file");
  for (ssize_t n; (n = ::read(g_capture, chunk, sizeof chunk)) > 0;) out.append(chunk, n);
  return out;
}

void check_report(bool valid, std::int32_t status, bool trace) {
  require(::ftruncate(g_capture, 0) == 0 && ::lseek(g_capture, 0, SEEK_SET) == 0,
          "empty the capture file");
  nv::Handle saved = nv::nv_stdout_handle;
  nv::nv_stdout_handle = nv::os_handle_from_fd(g_capture);
  nv_io_emit_err(status);
  nv::nv_stdout_handle = saved;
  const std::string out = captured();

  auto low = static_cast<std::int16_t>(status & 0xFFFF);
  std::int32_t reported = low == nv::kStatusEof   ? nv::kStatusEofReported
                          : low == nv::kStatusEor ? nv::kStatusEorReported
                                                  : low;
  if (low == 0) {
    require(out.empty(), "a report for status 0");
    return;
  }
  require(!out.empty(), "a report wrote nothing", status);
  require(out.size() <= static_cast<std::size_t>(nv::kMessageBufferSize),
          "a report longer than its message buffer", static_cast<long long>(out.size()));
  if (!valid) {
    std::string expected =
        std::string(nv::kTextIncompatible) + std::to_string((reported & nv::kErrorNumberMask) + 1);
    // The trace-back, when on, follows the message.
    require(trace ? out.compare(0, expected.size(), expected) == 0 : out == expected,
            "the incompatible-file report", status);
  }
}

}  // namespace

void error_file(const std::uint8_t* data, std::size_t size) {
  init();
  init_reports();
  Input in(data, size);
  const std::uint8_t number = in.byte();
  const std::uint8_t flags = in.byte();
  const std::int32_t length = 1 + in.byte() % kMaxMessageBuffer;
  const bool expanded = (in.byte() & 1) != 0;
  const std::uint8_t position = in.byte();
  const std::string name = in.until(0, kMaxName);
  const std::string file = expanded ? expanded_file(in.rest()) : in.rest();
  write_bytes(scratch_file(nv::kErrorFileName), file);

  const bool valid = file.size() >= kWholeFile &&
                     file.compare(0, nv::kErrorFileHeaderLength, nv::kErrorFileHeader) == 0;
  nv::error_file_reset();
  std::int32_t state = nv::error_file_lookup();
  require(state == (valid ? nv::kEerValid : nv::kEerIncompatible), "the error file's state", state);
  check_aux(file, valid);
  nv::error_file_reset();
  nv::nv_curfcb = nullptr;

  std::int32_t status = (flags & kEndOfFile) != 0 ? nv::kStatusEof : number;
  check_message_text(file, valid, status, length);

  // The report names the unit, the record and the line as the flags say.
  std::int32_t report_status = number;
  if ((flags & kWithUnit) != 0) {
    report_status |= nv::kFlagFileUnit;
    nv::nv_err_fcb = static_fcb(name, static_cast<std::int16_t>(3 + (flags >> 5)));
    nv::nv_err_position = position;
  }
  if ((flags & kWithRecord) != 0) report_status |= nv::kFlagRecord;
  if ((flags & kWithLine) != 0) {
    nv_intrin_stat(15, kSourceName);
  } else {
    nv_clear_intrin_stat();
  }
  nv::nv_trace = (flags & kWithTrace) != 0 ? 1 : 0;
  nv::error_file_reset();
  check_report(valid, (flags & kEndOfFile) != 0 ? nv::kStatusEof : report_status,
               nv::nv_trace != 0);
  nv::error_file_reset();
  nv::nv_err_fcb = nullptr;
  nv_clear_intrin_stat();
  end_input();
}

}  // namespace nvfuzz
