// Complex input items: "(re, im)" or two plain numbers; a repeated value needs the parentheses.
#include <cstdint>

#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

namespace {

void complex_part(const StatementModes& m, void* item, std::int32_t part, double* saved) {
  free_number(m, item, part, false);
  // The part's numeric repeat value becomes a part of the complex repeat value.
  if (nv_rep_cnt != 0) *saved = nv_repeat_numeric;
}

void complex_value(const StatementModes& m, void* item, std::int32_t index, std::int32_t, bool) {
  const std::int32_t first = 2 * index;
  if (nv_rep_cnt != 0 && nv_crrnt_char != '(') nv_set_iostat(kStatusBadRepeat);
  if (nv_crrnt_char == '(') {
    nv_get_fmt_byte();
    skip_spaces();
    complex_part(m, item, first, &nv_repeat_complex[0]);
    check_separator();  // "(1.5)" or "(1.5)(" is no pair
    skip_spaces();
    if (nv_crrnt_char == ',') {
      nv_get_fmt_byte();
      skip_spaces();
    }
    complex_part(m, item, first + 1, &nv_repeat_complex[1]);
    skip_spaces();
    if (nv_crrnt_char != ')') nv_set_iostat(kStatusBadNumber);
    nv_get_fmt_byte();
    return;
  }
  complex_part(m, item, first, &nv_repeat_complex[0]);
  check_separator();
  if (next_value(false) != kNoValue) complex_part(m, item, first + 1, &nv_repeat_complex[1]);
  if (nv_rep_cnt != 0) nv_set_iostat(kStatusBadRepeat);
}

constexpr InputFamily kComplex{kRepeatComplex, complex_value, repeat_complex_store, false};

std::int32_t complex_item(FmtFlag part_kind, void* item, std::int32_t count, std::int32_t size) {
  ntznumf();
  nv_fmtflag[kFlagComplex] = 1;
  nv_fmtflag[part_kind] = 1;
  return input_item(kComplex, item, 0, count, 2, size);
}

}  // namespace

}  // namespace nv

extern "C" {

std::int32_t nv_incmx8(float* p, std::int32_t count) {
  return nv::complex_item(nv::kFlagReal4, p, count, sizeof *p);
}
std::int32_t nv_incmx16(double* p, std::int32_t count) {
  return nv::complex_item(nv::kFlagReal8, p, count, sizeof *p);
}

}  // extern "C"
