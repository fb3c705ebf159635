// File services: create or open, position, size, cut, delete, close, type.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/os.h"

namespace nv {
namespace {

constexpr char kConsoleName[] = "CON";
constexpr char kTerminalPath[] = "/dev/tty";
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

bool is_console_name(const char* name) {
  for (int i = 0; i < 3; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kConsoleName[i]) return false;
  }
  return name[3] == '\0';
}

// Whether the directory that would hold name exists.
bool parent_exists(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return true;  // the current directory
  std::size_t len = static_cast<std::size_t>(slash - name);
  if (len == 0) return true;  // the root
  if (len >= 4096) return false;
  char dir[4096];
  std::memcpy(dir, name, len);
  dir[len] = '\0';
  struct stat st;
  return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

int open_flags(std::uint32_t access, std::uint32_t disposition, bool* ok) {
  int flags = O_CLOEXEC;
  bool reads = (access & kGenericRead) != 0;
  bool writes = (access & kGenericWrite) != 0;
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  *ok = true;
  switch (disposition) {
    case kCreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case kOpenExisting:
      break;
    case kOpenAlways:
      flags |= O_CREAT;
      break;
    default:
      *ok = false;  // nothing in the run-time truncates at open
  }
  return flags;
}

int fd_or_fail(Handle h) {
  int fd = os_fd_of(h);
  if (fd < 0) errno = EBADF;
  return fd;
}

}  // namespace

std::uint32_t os_error_from_errno(int error, const char* name) {
  switch (error) {
    case ENOENT:
      return parent_exists(name) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EEXIST:
      return kErrorFileExists;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EROFS:
      return kErrorWriteProtect;
    case ENFILE:
    case EMFILE:
      return kErrorNoMoreSearchHandles;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    // Writing to a running program is refused like a file held without sharing.
    case ETXTBSY:
      return kErrorSharingViolation;
    default:
      return kErrorAccessDenied;
  }
}

Handle os_create_file(const char* name, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition, std::uint32_t attributes,
                      std::uint32_t* last_error) {
  (void)attributes;  // a temporary file is an ordinary file here; its owner deletes it
  std::uint32_t dummy;
  if (last_error == nullptr) last_error = &dummy;
  if (os_fault_hit(Fault::kOpen)) {
    *last_error = kErrorAccessDenied;
    return kInvalidHandle;
  }
  if (name == nullptr || name[0] == '\0') {
    *last_error = kErrorPathNotFound;
    return kInvalidHandle;
  }
  bool ok;
  int flags = open_flags(access, disposition, &ok);
  if (!ok) {
    *last_error = kErrorInvalidParameter;
    return kInvalidHandle;
  }
  const char* path = is_console_name(name) ? kTerminalPath : name;
  int fd;
  do {
    fd = ::open(path, flags, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *last_error = os_error_from_errno(errno, path);
    return kInvalidHandle;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a directory is no file to open
    ::close(fd);
    *last_error = kErrorAccessDenied;
    return kInvalidHandle;
  }
  if (!os_share_enter(fd, access, share)) {
    ::close(fd);
    *last_error = kErrorSharingViolation;
    return kInvalidHandle;
  }
  return os_handle_from_fd(fd);
}

// A name that is no regular file is passed over before it is opened (a device is never
// touched), and the open itself cannot block should the name change in between.
Handle os_open_regular_file(const char* name) {
  if (os_fault_hit(Fault::kOpen) || name == nullptr || name[0] == '\0') return kInvalidHandle;
  struct stat st;
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return kInvalidHandle;
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidHandle;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !os_share_enter(fd, kGenericRead, kShareRead | kShareWrite)) {
    ::close(fd);
    return kInvalidHandle;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return os_handle_from_fd(fd);
}

std::int64_t os_set_file_pointer(Handle h, std::int64_t offset, std::int32_t origin) {
  if (os_fault_hit(Fault::kSeek)) return -1;
  int whence;
  switch (origin) {
    case kFileBegin:
      whence = SEEK_SET;
      break;
    case kFileCurrent:
      whence = SEEK_CUR;
      break;
    case kFileEnd:
      whence = SEEK_END;
      break;
    default:
      return -1;
  }
  int fd = fd_or_fail(h);
  if (fd < 0) return -1;
  static_assert(sizeof(off_t) == sizeof(std::int64_t), "positions need a 64-bit off_t");
  off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
  return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

std::int64_t os_file_size(Handle h) {
  int fd = fd_or_fail(h);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool os_set_end_of_file(Handle h) {
  if (os_fault_hit(Fault::kTruncate)) return false;
  int fd = fd_or_fail(h);
  if (fd < 0) return false;
  off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return false;
  int r;
  do {
    r = ::ftruncate(fd, at);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool os_delete_file(const char* name) {
  if (os_fault_hit(Fault::kDelete)) return false;
  if (name == nullptr || name[0] == '\0') return false;
  // No opener ever shares deletion: a file someone holds open stays, and so does a
  // read-only file or a device.
  if (os_removal_refused(name) != 0) return false;
  return ::unlink(name) == 0;
}

bool os_close(Handle h) {
  if (os_fault_hit(Fault::kClose)) return false;
  int fd = fd_or_fail(h);
  if (fd < 0) return false;
  // The descriptor is gone after close even when it reports EINTR: never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

namespace {

std::int32_t type_of(const struct stat& st) {
  if (S_ISCHR(st.st_mode)) return kFileTypeChar;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFileTypePipe;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode)) return kFileTypeDisk;
  return kFileTypeUnknown;
}

}  // namespace

std::int32_t os_file_type(Handle h) {
  int fd = fd_or_fail(h);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return kFileTypeUnknown;
  return type_of(st);
}

std::int32_t os_path_type(const char* name) {
  struct stat st;
  if (name == nullptr || ::stat(name, &st) != 0) return kFileTypeUnknown;
  return type_of(st);
}

namespace {

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          S_ISREG(st.st_mode)};
}

}  // namespace

bool os_handle_identity(Handle h, FileIdentity* id) {
  int fd = fd_or_fail(h);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  *id = identity_of(st);
  return true;
}

bool os_path_identity(const char* name, FileIdentity* id) {
  struct stat st;
  if (name == nullptr || ::stat(name, &st) != 0) return false;
  *id = identity_of(st);
  return true;
}

}  // namespace nv
