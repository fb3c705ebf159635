// Characters of formatted records: one or many, in and out, with the record-end rules of
// input and the record-start translation of output. The single-byte routines are the hot
// path of every transfer: the common case touches only the window.
#include <cstring>

#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::uint8_t kBlank = ' ';

std::int32_t get_fmt_byte_slow(Fcb* f) {
  std::int32_t c;
  bool from_data = f->eor_state == 0;
  if (from_data) {
    c = nv_get_byte();
  } else {
    ++f->record_pos;
    c = kBlank;
  }
  if (f->sequential_flag) {
    if (from_data && ends_record(c) && (nv_iostat == 0)) {
      f->eor_state = static_cast<std::uint8_t>(f->eor_state | kEorPassed);
      --f->record_pos;
      f->record_length = f->record_pos;
      if (c == kCR) {
        // A CR alone also ends the record: the byte after it belongs to the next one.
        take_line_feed();
      } else {
        // Counted as take_line_feed counts a CR's next byte: columns past the end agree.
        ++f->record_pos;
      }
      // An end of file met on that byte shows at the next refill; a real failure stays.
      if (nv_iostat == 0 || nv_iostat == kStatusEof) nv_iostat = kStatusEor;
    } else if (nv_iostat == kStatusEof && !f->record_start_flag && f->eor_state == 0) {
      // The last record had no terminator: end it here, report the end of file next time.
      f->eor_state = kEorAtEof;
      f->eof_state = kEofPending;
      nv_iostat = kStatusEor;
    }
    f->record_start_flag = 0;
  }
  if (nv_iostat == kStatusEor) {
    if (nv_fmtflag[kFlagListDirected]) {
      f->eor_state = static_cast<std::uint8_t>(f->eor_state | kEorPassed);
      nv_iostat = 0;
      c = kBlank;
    } else if (!f->nonadvance_flag && !(nv_input_fmt.modes.pad_flags & kFormPadNo)) {
      nv_iostat = 0;
      c = kBlank;
    }
  }
  nv_crrnt_char = static_cast<std::uint8_t>(c);
  return c;
}

// Ends the record for nv_get_n_fmt_bytes: the rest of the destination and the status.
std::uint8_t* finish_short_record(Fcb* f, std::uint8_t* destination, std::int32_t missing) {
  if (nv_input_fmt.modes.pad_flags & kFormPadNo) {
    nv_set_iostat(kStatusEor);
    return destination;
  }
  std::memset(destination, kBlank, static_cast<std::size_t>(missing));
  if (f->nonadvance_flag) {
    nv_set_iostat(kStatusEor);
  } else if (nv_iostat == kStatusEor) {
    nv_iostat = 0;
  }
  return destination + missing;
}

}  // namespace

void take_line_feed() {
  Fcb* f = nv_curfcb;
  std::int32_t next = nv_get_byte();
  // The byte was just read, so the window still holds it.
  if (next >= 0 && next != kLF) --f->buffer_pos;
}

std::int32_t nv_get_fmt_byte_slow() {
  if (nv_iostat != 0) {
    nv_crrnt_char = kBlank;
    return kBlank;
  }
  // nv_get_fmt_byte has taken every byte the window holds short of a line end.
  return get_fmt_byte_slow(nv_curfcb);
}

void nv_put_fmt_byte_slow(std::uint8_t c) {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (f->record_start_flag) {
    f->record_start_flag = 0;
    nv_record_start(c);
    return;
  }
  // nv_put_fmt_byte has stored every byte the window has room for: this one goes through
  // nv_put_byte, which counts it.
  nv_put_byte(c);
  if (nv_iostat != 0) return;
  if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

std::uint8_t* nv_get_n_fmt_bytes(std::uint8_t* destination, std::int32_t n) {
  Fcb* f = nv_curfcb;
  if (f->direct_flag) return nv_get_n_d(destination, n);
  if (n <= 0) return destination;
  if (nv_iostat != 0 || f->eor_state != 0) {
    f->record_pos += n;
    if (nv_iostat == 0 || nv_iostat == kStatusEor) {
      return finish_short_record(f, destination, n);
    }
    return destination;
  }
  std::int32_t stored = 0;
  while (stored < n) {
    if (f->buffer_pos >= f->buffer_end) {
      nv_next_buffer();
      if (nv_iostat != 0) {
        if (nv_iostat != kStatusEof || (f->record_start_flag && stored == 0)) {
          return destination + stored;
        }
        // The last record had no terminator.
        nv_iostat = 0;
        f->eor_state = kEorAtEof;
        f->eof_state = kEofPending;
        f->record_length = f->record_pos;
        break;
      }
    }
    const std::uint8_t* window = f->buffer + f->buffer_pos;
    std::int32_t run = f->buffer_end - f->buffer_pos;
    if (run > n - stored) run = n - stored;
    std::int32_t i = 0;
    while (i < run && !ends_record(window[i])) ++i;
    std::memcpy(destination + stored, window, static_cast<std::size_t>(i));
    stored += i;
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + i);
    f->record_pos += i;
    f->record_start_flag = 0;
    if (i < run) {
      // The terminator is not part of the record; after a CR, so is the LF of a pair.
      bool cr = window[i] == kCR;
      ++f->buffer_pos;
      if (cr) {
        std::int32_t column = f->record_pos;
        take_line_feed();
        f->record_pos = column;
      }
      f->eor_state = kEorPassed;
      f->record_length = f->record_pos;
      if (nv_iostat == kStatusEof) nv_iostat = 0;  // reported at the next refill
      break;
    }
  }
  if (stored < n) {
    if (nv_iostat != 0) return destination + stored;
    return finish_short_record(f, destination + stored, n - stored);
  }
  return destination + stored;
}

void put_field_bytes(const std::uint8_t* source, std::int32_t n) {
  Fcb* f = nv_curfcb;
  if (nv_iostat == 0 && n > 0 && n <= kFieldCopy && !f->direct_flag && !f->record_start_flag &&
      f->sequential_flag && f->buffer_end <= f->buffer_pos &&
      kFieldCopy <= f->buffer_size - f->buffer_pos) {
    // Appending at the window's written end with a whole block of room: one fixed-size copy.
    // What lands past the run lies beyond buffer_end, which nothing reads or writes out.
    std::memcpy(f->buffer + f->buffer_pos, source, kFieldCopy);
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + n);
    f->buffer_end = f->buffer_pos;
    f->dirty_flag = 1;
    f->record_pos += n;
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
    return;
  }
  nv_put_n_fmt_bytes(source, n);
}

void nv_put_n_fmt_bytes(const std::uint8_t* source, std::int32_t n) {
  if (nv_iostat != 0 || n <= 0) return;
  Fcb* f = nv_curfcb;
  if (f->direct_flag) {
    nv_put_n_d(source, n);
    return;
  }
  if (!f->record_start_flag && f->sequential_flag && n <= f->buffer_size - f->buffer_pos) {
    // Not the record's first byte and the window holds the whole run: one copy.
    std::memcpy(f->buffer + f->buffer_pos, source, static_cast<std::size_t>(n));
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + n);
    if (f->buffer_end < f->buffer_pos) f->buffer_end = f->buffer_pos;
    f->dirty_flag = 1;
    f->record_pos += n;
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
    return;
  }
  nv_put_fmt_byte(source[0]);
  if (nv_iostat != 0) return;
  std::int32_t left = n - 1;
  const std::uint8_t* from = source + 1;
  while (left > 0) {
    if (f->buffer_pos >= f->buffer_size) {
      nv_next_wr_buffer();
      if (nv_iostat != 0) return;
    }
    std::int32_t run = f->buffer_size - f->buffer_pos;
    if (run > left) run = left;
    std::memcpy(f->buffer + f->buffer_pos, from, static_cast<std::size_t>(run));
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + run);
    if (f->buffer_end < f->buffer_pos) f->buffer_end = f->buffer_pos;
    f->dirty_flag = 1;  // each window: writing one out clears the mark
    from += run;
    left -= run;
  }
  f->record_pos += n - 1;
  if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

}  // namespace nv
