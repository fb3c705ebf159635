// Share modes between openers of one file. Every opener holds shared locks on marker bytes
// far beyond any real data: what it accesses and what it denies. A new opener fails when
// someone denies what it wants, or holds what it denies. Open file description locks
// belong to the opening, not the process, so two openings in one process meet too.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "os/os.h"

namespace nv {
namespace {

constexpr off_t kMarkerBase = 0x7fffffff00000000ll;
enum Marker : int { kHoldsRead = 0, kHoldsWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

flock marker(Marker m, short type) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkerBase + m;
  fl.l_len = 1;
  return fl;
}

// Whether another opening holds a lock on the marker.
bool taken(int fd, Marker m) {
  flock fl = marker(m, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no locks here: no sharing rules
  return fl.l_type != F_UNLCK;
}

void hold(int fd, Marker m) {
  // A write-only opening cannot hold shared locks; nothing in the run-time opens so.
  flock fl = marker(m, F_RDLCK);
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
}

bool regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool os_share_enter(int fd, std::uint32_t access, std::uint32_t share) {
  if (!regular(fd)) return true;
  bool reads = (access & kGenericRead) != 0;
  bool writes = (access & kGenericWrite) != 0;
  bool denies_read = (share & kShareRead) == 0;
  bool denies_write = (share & kShareWrite) == 0;
  // Hold first, then look: of two openers that exclude each other, the later one to look
  // always sees the other, so both can never succeed.
  if (reads) hold(fd, kHoldsRead);
  if (writes) hold(fd, kHoldsWrite);
  if (denies_read) hold(fd, kDeniesRead);
  if (denies_write) hold(fd, kDeniesWrite);
  if (reads && taken(fd, kDeniesRead)) return false;
  if (writes && taken(fd, kDeniesWrite)) return false;
  if (denies_read && taken(fd, kHoldsRead)) return false;
  if (denies_write && taken(fd, kHoldsWrite)) return false;
  return true;
}

bool os_share_held(int fd) {
  if (!regular(fd)) return false;
  return taken(fd, kHoldsRead) || taken(fd, kHoldsWrite);
}

}  // namespace nv
