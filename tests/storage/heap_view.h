// Readable views of the heap's lists for the storage tests.
#ifndef NV_TESTS_STORAGE_HEAP_VIEW_H
#define NV_TESTS_STORAGE_HEAP_VIEW_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "storage/storage.h"

namespace nvtest {

struct Block {
  std::uintptr_t address;
  std::uint32_t size;
  // Comparing both members lets EXPECT_EQ match whole lists, so address, size and order must all
  // agree.
  bool operator==(const Block&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Block& b) {
  return os << "{+" << std::hex << b.address << ", " << std::dec << b.size << "}";
}

inline std::vector<Block> heap_blocks(bool used) {
  // The call without a buffer only yields the count that sizes raw; the second call fills it. The
  // heap must not change between the two.
  std::uint32_t n = nv::heap_list(used, nullptr, 0);
  std::vector<nv::HeapBlockInfo> raw(n);
  nv::heap_list(used, raw.data(), n);
  std::vector<Block> out;
  for (const auto& r : raw) out.push_back({r.address, r.size});
  return out;
}
inline std::vector<Block> used_blocks() {
  return heap_blocks(true);
}
inline std::vector<Block> free_blocks() {
  return heap_blocks(false);
}

// The block (header) address behind a payload.
inline std::uintptr_t block_of(const void* p) {
  // Plain arithmetic with no list lookup, so a freed pointer works too.
  return reinterpret_cast<std::uintptr_t>(p) - nv::kHeapHeaderSize;
}

}  // namespace nvtest

#endif
