// Begin and end of a WRITE on an external unit.
#include <cstring>

#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// Begins and ends a formatted WRITE. nv_ontzf finds the unit, readies a sequential or direct
// record, starts the format and decides whether the first byte gets record-start treatment;
// nv_ontzfa sets the advance mode before calling it. nv_otdnf runs the format to its end, closes
// the record and releases the unit, so items belong between the two calls.
constexpr std::uint8_t kCarriageBlank = ' ';

// False when the unit is at its end of file (the statement then stops with its status).
bool begin_sequential_write(Fcb* f) {
  f->record_number = add32(f->record_number, 1);
  // A device that turns from reading to writing leaves its end of file behind.
  if (nv_after_end_of_file(f) && (f->device_flags == 0 || f->mode == kModeWrite)) {
    // Refused before the unit turns to writing, which would cut the file at the position (the
    // text after a Ctrl-Z too) and leave a record for the next REWIND or CLOSE to end.
    nv_check_write_allowed();
    nv_set_iostat(kStatusWriteAtEof);
    return false;
  }
  nv_set_write_mode();
  f->eof_state = 0;
  f->prev_nonadvance_flag = f->nonadvance_flag;
  f->nonadvance_flag = nv_output_advance_mode == kAdvanceNo ? 1 : 0;
  // After a non-advancing statement the record continues.
  f->record_pos = f->prev_nonadvance_flag ? f->record_pos - f->record_length : 0;
  f->record_length = 0;
  f->tab_origin = f->record_pos;
  return true;
}

}  // namespace

}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_ontzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t, std::int32_t) {
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  if (nv_iostat != 0) return nv_iostat;
  Fcb* f = nv_curfcb;
  if (f == nullptr) {
    nv_set_iostat(kStatusNotConnected);
    return nv_iostat;
  }
  if (f->unformatted_flag) {
    nv_set_iostat(kStatusUnformatted);
  } else if (f->direct_flag) {
    nv_set_record(rec, kModeWrite);
  } else if (rec != nullptr) {
    nv_set_iostat(kStatusNotOnThisUnit);
  } else if (!begin_sequential_write(f)) {
    return nv_iostat;
  }
  fmt_initialize(fmt, fmt_len, &nv_output_fmt);
  if (f->cc_flag) {
    // While this is set, the first byte goes through nv_record_start; the first byte of a
    // continued record is plain data.
    f->record_start_flag = f->prev_nonadvance_flag ? 0 : 1;
    // At a record's start this blank takes the carriage-control place, so the first item's text is
    // not used as control; the flag above must be set first.
    if (nv_fmtflag[kFlagListDirected] && !f->nonadvance_flag) nv_put_fmt_byte(kCarriageBlank);
  } else {
    f->record_start_flag = 0;
  }
  if (nv_fmtflag[kFlagListDirected] && f->direct_flag) nv_set_iostat(kStatusListOnDirect);
  f->eor_state = 0;
  return nv_iostat;
}

std::int32_t nv_ontzfa(std::int32_t unit, std::int32_t, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2) {
  nv_output_advance_mode = determine_advance_type(advance, advance_len);
  if (nv_output_advance_mode == kAdvanceInvalid) {
    nv_iostat = kStatusBadAdvance;
    return nv_iostat;
  }
  return nv_ontzf(unit, fmt, fmt_len, rec, reserved1, reserved2);
}

std::int32_t nv_otdnf(void) {
  // Every statement ends advancing, a failed begin included.
  nv_output_advance_mode = kAdvanceYes;
  if (nv_fmtflag[kFlagUnformatted]) return end_unformatted();
  Fcb* f = nv_curfcb;
  if (f == nullptr) return nv_iostat;
  nv_fmtflag[kFlagListExhausted] = 1;
  if (!nv_fmtflag[kFlagListDirected]) fmt_list_process(&nv_output_fmt);
  // Keeps end_output_record from writing its blank for an empty record, so a non-advancing WRITE
  // with no output does not start a line.
  if (f->nonadvance_flag && f->cc_flag) f->record_start_flag = 0;
  if (f->sequential_flag || f->transparent_flag) end_output_record();
  nv_release_fcb();
  return nv_iostat;
}

}  // extern "C"
