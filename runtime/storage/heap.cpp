// The run-time's own heap: chunks from the platform carved into 16-byte-aligned blocks, first
// fit, split and coalesced, with every released address checked against the used list.
#include <cstring>

#include "os/os.h"
#include "storage/storage.h"

namespace nv {
namespace {

// Links are 32-bit offsets from the heap range's base, as the 32-bit layout's addresses.
struct BlockHeader {
  std::uint32_t next;
  std::uint32_t prev;
  std::uint32_t size;
  std::uint32_t unused;
};
static_assert(sizeof(BlockHeader) == kHeapHeaderSize);

// Largest multiple of 16 in 32 bits: a chunk of the growth size must still be a whole block.
constexpr std::uint32_t kGrowthCeiling = 0xFFFFFFF0u;
constexpr std::uint32_t kGrowthPage = 4096;
constexpr std::uint32_t kGrowthFactor = 4;

BlockHeader* g_free_head = nullptr;
BlockHeader* g_used_head = nullptr;
std::uint32_t g_growth = kHeapInitialGrowth;
const char* g_last_diagnostic = nullptr;

BlockHeader* at(std::uint32_t offset) {
  return reinterpret_cast<BlockHeader*>(os_heap_base() + offset);
}
std::uint32_t offset_of(const BlockHeader* b) {
  return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(b) - os_heap_base());
}
BlockHeader* next_of(const BlockHeader* b) {
  return at(b->next);
}
BlockHeader* prev_of(const BlockHeader* b) {
  return at(b->prev);
}
std::uintptr_t addr(const BlockHeader* b) {
  return reinterpret_cast<std::uintptr_t>(b);
}
std::uintptr_t end_of(const BlockHeader* b) {
  return addr(b) + b->size;
}
void* payload_of(BlockHeader* b) {
  return reinterpret_cast<std::uint8_t*>(b) + kHeapHeaderSize;
}

void diagnostic(const char* name) {
  g_last_diagnostic = name;
}

// Links b in just before `before` (which is in the list).
void link_before(BlockHeader* b, BlockHeader* before) {
  BlockHeader* p = prev_of(before);
  b->next = offset_of(before);
  b->prev = offset_of(p);
  p->next = offset_of(b);
  before->prev = offset_of(b);
}

void link_only(BlockHeader*& head, BlockHeader* b) {
  b->next = b->prev = offset_of(b);
  head = b;
}

void unlink(BlockHeader*& head, BlockHeader* b) {
  if (next_of(b) == b) {
    head = nullptr;
    return;
  }
  BlockHeader* n = next_of(b);
  BlockHeader* p = prev_of(b);
  p->next = offset_of(n);
  n->prev = offset_of(p);
  if (head == b) head = n;
}

// Address-ordered insertion; the head is the lowest address.
void insert_ordered(BlockHeader*& head, BlockHeader* b) {
  if (head == nullptr) {
    link_only(head, b);
    return;
  }
  BlockHeader* last = prev_of(head);
  if (addr(b) > addr(last)) {
    link_before(b, head);  // after the last element
    return;
  }
  BlockHeader* e = head;
  while (addr(e) <= addr(b)) {
    e = next_of(e);
    if (e == head) break;  // cannot happen while the list is ordered
  }
  link_before(b, e);
  if (e == head) head = b;
}

bool is_member(BlockHeader* head, std::uintptr_t block) {
  if (head == nullptr) return false;
  BlockHeader* e = head;
  do {
    if (addr(e) == block) return true;
    e = next_of(e);
  } while (e != head);
  return false;
}

// Into the free list, merged with the neighbours it touches.
void release(BlockHeader* b) {
  insert_ordered(g_free_head, b);
  BlockHeader* n = next_of(b);
  if (n != b && end_of(b) == addr(n)) {
    unlink(g_free_head, n);
    b->size += n->size;
  }
  BlockHeader* p = prev_of(b);
  if (p != b && end_of(p) == addr(b)) {
    unlink(g_free_head, b);
    p->size += b->size;
  }
}

// Keeps the first `size` bytes of b and frees the rest, when the rest is worth a block.
void split(BlockHeader* b, std::uint32_t size) {
  if (b->size - size > kHeapSplitMinimum) {
    BlockHeader* rest = reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uint8_t*>(b) + size);
    rest->size = b->size - size;
    rest->unused = 0;
    b->size = size;
    release(rest);
  }
}

std::uint32_t saturating_mul(std::uint32_t a, std::uint32_t factor) {
  std::uint64_t v = static_cast<std::uint64_t>(a) * factor;
  return v > kGrowthCeiling ? kGrowthCeiling : static_cast<std::uint32_t>(v);
}

// A new chunk goes to the end of the free list, uncoalesced: the caller takes it at once.
bool grow(std::uint32_t b) {
  if (b < g_growth) {
    g_growth = saturating_mul(g_growth, 2);
  } else {
    std::uint32_t pages = b / kGrowthPage + (b % kGrowthPage != 0 ? 1 : 0);
    g_growth = saturating_mul(saturating_mul(pages, kGrowthPage), kGrowthFactor);
  }
  std::uint32_t size = g_growth;
  void* chunk = os_heap_chunk(size);
  if (chunk == nullptr) {
    g_growth = b;
    size = b;
    chunk = os_heap_chunk(size);
    if (chunk == nullptr) return false;
  }
  BlockHeader* c = static_cast<BlockHeader*>(chunk);
  c->size = size;
  c->unused = 0;
  if (g_free_head == nullptr) {
    link_only(g_free_head, c);
  } else {
    link_before(c, g_free_head);
  }
  return true;
}

void* take_block(std::uint32_t n) {
  std::uint32_t b = heap_block_size(n);
  if (b == 0) return nullptr;
  BlockHeader* found = nullptr;
  if (g_free_head != nullptr) {
    BlockHeader* e = g_free_head;
    do {
      if (e->size >= b) {
        found = e;
        break;
      }
      e = next_of(e);
    } while (e != g_free_head);
  }
  if (found == nullptr) {
    if (!grow(b)) return nullptr;
    found = prev_of(g_free_head);
  }
  unlink(g_free_head, found);
  split(found, b);
  insert_ordered(g_used_head, found);
  return payload_of(found);
}

std::uintptr_t block_address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) - kHeapHeaderSize;
}

}  // namespace

std::uint32_t heap_block_size(std::uint32_t n) {
  if (n == 0 || n >= kHeapRequestLimit) return 0;
  return (n + 15) / 16 * 16 + kHeapHeaderSize;
}

std::uint32_t heap_list(bool used, HeapBlockInfo* out, std::uint32_t max) {
  BlockHeader* head = used ? g_used_head : g_free_head;
  if (head == nullptr) return 0;
  std::uint32_t count = 0;
  BlockHeader* e = head;
  do {
    if (count < max) out[count] = HeapBlockInfo{addr(e), e->size};
    ++count;
    e = next_of(e);
  } while (e != head);
  return count;
}

std::uint32_t heap_growth_size() {
  return g_growth;
}

const char* heap_last_diagnostic() {
  return g_last_diagnostic;
}

}  // namespace nv

using namespace nv;

extern "C" {

void nv_initialize_heap_manager(void) {}

void* nv_malloc(std::uint32_t n) {
  return take_block(n);
}

void* nv_calloc(std::int32_t count, std::int32_t size) {
  if (count == 0 || size == 0) return nullptr;
  std::uint32_t total = static_cast<std::uint32_t>(count) * static_cast<std::uint32_t>(size);
  // The quotient in 64 bits: INT32_MIN / -1 has no 32-bit result.
  std::int64_t quotient = static_cast<std::int64_t>(static_cast<std::int32_t>(total)) / count;
  if (quotient != size || total > 0x7FFFFFFFu) return nullptr;
  void* p = take_block(total);
  if (p != nullptr) std::memset(p, 0, total);
  return p;
}

void nv_free(void* p) {
  std::uintptr_t block = block_address(p);
  if (p == nullptr || !is_member(g_used_head, block)) {
    diagnostic("_free");
    return;
  }
  BlockHeader* b = reinterpret_cast<BlockHeader*>(block);
  unlink(g_used_head, b);
  release(b);
}

void* nv_realloc(void* p, std::uint32_t n) {
  if (p == nullptr) return nv_malloc(n);
  std::uintptr_t block = block_address(p);
  if (!is_member(g_used_head, block)) {
    diagnostic("_realloc");
    return nullptr;
  }
  BlockHeader* b = reinterpret_cast<BlockHeader*>(block);
  std::uint32_t usable = b->size - kHeapHeaderSize;
  if (n == 0) {
    nv_free(p);
    return nullptr;
  }
  if (n >= kHeapRequestLimit) {
    diagnostic("_realloc");
    return nullptr;
  }
  if (n == usable) return p;
  std::uint32_t wanted = heap_block_size(n);
  if (n < usable) {
    if (wanted != b->size) split(b, wanted);
    return p;
  }
  std::uintptr_t after = end_of(b);
  if (is_member(g_free_head, after)) {
    BlockHeader* f = reinterpret_cast<BlockHeader*>(after);
    if (static_cast<std::uint64_t>(b->size) + f->size >= wanted) {
      unlink(g_free_head, f);
      b->size += f->size;
      split(b, wanted);
      return p;
    }
  }
  void* moved = take_block(n);
  if (moved == nullptr) {
    diagnostic("_realloc");
    return nullptr;
  }
  std::memcpy(moved, p, usable);
  nv_free(p);
  return moved;
}

}  // extern "C"
