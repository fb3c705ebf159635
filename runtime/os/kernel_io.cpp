// Reading and writing through handles.
#include <unistd.h>

#include <cerrno>

#include "os/os.h"

namespace nv {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint32_t kLineEndGrowth = 2;  // a bare LF becomes CR LF

// The last console read ended with a CR, on this handle.
bool g_console_after_cr;
Handle g_console_handle = kNoHandle;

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
  // Whatever was held for the descriptor was written before these bytes.
  os_write_out_before(fd);
  const char* p = static_cast<const char*>(data);
  // The whole count goes out, as one call on the 32-bit platform does; pipes may take it in parts.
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
  // A terminal in line mode delivers one typed line ended by a bare LF; the console read
  // delivers CR LF. Half the room is read, so that every LF can take its CR.
  if (count < kLineEndGrowth) return read_once(h, data, count, done);
  std::uint8_t* p = static_cast<std::uint8_t*>(data);
  if (!read_once(h, p, count / kLineEndGrowth, done)) return false;
  std::uint32_t n = *done;
  if (n == 0) return true;
  // A CR at the end of the last read pairs with an LF at the start of this one.
  bool starts_after_cr = g_console_after_cr && h == g_console_handle;
  g_console_handle = h;
  g_console_after_cr = p[n - 1] == kCarriageReturn;
  auto bare_lf = [&](std::uint32_t i) {
    return p[i] == kLineFeed && (i == 0 ? !starts_after_cr : p[i - 1] != kCarriageReturn);
  };
  std::uint32_t length = n;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (bare_lf(i)) ++length;
  }
  *done = length;
  // From the end backwards, so that each byte moves once and is read before it is overwritten.
  for (std::uint32_t i = n, to = length; to > i;) {
    --i;
    p[--to] = p[i];
    if (bare_lf(i)) p[--to] = kCarriageReturn;
  }
  return true;
}

}  // namespace nv
