// The heap manager: block sizes, growth, first fit, splitting, coalescing, checked release.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "heap_view.h"
#include "nvrt.h"
#include "os/os.h"

namespace {

using nvtest::Block;
using nvtest::block_of;
using nvtest::free_blocks;
using nvtest::used_blocks;

struct SizeCase {
  std::uint32_t request;
  std::uint32_t block;  // 0: refused
};

TEST(HeapBlockSize, RequestsRoundUpToSixteenPlusHeader) {
  const SizeCase cases[] = {
      {0, 0},          {1, 32},         {15, 32},
      {16, 32},        {17, 48},        {32, 48},
      {64, 80},        {100, 128},      {0x7FFFFFDE, 0x7FFFFFF0},
      {0x7FFFFFDF, 0}, {0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nv::heap_block_size(c.request), c.block) << "request " << c.request;
  }
}

TEST(HeapMalloc, BlockSizesTakenFromTheHeap) {
  const SizeCase cases[] = {{1, 32}, {16, 32}, {17, 48}};
  for (const auto& c : cases) {
    void* p = nv_malloc(c.request);
    ASSERT_NE(p, nullptr);
    auto used = used_blocks();
    auto it = std::find_if(used.begin(), used.end(),
                           [&](const Block& b) { return b.address == block_of(p); });
    ASSERT_NE(it, used.end());
    EXPECT_EQ(it->size, c.block) << "request " << c.request;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  }
}

TEST(HeapMalloc, RefusedRequestsTakeNothing) {
  for (std::uint32_t n : {0u, 0x7FFFFFDFu, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(nv_malloc(n), nullptr) << n;
  }
  EXPECT_TRUE(used_blocks().empty());
  EXPECT_EQ(nv::os_call_count(nv::Fault::kHeapChunk), 0u);
}

TEST(HeapMalloc, FirstRequestObtainsOneMegabyteChunk) {
  EXPECT_EQ(nv::heap_growth_size(), 0x80000u);
  void* p = nv_malloc(64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(nv::heap_growth_size(), 1048576u);
  EXPECT_EQ(nv::os_call_count(nv::Fault::kHeapChunk), 1u);
  std::uintptr_t b = block_of(p);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{b, 80}}));
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{b + 80, 1048496}}));
}

TEST(HeapMalloc, FirstFitAndAddressOrder) {
  void* a = nv_malloc(16);
  void* b = nv_malloc(64);
  void* c = nv_malloc(16);
  void* d = nv_malloc(200);
  void* e = nv_malloc(16);
  nv_free(d);
  nv_free(b);
  // The 80-byte hole comes first in address order and fits; the 224-byte one is not touched.
  void* f = nv_malloc(50);
  EXPECT_EQ(f, b);
  auto used = used_blocks();
  std::vector<Block> expected = {
      {block_of(a), 32}, {block_of(b), 80}, {block_of(c), 32}, {block_of(e), 32}};
  EXPECT_EQ(used, expected);
  // A request that fits only the second hole skips the first.
  nv_free(f);
  void* g = nv_malloc(150);
  EXPECT_EQ(g, d);
}

TEST(HeapMalloc, ChunkSizesDouble) {
  ASSERT_NE(nv_malloc(64), nullptr);
  ASSERT_NE(nv_malloc(1048496 - 16), nullptr);  // exactly the rest of the first chunk
  EXPECT_TRUE(free_blocks().empty());
  ASSERT_NE(nv_malloc(64), nullptr);
  EXPECT_EQ(nv::heap_growth_size(), 2097152u);
  ASSERT_EQ(free_blocks().size(), 1u);
  EXPECT_EQ(free_blocks()[0].size, 2097152u - 80);
}

TEST(HeapMalloc, LargeRequestGrowsByFourTimesItsPages) {
  void* p = nv_malloc(0x100000);  // block 0x100010, pages 0x101000
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(nv::heap_growth_size(), 4u * 0x101000);
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(p) + 0x100010, 4 * 0x101000 - 0x100010}}));
}

TEST(HeapGrowth, RefusedChunkFallsBackToExactBlock) {
  nv::os_fail_nth(nv::Fault::kHeapChunk, 1);
  void* p = nv_malloc(64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(nv::os_call_count(nv::Fault::kHeapChunk), 2u);
  EXPECT_EQ(nv::heap_growth_size(), 80u);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(p), 80}}));
  EXPECT_TRUE(free_blocks().empty());
  // From the exact size, the next growth starts over: 4 x one page.
  void* q = nv_malloc(64);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(nv::heap_growth_size(), 16384u);
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(q) + 80, 16384 - 80}}));
}

TEST(HeapGrowth, FourTimesTheLargestBlockSaturates) {
  // 4 x 0x80000000 does not fit 32 bits: the growth size stops at the largest whole block.
  void* p = nv_malloc(0x7FFFFFDE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(nv::heap_growth_size(), 0xFFFFFFF0u);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(p), 0x7FFFFFF0}}));
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(p) + 0x7FFFFFF0, 0x80000000}}));
}

TEST(HeapGrowth, DoublingSaturatesInsteadOfWrapping) {
  // 4 x 0x20001000 = 0x80004000; doubling that would wrap to 0x8000, too small for the block.
  void* a = nv_malloc(0x20001000 - 16);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(nv::heap_growth_size(), 0x80004000u);
  ASSERT_NE(nv_malloc(0x60003000 - 16), nullptr);  // the rest of that chunk
  ASSERT_TRUE(free_blocks().empty());
  void* p = nv_malloc(0x10000 - 16);
  ASSERT_NE(p, nullptr);
  // The saturated chunk does not fit the range any more; the exact block does.
  EXPECT_EQ(nv::heap_growth_size(), 0x10000u);
  auto used = used_blocks();
  ASSERT_EQ(used.size(), 3u);
  EXPECT_EQ(used[2], (Block{block_of(p), 0x10000}));
  EXPECT_TRUE(free_blocks().empty());
}

TEST(HeapGrowth, NoChunkAtAllGivesNull) {
  // Fill the whole range, then ask for more than is left.
  ASSERT_NE(nv_malloc(0x7FFFFFDE), nullptr);
  ASSERT_NE(nv_malloc(0x7FFFFFDE), nullptr);  // the rest of the saturated chunk
  auto used_before = used_blocks();
  EXPECT_EQ(nv_malloc(0x7FFFFFDE), nullptr);
  EXPECT_EQ(used_blocks(), used_before);
  EXPECT_EQ(nv::heap_growth_size(), 0x7FFFFFF0u);
}

// Three neighbours a, b, c (80 bytes each) and a guard block behind them.
struct Neighbours {
  std::array<void*, 3> p;
  void* guard;
  Neighbours() {
    for (auto& x : p) x = nv_malloc(64);
    guard = nv_malloc(16);
  }
};

TEST(HeapFree, NeighboursCoalesceInAnyOrder) {
  const std::vector<std::vector<int>> orders = {{0, 1},    {1, 0},    {0, 1, 2}, {0, 2, 1},
                                                {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    // Each order works on fresh neighbours further on in the same heap.
    Neighbours n;
    for (int i : order) nv_free(n.p[i]);
    std::uint32_t expected = 80 * static_cast<std::uint32_t>(order.size());
    auto free_list = free_blocks();
    auto it = std::find_if(free_list.begin(), free_list.end(),
                           [&](const Block& b) { return b.address == block_of(n.p[0]); });
    ASSERT_NE(it, free_list.end());
    EXPECT_EQ(it->size, expected);
    // Nothing else of the three is left as a separate free block.
    for (int i = 1; i < 3; ++i) {
      EXPECT_TRUE(std::none_of(free_list.begin(), free_list.end(),
                               [&](const Block& b) { return b.address == block_of(n.p[i]); }));
    }
    // Take the merged space back so the next order starts on fresh neighbours.
    ASSERT_NE(nv_malloc(expected - 16), nullptr);
  }
}

TEST(HeapFree, FreeingEverythingLeavesOneBlockPerChunk) {
  std::vector<void*> ps;
  for (std::uint32_t n : {5u, 100u, 17u, 3000u, 64u, 1u}) ps.push_back(nv_malloc(n));
  for (std::size_t i : {3u, 0u, 5u, 1u, 4u, 2u}) nv_free(ps[i]);
  EXPECT_TRUE(used_blocks().empty());
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(ps[0]), 1048576}}));
}

TEST(HeapFree, RemainderOfSixteenOrThirtyTwoIsNotSplitOff) {
  struct Case {
    std::uint32_t request;
    std::uint32_t taken;  // size of the block handed out from an 80-byte hole
  };
  const Case cases[] = {{64, 80}, {48, 80}, {32, 80}, {16, 32}};
  for (const auto& c : cases) {
    void* hole = nv_malloc(64);
    void* guard = nv_malloc(16);
    ASSERT_NE(guard, nullptr);
    nv_free(hole);
    void* p = nv_malloc(c.request);
    ASSERT_EQ(p, hole) << c.request;
    auto used = used_blocks();
    auto it = std::find_if(used.begin(), used.end(),
                           [&](const Block& b) { return b.address == block_of(p); });
    ASSERT_NE(it, used.end());
    EXPECT_EQ(it->size, c.taken) << c.request;
    auto free_list = free_blocks();
    bool split_off = std::any_of(free_list.begin(), free_list.end(), [&](const Block& b) {
      return b.address == block_of(p) + c.taken;
    });
    EXPECT_EQ(split_off, c.taken < 80) << c.request;
    if (split_off) {
      EXPECT_EQ(free_list[0], (Block{block_of(p) + c.taken, 80 - c.taken}));
      ASSERT_NE(nv_malloc(80 - c.taken - 16), nullptr);  // refill the hole
    }
  }
}

TEST(HeapFree, RepeatedOrForeignReleaseChangesNothing) {
  void* a = nv_malloc(64);
  void* b = nv_malloc(64);
  nv_free(a);
  auto used = used_blocks();
  auto free_list = free_blocks();
  EXPECT_EQ(nv::heap_last_diagnostic(), nullptr);
  int on_stack = 0;
  void* foreign[] = {a,                                            // already freed
                     nullptr,                                      // null
                     static_cast<char*>(b) + 16,                   // inside a live block
                     static_cast<char*>(b) + 80,                   // the free block behind b
                     &on_stack,                                    // not heap memory
                     reinterpret_cast<void*>(std::uintptr_t{8})};  // a small number
  for (void* p : foreign) {
    nv_free(p);
    EXPECT_EQ(used_blocks(), used);
    EXPECT_EQ(free_blocks(), free_list);
    EXPECT_STREQ(nv::heap_last_diagnostic(), "_free");
  }
}

TEST(HeapCalloc, RefusesOverflowAndZero) {
  struct Case {
    std::int32_t count, size;
  };
  const Case cases[] = {{65536, 65536},  {0, 8},          {8, 0},          {1, -1},
                        {-1, INT32_MIN}, {INT32_MIN, -1}, {2, 0x40000000}, {0x7FFFFFDF, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(nv_calloc(c.count, c.size), nullptr) << c.count << " x " << c.size;
  }
  EXPECT_TRUE(used_blocks().empty());
}

TEST(HeapCalloc, ClearsReusedStorage) {
  auto* dirty = static_cast<unsigned char*>(nv_malloc(100));
  std::memset(dirty, 0xAB, 100);
  nv_free(dirty);
  auto* p = static_cast<unsigned char*>(nv_calloc(25, 4));
  ASSERT_EQ(p, dirty);
  EXPECT_TRUE(std::all_of(p, p + 100, [](unsigned char c) { return c == 0; }));
  // Negative times negative is a positive product: allowed.
  void* q = nv_calloc(-2, -3);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(used_blocks().back(), (Block{block_of(q), 32}));
}

// A block `a` of 48 bytes followed by a hole of `hole` bytes and a guard.
struct GrowSetup {
  char* a;
  void* hole;
  void* guard;
  explicit GrowSetup(std::uint32_t hole_size) {
    a = static_cast<char*>(nv_malloc(32));
    hole = nv_malloc(hole_size - 16);
    guard = nv_malloc(16);
    for (int i = 0; i < 32; ++i) a[i] = static_cast<char>(i + 1);
    nv_free(hole);
  }
};

TEST(HeapRealloc, GrowsInPlaceWhenTheHoleBehindSuffices) {
  GrowSetup s(80);
  void* p = nv_realloc(s.a, 100);
  EXPECT_EQ(p, s.a);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(s.a), 128}, {block_of(s.guard), 32}}));
  EXPECT_EQ(free_blocks().size(), 1u);  // only the rest of the chunk
}

TEST(HeapRealloc, GrowsInPlaceAndSplitsTheExcess) {
  GrowSetup s(160);
  void* p = nv_realloc(s.a, 40);  // 64-byte block; 48 + 160 - 64 = 144 bytes left
  EXPECT_EQ(p, s.a);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(s.a), 64}, {block_of(s.guard), 32}}));
  EXPECT_EQ(free_blocks()[0], (Block{block_of(s.a) + 64, 144}));
}

TEST(HeapRealloc, MovesWhenTheHoleIsTooSmall) {
  GrowSetup s(64);
  char* p = static_cast<char*>(nv_realloc(s.a, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, s.a);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], static_cast<char>(i + 1)) << i;
  // The old block merged with the hole behind it.
  EXPECT_EQ(free_blocks()[0], (Block{block_of(s.a), 48 + 64}));
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(s.guard), 32}, {block_of(p), 128}}));
  EXPECT_EQ(nv::heap_last_diagnostic(), nullptr);
}

TEST(HeapRealloc, ShrinksInPlace) {
  struct Case {
    std::uint32_t first, second, size_after;
  };
  // 128 -> 32 splits 96 off; 64 -> 48 keeps 64 (remainder 16); 128 -> 96 keeps 128
  // (remainder 32); an unchanged usable size keeps everything.
  const Case cases[] = {{100, 10, 32}, {48, 20, 64},   {48, 33, 64},
                        {48, 48, 64},  {100, 80, 128}, {200, 100, 128}};
  for (const auto& c : cases) {
    void* p = nv_malloc(c.first);
    void* guard = nv_malloc(16);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(nv_realloc(p, c.second), p);
    auto used = used_blocks();
    auto it = std::find_if(used.begin(), used.end(),
                           [&](const Block& b) { return b.address == block_of(p); });
    ASSERT_NE(it, used.end());
    EXPECT_EQ(it->size, c.size_after) << c.first << " -> " << c.second;
    std::uint32_t before = nv::heap_block_size(c.first);
    if (c.size_after < before) {
      auto free_list = free_blocks();
      EXPECT_EQ(free_list[0], (Block{block_of(p) + c.size_after, before - c.size_after}));
      ASSERT_NE(nv_malloc(before - c.size_after - 16), nullptr);  // refill
    }
  }
}

TEST(HeapRealloc, ShrunkRemainderMergesWithFreeSpaceBehind) {
  void* p = nv_malloc(100);  // 128, followed by the rest of the chunk
  EXPECT_EQ(nv_realloc(p, 10), p);
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(p) + 32, 1048576 - 32}}));
}

TEST(HeapRealloc, ToZeroFrees) {
  void* p = nv_malloc(64);
  EXPECT_EQ(nv_realloc(p, 0), nullptr);
  EXPECT_TRUE(used_blocks().empty());
  EXPECT_EQ(free_blocks(), (std::vector<Block>{{block_of(p), 1048576}}));
  EXPECT_EQ(nv::heap_last_diagnostic(), nullptr);
}

TEST(HeapRealloc, NullActsAsMalloc) {
  void* p = nv_realloc(nullptr, 17);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(used_blocks(), (std::vector<Block>{{block_of(p), 48}}));
}

TEST(HeapRealloc, ForeignOrTooLargeGivesNullAndKeepsTheBlock) {
  void* a = nv_malloc(64);
  void* b = nv_malloc(64);
  nv_free(a);
  auto used = used_blocks();
  auto free_list = free_blocks();
  int on_stack = 0;
  struct Case {
    void* p;
    std::uint32_t n;
  };
  const Case cases[] = {
      {a, 32}, {&on_stack, 32}, {static_cast<char*>(b) + 16, 8}, {b, 0x7FFFFFDF}, {b, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(nv_realloc(c.p, c.n), nullptr);
    EXPECT_EQ(used_blocks(), used);
    EXPECT_EQ(free_blocks(), free_list);
    EXPECT_STREQ(nv::heap_last_diagnostic(), "_realloc");
  }
}

TEST(HeapRealloc, FailedMoveLeavesTheOldBlock) {
  char* small = static_cast<char*>(nv_malloc(16));
  std::memcpy(small, "keep this data!", 16);
  // The range now has room for neither the growth size nor the exact block of the move.
  ASSERT_NE(nv_malloc(0x7FFFFFDE), nullptr);
  std::uint32_t rest = free_blocks()[0].size;  // what is left of the first chunk
  ASSERT_NE(nv_malloc(rest - 16), nullptr);
  auto used = used_blocks();
  EXPECT_EQ(nv_realloc(small, 0x7FFFFFDE), nullptr);
  EXPECT_EQ(used_blocks(), used);
  EXPECT_STREQ(nv::heap_last_diagnostic(), "_realloc");
  EXPECT_EQ(std::memcmp(small, "keep this data!", 16), 0);
}

}  // namespace
