// Dynamic storage: the heap manager's inner view (for tests and the benchmark) and arrays.
#ifndef NV_STORAGE_STORAGE_H
#define NV_STORAGE_STORAGE_H

#include <cstdint>

#include "nv_status.h"
#include "nvrt.h"

namespace nv {

constexpr std::uint32_t kHeapHeaderSize = 16;
constexpr std::uint32_t kHeapSplitMinimum = 32;  // a remainder must exceed this to split off
constexpr std::uint32_t kHeapInitialGrowth = 0x80000;
constexpr std::uint32_t kHeapRequestLimit = 0x7FFFFFDF;  // requests of this size or more fail

// Block size for a request of n bytes (0 when refused).
std::uint32_t heap_block_size(std::uint32_t n);

// A snapshot of one list, in list order from its head.
struct HeapBlockInfo {
  std::uintptr_t address;  // block start (header)
  std::uint32_t size;
};
// Copies up to max entries of the free (used == false) or used list; returns the list length.
std::uint32_t heap_list(bool used, HeapBlockInfo* out, std::uint32_t max);
std::uint32_t heap_growth_size();
// The name last handed to the diagnostic hook ("_free", "_realloc"), or null.
const char* heap_last_diagnostic();

constexpr std::uint32_t kTagShared = 0xFEFEFEFCu;

// ---- Array storage -----------------------------------------------------------------------
// The ownership tag in front of the elements may hold a descriptor's address, so on this
// platform it is pointer-sized (the 32-bit layout's was 4 bytes): a block is the byte size plus
// kTagSize, `_DATA` is the block + kTagSize, and kTagShared is stored zero-extended.
// The 32-bit layout asked the heap for size + kTagSize32; that request's limit still holds.
constexpr std::uint32_t kTagSize = sizeof(std::uintptr_t);
constexpr std::uint32_t kTagSize32 = 4;
constexpr std::int32_t kKindOwned = 1;  // the storage belongs to the allocating descriptor
constexpr std::int32_t kMaxRank = 7;
constexpr std::intptr_t kDataZeroSizeValue = -2;  // allocated with zero size: no storage
inline char* data_zero_size() {
  return reinterpret_cast<char*>(kDataZeroSizeValue);
}

// Association rings through `_THREAD` (kept only while nv_link_threads_flag is set).
void ring_remove(_ARRAY_DESCRIPTOR* d);
// Frees o's storage when no descriptor addresses it any more (o's `_THREAD` is null).
void release_orphan(_ARRAY_DESCRIPTOR* o);

}  // namespace nv

#endif
