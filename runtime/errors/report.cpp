// The error report: every run-time failure ends here. It closes the units, composes the
// message from the error file with the file, unit, record and line parts, appends the
// trace-back, writes the whole report at once and ends the process with exit code 4.
#include <cstring>

#include "errors/errors_private.h"
#include "lifecycle/settings.h"
#include "os/os.h"
#include "units/units.h"

namespace nv {
namespace {

constexpr char kEmptyStopCode[] = "";
constexpr char kPeriodLineEnd[] = ".\r\n";
constexpr char kFilePart[] = ",";
constexpr char kFileKeyword[] = " FILE=";
constexpr char kUnitKeyword[] = ", UNIT=";
constexpr char kConsoleUnit[] = "*";
constexpr char kRecordKeyword[] = " RECORD=";
constexpr char kReferenceJoin[] = ".";
constexpr std::int32_t kStatusLowMask = 0xFFFF;

// The report tells statuses apart by value alone: the catalogue may give each only one name.
constexpr bool status_values_distinct() {
  for (const StatusEntry& a : kStatusCatalogue) {
    for (const StatusEntry& b : kStatusCatalogue) {
      if (&a != &b && a.in_status_word && b.in_status_word && a.status == b.status) return false;
    }
  }
  return true;
}
static_assert(status_values_distinct(), "two names for one status");

void append_number(std::uint64_t value) {
  char digits[kDecimalDigitsMax + 1];
  std::size_t n = format_unsigned(value, digits);
  line_append(digits, n);
}

// The message text ends at its NUL, or at the end of its bytes in a record that has none.
std::size_t message_length(const std::uint8_t* record) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(kMessageBytes) && record[n] != 0) ++n;
  return n;
}

void append_references(const std::uint8_t* record) {
  if (record[kReferenceBytes] == 0) return;
  line_append_c(aux_text(kAuxBeforeReferences));
  for (std::int32_t i = 0; i < kReferenceCount && record[kReferenceBytes + i] != 0; ++i) {
    if (i > 0) line_append_c(kReferenceJoin);
    append_number(record[kReferenceBytes + i]);
  }
  std::uint8_t cls = record[kClassByte];
  if (cls == 0) line_append_c(aux_text(kAuxAfterReferences0));
  if (cls == 1) line_append_c(aux_text(kAuxAfterReferences1));
}

// The name held in the unit's block, never read past the block's own room.
void append_fcb_name(const Fcb* f) {
  std::size_t room = f->fcb_size > sizeof(Fcb) ? f->fcb_size - sizeof(Fcb) : 0;
  const char* name = fcb_name(f);
  std::size_t n = 0;
  while (n < room && name[n] != '\0') ++n;
  line_append(name, n);
}

// RECORD=: a record number is 32-bit and shown unsigned; a transparent unit's byte position
// is 64-bit and shown whole.
std::uint64_t reported_record(const Fcb* f) {
  if (f->transparent_flag != 0 && f->byte_position >= 0) {
    return static_cast<std::uint64_t>(f->byte_position);
  }
  return static_cast<std::uint32_t>(f->record_number);
}

void append_file_part(std::int32_t status) {
  const Fcb* f = nv_err_fcb;
  if (f == nullptr || (status & kFlagFileUnit) == 0) return;
  line_append_c(kFilePart);
  line_append_c(kFileKeyword);
  append_fcb_name(f);
  if (f->unit != static_cast<std::int16_t>(kUnitInternal)) {
    line_append_c(kUnitKeyword);
    if (f->unit == static_cast<std::int16_t>(kUnitStderr)) {
      append_number(static_cast<std::uint16_t>(kUnitConsoleErr));  // the program's number
    } else if (nv_is_console_unit(f)) {
      line_append_c(kConsoleUnit);
    } else if (f->unit == static_cast<std::int16_t>(kUnitTagged)) {
      append_number(static_cast<std::uint16_t>(f->line_width));
    } else {
      append_number(static_cast<std::uint16_t>(f->unit));
    }
  }
  if ((status & kFlagRecord) != 0) {
    line_append_c(kRecordKeyword);
    append_number(reported_record(f));
    line_append_c(aux_text(kAuxPosition));
    append_number(static_cast<std::uint32_t>(nv_err_position));
  }
}

void append_line_part() {
  if (nv_line_of_error == 0) return;
  line_append_c(kPeriodLineEnd);
  line_append_c(aux_text(kAuxAtLine));
  append_number(static_cast<std::uint32_t>(nv_line_of_error));
  line_append_c(aux_text(kAuxOf));
  if (nv_file_of_error != nullptr) line_append_c(nv_file_of_error);
}

void compose_from_file(std::int32_t status, const char* number) {
  std::int32_t n = status & kErrorNumberMask;
  if (!error_file_read(n)) {
    nv_emit_message_string_c(kTextMissing);
    nv_emit_message_string_c(number);
    return;
  }
  // The record is copied: the trace-back reuses the private block's buffers later.
  std::uint8_t record[kRecordSize];
  std::memcpy(record, error_file_record(), sizeof record);
  line_append(reinterpret_cast<const char*>(record), message_length(record));
  if (nv_report_detail != nullptr) line_append_c(nv_report_detail);
  append_references(record);
  append_file_part(status);
  line_flush();
  append_line_part();
  if (nv_trace == 0) line_append_c(kPeriodLineEnd);
  line_flush();
}

// How far the report has come, from its start to the process's end.
enum class Stage { kIdle, kClosing, kComposing };
Stage g_stage = Stage::kIdle;

// What the first failure registered, kept while the units are closed: a failure raised
// meanwhile may register its own.
struct FirstFailure {
  std::int32_t status;
  std::int32_t line;
  const char* file;
  const void* eip;
  const void* ebp;
  Fcb* fcb;
  std::int32_t position;
};
FirstFailure g_first;

void keep_first_failure(std::int32_t status) {
  g_first = {status,       nv_line_of_error, nv_file_of_error, nv_error_eip,
             nv_error_ebp, nv_err_fcb,       nv_err_position};
}

void restore_first_failure() {
  nv_line_of_error = g_first.line;
  nv_file_of_error = g_first.file;
  nv_error_eip = g_first.eip;
  nv_error_ebp = g_first.ebp;
  // Never freed meanwhile: the closing of the units keeps the block nv_err_fcb names, and
  // no statement can name another while one of them is closed.
  nv_err_fcb = g_first.fcb;
  nv_err_position = g_first.position;
  nv_curfcb = nullptr;
  nv_iostat = 0;
}

// The message, its trace-back, and the note of a missing error file, written out.
void compose_and_write(std::int32_t status) {
  char number[kDecimalDigitsMax + 1];
  format_unsigned(static_cast<std::uint32_t>(status & kErrorNumberMask) + 1, number);

  switch (error_file_lookup()) {
    case kEerValid:
      compose_from_file(status, number);
      break;
    case kEerNotFound:
      nv_emit_message_string_c(kTextCannotOpen);
      nv_emit_message_string_c(number);
      break;
    default:
      nv_emit_message_string_c(kTextIncompatible);
      nv_emit_message_string_c(number);
      break;
  }

  nv_main_error(nv_error_eip, nv_error_ebp, 0);
  nv_release_fcb();
  if (nv_trace != 0) nv_trace_back();
  nv_finish_message();
  if (nv_error_file_state == kEerNotFound) error_file_note_missing();
}

}  // namespace

// Steps of the report; it returns only when the exit returns (during a host's shutdown).
void report(std::int32_t status) {
  // The report is not re-entrant: a failure raised while it runs (in a caller's write routine
  // called by the closing of the units, say) ends the process. Raised before the message was
  // begun, it first lets the first failure's report be made; raised later, it writes what
  // has been made so far.
  if (g_stage == Stage::kClosing) {
    g_stage = Stage::kComposing;
    restore_first_failure();
    compose_and_write(g_first.status);
    os_exit_process(kExitCodeError);
  }
  if (g_stage == Stage::kComposing) {
    line_flush();
    nv_finish_message();
    os_exit_process(kExitCodeError);
  }
  g_stage = Stage::kClosing;
  keep_first_failure(status);
  nv_iostat = 0;
  nv_stop1(kEmptyStopCode, 0);
  g_stage = Stage::kComposing;
  compose_and_write(status);
  nv_release_fcb();
  free_module_tables();
  nv_exitdos(kExitCodeError);
  g_stage = Stage::kIdle;  // the exit returned: a host's shutdown goes on, and may report again
}

}  // namespace nv

extern "C" {

void nv_emit_error(std::int32_t status) {
  nv::report(status);
  // The exit returns only while a host's shutdown is running; this entry must not return.
  nv::os_exit_process(nv::kExitCodeError);
}

std::int32_t nv_io_emit_err(std::int32_t status) {
  using namespace nv;
  auto low = static_cast<std::int16_t>(status & kStatusLowMask);
  if (low == 0) return 0;
  if (low == kStatusEof)
    report(kStatusEofReported);
  else if (low == kStatusEor)
    report(kStatusEorReported);
  else
    report(low);
  return 0;  // reached only during a host's shutdown, whose exit follows
}

void nv_iostat_msg_subroutine(const std::int32_t* status, char* buffer, std::int32_t length) {
  using namespace nv;
  if (buffer == nullptr || length <= 0) return;
  // The same errors the report gives: end of record is 92, any other negative status 93.
  std::int32_t s = *status == kStatusEor ? kStatusEorReported
                   : *status < 0         ? kStatusEofReported
                                         : *status;
  const char* text = "";
  std::size_t n = 0;
  // Error number 0 is success: record 0 is the file's header, not a message.
  std::int32_t number = s & kErrorNumberMask;
  if (number != 0 && error_file_lookup() == kEerValid && error_file_read(number)) {
    const std::uint8_t* record = error_file_record();
    text = reinterpret_cast<const char*>(record);
    std::size_t whole = message_length(record);
    while (n < whole && text[n] != '%') ++n;
    if (n == 0) n = whole;  // a message that starts with '%' is taken whole
  }
  auto size = static_cast<std::size_t>(length);
  std::size_t copied = n < size ? n : size;
  std::memcpy(buffer, text, copied);
  std::memset(buffer + copied, ' ', size - copied);
  nv_curfcb = nullptr;
  error_file_reset();
}

}  // extern "C"
