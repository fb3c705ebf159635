// Hexadecimal, octal and binary fields of a formatted READ, and the Q count.
#include <cstring>

#include "transfer/fields.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::int32_t kMaxElementSize = 8;               // the largest numeric element
constexpr std::int32_t kMaxDigits = 8 * kMaxElementSize;  // binary digits of that element
constexpr std::int32_t kMaxStep = 2147483647;

// The value of digit c in the radix, or -1 when it is none of its digits.
std::int32_t digit_value(std::uint8_t c, std::int32_t bits) {
  std::int32_t v;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else {
    return -1;
  }
  return v < (1 << bits) ? v : -1;
}

}  // namespace

void radix_field(const EditFmt& f, void* item, std::int32_t index, std::int32_t bits) {
  const std::int32_t w = f.w;
  const std::int32_t size = current_item_size();
  if (nv_iostat != 0) return;
  // Digits the element can hold: 2s hexadecimal, 8s binary, 8s/3 rounded up octal.
  const std::int32_t capacity = (8 * size + bits - 1) / bits;
  std::uint8_t digits[kMaxDigits];
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < w; ++i) {
    std::uint8_t c = static_cast<std::uint8_t>(nv_get_fmt_byte());
    if (nv_iostat != 0) continue;
    if (c == ' ') {
      if (!f.modes.blank_zero) continue;
      c = '0';
    }
    std::int32_t v = digit_value(c, bits);
    if (v < 0) {
      nv_set_iostat(kStatusBadNumber);
      continue;
    }
    if (v == 0 && count == 0) continue;  // leading zeros
    if (count == capacity) {
      nv_set_iostat(kStatusOutOfRange);
      continue;
    }
    digits[count++] = static_cast<std::uint8_t>(v);
  }
  if (nv_iostat != 0) return;
  // From the last digit backwards, into the element's bytes from the least significant up.
  std::uint8_t bytes[kMaxElementSize] = {};
  std::int32_t bit = 0;
  for (std::int32_t i = count - 1; i >= 0; --i) {
    for (std::int32_t b = 0; b < bits; ++b, ++bit) {
      if (!((digits[i] >> b) & 1)) continue;
      if (bit >= 8 * size) {
        nv_set_iostat(kStatusOutOfRange);  // bits left over
        return;
      }
      bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | (1u << (bit % 8)));
    }
  }
  std::memcpy(static_cast<std::uint8_t*>(item) + static_cast<std::ptrdiff_t>(index) * size, bytes,
              static_cast<std::size_t>(size));
}

void remaining_count(void* item, std::int32_t index) {
  Fcb* f = nv_curfcb;
  std::int32_t count = 0;
  if (f->unformatted_flag) {
    nv_set_iostat(kStatusUnformattedMisuse);
    return;
  }
  if (f->device_flags && !f->console_flag) {
    count = 0;
  } else if (f->sequential_flag && f->eor_state == 0) {
    // Read to the record end, then step back over what was read and the terminator. An end
    // of file at the record's start is the statement's end of file, each time it is met.
    const std::int32_t column = f->record_pos;
    std::int64_t read = 0;
    while (nv_iostat == 0 && f->eor_state == 0) {
      nv_get_fmt_byte();
      if (f->eor_state == 0 && nv_iostat == 0) ++read;
    }
    if (nv_iostat == kStatusEor) nv_iostat = kStatusOk;
    count = static_cast<std::int32_t>(read);
    for (std::int64_t left = read + 1; left > 0 && nv_iostat == 0;) {
      std::int32_t step = left > kMaxStep ? kMaxStep : static_cast<std::int32_t>(left);
      nv__gpvc(step);
      left -= step;
    }
    f->record_pos = column;
  } else if (f->direct_flag) {
    count = f->record_length - f->record_pos;
  }
  if (nv_iostat != 0) return;
  if (!store_field_integer(item, index, count)) nv_set_iostat(kStatusBadKind);
}

}  // namespace nv
