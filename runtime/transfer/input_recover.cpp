// Recovery from bad list-directed input on unit 0: the rest of the typed input is dropped and
// the value is read again from the next input.
#include <cstdint>

#include "nvrt.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

namespace {
constexpr char kRetypeMessage[] = "<-- Illegal list-directed input, re-type";
constexpr std::int32_t kRetypeLength = sizeof kRetypeMessage - 1;
static_assert(kRetypeLength == 40);
constexpr std::int16_t kRecoveryUnit = 0;
}  // namespace

std::int32_t recover_error() {
  const std::int32_t s = nv_iostat;
  if (s != kStatusBadNumber && s != kStatusBadLogical && s != kStatusBadRepeat &&
      s != kStatusNoSeparator) {
    return 0;
  }
  Fcb* f = nv_curfcb;
  if (f == nullptr || f->unit != kRecoveryUnit) return 0;
  nv_iostat = kStatusOk;
  nv_rep_cnt = 0;
  // Discarded, not marked dirty: the next refill must not write input back to the unit.
  f->buffer_end = f->buffer_pos;
  f->eor_state = 0;
  nv_display(kRetypeMessage, kRetypeLength);
  nv_crrnt_char = ',';
  return 1;
}

}  // namespace nv
