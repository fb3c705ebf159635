// The environment area.
#include "os/os.h"

namespace nv {
namespace {

char g_env_area[kEnvAreaSize];

}  // namespace

const char* nv_getenv(const char* name) {
  std::uint32_t len = os_getenv(name, g_env_area, kEnvAreaSize);
  if (len >= static_cast<std::uint32_t>(kEnvAreaSize)) return nullptr;  // did not fit
  g_env_area[len] = '\0';  // an absent variable reads as empty
  return g_env_area;
}

}  // namespace nv
