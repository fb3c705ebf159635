// The file positioning statements REWIND, BACKSPACE and ENDFILE, and FLUSH, on a unit.
#include "units/units.h"

namespace nv {

namespace {

// Unformatted sequential files begin with their marker byte; the data follows it.
constexpr std::int32_t kUnformattedDataStart = 1;

// The statement bracket up to the work on the unit: the unit's fcb, or none when it is not
// connected or the statement has already failed.
Fcb* begin_statement(std::int32_t unit) {
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  return nv_iostat == 0 ? nv_curfcb : nullptr;
}

std::int32_t end_statement() {
  nv_release_fcb();
  return nv_iostat;
}

// A positionable disk file: neither console, device, pipe, tidewell nor routines.
bool disk_file(const Fcb* f) {
  return f->device_flags == 0;
}

std::int32_t data_start(const Fcb* f) {
  return f->unformatted_flag != 0 ? kUnformattedDataStart : 0;
}

// After writing: the pending line end goes into the window and the window into the file.
// The window is left empty with its base at the position the next byte had.
void write_out_window(Fcb* f) {
  if (f->mode != kModeWrite) return;
  if (f->cc_flag != 0 && (f->device_flags & kDeviceTidewell) == 0) {
    nv_end_last_line(f);
  } else if (f->nonadvance_flag != 0) {
    // A record a non-advancing WRITE left open is ended before the unit moves.
    nv_end_open_record(f);
  }
  if (nv_iostat != 0) return;
  std::int64_t at = f->buffer_base + f->buffer_pos;
  nv_write_buffer();
  if (nv_iostat != 0) return;
  f->buffer_base = at;
  f->buffer_pos = 0;
  f->buffer_end = 0;
  f->mode = kModeRead;
}

// No record of the unit is open any more: the next statement begins a new one.
void between_records(Fcb* f) {
  f->record_pos = 0;
  f->record_length = 0;
  f->tab_origin = 0;
  f->record_start_flag = 1;
  f->eor_state = 0;
  f->nonadvance_flag = 0;
  f->prev_nonadvance_flag = 0;
  f->continue_next_flag = 0;
  f->continue_plus_flag = 0;
}

// The file offset of the byte the window position points at.
std::int64_t here(const Fcb* f) {
  return f->buffer_base + f->buffer_pos;
}

// Puts the position at a file offset at or after the window's start: inside the window when
// it holds the offset, else at an empty window there (the next transfer fills it).
void set_position(Fcb* f, std::int64_t offset) {
  std::int64_t in_window = offset - f->buffer_base;
  if (in_window <= f->buffer_end) {
    f->buffer_pos = static_cast<WindowCount>(in_window);
    return;
  }
  f->buffer_base = offset;
  f->buffer_pos = 0;
  f->buffer_end = 0;
}

// One byte back, as nv__back1_sequential. A window brought back must reach the one it came
// from, or the bytes between are unknown (the file was cut meanwhile): the step fails as a
// positioning that cannot be done.
std::int32_t back1(Fcb* f) {
  std::int64_t from = f->buffer_pos == 0 ? f->buffer_base : -1;
  std::int32_t b = nv__back1_sequential();
  if (b >= 0 && from >= 0 && f->buffer_base + f->buffer_end < from) {
    nv_set_iostat(kStatusSeekFailed);
    return -1;
  }
  return b;
}

// Steps back to the start of the record the position is in, or, right after a record end,
// to the start of the record that end closes. A record ends at a CR, at a LF, or at a CR LF
// pair, which counts as one end. Stepping back stops at the file's start, which is the start
// of its first record.
void step_back_one_record(Fcb* f) {
  std::int32_t pending = -1;  // a byte stepped back onto but not yet looked at
  std::int32_t b = back1(f);
  if (b < 0) return;
  if (b == kLF) {
    std::int32_t before = back1(f);
    if (before < 0) return;
    if (before != kCR) pending = before;
  }
  for (;;) {
    if (pending >= 0) {
      b = pending;
      pending = -1;
    } else {
      b = back1(f);
    }
    if (b < 0) return;
    if (ends_record(b)) {
      set_position(f, here(f) + 1);
      return;
    }
  }
}

void rewind(Fcb* f) {
  if (f->direct_flag != 0) {
    nv_set_iostat(kStatusPositionNotAllowed);
    return;
  }
  if (!disk_file(f)) return;
  write_out_window(f);
  if (nv_iostat != 0) return;
  // The window is refilled from the data's start by the next transfer.
  f->buffer_base = data_start(f);
  f->buffer_pos = 0;
  f->buffer_end = 0;
  f->dirty_flag = 0;
  f->eof_state = 0;
  f->record_number = 0;
  // Neither reading nor writing yet: a WRITE then cuts the file after what it writes.
  f->mode = 0;
  f->form_flags = static_cast<std::uint8_t>(f->form_flags & ~kFormBackStepWriting);
  between_records(f);
}

void backspace(Fcb* f) {
  if (!disk_file(f) || f->direct_flag != 0 || f->unformatted_flag != 0) {
    // Direct records are reached by number; a device cannot go back; an unformatted
    // sequential file is a byte stream without record ends to step over.
    nv_set_iostat(kStatusPositionNotAllowed);
    return;
  }
  // The records are found by reading them back.
  if (f->action_flags != 0 && (f->action_flags & kActionRead) == 0) {
    nv_set_iostat(kStatusReadFailed);
    return;
  }
  write_out_window(f);
  if (nv_iostat != 0) return;
  f->mode = kModeRead;
  // After the end of file the step back goes only before it: the records stay as they are.
  bool at_end = nv_after_end_of_file(f);
  std::uint8_t eof_state = f->eof_state;
  std::int64_t from = here(f);
  f->eof_state = 0;
  if (!at_end) {
    // The step back reads the file's bytes as they are: a Ctrl-Z a WRITE put in a record
    // would otherwise end each window read before the bytes that follow it.
    std::uint8_t form_flags = f->form_flags;
    f->form_flags = 0;
    step_back_one_record(f);
    f->form_flags = form_flags;
    // The next READ loads its window afresh, ending its data at a Ctrl-Z as it always does.
    f->buffer_base = here(f);
    f->buffer_pos = 0;
    f->buffer_end = 0;
  }
  if (nv_iostat != 0) {
    // A step back that failed leaves the unit where it was: a WRITE then cuts nothing off.
    f->buffer_base = from;
    f->buffer_pos = 0;
    f->buffer_end = 0;
    f->eof_state = eof_state;
    return;
  }
  if (f->record_number > 0) f->record_number = add32(f->record_number, -1);
  between_records(f);
}

void endfile(Fcb* f) {
  if (f->direct_flag != 0) {
    nv_set_iostat(kStatusPositionNotAllowed);
    return;
  }
  if (f->action_flags != 0 && (f->action_flags & kActionWrite) == 0) {
    nv_set_iostat(kStatusWriteFailed);
    return;
  }
  if (!disk_file(f)) {
    // A device, pipe or console has no end to cut: what was written goes out.
    f->buffer_base += nv_write_buffer();
    return;
  }
  write_out_window(f);
  if (nv_iostat != 0) return;
  f->mode = kModeRead;
  // Cuts the file after the position and drops what the window held beyond it.
  nv_truncate();
  if (nv_iostat != 0) return;
  if (f->file_size > here(f)) f->file_size = here(f);
  between_records(f);
  // The unit stands after the end: a READ gives end of file, a WRITE asks for a step back.
  f->eof_state = kEofReached;
  f->record_length = kRecordLengthUnknown;
  f->record_number = add32(f->record_number, 1);
}

}  // namespace

}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_rewind(std::int32_t unit) {
  if (Fcb* f = begin_statement(unit)) rewind(f);
  return end_statement();
}

std::int32_t nv_backspace(std::int32_t unit) {
  if (Fcb* f = begin_statement(unit)) backspace(f);
  return end_statement();
}

std::int32_t nv_endfile(std::int32_t unit) {
  if (Fcb* f = begin_statement(unit)) endfile(f);
  return end_statement();
}

std::int32_t nv_flush(std::int32_t unit) {
  return nv_flush_unit(unit);
}

}  // extern "C"
