// Begin, items and end of an unformatted READ or WRITE: each item moves as its storage bytes,
// with no format and no conversion. Direct units move whole records of the unit's length;
// sequential byte-stream files (marker 0xFD) move bytes one after another.
#include <cstring>

#include "transfer/statement.h"

namespace nv {

namespace {

// The console and devices take text only, as OPEN refuses them for unformatted files.
constexpr std::uint8_t kDeviceTextOnly = kDeviceChar | kDeviceTidewell;

void begin_sequential(Fcb* f, char direction) {
  f->record_number = add32(f->record_number, 1);
  f->record_pos = 0;
  if (direction == kModeRead) {
    nv_set_read_mode();
    return;
  }
  nv_set_write_mode();
  if (nv_iostat != 0) return;
  if (f->eof_state == kEofReached) {
    nv_set_iostat(kStatusWriteAtEof);
    return;
  }
  f->eof_state = 0;
}

std::int32_t begin_unformatted(std::int32_t unit, const std::int32_t* rec, char direction) {
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  nv_fmtflag[kFlagInput] = direction == kModeRead ? 1 : 0;
  nv_fmtflag[kFlagUnformatted] = 1;
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  if (nv_iostat != 0) return nv_iostat;
  Fcb* f = nv_curfcb;
  if (f == nullptr) {
    nv_set_iostat(kStatusNotConnected);
  } else if (f->device_flags & kDeviceTextOnly) {
    nv_set_iostat(kStatusUnformattedMisuse);
  } else if (f->unformatted_flag == 0 || f->transparent_flag || f->internal_flag) {
    nv_set_iostat(kStatusFormattedUnit);
  } else if (f->direct_flag) {
    nv_set_record(rec, direction);
    if (nv_iostat == kStatusEof) nv_iostat = kStatusEofReported;
  } else if (rec != nullptr) {
    nv_set_iostat(kStatusNotOnThisUnit);
  } else if (!(f->unformatted_flag & kUnformattedStream)) {
    // A file of records (marker 0xFC): their layout is not known, so nothing is read from or
    // written into it rather than bytes misplaced.
    nv_set_iostat(kStatusRecordLayout);
  } else {
    begin_sequential(f, direction);
  }
  return nv_iostat;
}

// The item belongs to a begun unformatted statement of its direction.
bool item_allowed(char direction) {
  if (nv_iostat != 0) return false;
  bool input = direction == kModeRead;
  if (nv_curfcb == nullptr || !nv_fmtflag[kFlagUnformatted] ||
      (nv_fmtflag[kFlagInput] != 0) != input) {
    nv_set_iostat(kStatusBadKind);
    return false;
  }
  return true;
}

}  // namespace

std::int32_t end_unformatted() {
  Fcb* f = nv_curfcb;
  if (f == nullptr) return nv_iostat;
  if (nv_iostat == 0 && !nv_fmtflag[kFlagInput] && f->sequential_flag &&
      (f->device_flags != 0 || f->unbuffered_flag)) {
    f->buffer_base += nv_write_buffer();
  }
  if (!nv_fmtflag[kFlagInput]) nv_end_write_within_limit(f);
  nv_release_fcb();
  return nv_iostat;
}

}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_inunf(std::int32_t unit, const std::int32_t* rec) {
  return begin_unformatted(unit, rec, kModeRead);
}

std::int32_t nv_otunf(std::int32_t unit, const std::int32_t* rec) {
  return begin_unformatted(unit, rec, kModeWrite);
}

std::int32_t nv_inbytes(void* p, std::int32_t count) {
  if (item_allowed(kModeRead) && count > 0) nv_get_n_d(static_cast<std::uint8_t*>(p), count);
  return nv_iostat;
}

std::int32_t nv_otbytes(const void* p, std::int32_t count) {
  if (item_allowed(kModeWrite) && count > 0) {
    nv_put_n_d(static_cast<const std::uint8_t*>(p), count);
  }
  return nv_iostat;
}

}  // extern "C"
