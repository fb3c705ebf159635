// The end of an input record and of an output record, the list-directed step to the next
// record, and the blanks that a move to the right leaves before the next output field.
#include <cstring>

#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::uint8_t kBlank = ' ';

bool syntax_class(std::int32_t status) {
  return (status & kFlagSyntax) != 0 && status != kStatusEof && status != kStatusEor;
}

// A syntax-class error keeps its position for the report and lets the record be finished.
std::int32_t hold_status(const Fcb* f) {
  std::int32_t status = nv_iostat;
  if (syntax_class(status)) {
    nv_err_position = f->record_pos;
    nv_iostat = 0;
  }
  return status;
}

// Internal files: the next record of the character variable.
void next_internal_record(Fcb* f) {
  f->buffer += f->record_length;
  f->record_pos = 0;
  f->buffer_pos = 0;
  f->record_number = add32(f->record_number, 1);
}

// After a move to the left, the record's end is the furthest column written: move over the
// characters already there, keeping them.
void move_to_written_end(Fcb* f) {
  std::int32_t left = f->record_length - f->record_pos;
  while (left > 0 && nv_iostat == 0) {
    std::int32_t run = f->buffer_end - f->buffer_pos;
    if (run > left) run = left;
    if (run <= 0) {
      if (f->buffer_pos < f->buffer_size) break;
      nv_next_wr_buffer();
      continue;
    }
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + run);
    left -= run;
  }
  f->record_pos = f->record_length;
}

std::uint8_t take_continuation(std::uint8_t flag) {
  return (flag & kContinueBuilding) ? kContinuePending : flag;
}

}  // namespace

void end_input_record() {
  Fcb* f = nv_curfcb;
  std::int32_t remembered = hold_status(f);
  if (nv_iostat == 0) {
    if (f->sequential_flag) {
      if (!f->nonadvance_flag) {
        while (f->eor_state == 0 && nv_iostat == 0) nv_get_fmt_byte();
        if (nv_iostat == kStatusEor) nv_iostat = 0;
        f->record_pos = 0;
        f->record_start_flag = 1;
      }
    } else if (f->internal_flag) {
      next_internal_record(f);
      if (f->record_number > f->file_size) nv_set_iostat(kStatusEof);
    } else if (f->transparent_flag) {
      nv_end_transparent_transfer(f);
    } else if (f->direct_flag) {
      nv__drst(add32(f->record_number, 1), kModeRead);
      if (nv_iostat == kStatusEof) nv_iostat = kStatusEofReported;
    }
    f->eor_state = 0;
  }
  if (nv_iostat == kStatusEor && f->nonadvance_flag) {
    // The rest of the record goes; a read here that meets the record's end is no new error.
    while (f->eor_state == 0 && nv_iostat == kStatusEor) {
      nv_iostat = 0;
      nv_get_fmt_byte();
      if (nv_iostat == 0) nv_iostat = kStatusEor;
    }
    f->record_pos = 0;
    f->record_length = 0;
    f->record_start_flag = 1;
    f->prev_nonadvance_flag = 0;
    f->nonadvance_flag = 0;
    f->eor_state = 0;
  }
  if (remembered != 0) nv_set_iostat(remembered);
}

void eol_ff() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (f->sequential_flag) f->record_number = add32(f->record_number, 1);
  end_input_record();
}

void end_output_record() {
  Fcb* f = nv_curfcb;
  std::int32_t remembered = hold_status(f);
  if (nv_iostat == 0) {
    if (f->sequential_flag) {
      if (f->record_length > f->record_pos) move_to_written_end(f);
      f->continue_next_flag = take_continuation(f->continue_next_flag);
      f->continue_plus_flag = take_continuation(f->continue_plus_flag);
      if (f->cc_flag) {
        if (f->prev_nonadvance_flag) f->record_start_flag = 0;
        // A record that wrote nothing still gets its line advance.
        if (f->record_start_flag) nv_put_fmt_byte(kBlank);
        if (!f->nonadvance_flag) {
          f->tab_origin = 0;
          f->record_start_flag = 1;
          f->record_pos = 0;
          f->record_length = 0;
        }
      } else if (!f->nonadvance_flag) {
        // The terminator goes through the record-start translation: CRLF, or the blank of a
        // continued line.
        std::uint8_t start = f->record_start_flag;
        f->record_start_flag = 1;
        nv_put_fmt_byte(kBlank);
        f->record_start_flag = start;
        f->record_pos = 0;
        f->record_length = 0;
        f->tab_origin = 0;
      }
      if (f->device_flags != 0 || f->unbuffered_flag) {
        // The window's bytes are in the file now: later records go after them.
        f->buffer_base += nv_write_buffer();
      } else {
        nv_end_write_within_limit(f);
      }
    } else if (f->internal_flag) {
      next_internal_record(f);
      if (f->record_number > f->file_size) {
        nv_set_iostat(kStatusEofReported);
      } else {
        std::memset(f->buffer, kBlank, static_cast<std::size_t>(f->record_length));
      }
    } else if (f->transparent_flag) {
      // As on input: the next statement's default position is the byte after this one's.
      nv_end_transparent_transfer(f);
      nv_end_write_within_limit(f);
    } else if (f->direct_flag) {
      nv__drst(add32(f->record_number, 1), kModeWrite);
    }
  }
  if (remembered != 0) nv_iostat = remembered;
}

void fill_to_position() {
  Fcb* f = nv_curfcb;
  const std::int32_t gap = f->record_pos - f->record_length;
  if (gap <= 0) return;
  f->record_pos = f->record_length;
  for (std::int32_t i = 0; i < gap && nv_iostat == 0; ++i) nv_put_fmt_byte(kBlank);
}

}  // namespace nv
