// Reading and writing through handles.
#include <unistd.h>

#include <cerrno>

#include "os/os.h"

namespace nv {
namespace {

bool read_once(Handle h, void* data, std::uint32_t count, std::uint32_t* done) {
  *done = 0;
  int fd = os_fd_of(h);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::read(fd, data, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  *done = static_cast<std::uint32_t>(n);
  return true;
}

}  // namespace

bool os_write(Handle h, const void* data, std::uint32_t count, std::uint32_t* done) {
  std::uint32_t dummy;
  if (done == nullptr) done = &dummy;
  *done = 0;
  if (os_fault_hit(Fault::kWrite)) return false;
  // A short write is a success that moved fewer bytes than asked.
  std::uint32_t want = os_fault_hit(Fault::kShortWrite) && count > 0 ? count - 1 : count;
  int fd = os_fd_of(h);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  // The whole count goes out, as one call on the original does; pipes may take it in parts.
  while (*done < want) {
    ssize_t n = ::write(fd, p + *done, want - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return *done > 0;
    *done += static_cast<std::uint32_t>(n);
  }
  return true;
}

bool os_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done) {
  std::uint32_t dummy;
  if (done == nullptr) done = &dummy;
  if (os_fault_hit(Fault::kRead)) {
    *done = 0;
    return false;
  }
  return read_once(h, data, count, done);
}

bool os_console_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done) {
  std::uint32_t dummy;
  if (done == nullptr) done = &dummy;
  if (os_fault_hit(Fault::kRead)) {
    *done = 0;
    return false;
  }
  // A terminal in line mode delivers one typed line with its line end.
  return read_once(h, data, count, done);
}

}  // namespace nv
