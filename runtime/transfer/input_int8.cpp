// List-directed INTEGER(8) values: an integer form is read exactly over the whole 64-bit
// range; a real form is converted as for the other integer kinds and then truncated.
#include <cstdint>
#include <cstring>

#include "transfer/conversion.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

std::int64_t nv_repeat_int8;

namespace {

void put_int8(void* item, std::int32_t index, std::int64_t value) {
  std::memcpy(static_cast<std::uint8_t*>(item) + static_cast<std::ptrdiff_t>(index) * 8, &value,
              sizeof value);
}

bool has_digit(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (is_digit(static_cast<std::uint8_t>(*p))) return true;
  }
  return false;
}

void int8_value(const StatementModes& m, void* item, std::int32_t index, std::int32_t,
                bool scanned) {
  if (nv_iostat != 0) return;
  DecScan* scan = &nv_dec_scan;
  if (!scanned) {  // else the repeat-count probe already scanned the integer part
    init_dec_scan(scan);
    scan_digits(kScanLimit, scan, Blanks::kEnd);
  }
  const std::uint8_t t = to_upper(scan->terminator);
  const bool real_form = t == '.' || t == 'E' || t == 'D' || t == '+' || t == '-';
  // A real form, and a lone sign or nothing, take the other kinds' conversion and statuses.
  if (real_form || !has_digit(scan->digits)) {
    free_number(m, item, index, true);
    return;
  }
  std::int64_t value = 0;
  if (!ascii_to_ranged(scan->digits, INT64_MIN, INT64_MAX, &value)) {
    nv_set_iostat(kStatusOutOfRange);
    return;
  }
  put_int8(item, index, value);
  if (nv_rep_cnt != 0) {
    // Kept exact for the INTEGER(8) elements the repeat reaches, and as a double for others.
    nv_input_repeat_type = kRepeatInt8;
    nv_repeat_int8 = value;
    nv_repeat_numeric = static_cast<double>(value);
  }
}

// A repeated integer form stays exact; a real form is truncated as for the other kinds.
void repeat_int8_store(void* item, std::int32_t index, std::int32_t) {
  const std::uint8_t type = nv_input_repeat_type;
  if (type == kRepeatNull) return;
  if (type == kRepeatInt8) {
    put_int8(item, index, nv_repeat_int8);
  } else if (type == kRepeatNumeric) {
    put_int8(item, index, truncate_to_int64(nv_repeat_numeric));
  } else {
    nv_set_iostat(kStatusBadRepeat);
  }
}

constexpr InputFamily kInt8Family{kRepeatNumeric, int8_value, repeat_int8_store, true};

}  // namespace

}  // namespace nv

extern "C" std::int32_t nv_inint8(std::int64_t* p, std::int32_t count) {
  nv::ntznumf();
  nv::nv_fmtflag[nv::kFlagInt8] = 1;
  return nv::input_item(nv::kInt8Family, p, 0, count, 1, sizeof *p);
}
