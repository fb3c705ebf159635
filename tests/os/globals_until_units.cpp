// Test-only: the globals and the few unit routines the platform layer calls, until the
// units code that owns them is merged. Delete this file then. The two console flags are
// start-up's; defining them here keeps start-up (and what it needs) out of this program.
#include <cstring>

#include "lifecycle/lifecycle.h"
#include "units/units.h"

namespace nv {

Fcb* nv_curfcb;
std::int32_t nv_iostat;
std::uint8_t nv_console_open_flag;
std::uint8_t nv_win32s_flag;

void nv_set_iostat(std::int32_t status) {
  if (nv_iostat == 0) nv_iostat = status;
}

// Trims and stores the name; the tests' fcbs are made with room enough.
void nv_set_name(NameDesc name) {
  if (name.length == 0) return;
  const char* p = name.text;
  std::int32_t n = name.length;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (n > 0 && space(*p)) ++p, --n;
  while (n > 0 && (space(p[n - 1]) || p[n - 1] == '\0')) --n;
  if (n == 0) {
    nv_set_iostat(kStatusEmptyName);
    return;
  }
  std::uint32_t room = nv_curfcb->fcb_size - sizeof(Fcb) - 1 - kFcbNameSpare;
  if (static_cast<std::uint32_t>(n) > room) {
    nv_set_iostat(kStatusNoMemory);
    return;
  }
  std::memcpy(fcb_name(nv_curfcb), p, static_cast<std::size_t>(n));
  fcb_name(nv_curfcb)[n] = '\0';
  nv_curfcb->name_length = static_cast<std::uint16_t>(n);
}

void nvcheck_device_names() {}

}  // namespace nv
