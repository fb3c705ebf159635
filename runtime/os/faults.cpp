// Fault injection for tests: the n-th call of a kind fails. Off unless a test asks for it.
#include "os/os.h"

namespace nv {
namespace {

constexpr int kKinds = static_cast<int>(Fault::kCount);
std::uint32_t g_calls[kKinds];
std::uint32_t g_fail_at[kKinds];  // call number that fails; 0: none

}  // namespace

void os_fail_nth(Fault kind, std::uint32_t n) {
  int k = static_cast<int>(kind);
  g_fail_at[k] = n == 0 ? 0 : g_calls[k] + n;
}

std::uint32_t os_call_count(Fault kind) {
  return g_calls[static_cast<int>(kind)];
}

bool os_fault_hit(Fault kind) {
  int k = static_cast<int>(kind);
  ++g_calls[k];
  if (g_fail_at[k] != 0 && g_calls[k] == g_fail_at[k]) {
    g_fail_at[k] = 0;
    return true;
  }
  return false;
}

}  // namespace nv
