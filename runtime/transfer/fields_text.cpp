// Logical and character fields of a formatted READ.
#include <cstring>

#include "transfer/conversion.h"
#include "transfer/fields.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// Converts one logical or character field of a formatted READ into element index of an item,
// taking the field's bytes in order from the format byte readers. The nv_fmtflag entries choose
// how the element is stored, and failures are reported through the I/O status.
constexpr std::int32_t kDropChunk = 256;

}  // namespace

void logical_field(const EditFmt& f, void* item, std::int32_t index) {
  const std::int32_t w = f.w;
  std::uint8_t c = static_cast<std::uint8_t>(nv_get_fmt_byte());
  std::int32_t consumed = 1;
  // For L7 over "  .TRUE", two blanks and the period are passed and T decides; the rest is read
  // unexamined, so the next descriptor starts after the field.
  while (c == ' ' && consumed < w) {
    c = static_cast<std::uint8_t>(nv_get_fmt_byte());
    ++consumed;
  }
  if (c == '.' && consumed < w) {
    c = static_cast<std::uint8_t>(nv_get_fmt_byte());
    ++consumed;
  }
  std::uint8_t value = 0;
  switch (to_upper(c)) {
    case 'T':
      value = 1;
      break;
    case 'F':
      break;
    default:
      nv_set_iostat(kStatusBadLogical);  // and the element receives false
      break;
  }
  for (; consumed < w; ++consumed) nv_get_fmt_byte();
  auto* base = static_cast<unsigned char*>(item);
  if (nv_fmtflag[kFlagLog4]) {
    std::int32_t v = value;
    std::memcpy(base + 4 * static_cast<std::ptrdiff_t>(index), &v, 4);
  } else if (nv_fmtflag[kFlagLog1]) {
    base[index] = value;
  } else {
    nv_set_iostat(kStatusBadKind);
  }
}

void char_field(const EditFmt& f, void* item, std::int32_t index, std::int32_t length) {
  std::int32_t size = nv_fmtflag[kFlagChar] ? length : current_item_size();
  if (nv_iostat != 0) return;
  auto* element = static_cast<std::uint8_t*>(item) +
                  static_cast<std::ptrdiff_t>(index) * static_cast<std::ptrdiff_t>(size);
  // Width 0 means the element's own size. The cast undoes the sign of a 16-bit width: 40000 is
  // held as -25536.
  std::int32_t w = f.w != 0 ? static_cast<std::uint16_t>(f.w) : size;
  if (w > size) {
    // Only the rightmost characters of the field fit.
    std::uint8_t scratch[kDropChunk];
    for (std::int32_t left = w - size; left > 0;) {
      std::int32_t n = left < kDropChunk ? left : kDropChunk;
      nv_get_n_fmt_bytes(scratch, n);
      left -= n;
    }
    std::int32_t dropped = nv_iostat;
    // Cleared so the element's own read starts with a good status; the earlier failure then
    // replaces whatever that read reports.
    nv_iostat = kStatusOk;
    nv_get_n_fmt_bytes(element, size);
    if (dropped != kStatusOk) {
      nv_iostat = kStatusOk;
      nv_set_iostat(dropped);
    }
    return;
  }
  nv_get_n_fmt_bytes(element, w);
  // A3 into five characters stores three and adds two blanks.
  if (size > w) std::memset(element + w, ' ', static_cast<std::size_t>(size - w));
}

}  // namespace nv
