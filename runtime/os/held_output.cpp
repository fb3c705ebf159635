// Console output held in whole windows: a standard handle that is not a terminal gets its
// records collected here and written when the window fills, when asked, before any other
// write to its descriptor, at exit and when a signal ends the process. The bytes are the
// same; only the number of writes changes.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/os.h"

namespace nv {
namespace {

struct HeldWindow {
  int fd;                // where its bytes go
  int users;             // handles that share it (standard output and error on one file);
                         // 0: free
  std::uint32_t size;    // bytes that go out in one write
  bool failed;           // a write-out failed since the last one reported
  std::uint64_t device;  // the file it reaches, so that a second handle to it shares it
  std::uint64_t inode;
  // What a signal handler may read while the program runs: the bytes held, and whether the
  // program is writing them out (they may then be in the file already).
  std::atomic<std::uint32_t> length;
  std::atomic<bool> writing;
  std::uint8_t bytes[kHeldWindowCapacity];
};

struct HeldHandle {
  int fd;
  HeldWindow* window;  // null: free
};

HeldWindow g_windows[kHeldWindowCount];
HeldHandle g_handles[kHeldWindowCount];
// Handles held now: one comparison keeps every other write as fast as before.
int g_held_count = 0;
bool g_exit_hooked = false;

static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler reads these: they must be lock-free");

bool raw_write(int fd, const std::uint8_t* p, std::uint32_t count) {
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::uint32_t>(n);
  }
  return true;
}

// The held bytes go out; a failure drops them, as a failed write drops its bytes, and is
// kept until it is reported.
bool write_out(HeldWindow* w) {
  std::uint32_t n = w->length.load(std::memory_order_relaxed);
  if (n == 0) return !w->failed;
  w->writing.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  bool ok = !os_fault_hit(Fault::kWrite) && raw_write(w->fd, w->bytes, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  w->length.store(0, std::memory_order_relaxed);
  w->writing.store(false, std::memory_order_relaxed);
  if (!ok) w->failed = true;
  return !w->failed;
}

// A failure is reported once, to the first caller that can give it a status.
bool take_result(HeldWindow* w, bool ok) {
  if (ok && !w->failed) return true;
  w->failed = false;
  return false;
}

HeldWindow* window_of(int fd) {
  for (HeldHandle& h : g_handles) {
    if (h.window != nullptr && h.fd == fd) return h.window;
  }
  return nullptr;
}

void write_out_at_exit() {
  (void)os_write_out_held();
}

}  // namespace

bool os_is_terminal(Handle h) {
  int fd = os_fd_of(h);
  return fd >= 0 && ::isatty(fd) == 1;
}

bool os_hold_writes(Handle h, std::uint32_t window) {
  int fd = os_fd_of(h);
  struct stat st {};
  if (fd < 0 || window == 0 || ::fstat(fd, &st) != 0) return false;
  if (window_of(fd) != nullptr) return true;
  HeldHandle* slot = nullptr;
  for (HeldHandle& handle : g_handles) {
    if (handle.window == nullptr) {
      slot = &handle;
      break;
    }
  }
  if (slot == nullptr) return false;
  // Standard output and error on one file (2>&1) share a window, so that their records
  // keep the order they were written in.
  HeldWindow* shared = nullptr;
  HeldWindow* free_window = nullptr;
  for (HeldWindow& w : g_windows) {
    if (w.users > 0 && w.device == st.st_dev && w.inode == st.st_ino) shared = &w;
    if (w.users == 0 && free_window == nullptr) free_window = &w;
  }
  HeldWindow* w = shared != nullptr ? shared : free_window;
  if (w == nullptr) return false;
  if (shared == nullptr) {
    w->fd = fd;
    w->size = window < kHeldWindowCapacity ? window : kHeldWindowCapacity;
    w->failed = false;
    w->device = st.st_dev;
    w->inode = st.st_ino;
    w->length.store(0, std::memory_order_relaxed);
    w->writing.store(false, std::memory_order_relaxed);
  }
  ++w->users;
  slot->fd = fd;
  slot->window = w;
  ++g_held_count;
  if (!g_exit_hooked) {
    g_exit_hooked = true;
    // exit() and a return from main write the window out; _exit goes through
    // os_exit_process, which does the same.
    (void)std::atexit(write_out_at_exit);
  }
  os_catch_end_signals();
  return true;
}

bool os_write_held(Handle h, const void* data, std::uint32_t count) {
  HeldWindow* w = g_held_count != 0 ? window_of(os_fd_of(h)) : nullptr;
  if (w == nullptr) {
    std::uint32_t done = 0;
    return os_write(h, data, count, &done) && done == count;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  bool ok = true;
  while (count > 0) {
    std::uint32_t held = w->length.load(std::memory_order_relaxed);
    std::uint32_t room = w->size - held;
    std::uint32_t part = count < room ? count : room;
    std::memcpy(w->bytes + held, p, part);
    // The bytes are in place before the handler can count them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    w->length.store(held + part, std::memory_order_relaxed);
    p += part;
    count -= part;
    if (held + part == w->size) ok = write_out(w) && ok;
  }
  return take_result(w, ok);
}

bool os_write_out_handle(Handle h) {
  HeldWindow* w = g_held_count != 0 ? window_of(os_fd_of(h)) : nullptr;
  if (w == nullptr) return true;
  return take_result(w, write_out(w));
}

bool os_release_held(Handle h) {
  int fd = os_fd_of(h);
  HeldWindow* w = g_held_count != 0 ? window_of(fd) : nullptr;
  if (w == nullptr) return true;
  bool ok = take_result(w, write_out(w));
  for (HeldHandle& handle : g_handles) {
    if (handle.fd == fd) {
      handle.fd = -1;
      handle.window = nullptr;
    }
  }
  --g_held_count;
  --w->users;
  // The window's file descriptor may have been the released one: the other user's it is now.
  if (w->users > 0) {
    for (HeldHandle& handle : g_handles) {
      if (handle.window == w) w->fd = handle.fd;
    }
  }
  return ok;
}

bool os_write_out_held() {
  if (g_held_count == 0) return true;
  bool ok = true;
  for (HeldWindow& w : g_windows) {
    if (w.users > 0) ok = write_out(&w) && ok;
  }
  return ok;
}

void os_write_out_before(int fd) {
  if (g_held_count == 0) return;
  if (HeldWindow* w = window_of(fd)) (void)write_out(w);
}

void os_write_out_held_in_signal() {
  for (HeldWindow& w : g_windows) {
    if (w.users <= 0) continue;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A window the program was writing out when the signal came may be in the file already.
    if (w.writing.load(std::memory_order_relaxed)) continue;
    std::uint32_t n = w.length.load(std::memory_order_relaxed);
    if (n > 0) (void)raw_write(w.fd, w.bytes, n);
    w.length.store(0, std::memory_order_relaxed);
  }
}

}  // namespace nv
