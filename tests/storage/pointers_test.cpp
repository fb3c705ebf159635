// Pointer assignment, association rings and their release.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "heap_view.h"
#include "lifecycle/lifecycle.h"
#include "nvrt.h"

namespace {

using nvtest::Block;
using nvtest::block_of;
using nvtest::used_blocks;

// Everything not set here is zero: the descriptor has no storage and sits in no ring until
// nv_agetmem fills it.
_ARRAY_DESCRIPTOR allocated(std::int32_t bytes) {
  _ARRAY_DESCRIPTOR d{};
  d._RANK = 1;
  d._SIZE = bytes;
  return d;
}

bool is_used(const char* data) {
  // Array data starts 8 bytes into the heap payload, so those 8 bytes come off before the heap
  // header does. Only an exact block address matches.
  std::uintptr_t block = block_of(data - 8);
  auto used = used_blocks();
  return std::any_of(used.begin(), used.end(), [&](const Block& b) { return b.address == block; });
}

// The ring reached from d, in link order, d first; stops after 8 steps.
std::vector<_ARRAY_DESCRIPTOR*> ring(_ARRAY_DESCRIPTOR* d) {
  std::vector<_ARRAY_DESCRIPTOR*> out{d};
  // A null link, a return to d or the eighth member ends the walk. A self-linked descriptor and an
  // unlinked one both give {d}, so tests that care about the difference check _THREAD as well.
  for (_ARRAY_DESCRIPTOR* m = d->_THREAD; m != nullptr && m != d && out.size() < 8;
       m = m->_THREAD) {
    out.push_back(m);
  }
  return out;
}

// The test does not set nv_link_threads_flag, and the _THREAD check holds only while that is 0.
TEST(PointerAssign, CopiesShapeOnRequest) {
  struct Case {
    const char* name;
    std::int32_t target_rank;
    bool target_has_data;
    std::int32_t copy;
    std::int32_t rank_after;
    int dims_copied;
  };
  const Case cases[] = {
      {"rank 1", 1, true, 1, 1, 1},
      {"rank 7", 7, true, 1, 7, 7},
      {"rank 9 capped", 9, true, 1, 7, 7},
      {"negative rank", -1, true, 1, -1, 0},
      {"null target: no bounds", 3, false, 1, 3, 0},
      {"no copy", 3, true, 0, 0, 0},
  };
  char storage[16];
  for (const auto& c : cases) {
    _ARRAY_DESCRIPTOR t{};
    t._DATA = c.target_has_data ? storage + 8 : nullptr;
    t._RANK = c.target_rank;
    t._CORRECTION = -24;
    t._SIZE = 96;
    for (int i = 0; i < 7; ++i) t._DIMS[i] = {i + 1, i + 10, 8 * (i + 1)};
    _ARRAY_DESCRIPTOR p{};
    // 99 occurs in no target bound, so any entry still holding it was not written by the
    // assignment.
    for (auto& dim : p._DIMS) dim = {99, 99, 99};
    p._THREAD = &p;  // without rings the link is not touched
    nv_ptr_asgn(&p, &t, c.copy);
    EXPECT_EQ(p._DATA, t._DATA) << c.name;
    EXPECT_EQ(p._THREAD, &p) << c.name;
    EXPECT_EQ(p._RANK, c.rank_after) << c.name;
    // Correction and size follow the copy flag alone; unlike the bounds, they are copied from a
    // null target too.
    EXPECT_EQ(p._CORRECTION, c.copy ? -24 : 0) << c.name;
    EXPECT_EQ(p._SIZE, c.copy ? 96 : 0) << c.name;
    for (int i = 0; i < 7; ++i) {
      // For "rank 1", dimension 0 must read 1, 10, 8 and dimensions 1 to 6 must keep 99.
      std::int32_t from = i < c.dims_copied ? i + 1 : 99;
      EXPECT_EQ(p._DIMS[i]._FROM, from) << c.name << " dim " << i;
      EXPECT_EQ(p._DIMS[i]._TO, i < c.dims_copied ? i + 10 : 99) << c.name << " dim " << i;
      EXPECT_EQ(p._DIMS[i]._MULTIPLIER, i < c.dims_copied ? 8 * (i + 1) : 99)
          << c.name << " dim " << i;
    }
  }
}

TEST(PointerAssign, NeverReleasesTheOldStorage) {
  for (std::int32_t link : {0, 1}) {
    nv::nv_link_threads_flag = link;
    _ARRAY_DESCRIPTOR p = allocated(16), t = allocated(16);
    // The leading number counts the arguments after it: five for each array here, and two for each
    // array in nv_afremem.
    ASSERT_EQ(nv_agetmem(10, &p, 16, 1, 0, 1, &t, 16, 1, 0, 1), 0);
    char* old = p._DATA;
    nv_ptr_asgn(&p, &t, 1);
    EXPECT_EQ(p._DATA, t._DATA);
    // The old block stays in the used list although p no longer points to it, with rings on or
    // off.
    EXPECT_TRUE(is_used(old)) << "link " << link;
  }
}

// Each test starts with a and b allocated, each a ring of one linked to itself, and with p and q
// empty and in no ring.
class Rings : public testing::Test {
 protected:
  void SetUp() override {
    nv::nv_link_threads_flag = 1;
    ASSERT_EQ(nv_agetmem(10, &a, 16, 1, 0, 1, &b, 16, 1, 0, 1), 0);
  }
  _ARRAY_DESCRIPTOR a = allocated(16), b = allocated(16);
  _ARRAY_DESCRIPTOR p{}, q{};
};

TEST_F(Rings, PointersJoinJustBeforeTheTarget) {
  nv_ptr_asgn(&p, &a, 0);
  EXPECT_EQ(ring(&a), (std::vector<_ARRAY_DESCRIPTOR*>{&a, &p}));
  nv_ptr_asgn(&q, &a, 0);
  // Joining just before the target means joining at the end of the walk: a -> p -> q -> a.
  EXPECT_EQ(ring(&a), (std::vector<_ARRAY_DESCRIPTOR*>{&a, &p, &q}));
  EXPECT_EQ(q._THREAD, &a);
  EXPECT_EQ(q._DATA, a._DATA);
  // Re-pointing p takes it out of a's ring into b's.
  nv_ptr_asgn(&p, &b, 0);
  // Removal closes the gap: a, which linked to p, now links to q.
  EXPECT_EQ(ring(&a), (std::vector<_ARRAY_DESCRIPTOR*>{&a, &q}));
  EXPECT_EQ(ring(&b), (std::vector<_ARRAY_DESCRIPTOR*>{&b, &p}));
  EXPECT_EQ(p._DATA, b._DATA);
}

TEST_F(Rings, TargetInNoRingLeavesThePointerInNone) {
  // t has data but a null link, as for a target that nv_agetmem did not allocate.
  _ARRAY_DESCRIPTOR t{};
  char storage[16];
  t._DATA = storage + 8;
  nv_ptr_asgn(&p, &a, 0);
  nv_ptr_asgn(&p, &t, 0);
  EXPECT_EQ(p._THREAD, nullptr);
  EXPECT_EQ(p._DATA, t._DATA);
  EXPECT_EQ(ring(&a), (std::vector<_ARRAY_DESCRIPTOR*>{&a}));
  // ring() alone cannot tell a self-link from a null one, so the link is checked directly.
  EXPECT_EQ(a._THREAD, &a);
}

TEST_F(Rings, NullifyDisassociatesEveryMember) {
  nv_ptr_asgn(&p, &a, 0);
  nv_ptr_asgn(&q, &a, 0);
  char* storage = a._DATA;
  // The call starts from p, not from the allocated a, to show that any member reaches the whole
  // ring.
  nv_nullify_targets(&p);
  for (auto* d : {&a, &p, &q}) {
    EXPECT_EQ(d->_DATA, nullptr);
    EXPECT_EQ(d->_THREAD, nullptr);
  }
  EXPECT_TRUE(is_used(storage));  // disassociation frees nothing
  EXPECT_EQ(ring(&b), (std::vector<_ARRAY_DESCRIPTOR*>{&b}));
}

TEST_F(Rings, NullifyOfALoneDescriptorDoesNothing) {
  char* storage = a._DATA;
  // A ring of one has no other member to disassociate, so the descriptor keeps both its data and
  // its link.
  nv_nullify_targets(&a);
  EXPECT_EQ(a._DATA, storage);
  EXPECT_EQ(a._THREAD, &a);
  nv_nullify_targets(&p);  // in no ring
  EXPECT_EQ(p._DATA, nullptr);
  EXPECT_EQ(p._THREAD, nullptr);
}

TEST_F(Rings, DeallocateThroughTheOwnerLeavesTheOthersRinged) {
  nv_ptr_asgn(&p, &a, 0);
  char* storage = a._DATA;
  EXPECT_EQ(nv_afremem(2, &a, 1), 0);
  EXPECT_EQ(a._DATA, nullptr);
  EXPECT_EQ(a._THREAD, nullptr);
  // a has to leave the ring before its link is cleared; p, the only member left, then links to
  // itself.
  EXPECT_EQ(p._THREAD, &p);
  EXPECT_FALSE(is_used(storage));
}

TEST_F(Rings, DeallocateOfALoneArrayFreesIt) {
  char* storage = b._DATA;
  EXPECT_EQ(nv_afremem(2, &b, 1), 0);
  EXPECT_EQ(b._DATA, nullptr);
  EXPECT_EQ(b._THREAD, nullptr);
  EXPECT_FALSE(is_used(storage));
  // The remaining block is a's, from SetUp.
  EXPECT_EQ(used_blocks().size(), 1u);
}

TEST_F(Rings, AllocateLeavesTheOldRing) {
  nv_ptr_asgn(&p, &a, 0);
  char* shared = a._DATA;
  // p is still associated with a here. It must leave that ring before taking new storage, or
  // descriptors with different data would share one ring.
  ASSERT_EQ(nv_agetmem(5, &p, 32, 0, 0, 1), 0);
  EXPECT_NE(p._DATA, shared);
  EXPECT_EQ(p._THREAD, &p);
  EXPECT_EQ(a._THREAD, &a);
  EXPECT_EQ(a._DATA, shared);
  EXPECT_TRUE(is_used(shared));
  // One call releases both arrays, so only b's block is left.
  EXPECT_EQ(nv_afremem(4, &p, 1, &a, 1), 0);
  EXPECT_EQ(used_blocks().size(), 1u);  // b's
}

TEST_F(Rings, DamagedRingsDoNotHang) {
  // d links into a cycle that never leads back to d.
  _ARRAY_DESCRIPTOR x{}, y{}, d{};
  // A walk from d goes d, x, y, x, y and meets neither d nor null, so a loop waiting for either
  // would not end.
  x._THREAD = &y;
  y._THREAD = &x;
  d._THREAD = &x;
  d._DATA = a._DATA;
  nv_ptr_asgn(&d, &b, 0);  // removal finds no member linking to d
  EXPECT_EQ(d._DATA, b._DATA);
  EXPECT_EQ(ring(&b), (std::vector<_ARRAY_DESCRIPTOR*>{&b, &d}));
  // The failed search must not redirect a link inside the foreign cycle.
  EXPECT_EQ(x._THREAD, &y);
  EXPECT_EQ(y._THREAD, &x);
  // Joining a target whose ring is damaged the same way.
  _ARRAY_DESCRIPTOR t{};
  t._THREAD = &x;
  nv_ptr_asgn(&p, &t, 0);
  // p links to t although no member could be found that links back to t, so the x-y cycle stays as
  // it was.
  EXPECT_EQ(p._THREAD, &t);
  EXPECT_EQ(x._THREAD, &y);
  EXPECT_EQ(y._THREAD, &x);
}

TEST(RingsOff, AllocateLinksToItselfAndNothingElseTouchesTheLink) {
  nv::nv_link_threads_flag = 0;
  _ARRAY_DESCRIPTOR a = allocated(16);
  _ARRAY_DESCRIPTOR p{};
  ASSERT_EQ(nv_agetmem(5, &a, 16, 1, 0, 1), 0);
  EXPECT_EQ(a._THREAD, &a);
  nv_ptr_asgn(&p, &a, 0);
  EXPECT_EQ(p._THREAD, nullptr);
  EXPECT_EQ(a._THREAD, &a);
  nv_nullify_targets(&a);
  // With the flag at 0 nullify leaves the data alone, so the array can still be deallocated below.
  EXPECT_NE(a._DATA, nullptr);
  EXPECT_EQ(nv_afremem(2, &a, 1), 0);
  // With rings on, deallocation clears this link; with rings off it stays a self-link.
  EXPECT_EQ(a._THREAD, &a);
  EXPECT_TRUE(used_blocks().empty());
}

}  // namespace
