// The one place where handles and descriptors meet: handle = descriptor + 1, so that the
// run-time's "no handle" (0) never stands for standard input.
#include <fcntl.h>

#include "os/os.h"

namespace nv {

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
  // A descriptor the process was started without is no handle at all.
  if (fcntl(fd, F_GETFD) == -1) return kNoHandle;
  return os_handle_from_fd(fd);
}

}  // namespace nv
