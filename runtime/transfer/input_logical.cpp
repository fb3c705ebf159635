// Logical input items: T or F, with an optional leading point; the rest of the word is skipped.
#include <cstdint>

#include "transfer/conversion.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

// Reads one logical value from the look-ahead character on and stores it as 1 or 0. The entry
// points set the flag for the element width and hand input_item a family that calls free_logical
// for a fresh value and repeat_logical_store for a repeated one; nv_repeat_logical carries the
// value between the two.
void free_logical(void* item, std::int32_t index) {
  if (nv_iostat != 0) return;
  std::uint8_t c = nv_crrnt_char;
  // For ".TRUE." the point is passed and T decides; the loop below then skips to the delimiter.
  if (c == '.') c = static_cast<std::uint8_t>(nv_get_fmt_byte());
  std::uint8_t value = 0;
  switch (to_upper(c)) {
    case 'T':
      value = 1;
      break;
    case 'F':
      break;
    default:
      nv_set_iostat(kStatusBadLogical);  // stored as false all the same
  }
  while (nv_iostat == 0 && !delimitr(nv_crrnt_char)) nv_get_fmt_byte();
  if (nv_fmtflag[kFlagLog4]) {
    static_cast<std::int32_t*>(item)[index] = value;
  } else if (nv_fmtflag[kFlagLog1]) {
    static_cast<std::uint8_t*>(item)[index] = value;
  } else {
    nv_set_iostat(kStatusBadKind);
  }
  nv_repeat_logical = value;
}

namespace {

void logical_value(const StatementModes&, void* item, std::int32_t index, std::int32_t, bool) {
  free_logical(item, index);
}

constexpr InputFamily kLogical{kRepeatLogical, logical_value, repeat_logical_store, false};

std::int32_t logical_item(FmtFlag kind, void* item, std::int32_t count, std::int32_t size) {
  ntznumf();
  // Must be set before input_item runs, because both stores pick the element width from it.
  nv_fmtflag[kind] = 1;
  return input_item(kLogical, item, 0, count, 1, size);
}

}  // namespace

}  // namespace nv

extern "C" {

std::int32_t nv_inlog1(std::uint8_t* p, std::int32_t count) {
  return nv::logical_item(nv::kFlagLog1, p, count, sizeof *p);
}
std::int32_t nv_inlog4(std::int32_t* p, std::int32_t count) {
  return nv::logical_item(nv::kFlagLog4, p, count, sizeof *p);
}

}  // extern "C"
