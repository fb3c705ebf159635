// Heap chunks: one reserved address range stands for the 32-bit address space, so the heap's
// links fit in 32-bit offsets from its base. Chunks are carved from it in order and never
// returned; the kernel commits their pages only when they are touched.
#include <sys/mman.h>
#include <unistd.h>

#include "os/os.h"

namespace nv {
namespace {

// A gap in front of every chunk, as a system heap keeps its own header there: blocks of two
// chunks are never neighbours in memory, and no chunk starts at offset 0.
constexpr std::uint64_t kChunkGap = 16;
constexpr std::uint64_t kChunkAlign = 16;

std::uint8_t* g_base = nullptr;
bool g_reserve_tried = false;
std::uint64_t g_used = 0;       // offset just past the last chunk
std::uint64_t g_committed = 0;  // offset up to which pages are read/write (page aligned)

std::uint8_t* reserve() {
  if (!g_reserve_tried) {
    g_reserve_tried = true;
    void* p = mmap(nullptr, kHeapRangeSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p != MAP_FAILED) g_base = static_cast<std::uint8_t*>(p);
  }
  return g_base;
}

std::uint64_t round_up(std::uint64_t v, std::uint64_t unit) {
  return (v + unit - 1) / unit * unit;
}

}  // namespace

std::uint8_t* os_heap_base() {
  return reserve();
}

void* os_heap_chunk(std::uint32_t size) {
  if (os_fault_hit(Fault::kHeapChunk)) return nullptr;
  if (size == 0 || reserve() == nullptr) return nullptr;
  std::uint64_t start = round_up(g_used + kChunkGap, kChunkAlign);
  std::uint64_t end = start + size;
  if (end > kHeapRangeSize) return nullptr;
  if (end > g_committed) {
    std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t new_committed = round_up(end, page);
    if (new_committed > kHeapRangeSize) new_committed = kHeapRangeSize;
    if (mprotect(g_base + g_committed, new_committed - g_committed, PROT_READ | PROT_WRITE) != 0) {
      return nullptr;
    }
    g_committed = new_committed;
  }
  g_used = end;
  return g_base + start;
}

}  // namespace nv
