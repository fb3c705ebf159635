// The CLOSE statement and the per-unit close that OPEN and the stop use as well.
#include <string_view>

#include "units/units.h"

namespace nv {
namespace {

constexpr std::string_view kKeep = "KEEP";
constexpr std::string_view kDelete = "DELETE";
constexpr std::uint8_t kControlNewLine = ' ';
constexpr std::uint8_t kControlContinue = '&';

}  // namespace

// On a carriage-control unit every line break goes before its record, so the last record's
// line is ended here; a line that a continuation request left open stays open.
void nv_end_last_line(Fcb* f) {
  std::uint8_t control = kControlNewLine;
  if (((f->continue_next_flag | f->continue_plus_flag) & kContinuePending) != 0) {
    control = kControlContinue;
    f->continue_next_flag = 0;
    f->continue_plus_flag = 0;
  }
  f->buffer_pos = f->buffer_end;
  std::uint8_t record_start = f->record_start_flag;
  f->record_start_flag = 0;
  // Like the write-out, the line end goes out whatever an earlier step failed with; that
  // first status is the one the close keeps.
  std::int32_t status = nv_iostat;
  nv_iostat = 0;
  nv_record_start(control);  // as the first byte of a record would be translated
  if (status != 0) nv_iostat = status;
  f->record_start_flag = record_start;
}

void nv_end_open_record(Fcb* f) {
  f->buffer_pos = f->buffer_end;
  std::int32_t status = nv_iostat;
  nv_iostat = 0;
  nv_put_byte(kCR);
  nv_put_byte(kLF);
  if (status != 0) nv_iostat = status;
  f->nonadvance_flag = 0;
}

namespace {

// A device file the run-time opened is closed like any file; the console units' standard
// handles, and units without a handle of their own, are not the run-time's to close.
bool owns_handle(const Fcb* f) {
  if (f->device_flags == 0) return true;
  return !nv_is_console_unit(f) && f->handle != kNoHandle;
}

}  // namespace

void nv_7_close() {
  Fcb* f = nv_curfcb;
  if (f == nullptr || f->internal_flag != 0 || f->unit == kUnitTagged) return;
  if (f->sequential_flag != 0 && f->mode == kModeWrite &&
      (f->device_flags & kDeviceTidewell) == 0) {
    if (f->cc_flag != 0) {
      nv_end_last_line(f);
    } else if (f->nonadvance_flag != 0) {
      // Else a later WRITE to the file would continue the open record.
      nv_end_open_record(f);
    }
  }
  nv_write_buffer();  // whatever the status
  // The console's held window goes out with its unit.
  if (nv_is_console_unit(f) && !os_release_held(f->handle)) nv_set_iostat(kStatusWriteFailed);
  if (owns_handle(f)) {
    if (nv___close() != 0) nv_set_iostat(kStatusCloseFailed);
    f->handle = kNoHandle;
  }
  if (f->scratch_flag != 0 && nv__unlink() != 0) nv_set_iostat(kStatusDeleteFailed);
  if (f->buffer != nullptr) {
    nv_free(f->buffer);
    f->buffer = nullptr;
  }
}

}  // namespace nv

extern "C" std::int32_t nv_close(std::int32_t unit, const char* status, std::int32_t status_len) {
  using namespace nv;
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  Fcb* f = nv_fndunit(unit);
  // Closing a unit that is not connected is no error; console units are not created here.
  if (f == nullptr || nv_iostat != 0) return nv_iostat;
  if (status_len != 0) {
    if (nv_is_keyword(kKeep, status, status_len)) {
      if (f->scratch_flag != 0) nv_set_iostat(kStatusBadStatusWord);
    } else if (nv_is_keyword(kDelete, status, status_len)) {
      f->scratch_flag = 1;
    } else {
      nv_set_iostat(kStatusBadStatusWord);
    }
  }
  // A rejected STATUS= still closes the connection, so no output is lost and a scratch
  // file goes; the status reports the rejection.
  nv_7_close();
  if (nv_iostat == 0) {
    nv_delfcb();
    nv_curfcb = nullptr;
  } else {
    nv_tag_fcb();
  }
  nv_release_fcb();
  return nv_iostat;
}
