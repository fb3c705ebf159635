// Where the loaded objects lie in memory, from their program headers.
#include <link.h>

#include "os/os.h"

namespace nv {
namespace {

// Walks the loaded objects through dl_iterate_phdr until a readable PT_LOAD segment contains the
// address; Search carries the question into the callback and the answer back out.
struct Search {
  std::uintptr_t address;
  OsSegment* out;
  bool found;
};

int visit(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_R) == 0) continue;
    std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    std::uintptr_t end = start + ph.p_memsz;
    // The end is exclusive: a segment at 0x1000 of size 0x200 holds 0x11ff but not 0x1200.
    if (search->address < start || search->address >= end) continue;
    search->out->start = start;
    search->out->end = end;
    search->out->bias = info->dlpi_addr;
    search->out->executable = (ph.p_flags & PF_X) != 0;
    search->found = true;
    // A nonzero return ends dl_iterate_phdr's walk.
    return 1;
  }
  return 0;
}

}  // namespace

bool os_find_segment(std::uintptr_t address, OsSegment* out) {
  Search search{address, out, false};
  dl_iterate_phdr(visit, &search);
  return search.found;
}

}  // namespace nv
