// The console's presence, asked for before a console unit is made.
#include "lifecycle/settings.h"
#include "units/units.h"

namespace nv {

std::int32_t nv_ensure_console_open() {
  if (nv_win32s_flag != 0) os_message_box(kNoConsoleText, kNoConsoleCaption, kNoConsoleStyle);
  if (nv_console_open_flag != 0) return 1;
  nv_console_open_flag = os_alloc_console() ? 1 : 0;
  return nv_console_open_flag;
}

}  // namespace nv
