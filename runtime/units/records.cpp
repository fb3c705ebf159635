// The bytes that begin a formatted output record: its carriage control turned into line
// control, and the continuation of a line asked for by the previous record.
#include "units/units.h"

namespace nv {

namespace {

constexpr std::uint8_t kCcDouble = '0';
constexpr std::uint8_t kCcPage = '1';
constexpr std::uint8_t kCcOverprint = '+';
constexpr std::uint8_t kCcContinue = '&';

void put_crlf() {
  Fcb* f = nv_curfcb;
  // Both bytes fit the window: what nv_put_byte does twice, in one step.
  if (nv_iostat == 0 && (f->sequential_flag != 0 || f->transparent_flag != 0) &&
      f->buffer_pos + 2 <= f->buffer_size) {
    f->buffer[f->buffer_pos] = kCR;
    f->buffer[f->buffer_pos + 1] = kLF;
    f->buffer_pos = static_cast<WindowCount>(f->buffer_pos + 2);
    if (f->buffer_end < f->buffer_pos) f->buffer_end = f->buffer_pos;
    f->record_pos += 2;
    f->dirty_flag = 1;
    return;
  }
  nv_put_byte(kCR);
  nv_put_byte(kLF);
}

// The control-character table; false for "&", which leaves the column counts alone.
bool translate(std::uint8_t b) {
  switch (b) {
    case kCcContinue:
      return false;
    case kCcDouble:
      put_crlf();
      put_crlf();
      break;
    case kCcPage:
      put_crlf();
      nv_put_byte(kFF);
      break;
    case kCcOverprint:
      nv_put_byte(kCR);
      break;
    default:  // blank and every other character
      put_crlf();
      break;
  }
  return true;
}

enum class Variant { kNone, kNext, kPlus };

}  // namespace

void nv_record_start(std::uint8_t b) {
  Fcb* f = nv_curfcb;
  NV_CHECK_WINDOW(f);
  bool after_input = nv_output_append_reset_by_input != 0 && f->console_flag != 0;
  if (f->console_flag) nv_output_append_reset_by_input = 0;

  Variant variant = Variant::kNone;
  if (f->continue_next_flag & kContinuePending) {
    f->continue_next_flag = static_cast<std::uint8_t>(f->continue_next_flag & ~kContinuePending);
    variant = Variant::kNext;
  }
  if (f->continue_plus_flag & kContinuePending) {
    f->continue_plus_flag = static_cast<std::uint8_t>(f->continue_plus_flag & ~kContinuePending);
    variant = Variant::kPlus;
  }

  bool reset = true;
  if (variant != Variant::kNone && after_input) {
    // The typed line already ended with its own line end.
    if (b == kCcDouble) {
      put_crlf();
    } else if (b == kCcPage) {
      nv_put_byte(kFF);
    }
  } else if (variant == Variant::kNext) {
    nv_put_byte(b);
  } else if (variant == Variant::kPlus && b == kCcOverprint) {
    // continues the line
  } else {
    reset = translate(b);
  }
  if (reset) {
    f->record_length = 1;
    f->record_pos = 1;
    f->tab_origin = 0;
  }
}

}  // namespace nv
