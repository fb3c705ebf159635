// After OPEN has opened the file: the buffer, the record layout and the starting position
// for each kind of connection (transparent, direct, unformatted and formatted sequential).
#include "lifecycle/settings.h"
#include "units/units.h"

namespace nv {
namespace {

constexpr std::int32_t kSeekBegin = 0;

std::int32_t recl() {
  return *nv_open_args.recl;
}
bool positive_recl() {
  return nv_open_recl_given() && recl() > 0;
}
bool formatted(const Fcb* f) {
  return (f->form_flags & kFormFormatted) != 0;
}

std::uint8_t header_marker(const Fcb* f) {
  return formatted(f) ? kHeaderFormatted : kHeaderUnformatted;
}

// Short records share a window; a long record has one to itself.
void size_direct_buffer(Fcb* f) {
  if (nv_iostat != 0) return;
  std::int32_t length = f->record_length;
  if (length > kMaxRecordLength) {
    nv_set_iostat(kStatusRecordTooLong);
    return;
  }
  if (length > kDirectSmallRecord) {
    f->buffer_size = static_cast<std::uint16_t>(length);
  } else if (length > 0) {
    std::int32_t size = nv_buffer_size_default / length * length;
    // A buffer size below one record would leave a window of 0 bytes.
    if (size == 0) size = length;
    f->buffer_size = static_cast<std::uint16_t>(size);
  }
  nv_alloc_buffer();
}

// Reads the file's first bytes into out, past the window, which stays unpositioned.
std::int32_t read_file_start(Fcb* f, std::uint8_t* out, std::uint16_t count) {
  std::uint8_t* buffer = f->buffer;
  std::uint16_t size = f->buffer_size;
  f->buffer = out;
  f->buffer_size = count;
  std::int32_t n = -1;
  if (nv__lseek(0, kSeekBegin) != -1) n = nv_7_read();
  f->buffer = buffer;
  f->buffer_size = size;
  f->buffer_base = -1;
  return n;
}

// The header's record length, or 0 with the status set.
std::int32_t read_header(Fcb* f, std::uint8_t* first) {
  std::uint8_t h[kHeaderLongSize] = {};
  std::int32_t n = read_file_start(f, h, kHeaderLongSize);
  if (n <= 0) {
    nv_set_iostat(kStatusReadFailed);
    return 0;
  }
  *first = h[0];
  std::int32_t length = h[0] & kHeaderCodeMask;
  if (length == kHeaderCodeLong) {
    if (n < kHeaderLongSize) {
      nv_set_iostat(kStatusBadHeader);
      return 0;
    }
    length = h[1] | (h[2] << 8);
  }
  // A length of 0 is no header of ours (and would divide by zero below).
  if (length == 0) nv_set_iostat(kStatusBadHeader);
  return length;
}

void check_header_marker(const Fcb* f, std::uint8_t first) {
  if ((first & static_cast<std::uint8_t>(~kHeaderCodeMask)) != header_marker(f)) {
    nv_set_iostat(kStatusBadHeader);
  }
}

// Record 0 of a new file: the header, then blanks or zeros to the record's end.
void write_header(Fcb* f) {
  nv__drst(0, kModeWrite);
  if (nv_iostat != 0) return;
  std::int32_t length = f->record_length;
  std::uint8_t marker = header_marker(f);
  if (length > 2) {
    nv_put_byte(static_cast<std::uint8_t>(marker + kHeaderCodeLong));
    nv_put_byte(static_cast<std::uint8_t>(length & 0xFF));
    nv_put_byte(static_cast<std::uint8_t>((length >> 8) & 0xFF));
  } else {
    nv_put_byte(static_cast<std::uint8_t>(marker + length));
  }
  std::uint8_t fill = formatted(f) ? ' ' : 0;
  while (nv_iostat == 0 && f->record_pos < length) nv_put_byte(fill);
}

// Data records of a headered file: the header takes the first record's room.
std::int64_t headered_record_count(std::int64_t bytes, std::int32_t length) {
  std::int64_t records = bytes / length;
  return records > 0 ? records - 1 : 0;
}

void setup_direct(Fcb* f) {
  if (nv_open_flags.append != 0) {
    nv_set_iostat(kStatusAppendDirect);
    return;
  }
  f->buffer_base = -1;
  std::int64_t bytes = f->file_size;
  if (nv_no_head_flag != 0) {
    f->direct_flag |= kDirectNoHeader;
    if (!positive_recl()) {
      nv_set_iostat(kStatusBadRecl);
      return;
    }
    f->record_length = recl();
    size_direct_buffer(f);
    if (nv_iostat == 0) f->file_size = bytes / f->record_length;
    return;
  }
  if (bytes != 0) {
    std::uint8_t first = 0;
    if (nv_open_recl_given()) {
      if (recl() <= 0) {
        nv_set_iostat(kStatusBadRecl);
        return;
      }
      f->record_length = recl();
      size_direct_buffer(f);
      if (nv_iostat != 0) return;
      std::int32_t length = read_header(f, &first);
      if (nv_iostat != 0) return;
      if (length != f->record_length) nv_set_iostat(kStatusReclMismatch);
    } else {
      std::int32_t length = read_header(f, &first);
      if (nv_iostat != 0) return;
      f->record_length = length;
      size_direct_buffer(f);
    }
    check_header_marker(f, first);
    if (nv_iostat == 0) f->file_size = headered_record_count(bytes, f->record_length);
    return;
  }
  if (!positive_recl()) {
    nv_set_iostat(kStatusBadRecl);
    return;
  }
  f->record_length = recl();
  size_direct_buffer(f);
  write_header(f);
  if (nv_iostat == 0) f->file_size = 0;
}

// The window holds the file's first bytes; APPEND puts the position at the file's end.
void window_to_end(Fcb* f) {
  if (f->buffer_end >= f->file_size) {
    f->buffer_pos = f->buffer_end;
  } else {
    f->buffer_base = f->file_size;
    f->buffer_pos = 0;
    f->buffer_end = 0;
  }
}

void setup_transparent(Fcb* f) {
  if (nv_open_recl_given() && recl() != 1) {
    nv_set_iostat(kStatusReclMismatch);
    return;
  }
  f->record_length = 1;
  f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
  f->buffer_base = -1;
  nv_alloc_buffer();
  if (nv_iostat != 0 || nv_open_flags.append == 0 || f->file_size <= 0) return;
  f->buffer_base = 0;
  f->buffer_pos = 0;
  f->buffer_end = 0;
  nv_read_buffer();
  if (nv_iostat != 0) return;
  window_to_end(f);
  // Transfers without REC= go on at the byte after the last one positioned.
  f->byte_position = f->file_size;
  f->record_number = static_cast<std::int32_t>(f->file_size);
}

void setup_unformatted_sequential(Fcb* f) {
  f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
  nv_alloc_buffer();
  if (nv_iostat != 0) return;
  if (f->file_size != 0) {
    nv_set_read_mode();
    std::int32_t marker = nv_get_byte();
    if (nv_iostat != 0) return;
    if (marker == kMarkerStream) {
      f->unformatted_flag |= kUnformattedStream;
    } else if (marker == kMarkerRecords) {
      f->unformatted_flag &= static_cast<std::uint8_t>(~kUnformattedStream);
      f->unformatted_flag |= kUnformattedRecords;
    } else {
      nv_set_iostat(kStatusBadHeader);
    }
    if (nv_iostat == 0 && nv_open_flags.append != 0) window_to_end(f);
  } else {
    nv_set_write_mode();
    if (nv_iostat != 0) return;
    f->unformatted_flag |= kUnformattedStream;
    nv_put_byte(kMarkerStream);
  }
  if (nv_open_recl_given()) nv_set_iostat(kStatusBadRecl);
}

// The file's length less the Ctrl-Z bytes at its very end, read backwards a window at a time
// as raw bytes; a Ctrl-Z with text after it is text. -1 with the status set on a failure.
std::int64_t length_before_trailing_ctrl_z(Fcb* f) {
  std::int64_t end = f->file_size;
  while (end > 0) {
    std::int32_t chunk = end < f->buffer_size ? static_cast<std::int32_t>(end) : f->buffer_size;
    std::int64_t start = end - chunk;
    if (nv__lseek(start, kSeekBegin) == -1) {
      nv_set_iostat(kStatusSeekFailed);
      return -1;
    }
    std::uint32_t got = 0;
    if (!os_read(f->handle, f->buffer, static_cast<std::uint32_t>(chunk), &got) ||
        got != static_cast<std::uint32_t>(chunk)) {
      nv_set_iostat(kStatusReadFailed);
      return -1;
    }
    while (end > start && f->buffer[end - start - 1] == kCtrlZ) --end;
    if (end > start) break;
  }
  return end;
}

// APPEND on a text file: the position goes after the last byte that is not one of the
// Ctrl-Z bytes ending the file; a writable file loses those, a read-only one keeps them.
void append_text(Fcb* f) {
  std::int64_t end = length_before_trailing_ctrl_z(f);
  if (nv_iostat != 0) return;
  if ((f->action_flags == 0 || (f->action_flags & kActionWrite) != 0) && end < f->file_size) {
    nv_chopfil(end);
    if (nv_iostat != 0) return;
  }
  f->file_size = end;
  f->buffer_base = end;
  f->buffer_pos = 0;
  f->buffer_end = 0;
  f->eof_state = 0;
  if ((f->action_flags & kActionRead) != 0) nv_set_read_mode();
}

void setup_formatted_sequential(Fcb* f) {
  f->buffer_size =
      f->device_flags != 0 ? kDeviceBufferSize : static_cast<std::uint16_t>(nv_buffer_size_default);
  f->line_width = nv_open_recl_given() ? static_cast<std::int16_t>(recl()) : kDefaultLineWidth;
  f->recl_given = nv_open_recl_given() ? 1 : 0;
  nv_alloc_buffer();
  if (nv_iostat != 0 || nv_open_flags.append == 0 || f->file_size <= 0) return;
  append_text(f);
}

}  // namespace

void nv_open_setup_unit() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  // A file past the largest position could not be counted: it is refused, never misread.
  if (!nv_file_fits()) {
    nv_set_iostat(kStatusSeekFailed);
    return;
  }
  f->file_size = nv_open_flags.replace != 0 ? 0 : nv__lsize();
  if (f->transparent_flag != 0) {
    setup_transparent(f);
  } else if (f->direct_flag != 0) {
    setup_direct(f);
  } else if (f->unformatted_flag != 0) {
    setup_unformatted_sequential(f);
  } else {
    setup_formatted_sequential(f);
  }
}

void nv_open_check_new_file() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  nv_check_device_conflict();
  if (f->transparent_flag != 0) {
    if (nv_open_recl_given() && recl() != 1) nv_set_iostat(kStatusReclMismatch);
  } else if (f->direct_flag != 0) {
    if (nv_open_flags.append != 0) {
      nv_set_iostat(kStatusAppendDirect);
    } else if (!positive_recl()) {
      nv_set_iostat(kStatusBadRecl);
    } else if (recl() > kMaxRecordLength) {
      nv_set_iostat(kStatusRecordTooLong);
    }
  } else if (f->unformatted_flag != 0) {
    if (nv_open_recl_given()) nv_set_iostat(kStatusBadRecl);
  }
}

}  // namespace nv
