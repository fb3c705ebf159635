// ALLOCATE and DEALLOCATE: storage behind descriptors, ownership tags, statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "heap_view.h"
#include "nvrt.h"
#include "os/os.h"

namespace {

using nvtest::Block;
using nvtest::block_of;
using nvtest::used_blocks;

// Marks an array that is allocated but has no elements. It differs from null, which means not
// allocated, and must never be dereferenced.
char* const kZeroSize = reinterpret_cast<char*>(std::intptr_t{-2});

// A rank-1 array of 64-bit reals as the application declares it.
_ARRAY_DESCRIPTOR real_array(std::int32_t n) {
  // The descriptor starts out unallocated, with _DATA null. The correction of -8 cancels the lower
  // bound of 1: element 1 lies at _DATA - 8 + 8 = _DATA, and element 5 at _DATA + 32.
  _ARRAY_DESCRIPTOR d{};
  d._RANK = 1;
  d._CORRECTION = -8;
  d._SIZE = 8 * n;
  d._DIMS[0] = {1, n, 8};
  return d;
}

// The tag sits directly in front of the data, so d must have real storage, neither null nor
// kZeroSize.
std::uintptr_t tag_of(const _ARRAY_DESCRIPTOR& d) {
  std::uintptr_t tag;
  std::memcpy(&tag, d._DATA - sizeof tag, sizeof tag);
  return tag;
}

// The heap block that holds d's storage.
std::uintptr_t storage_block(const _ARRAY_DESCRIPTOR& d) {
  // The block starts with the tag, so the address handed out by the heap is 8 below _DATA.
  return block_of(d._DATA - 8);
}

bool is_used(std::uintptr_t block) {
  auto used = used_blocks();
  return std::any_of(used.begin(), used.end(), [&](const Block& b) { return b.address == block; });
}

// nv_agetmem takes groups of five: descriptor, size, whether to check for an existing allocation,
// whether to zero-fill, and kind. nv_afremem takes groups of two: descriptor and kind. The leading
// number counts the arguments that follow, not the groups.
TEST(Allocate, ZeroOrNegativeSizeTakesNoStorage) {
  for (std::int32_t size : {0, -1, -8, INT32_MIN}) {
    _ARRAY_DESCRIPTOR d = real_array(0);
    EXPECT_EQ(nv_agetmem(5, &d, size, 1, 0, 1), 0) << size;
    EXPECT_EQ(d._DATA, kZeroSize) << size;
    EXPECT_EQ(d._THREAD, &d) << size;
    EXPECT_TRUE(used_blocks().empty()) << size;
    EXPECT_EQ(nv_afremem(2, &d, 1), 0) << size;
    EXPECT_EQ(d._DATA, nullptr) << size;
    EXPECT_TRUE(used_blocks().empty()) << size;
  }
  // The count must be zero outright, so this needs a process whose heap has not yet asked for a
  // chunk.
  EXPECT_EQ(nv::os_call_count(nv::Fault::kHeapChunk), 0u);
  EXPECT_EQ(nv::heap_last_diagnostic(), nullptr);  // no nv_free either
}

TEST(Allocate, ApplicationArraysLiveAndGoBack) {
  const std::int32_t n = 5;
  _ARRAY_DESCRIPTOR in = real_array(n);
  _ARRAY_DESCRIPTOR out = real_array(n);
  ASSERT_EQ(nv_agetmem(10, &in, 8 * n, 1, 0, 1, &out, 8 * n, 1, 0, 1), 0);
  for (auto* d : {&in, &out}) {
    ASSERT_NE(d->_DATA, nullptr);
    EXPECT_EQ(d->_THREAD, d);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d->_DATA) % 8, 0u);
    EXPECT_EQ(tag_of(*d), reinterpret_cast<std::uintptr_t>(d));
  }
  // Size + tag = 48 bytes: 64-byte blocks, one after the other.
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{storage_block(in), 64}, {storage_block(out), 64}}));
  // Every element lies at _DATA + _CORRECTION + 8 * I inside the storage.
  for (std::int32_t i = 1; i <= n; ++i) {
    double v = 1.5 * i;
    std::memcpy(in._DATA + in._CORRECTION + in._DIMS[0]._MULTIPLIER * i, &v, sizeof v);
  }
  // The loop filled all 40 bytes of in, beginning right behind its tag. Both tags must have come
  // through unchanged.
  EXPECT_EQ(tag_of(in), reinterpret_cast<std::uintptr_t>(&in));
  EXPECT_EQ(tag_of(out), reinterpret_cast<std::uintptr_t>(&out));
  EXPECT_EQ(nv_afremem(4, &in, 1, &out, 1), 0);
  EXPECT_EQ(in._DATA, nullptr);
  EXPECT_EQ(out._DATA, nullptr);
  EXPECT_TRUE(used_blocks().empty());
}

// Three groups are passed in one call: a fails, b succeeds and z fails with 168. In the first row
// the result stays 165 although z fails later, and in every row b still gets its storage.
TEST(Allocate, FirstErrorWinsAndLaterGroupsStillRun) {
  struct Case {
    const char* name;
    std::int32_t first_size;
    bool first_allocated;  // before the call
    std::int32_t status;
  };
  const Case cases[] = {
      {"already allocated", 16, true, 165},
      {"size + 4 reaches the heap's limit", 2147483611, false, 168},
      {"largest size", INT32_MAX, false, 168},
  };
  for (const auto& c : cases) {
    _ARRAY_DESCRIPTOR a = real_array(2);
    _ARRAY_DESCRIPTOR b = real_array(2);
    _ARRAY_DESCRIPTOR z = real_array(0);
    if (c.first_allocated) {
      ASSERT_EQ(nv_agetmem(5, &a, 16, 1, 0, 1), 0);
    }
    char* a_before = a._DATA;
    std::size_t used_before = used_blocks().size();
    // A later failure of another kind does not replace the first status.
    EXPECT_EQ(nv_agetmem(15, &a, c.first_size, 1, 0, 1, &b, 16, 1, 0, 1, &z, 2147483611, 1, 1, 2),
              c.status)
        << c.name;
    // A failed group leaves its descriptor alone: a keeps its old storage in the first row and
    // stays null in the others.
    EXPECT_EQ(a._DATA, a_before) << c.name;
    EXPECT_EQ(z._DATA, nullptr) << c.name;
    ASSERT_NE(b._DATA, nullptr) << c.name;
    // Only b added a block.
    EXPECT_EQ(used_blocks().size(), used_before + 1) << c.name;
    // The array allocated after the failure is tagged and deallocates cleanly.
    EXPECT_EQ(tag_of(b), reinterpret_cast<std::uintptr_t>(&b)) << c.name;
    EXPECT_EQ(nv_afremem(2, &b, 1), 0) << c.name;
    EXPECT_EQ(used_blocks().size(), used_before) << c.name;
    if (c.first_allocated) {
      EXPECT_EQ(nv_afremem(2, &a, 1), 0);
    }
  }
}

TEST(Allocate, RefusedStorageKeepsTheOldData) {
  _ARRAY_DESCRIPTOR a = real_array(2);
  ASSERT_EQ(nv_agetmem(5, &a, 16, 1, 0, 1), 0);
  char* old = a._DATA;
  // With the check off, the existing allocation is no error, so the call gets as far as asking for
  // storage. The refusal must come before the descriptor is changed, or the old data would be
  // lost.
  EXPECT_EQ(nv_agetmem(5, &a, 2147483611, 0, 0, 1), 168);
  EXPECT_EQ(a._DATA, old);
  EXPECT_EQ(a._THREAD, &a);
}

TEST(Allocate, ExhaustedHeapGives168) {
  // Two arrays of nearly 2 GiB take the whole heap range; a third cannot be had.
  const std::int32_t big = 0x7FFFFFD0;
  // big is 2147483600, 11 less than the size refused outright in the tests above. The third
  // request therefore fails because the range is used up, not because of its own size.
  _ARRAY_DESCRIPTOR a = real_array(0), b = real_array(0), c = real_array(0);
  EXPECT_EQ(nv_agetmem(15, &a, big, 1, 0, 1, &b, big, 1, 0, 1, &c, big, 1, 0, 1), 168);
  EXPECT_NE(a._DATA, nullptr);
  EXPECT_NE(b._DATA, nullptr);
  EXPECT_EQ(c._DATA, nullptr);
  EXPECT_EQ(nv_afremem(4, &a, 1, &b, 1), 0);
  EXPECT_TRUE(used_blocks().empty());
}

// The check argument is 0, so the second call overwrites _DATA without a complaint. Nothing refers
// to the first block any more, yet it stays in use, which is why two blocks are counted.
TEST(Allocate, WithoutTheCheckOldStorageIsAbandoned) {
  _ARRAY_DESCRIPTOR a = real_array(2);
  ASSERT_EQ(nv_agetmem(5, &a, 16, 1, 0, 1), 0);
  std::uintptr_t old_block = storage_block(a);
  ASSERT_EQ(nv_agetmem(5, &a, 16, 0, 0, 1), 0);
  EXPECT_NE(storage_block(a), old_block);
  EXPECT_TRUE(is_used(old_block));
  EXPECT_EQ(used_blocks().size(), 2u);
}

TEST(Allocate, ZeroFillClearsReusedStorage) {
  _ARRAY_DESCRIPTOR a = real_array(13);
  ASSERT_EQ(nv_agetmem(5, &a, 100, 1, 0, 1), 0);
  char* storage = a._DATA;
  // Dirties the storage before it is freed. Fresh pages are zero anyway, so without this the test
  // would pass even if nothing were filled.
  std::memset(storage, 0xCD, 100);
  ASSERT_EQ(nv_afremem(2, &a, 1), 0);
  _ARRAY_DESCRIPTOR b = real_array(13);
  ASSERT_EQ(nv_agetmem(5, &b, 100, 1, 1, 2), 0);
  ASSERT_EQ(b._DATA, storage);  // first fit hands the same block out again
  EXPECT_TRUE(std::all_of(b._DATA, b._DATA + 100, [](char ch) { return ch == 0; }));
  EXPECT_EQ(tag_of(b), std::uintptr_t{0xFEFEFEFCu});
}

// Four arguments do not complete a group of five, nor one a group of two. Such a remainder is
// skipped with status 0, and the descriptor is not touched.
TEST(Allocate, ShortCountsTakeWholeGroupsOnly) {
  _ARRAY_DESCRIPTOR a = real_array(2);
  EXPECT_EQ(nv_agetmem(4, &a, 16, 1, 0), 0);
  EXPECT_EQ(a._DATA, nullptr);
  EXPECT_EQ(a._THREAD, nullptr);
  EXPECT_EQ(nv_afremem(1, &a), 0);
  EXPECT_TRUE(used_blocks().empty());
}

TEST(Deallocate, NotAllocatedGives166AndTheNextIsStillReleased) {
  _ARRAY_DESCRIPTOR a = real_array(2);
  _ARRAY_DESCRIPTOR b = real_array(2);
  ASSERT_EQ(nv_agetmem(5, &b, 16, 1, 0, 1), 0);
  EXPECT_EQ(nv_afremem(4, &a, 1, &b, 1), 166);
  EXPECT_EQ(b._DATA, nullptr);
  EXPECT_EQ(b._THREAD, &b);  // without rings DEALLOCATE leaves the link alone
  EXPECT_TRUE(used_blocks().empty());
  // The first release set _DATA to null, so b now counts as not allocated.
  EXPECT_EQ(nv_afremem(2, &b, 1), 166);  // a second DEALLOCATE
}

// Kind 1 tags the block with its descriptor's address, and the other kinds here share one fixed
// marker. Releasing compares tags, not kinds: 0 freed as 7 matches, while 1 freed as 2 does not.
TEST(Deallocate, KindMustMatchTheTag) {
  struct Case {
    std::int32_t allocate_kind;
    std::int32_t free_kind;
    std::int32_t status;
  };
  const Case cases[] = {{1, 1, 0},   {2, 2, 0},   {0, 7, 0},    {-5, 3, 0},
                        {1, 2, 166}, {2, 1, 166}, {-1, 1, 166}, {1, 0, 166}};
  for (const auto& c : cases) {
    _ARRAY_DESCRIPTOR d = real_array(4);
    ASSERT_EQ(nv_agetmem(5, &d, 32, 1, 0, c.allocate_kind), 0);
    std::uintptr_t expected_tag =
        c.allocate_kind == 1 ? reinterpret_cast<std::uintptr_t>(&d) : std::uintptr_t{0xFEFEFEFCu};
    EXPECT_EQ(tag_of(d), expected_tag);
    // Taken before the release, because that clears _DATA even when it fails.
    std::uintptr_t block = storage_block(d);
    EXPECT_EQ(nv_afremem(2, &d, c.free_kind), c.status)
        << c.allocate_kind << " freed as " << c.free_kind;
    EXPECT_EQ(d._DATA, nullptr);
    // A mismatched block stays allocated for good.
    EXPECT_EQ(is_used(block), c.status != 0) << c.allocate_kind << " freed as " << c.free_kind;
  }
}

TEST(Deallocate, StorageOwnedByAnotherDescriptorIsKept) {
  _ARRAY_DESCRIPTOR a = real_array(2);
  _ARRAY_DESCRIPTOR p = real_array(2);
  ASSERT_EQ(nv_agetmem(5, &a, 16, 1, 0, 1), 0);
  // p now refers to a's storage, but the tag still holds a's address. Releasing through p compares
  // it with p's own address and gives 166. That clears p only, so a can still release the block
  // afterwards.
  nv_ptr_asgn(&p, &a, 0);
  EXPECT_EQ(nv_afremem(2, &p, 1), 166);
  EXPECT_EQ(p._DATA, nullptr);
  EXPECT_TRUE(is_used(storage_block(a)));
  EXPECT_EQ(nv_afremem(2, &a, 1), 0);
  EXPECT_TRUE(used_blocks().empty());
}

TEST(Allocate, AlocerrValue) {
  EXPECT_EQ(nv_alocerr(), 167);
}

}  // namespace
