// The console's presence and the environment area.
#include "lifecycle/lifecycle.h"
#include "os/os.h"

namespace nv {
namespace {

char g_env_area[kEnvAreaSize];

}  // namespace

std::int32_t nv_ensure_console_open() {
  if (nv_win32s_flag != 0) os_message_box(kNoConsoleText, kNoConsoleCaption, kNoConsoleStyle);
  if (nv_console_open_flag != 0) return 1;
  nv_console_open_flag = os_alloc_console() ? 1 : 0;
  return nv_console_open_flag;
}

const char* nv_getenv(const char* name) {
  std::uint32_t len = os_getenv(name, g_env_area, kEnvAreaSize);
  if (len >= static_cast<std::uint32_t>(kEnvAreaSize)) return nullptr;  // did not fit
  g_env_area[len] = '\0';  // an absent variable reads as empty
  return g_env_area;
}

}  // namespace nv
