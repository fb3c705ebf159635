// The saved value of a list-directed repeat count and its store into later elements.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transfer/conversion.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

// Keeps the value of a repeated list-directed constant for the elements after the first. For 3*7,
// input_item scans and stores one element through the family's value routine, then calls a store
// below twice while nv_rep_cnt runs down from 2 to 0. The type held here says which saved value is
// current, and the item flags select the element's storage size.
std::uint8_t nv_input_repeat_type;
double nv_repeat_numeric;
double nv_repeat_complex[2];
std::uint8_t nv_repeat_logical;

namespace {

// 0: the element stays as it is (null repeat); 1: store; otherwise the kinds differ.
bool repeat_applies(RepeatType needed) {
  if (nv_input_repeat_type == kRepeatNull) return false;
  if (nv_input_repeat_type != needed) {
    // An INTEGER(8) value is a number to the other numeric elements too.
    if (needed == kRepeatNumeric && nv_input_repeat_type == kRepeatInt8) return true;
    nv_set_iostat(kStatusBadRepeat);
    return false;
  }
  return true;
}

}  // namespace

// Integer elements take the truncation without a range test: its low bits.
void repeat_numeric_store(void* item, std::int32_t index, std::int32_t) {
  if (!repeat_applies(kRepeatNumeric)) return;
  const double v = nv_repeat_numeric;
  const std::uint8_t* flags = nv_fmtflag;
  if (flags[kFlagReal4]) {
    static_cast<float*>(item)[index] = static_cast<float>(v);
  } else if (flags[kFlagReal8]) {
    static_cast<double*>(item)[index] = v;
  } else if (flags[kFlagInt4]) {
    static_cast<std::int32_t*>(item)[index] = static_cast<std::int32_t>(truncate_to_int64(v));
  } else if (flags[kFlagInt2]) {
    static_cast<std::int16_t*>(item)[index] = static_cast<std::int16_t>(truncate_to_int64(v));
  } else if (flags[kFlagInt1]) {
    // A saved 300.7 truncates to 300, and one byte keeps 300 - 256 = 44.
    static_cast<std::int8_t*>(item)[index] = static_cast<std::int8_t>(truncate_to_int64(v));
  }
}

void repeat_logical_store(void* item, std::int32_t index, std::int32_t) {
  if (!repeat_applies(kRepeatLogical)) return;
  if (nv_fmtflag[kFlagLog4]) {
    static_cast<std::int32_t*>(item)[index] = nv_repeat_logical;
  } else {
    static_cast<std::uint8_t*>(item)[index] = nv_repeat_logical;
  }
}

void repeat_complex_store(void* item, std::int32_t index, std::int32_t) {
  if (!repeat_applies(kRepeatComplex)) return;
  if (nv_fmtflag[kFlagReal4]) {
    // Parts lie in pairs, real first: element 3 begins at part 6.
    float* parts = static_cast<float*>(item) + 2 * static_cast<std::ptrdiff_t>(index);
    parts[0] = static_cast<float>(nv_repeat_complex[0]);
    parts[1] = static_cast<float>(nv_repeat_complex[1]);
  } else {
    double* parts = static_cast<double*>(item) + 2 * static_cast<std::ptrdiff_t>(index);
    parts[0] = nv_repeat_complex[0];
    parts[1] = nv_repeat_complex[1];
  }
}

void repeat_char_store(void* item, std::int32_t index, std::int32_t length) {
  // The kind is tested first, so a mismatch is reported even for a zero-length element.
  if (!repeat_applies(kRepeatChar) || length <= 0) return;
  char* element = static_cast<char*>(item) + static_cast<std::ptrdiff_t>(index) * length;
  std::int32_t n = nv_repeat_length < length ? nv_repeat_length : length;
  // A saved length of 3 gives an element of 5 three characters and two blanks, and an element of 2
  // the first two; without a buffer the element becomes all blanks.
  if (n > 0 && nvrep_char_alloc > 0)
    std::memcpy(element, nv_repeat_pointer, n);
  else
    n = 0;
  std::memset(element + n, ' ', static_cast<std::size_t>(length - n));
}

}  // namespace nv
