// Positioning of direct-access and transparent units, and the block transfers used by
// record-structured and byte-stream connections.
#include <cstring>

#include "units/units.h"

namespace nv {

namespace {

bool record_structured(const Fcb* f) {
  return f->direct_flag != 0 && f->transparent_flag == 0;
}

std::int32_t smallest(std::int32_t a, std::int32_t b) {
  return a < b ? a : b;
}

void position_transparent(std::int64_t record) {
  Fcb* f = nv_curfcb;
  std::int64_t offset = record - 1;
  if (offset < 0) {
    nv_set_iostat(kStatusBadRecord);
    return;
  }
  // Past the largest position there is no byte to reach (and no window to count).
  if (offset > kMaxFilePosition) {
    nv_set_iostat(kStatusSeekFailed);
    return;
  }
  std::int64_t base = f->buffer_base;
  if (base >= 0 && offset >= base && offset < base + f->buffer_end) {
    f->buffer_pos = static_cast<WindowCount>(offset - base);
    return;
  }
  nv_write_buffer();
  f->buffer_base = offset;
  f->buffer_pos = 0;
  f->buffer_end = 0;
}

// Brings the window holding file offset `offset` in and points buffer_pos at it. For writing,
// the record's bytes that the file does not hold yet are filled.
void move_window(std::int64_t offset, char direction) {
  Fcb* f = nv_curfcb;
  std::int64_t size = f->buffer_size;
  std::int64_t base = offset - offset % size;
  // A window written out keeps its base but no longer counts its bytes: load it again.
  bool loaded = f->buffer_base == base && (f->buffer_end != 0 || f->dirty_flag);
  if (!loaded) {
    nv_write_buffer();
    f->buffer_base = base;
    f->buffer_pos = 0;
    f->buffer_end = 0;
    bool whole_window_written = direction == kModeWrite && f->record_length == f->buffer_size;
    if (!whole_window_written) {
      nv_read_buffer();
      if (direction == kModeWrite && nv_iostat == kStatusEof) {
        // Writing past the file's end: there was nothing to read.
        nv_iostat = 0;
        f->eof_state = 0;
      }
      if (nv_iostat != 0) return;
    }
  }
  f->buffer_pos = static_cast<WindowCount>(offset - base);
  if (direction == kModeWrite) {
    // The record written starts as blanks (formatted) or zeros, whatever it held before:
    // shorter data leaves nothing of an older record behind. A gap between the valid bytes
    // and the record is filled the same way.
    std::int32_t end = f->buffer_pos + f->record_length;
    std::int32_t from = f->buffer_end < f->buffer_pos ? f->buffer_end : f->buffer_pos;
    std::uint8_t fill = f->unformatted_flag ? kFillUnformatted : kFillFormatted;
    std::memset(f->buffer + from, fill, static_cast<std::size_t>(end - from));
    if (f->buffer_end < end) f->buffer_end = static_cast<WindowCount>(end);
    f->dirty_flag = 1;
  }
}

std::int64_t record_offset(const Fcb* f, std::int64_t record) {
  std::int64_t index = (f->direct_flag & kDirectNoHeader) ? record - 1 : record;
  return index * f->record_length;
}

void position_direct(std::int32_t record, char direction) {
  Fcb* f = nv_curfcb;
  // Records never straddle a window: the buffer holds whole records.
  if (f->record_length <= 0 || f->buffer_size == 0 || f->record_length > f->buffer_size) {
    nv_set_iostat(kStatusRecordTooLong);
    return;
  }
  std::int64_t offset = record_offset(f, record);
  if (offset < 0) {
    nv_set_iostat(kStatusBadRecord);
    return;
  }
  if (record <= f->file_size) {
    move_window(offset, direction);
    return;
  }
  if (direction != kModeWrite) {
    f->eof_state = kEofPending;
    nv_set_iostat(kStatusEof);
    return;
  }
  // A record past the largest position, the run-time's or the file system's, is refused
  // before any filling or writing.
  if (!nv_position_reachable(offset + f->record_length)) {
    nv_set_iostat(kStatusSeekFailed);
    return;
  }
  std::uint8_t fill = f->unformatted_flag ? kFillUnformatted : kFillFormatted;
  for (std::int64_t r = static_cast<std::int64_t>(f->file_size) + 1; r <= record; ++r) {
    move_window(record_offset(f, r), kModeWrite);
    if (nv_iostat != 0) return;
    std::memset(f->buffer + f->buffer_pos, fill, static_cast<std::size_t>(f->record_length));
    f->dirty_flag = 1;
    f->file_size = r;
  }
}

}  // namespace

void nv_set_record(const std::int32_t* record, char direction) {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (f->device_flags != 0) {
    if (direction == kModeRead) {
      nv_set_read_mode();
    } else {
      nv_set_write_mode();
    }
    return;
  }
  std::int64_t number;
  if (record != nullptr) {
    if (*record <= 0) {
      nv_set_iostat(kStatusBadRecord);
      return;
    }
    number = *record;
  } else if (f->transparent_flag) {
    number = f->byte_position + 1;  // the byte after the last one positioned
  } else {
    number = add32(f->record_number, 1);
  }
  nv__drst(number, direction);
}

void nv__drst(std::int64_t record, char direction) {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (f->action_flags != 0) {
    if (direction == kModeRead && !(f->action_flags & kActionRead)) {
      nv_set_iostat(kStatusReadFailed);
    } else if (direction == kModeWrite && !(f->action_flags & kActionWrite)) {
      nv_set_iostat(kStatusWriteFailed);
    }
    if (nv_iostat != 0) return;
  }
  f->eof_state = 0;
  if (f->transparent_flag) {
    position_transparent(record);
  } else {
    // Record numbers are 32-bit: every caller's number fits.
    position_direct(static_cast<std::int32_t>(record), direction);
  }
  if (nv_iostat != 0) return;
  f->mode = direction;
  f->eor_state = 0;
  // A record number is 32-bit; a transparent unit's byte position is kept whole beside it.
  f->record_number = static_cast<std::int32_t>(record);
  f->byte_position = record;
  f->record_pos = 0;
}

std::uint8_t* nv_get_n_d(std::uint8_t* storage, std::int32_t count) {
  if (nv_iostat != 0) return nullptr;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  bool records = record_structured(f);
  while (count > 0) {
    std::int32_t run;
    if (records) {
      std::int32_t rest = f->record_length - f->record_pos;
      if (rest <= 0) {
        if (f->unformatted_flag || (f->form_flags & kFormPadNo)) {
          nv_set_iostat(kStatusEorReported);
          return nullptr;
        }
        std::memset(storage, ' ', static_cast<std::size_t>(count));
        return storage + count;
      }
      run = smallest(smallest(count, rest), f->buffer_size - f->buffer_pos);
      if (run <= 0) {
        nv_set_iostat(kStatusEorReported);
        return nullptr;
      }
    } else {
      if (f->buffer_pos >= f->buffer_end) {
        nv_next_buffer();
        if (nv_iostat != 0) return nullptr;
        if (f->buffer_pos >= f->buffer_end) {
          // A refill that brought nothing ends the data.
          nv_set_iostat(kStatusEof);
          return nullptr;
        }
      }
      run = smallest(count, f->buffer_end - f->buffer_pos);
    }
    std::memcpy(storage, f->buffer + f->buffer_pos, static_cast<std::size_t>(run));
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + run);
    f->record_pos = add32(f->record_pos, run);  // a statement may move 2 GiB and more
    storage += run;
    count -= run;
  }
  return storage;
}

std::uint8_t* nv_put_n_d(const std::uint8_t* storage, std::int32_t count) {
  if (nv_iostat != 0) return nullptr;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  bool records = record_structured(f);
  while (count > 0) {
    std::int32_t room;
    if (records) {
      std::int32_t rest = f->record_length - f->record_pos;
      room = smallest(rest, f->buffer_size - f->buffer_pos);
      if (room <= 0) {
        nv_set_iostat(kStatusEorReported);
        return nullptr;
      }
    } else {
      if (f->buffer_pos >= f->buffer_size) {
        nv_next_wr_buffer();
        if (nv_iostat != 0) return nullptr;
      }
      room = f->buffer_size - f->buffer_pos;
    }
    std::int32_t run = smallest(count, room);
    std::memcpy(f->buffer + f->buffer_pos, storage, static_cast<std::size_t>(run));
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + run);
    if (f->buffer_end < f->buffer_pos) f->buffer_end = f->buffer_pos;
    f->record_pos = add32(f->record_pos, run);  // a statement may move 2 GiB and more
    f->dirty_flag = 1;
    storage += run;
    count -= run;
  }
  return const_cast<std::uint8_t*>(storage);
}

}  // namespace nv
