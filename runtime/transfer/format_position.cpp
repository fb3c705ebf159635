// Tab and skip positioning inside the current record (T, TL, TR, X).
#include <algorithm>

#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// The column just past a carriage-control record's control character.
constexpr std::int32_t kFirstDataColumn = 1;

// Input: back to the first byte of the current record, just after the preceding record's
// terminator or at the start of the file.
void back_to_record_start() {
  Fcb* f = nv_curfcb;
  // Our own terminator: exactly the bytes that ended the record, a CR, a CR LF pair or a LF.
  if (f->eor_state & kEorPassed) nv__gpvc(1);
  f->eor_state = 0;
  while (nv_iostat == 0) {
    std::int32_t b = nv__back1_sequential();
    if (b < 0) break;  // the start of the file
    if (ends_record(b)) {
      // The previous record's end stays behind us: a LF (alone or a pair's), or a CR whose
      // next byte, already stepped over, was no LF.
      nv_get_byte();
      if (b == kCR) take_line_feed();
      break;
    }
  }
  f->record_pos = 0;
}

void input_position(std::int32_t target) {
  Fcb* f = nv_curfcb;
  if (target < f->record_pos) back_to_record_start();
  bool ended = false;
  while (f->record_pos < target && nv_iostat == 0 && f->eor_state == 0) {
    nv_get_fmt_byte();
    if (f->eor_state != 0) ended = true;
  }
  if (!ended) return;
  // Running into the record end is no error here: the next field meets it again.
  if (nv_iostat == kStatusEor) nv_iostat = kStatusOk;
  if (nv_iostat == kStatusOk) {
    // An end at the end of file has no byte to step back over.
    bool at_eof = (f->eor_state & kEorAtEof) != 0;
    nv__gpvc(1);
    // Back on the CR: the column is the record's length, whatever bytes ended it.
    if (!at_eof) f->record_pos = f->record_length;
  }
}

void output_position(std::int32_t target) {
  Fcb* f = nv_curfcb;
  std::int32_t written = f->record_length;
  // Where the buffer stands: a gap beyond the written text is only counted, not yet written.
  std::int32_t physical = std::min(f->record_pos, written);
  if (target < f->record_pos) {
    if (target >= written) {
      f->record_pos = target;
      return;
    }
    nv__gpvc(physical - target);
    f->mode = kModeWrite;
    f->record_pos = target;
    return;
  }
  // Over the characters already there, keeping them.
  for (std::int32_t i = physical; i < std::min(target, written) && nv_iostat == 0; ++i) {
    nv_get_byte();
  }
  f->record_pos = target;
}

}  // namespace

void fmt_position(std::int32_t target) {
  Fcb* f = nv_curfcb;
  if (f == nullptr || nv_iostat != 0) return;
  if (target < f->tab_origin) target = f->tab_origin;
  if (target == f->record_pos) return;
  if (f->direct_flag) {
    // A fixed-length record: the buffer holds it whole.
    target = std::max(std::min(target, f->record_length - 1), 0);
    std::int32_t diff = target - f->record_pos;
    f->record_pos = target;
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + diff);
    return;
  }
  if (nv_fmtflag[kFlagInput]) {
    input_position(target);
  } else {
    // The line-control bytes of a carriage-control record are not data: its first column is
    // the first character after them.
    if (f->cc_flag && !f->record_start_flag && target < kFirstDataColumn) {
      target = kFirstDataColumn;
      if (target == f->record_pos) return;
    }
    output_position(target);
  }
}

}  // namespace nv
