// The one place where handles and descriptors meet: handle = descriptor + 1, so that the
// run-time's "no handle" (0) never stands for standard input.
#include <fcntl.h>

#include "os/os.h"

namespace nv {
namespace {

constexpr int kStdFdCount = 3;
enum StdState : signed char { kStdUnknown = 0, kStdPresent = 1, kStdAbsent = -1 };
StdState g_std_state[kStdFdCount];  // as start-up found them

StdState state_now(int fd) {
  return fcntl(fd, F_GETFD) == -1 ? kStdAbsent : kStdPresent;
}

}  // namespace

void os_take_std_handles() {
  for (int fd = 0; fd < kStdFdCount; ++fd) {
    if (g_std_state[fd] == kStdUnknown) g_std_state[fd] = state_now(fd);
  }
}

Handle os_handle_from_fd(int fd) {
  return fd < 0 ? kInvalidHandle : static_cast<Handle>(fd) + 1;
}

int os_fd_of(Handle h) {
  return h <= 0 ? -1 : static_cast<int>(h - 1);
}

Handle os_std_handle(std::int32_t which) {
  int fd;
  switch (which) {
    case kStdInputHandle:
      fd = 0;
      break;
    case kStdOutputHandle:
      fd = 1;
      break;
    case kStdErrorHandle:
      fd = 2;
      break;
    default:
      return kInvalidHandle;
  }
  // A descriptor the process was started without is no handle at all, for the whole run: a
  // file opened later may get its number, and must never receive console text.
  StdState state = g_std_state[fd] != kStdUnknown ? g_std_state[fd] : state_now(fd);
  return state == kStdAbsent ? kNoHandle : os_handle_from_fd(fd);
}

}  // namespace nv
