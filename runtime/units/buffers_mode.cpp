// Switching a sequential unit between reading and writing, cutting the file when writing
// follows reading, and stepping backwards through the data.
#include "units/units.h"

namespace nv {

void nv_set_read_mode() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (f->action_flags != 0 && !(f->action_flags & kActionRead)) nv_set_iostat(kStatusReadFailed);
  if (nv_iostat != 0) return;
  if (f->mode == kModeWrite) f->buffer_base += nv_write_buffer();
  f->mode = kModeRead;
}

void nv_check_write_allowed() {
  const Fcb* f = nv_curfcb;
  if (f->action_flags != 0 && !(f->action_flags & kActionWrite)) {
    nv_set_iostat(kStatusWriteFailed);
  }
}

void nv_set_write_mode() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  nv_check_write_allowed();
  if (nv_iostat != 0 || f->mode == kModeWrite) return;
  nv_truncate();
  if (f->device_flags != 0) {
    f->eof_state = 0;
    f->buffer_end = 0;
    f->buffer_pos = 0;
  } else {
    if (f->buffer_pos == f->buffer_size) {
      nv_write_buffer();
      f->buffer_base += f->buffer_size;
      f->buffer_pos = 0;
    }
    // What was read beyond the position is dropped.
    f->buffer_end = f->buffer_pos;
  }
  f->mode = kModeWrite;
}

void nv_truncate() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (!f->sequential_flag || f->device_flags != 0) return;
  std::int64_t end = f->buffer_base + f->buffer_pos;
  f->buffer_end = f->buffer_pos;
  if (nv__lsize() > end) nv_chopfil(end);
}

std::int32_t nv__back1_sequential() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (f->buffer_pos == 0) {
    // A stream has only the bytes its window kept; nothing before them can be had again. A
    // window at or before the file's start (-1: none loaded yet) has nothing before it.
    if (f->buffer_base <= 0 || nv_cannot_seek(f)) return -1;
    nv_write_buffer();
    f->eof_state = 0;
    std::int64_t old_base = f->buffer_base;
    std::int64_t new_base = old_base - f->buffer_size;
    bool clamped = new_base < 0;
    f->buffer_base = clamped ? 0 : new_base;
    nv_read_buffer();
    // Without the earlier bytes there is nothing to step back onto.
    if (nv_iostat != 0) return -1;
    if ((f->form_flags & kFormFormatted) && f->mode == kModeWrite) {
      f->form_flags = static_cast<std::uint8_t>(f->form_flags | kFormBackStepWriting);
    }
    f->buffer_pos = clamped ? static_cast<WindowCount>(old_base) : f->buffer_end;
    if (f->buffer_pos == 0) return -1;
  }
  --f->record_pos;
  --f->buffer_pos;
  return f->buffer[f->buffer_pos];
}

std::int32_t nv__gpvc(std::int32_t count) {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (f->sequential_flag) {
    if (f->eor_state & kEorAtEof) --count;
    f->eor_state = 0;
    std::int32_t last = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t b = nv__back1_sequential();
      if (b < 0) return -1;
      if (b == kLF && (f->form_flags & kFormFormatted)) {
        std::int32_t before = nv__back1_sequential();
        if (before == kCR) {
          b = kCR;
        } else if (before >= 0) {
          // A lone line feed: step forward onto it again.
          nv_get_byte();
        }
      }
      last = b;
    }
    return last;
  }
  if (f->eor_state != 0) {
    --count;
    f->eor_state = 0;
  }
  if (count > f->record_pos || count > f->buffer_pos) return -1;
  f->buffer_pos = static_cast<WindowCount>(f->buffer_pos - count);
  f->record_pos -= count;
  return f->buffer[f->buffer_pos];
}

}  // namespace nv
