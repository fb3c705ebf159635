// The element loop of an input item: list-directed values with repeats, null values and the
// recovery on unit 0, or one edited field per element of a formatted statement.
#include <cstdint>

#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

std::int32_t input_item(const InputFamily& family, void* item, std::int32_t length,
                        std::int32_t count, std::int32_t parts, std::int32_t element_size) {
  if (nv_fmtflag[kFlagListDirected] == 0) {
    const std::int32_t field_length = family.kind == kRepeatChar ? length : element_size;
    for (std::int32_t i = 0; i < count && nv_iostat == 0; ++i) {
      for (std::int32_t part = 0; part < parts && nv_iostat == 0; ++part) {
        edited_input(item, i * parts + part, field_length);
      }
    }
    return nv_iostat;
  }
  for (std::int32_t i = 0; i < count && nv_iostat == 0; ++i) {
    if (nv_rep_cnt != 0) {
      family.repeat(item, i, length);
      --nv_rep_cnt;
      continue;
    }
    NextValue next = next_value(family.keeps_probe_scan);
    if (next == kNoValue) continue;  // null value: the element keeps its value
    for (;;) {
      if (nv_rep_cnt != 0) nv_input_repeat_type = family.kind;
      family.value(nv_input_fmt.modes, item, i, length, next == kValueScanned);
      check_separator();
      if (recover_error() == 0) break;
      next = next_value(family.keeps_probe_scan);
      if (next == kNoValue) break;
    }
  }
  return nv_iostat;
}

}  // namespace nv
