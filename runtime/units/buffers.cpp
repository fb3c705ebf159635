// The unit's window onto its file: single bytes in and out, and moving, writing out and
// refilling the window.
#include <cstring>

#include "units/units.h"

namespace nv {

namespace {

constexpr std::int32_t kSeekFailedCount = -2;  // below nv_7_read's -1 for a failed read

bool windowed(const Fcb* f) {
  return f->sequential_flag != 0 || f->transparent_flag != 0;
}

// The window keeps this share of itself from one refill to the next on a unit that cannot
// seek: a step back is then served from memory.
constexpr std::uint16_t kStreamKeepShare = 2;

// Writing the window out would carry the file past the furthest position the run-time
// keeps.
bool write_passes_limit(const Fcb* f) {
  return f->device_flags == 0 && f->buffer_base > kFarPosition &&
         f->buffer_base + f->buffer_end > kMaxFilePosition;
}

// Positions the file at the window's start. A failed seek leaves the window's base as it
// was (nv__lseek would store -1): the bytes of later windows still go to their own offsets,
// never over the file's first bytes.
bool seek_to_window(const Fcb* f) {
  if (f->device_flags != 0) return true;
  return os_set_file_pointer(f->handle, f->buffer_base, kFileBegin) >= 0;
}

// A window that far on may have met its file system's largest size: a position past the
// limit, as the run-time's own is.
__attribute__((noinline, cold)) void set_write_failed(const Fcb* f) {
  bool past_limit =
      f->buffer_base > kFarPosition && !nv_position_reachable(f->buffer_base + f->buffer_end);
  nv_set_iostat(past_limit ? kStatusSeekFailed : kStatusWriteFailed);
}

// The bytes below the limit go out; those past it are dropped, and the write fails.
__attribute__((noinline)) std::int32_t write_below_limit(const Fcb* f) {
  std::int32_t written = 0;
  std::int64_t room = kMaxFilePosition - f->buffer_base;
  if (room > 0 && seek_to_window(f) && nv_7_write(static_cast<std::int32_t>(room)) == 0) {
    written = static_cast<std::int32_t>(room);
  }
  nv_set_iostat(kStatusSeekFailed);
  return written;
}

}  // namespace

void nv_write_up_to_limit(Fcb* f) {
  if (!windowed(f) || !write_passes_limit(f)) return;
  // Later WRITEs start at the limit, so they fail too instead of overwriting these bytes.
  f->buffer_base += nv_write_buffer();
}

void nv_alloc_buffer() {
  Fcb* f = nv_curfcb;
  if (nv_iostat != 0) {
    f->buffer = nullptr;
    return;
  }
  f->buffer = static_cast<std::uint8_t*>(nv_malloc(f->buffer_size));
  if (f->buffer == nullptr) nv_set_iostat(kStatusNoMemory);
}

std::int32_t nv_get_byte() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (windowed(f)) {
    if (f->buffer_pos >= f->buffer_end) {
      nv_next_buffer();
      if (nv_iostat != 0) return -1;
    }
  } else if (f->record_pos >= f->record_length) {
    nv_set_iostat(kStatusEor);
    return 0;
  }
  std::uint8_t b = f->buffer[f->buffer_pos];
  ++f->buffer_pos;
  f->record_pos = add32(f->record_pos, 1);  // a record of 2 GiB and more wraps, as in 32 bits
  return b;
}

void nv_put_byte(std::uint8_t b) {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (windowed(f)) {
    if (f->buffer_pos >= f->buffer_size) {
      nv_next_wr_buffer();
      f->buffer_pos = 0;
      if (nv_iostat != 0) return;
    }
    if (f->buffer_end < f->buffer_pos + 1)
      f->buffer_end = static_cast<WindowCount>(f->buffer_pos + 1);
  } else if (f->record_pos >= f->record_length) {
    nv_set_iostat(kStatusEor);
    return;
  }
  f->buffer[f->buffer_pos] = b;
  f->record_pos = add32(f->record_pos, 1);
  ++f->buffer_pos;
  f->dirty_flag = 1;
}

bool nv_cannot_seek(const Fcb* f) {
  return (f->device_flags & (kDeviceChar | kDeviceStream)) != 0 &&
         (f->device_flags & kDeviceCallback) == 0;
}

void nv_next_buffer() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  std::int32_t written = nv_write_buffer();
  // A stream cannot be read again: the last bytes read stay at the window's start, and the
  // refill goes after them.
  std::uint16_t keep = 0;
  if (nv_cannot_seek(f)) {
    keep = f->buffer_size / kStreamKeepShare;
    if (keep > f->buffer_end) keep = f->buffer_end;
    std::memmove(f->buffer, f->buffer + (f->buffer_end - keep), keep);
  }
  f->buffer_pos = keep;
  f->buffer_base += written + f->buffer_end - keep;
  nv_read_buffer();
}

void nv_next_wr_buffer() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  nv_write_buffer();
  f->buffer_base += f->buffer_size;
  f->buffer_end = 0;
  f->buffer_pos = 0;
  if (f->form_flags & kFormBackStepWriting) {
    // The window ahead holds bytes written before the backward step: load them again.
    f->form_flags = static_cast<std::uint8_t>(f->form_flags & ~kFormBackStepWriting);
    std::int32_t status = nv_iostat;
    nv_read_buffer();
    nv_iostat = status;
    f->eof_state = 0;
  }
}

std::int32_t nv_write_buffer() {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (!f->dirty_flag) return 0;
  std::int32_t written = 0;
  if (f->device_flags & kDeviceCallback) {
    if (f->write_proc == nullptr) {
      nv_set_iostat(kStatusNoProc);
    } else if (f->write_proc(f->unit, f->buffer, f->buffer_end) < 0) {
      nv_set_iostat(kStatusWriteFailed);
    }
  } else if (write_passes_limit(f)) [[unlikely]] {
    written = write_below_limit(f);
  } else if (!seek_to_window(f)) {
    nv_set_iostat(kStatusSeekFailed);
  } else if (f->buffer_end != 0) {
    if (nv_7_write(f->buffer_end) != 0) {
      set_write_failed(f);
    } else {
      written = f->buffer_end;
    }
  }
  f->buffer_end = 0;
  f->buffer_pos = 0;
  f->dirty_flag = 0;
  f->eof_state = 0;
  return written;
}

void nv_read_buffer() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  if (f->device_flags & kDeviceCallback) {
    if (f->read_proc == nullptr) {
      nv_set_iostat(kStatusNoProc);
    } else {
      std::int32_t count = f->read_proc(f->unit, f->buffer, f->buffer_size);
      // A count the buffer cannot hold would let reads run past it.
      if (count < 0 || count > f->buffer_size) {
        f->buffer_end = 0;
        nv_set_iostat(kStatusReadFailed);
      } else {
        f->buffer_end = static_cast<WindowCount>(count);
        // A routine with nothing more to give has reached the end of its data.
        if (count == 0) {
          f->eof_state = kEofReached;
          nv_set_iostat(kStatusEof);
        }
      }
    }
  } else if (f->eof_state != 0) {
    f->eof_state = kEofReached;
    f->buffer_end = 0;
    nv_set_iostat(kStatusEof);
  } else {
    if (f->console_flag && nv__prompt.length > 0 && nv__prompt.text != nullptr) {
      nv_show_prompt(nv__prompt.text, nv__prompt.length);
    }
    f->buffer_end = 0;
    // Reading wherever the descriptor happens to stand would hand over the wrong bytes.
    // A stream's bytes before the position are kept ones: the new bytes go after them.
    std::uint16_t at = nv_cannot_seek(f) ? f->buffer_pos : 0;
    std::int32_t count = !seek_to_window(f) ? kSeekFailedCount : nv_7_read(at);
    if (count == kSeekFailedCount) {
      nv_set_iostat(kStatusSeekFailed);
    } else if (count < 0) {
      nv_set_iostat(kStatusReadFailed);
    } else {
      count += at;
      f->buffer_end = static_cast<WindowCount>(count);
      if (count <= f->buffer_pos) {
        f->eof_state = kEofReached;
        nv_set_iostat(kStatusEof);
        if (f->transparent_flag) {
          f->buffer_base = -1;
          f->byte_position = f->byte_position == 1 ? f->record_pos : f->byte_position - 1;
          f->record_number = static_cast<std::int32_t>(f->byte_position);
        }
      }
    }
  }
  f->dirty_flag = 0;
}

}  // namespace nv
