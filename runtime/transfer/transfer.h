// Formatted data transfer as the other folders use it: the statuses its statements raise, and
// the bytes of the current unit's record while a statement is under way. The folder's own
// declarations are in transfer_private.h.
#ifndef NV_TRANSFER_TRANSFER_H
#define NV_TRANSFER_TRANSFER_H

#include <cstdint>

#include "units/units.h"

namespace nv {

// ---- Statuses raised by transfers --------------------------------------------------------
constexpr std::int32_t kStatusNotConnected = 0x8a;        // error 138
constexpr std::int32_t kStatusUnformatted = 0x4084;       // error 132
constexpr std::int32_t kStatusRecOnSequential = 0x4074;   // error 116
constexpr std::int32_t kStatusListOnDirect = 0x407e;      // error 126
constexpr std::int32_t kStatusBadAdvance = 0x40b2;        // error 178
constexpr std::int32_t kStatusSizeWithAdvance = 0x40b3;   // error 179
constexpr std::int32_t kStatusWriteAtEof = 0x59;          // error 89
constexpr std::int32_t kStatusBadKind = 0x5069;           // error 105
constexpr std::int32_t kStatusBadCode = 0x68;             // error 104
constexpr std::int32_t kStatusBadDigits = 0x6a;           // error 106
constexpr std::int32_t kStatusDigitsOverWidth = 0x6c;     // error 108
constexpr std::int32_t kStatusItemTooLong = 0xac;         // error 172
constexpr std::int32_t kStatusNesting = 0x507f;           // error 127
constexpr std::int32_t kStatusNoDataDescriptor = 0x5080;  // error 128
constexpr std::int32_t kStatusBadNumber = 0x5870;         // error 112
constexpr std::int32_t kStatusNoSeparator = 0x586f;       // error 111
constexpr std::int32_t kStatusBadLogical = 0x586d;        // error 109
constexpr std::int32_t kStatusBadRepeat = 0x587d;         // error 125
constexpr std::int32_t kStatusOutOfRange = 0x40ad;        // error 173

// The character read last: the scanner's look-ahead.
extern std::uint8_t nv_crrnt_char;

// The next character of the record; CR, record ends, refills and failures take the
// out-of-line path, so the common byte costs no call.
std::int32_t nv_get_fmt_byte_slow();
inline std::int32_t nv_get_fmt_byte() {
  if (nv_iostat == 0) {
    Fcb* f = nv_curfcb;
    if (f->eor_state == 0 && f->sequential_flag && f->buffer_pos < f->buffer_end) {
      const std::uint8_t c = f->buffer[f->buffer_pos];
      if (c != kCR) {
        ++f->buffer_pos;
        ++f->record_pos;
        f->record_start_flag = 0;
        nv_crrnt_char = c;
        return c;
      }
    }
  }
  return nv_get_fmt_byte_slow();
}
// One character into the record; the record start and a full window take the out-of-line
// path.
void nv_put_fmt_byte_slow(std::uint8_t c);
inline void nv_put_fmt_byte(std::uint8_t c) {
  if (nv_iostat == 0) {
    Fcb* f = nv_curfcb;
    if (!f->record_start_flag && f->sequential_flag && f->buffer_pos < f->buffer_size) {
      f->buffer[f->buffer_pos] = c;
      ++f->buffer_pos;
      if (f->buffer_end < f->buffer_pos) f->buffer_end = f->buffer_pos;
      f->dirty_flag = 1;
      ++f->record_pos;
      if (f->record_pos > f->record_length) f->record_length = f->record_pos;
      return;
    }
  }
  nv_put_fmt_byte_slow(c);
}
std::uint8_t* nv_get_n_fmt_bytes(std::uint8_t* destination, std::int32_t n);
void nv_put_n_fmt_bytes(const std::uint8_t* source, std::int32_t n);

}  // namespace nv

#endif
