// Entry points for an alternative console connection: a unit marked as a console device
// whose records are shown by other means.
#include "units/units.h"

namespace nv {
namespace {

Fcb* tidewell_fcb(std::int32_t unit, std::int32_t name_len, std::int32_t* result) {
  if (!nv_unit_number_valid(unit)) {
    *result = kStatusBadUnit;
    return nullptr;
  }
  if (unit == kUnitStdout) {
    nv_fndunit(kUnitStdout);
    nv_ensure_tty(kUnitStdout);
    Fcb* f = nv_curfcb;
    if (f == nullptr) {
      *result = nv_iostat != 0 ? nv_iostat : kStatusTidewellNoFcb;
      return nullptr;
    }
    f->device_flags |= kDeviceChar;
    return f;
  }
  if (Fcb* f = nv_fndunit(unit)) {
    if ((f->device_flags & kDeviceChar) == 0) {
      *result = kStatusTidewellNotDevice;
      return nullptr;
    }
    return f;
  }
  Fcb* f = nv_alocfcb(unit, static_cast<std::uint32_t>(name_len));
  if (f == nullptr) {
    *result = nv_iostat != 0 ? nv_iostat : kStatusTidewellNoFcb;
    return nullptr;
  }
  f->device_flags = kDeviceChar;
  return f;
}

}  // namespace

}  // namespace nv

extern "C" std::int32_t nv_tidewell_open(std::int32_t unit, const char* name, std::int32_t name_len,
                                         std::int32_t choice, std::int32_t width) {
  using namespace nv;
  nv_iostat = 0;
  std::int32_t result = 0;
  if (Fcb* f = tidewell_fcb(unit, name_len, &result)) {
    // A buffer the unit already has keeps its size: a larger count would overrun it.
    if (f->buffer == nullptr) f->buffer_size = static_cast<std::uint16_t>(nv_buffer_size_default);
    f->cc_flag = choice == 0 ? 1 : 0;
    f->console_flag = 1;
    f->sequential_flag = 1;
    f->form_flags = kFormFormatted;
    f->line_width = static_cast<std::int16_t>(width);
    f->device_flags |= kDeviceTidewell;
    nv_set_name({name, name_len});
    if (f->buffer == nullptr) nv_alloc_buffer();
    if (nv_iostat != 0) {
      result = nv_iostat;
      nv_tag_fcb();
    }
  }
  // Whatever happened, no statement stays in progress.
  nv_release_fcb();
  nv_iostat = 0;
  return result;
}

extern "C" std::int32_t nv_tidewell_close(std::int32_t unit) {
  using namespace nv;
  nv_iostat = 0;
  std::int32_t result = -1;
  Fcb* f = nv_unit_number_valid(unit) ? nv_fndunit(unit) : nullptr;
  if (f != nullptr) {
    f->device_flags &= static_cast<std::uint8_t>(~kDeviceTidewell);
    nv_release_fcb();
    result = 0;
  }
  nv_iostat = 0;
  return result;
}

extern "C" std::int32_t nv_tidewell_unit(void) {
  using namespace nv;
  return nv_curfcb != nullptr ? nv_curfcb->unit : -1;
}
