// Dynamic storage: the heap manager's inner view (for tests and the benchmark) and arrays.
#ifndef NV_STORAGE_STORAGE_H
#define NV_STORAGE_STORAGE_H

#include <cstdint>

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

constexpr std::int32_t kStatusAlreadyAllocated = 165;
constexpr std::int32_t kStatusNotAllocated = 166;
constexpr std::int32_t kStatusAlocerr = 167;
constexpr std::int32_t kStatusNoStorage = 168;
constexpr std::uint32_t kTagShared = 0xFEFEFEFCu;

}  // namespace nv

#endif
