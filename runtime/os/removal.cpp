// Which names may be removed, and REPLACE's old file: moved aside while the OPEN runs, and
// put back when the OPEN fails, so a refused OPEN leaves the file as it was.
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "os/os.h"

namespace nv {
namespace {

constexpr char kConsoleName[] = "CON";  // opened as the terminal, never a file of that name
constexpr int kPathRoom = 4096;
constexpr int kAsideTries = 100;

// REPLACE's pending old file: its name and the name it was moved to.
struct Aside {
  bool pending;
  char name[kPathRoom];
  char moved_to[kPathRoom];
};
Aside g_aside;

// The same file as one of the process's standard handles: a shell holds it open.
bool is_standard_file(const struct stat& st) {
  for (std::int32_t which : {kStdInputHandle, kStdOutputHandle, kStdErrorHandle}) {
    int fd = os_fd_of(os_std_handle(which));
    struct stat std_st;
    if (fd >= 0 && fstat(fd, &std_st) == 0 && std_st.st_dev == st.st_dev &&
        std_st.st_ino == st.st_ino) {
      return true;
    }
  }
  return false;
}

bool held_by_opener(const char* name) {
  int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = os_share_held(fd);
  ::close(fd);
  return held;
}

// Why a name that lstat found may not go; 0 when it may.
std::uint32_t refusal(const char* name, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return 0;  // the link goes, not what it names
  // Device files are devices, not data: they are never removed.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return kErrorAccessDenied;
  if (is_standard_file(st) || held_by_opener(name)) return kErrorSharingViolation;
  // A file the user may not write is read-only: it may not be removed either.
  if (S_ISREG(st.st_mode) && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
    return errno == EROFS ? kErrorWriteProtect : kErrorAccessDenied;
  }
  return 0;
}

// Moves name to a free name beside it; false when it could not.
bool move_aside(const char* name) {
  for (int attempt = 0; attempt < kAsideTries; ++attempt) {
    int n = snprintf(g_aside.moved_to, sizeof g_aside.moved_to, "%s.~replaced-%ld-%d", name,
                     static_cast<long>(getpid()), attempt);
    if (n < 0 || n >= kPathRoom) return false;
    if (renameat2(AT_FDCWD, name, AT_FDCWD, g_aside.moved_to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::uint32_t os_removal_refused(const char* name) {
  struct stat st;
  if (name == nullptr || lstat(name, &st) != 0) return 0;  // nothing there to keep
  return refusal(name, st);
}

bool os_name_exists(const char* name) {
  struct stat st;
  return name != nullptr && name[0] != '\0' && lstat(name, &st) == 0;
}

std::uint32_t os_move_aside(const char* name, bool* absent) {
  *absent = false;
  if (strcasecmp(name, kConsoleName) == 0) return 0;
  struct stat st;
  if (lstat(name, &st) != 0) {
    *absent = errno == ENOENT;
    return 0;
  }
  // A directory, pipe or other special file is opened as it is, never replaced.
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return 0;
  std::uint32_t refused = refusal(name, st);
  if (refused != 0) return refused;
  // The REPLACE's delete. When it fails, the old file stays and the open takes it as it
  // is, cut at the first write.
  if (os_fault_hit(Fault::kDelete)) return 0;
  if (std::strlen(name) < sizeof g_aside.name) {
    std::strcpy(g_aside.name, name);
    g_aside.pending = move_aside(name);
  }
  // No second name to be had: deleted as before (where a move is refused, so is this).
  if (!g_aside.pending) ::unlink(name);
  return 0;
}

void os_finish_aside(bool opened) {
  if (!g_aside.pending) return;
  g_aside.pending = false;
  if (os_fault_hit(Fault::kDelete)) return;
  if (opened) {
    ::unlink(g_aside.moved_to);
  } else {
    // Over whatever the failed OPEN created under the name.
    ::rename(g_aside.moved_to, g_aside.name);
  }
}

}  // namespace nv
