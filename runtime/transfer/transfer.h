// Formatted data transfer as the other folders use it: the bytes of the current unit's record
// while a statement is under way (the statuses are in nv_status.h). The folder's own
// declarations are in transfer_private.h.
#ifndef NV_TRANSFER_TRANSFER_H
#define NV_TRANSFER_TRANSFER_H

#include <cstdint>

#include "units/units.h"

namespace nv {

// The decimal conversions of REAL*4 and REAL*8 values (kNvDecimalLegacy or kNvDecimalNearest),
// chosen at start-up.
extern std::uint8_t nv_decimal_mode;

// The character read last: the scanner's look-ahead.
extern std::uint8_t nv_crrnt_char;

// The next character of the record; control bytes up to the line ends, record ends, refills
// and failures take the out-of-line path, so the common byte costs no call and one test.
std::int32_t nv_get_fmt_byte_slow();
inline std::int32_t nv_get_fmt_byte() {
  if (nv_iostat == 0) {
    Fcb* f = nv_curfcb;
    if (f->eor_state == 0 && f->sequential_flag && f->buffer_pos < f->buffer_end) {
      const std::uint8_t c = f->buffer[f->buffer_pos];
      if (c > kRecordEndMax) {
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
