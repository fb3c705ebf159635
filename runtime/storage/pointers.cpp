// Pointer association: descriptors sharing storage, and the rings that tie them together.
#include "lifecycle/settings.h"
#include "storage/storage.h"

namespace nv {

namespace {

// The member whose `_THREAD` is d, walking from d's successor; null when the walk comes
// back to d, ends, or (a damaged ring that never leads to d) starts going round in circles,
// which the slow walker detects.
_ARRAY_DESCRIPTOR* predecessor(_ARRAY_DESCRIPTOR* d) {
  _ARRAY_DESCRIPTOR* slow = d->_THREAD;
  bool advance_slow = false;
  for (_ARRAY_DESCRIPTOR* m = d->_THREAD; m != nullptr;) {
    if (m->_THREAD == d) return m;
    m = m->_THREAD;
    if (m == d) return nullptr;
    if (advance_slow) slow = slow->_THREAD;
    advance_slow = !advance_slow;
    if (m == slow) return nullptr;
  }
  return nullptr;
}

}  // namespace

void ring_remove(_ARRAY_DESCRIPTOR* d) {
  if (d->_THREAD == nullptr) return;
  if (d->_THREAD == d) {
    d->_THREAD = nullptr;
    return;
  }
  _ARRAY_DESCRIPTOR* m = predecessor(d);
  if (m != nullptr) {
    m->_THREAD = d->_THREAD;
  } else {
    d->_DATA = nullptr;  // no member links to d: a full turn found none
  }
  d->_THREAD = nullptr;
}

void release_orphan(_ARRAY_DESCRIPTOR* o) {
  if (o == nullptr || o->_THREAD != nullptr) return;
  if (o->_DATA != nullptr && o->_DATA != data_zero_size()) nv_free(o->_DATA - kTagSize);
  o->_DATA = nullptr;
}

}  // namespace nv

using namespace nv;

extern "C" {

void nv_ptr_asgn(_ARRAY_DESCRIPTOR* p, _ARRAY_DESCRIPTOR* t, std::int32_t copy) {
  if (nv_link_threads_flag != 0 && p->_THREAD != nullptr) ring_remove(p);
  p->_DATA = t->_DATA;
  if (nv_link_threads_flag != 0) {
    if (t->_THREAD == nullptr) {
      p->_THREAD = nullptr;
    } else {
      // p goes in just before t: find the member that links to t.
      _ARRAY_DESCRIPTOR* m = predecessor(t);
      if (m != nullptr) m->_THREAD = p;
      p->_THREAD = t;
    }
  }
  if (copy != 0) {
    p->_RANK = t->_RANK > kMaxRank ? kMaxRank : t->_RANK;
    p->_CORRECTION = t->_CORRECTION;
    p->_SIZE = t->_SIZE;
    if (t->_DATA != nullptr) {
      for (std::int32_t i = 0; i < p->_RANK; ++i) p->_DIMS[i] = t->_DIMS[i];
    }
  }
}

void nv_nullify_targets(_ARRAY_DESCRIPTOR* d) {
  if (d->_THREAD == nullptr || d->_THREAD == d) return;
  // Each member is cleared before moving on, so a revisited member ends the walk.
  for (_ARRAY_DESCRIPTOR* m = d; m != nullptr && m->_THREAD != nullptr;) {
    _ARRAY_DESCRIPTOR* next = m->_THREAD;
    m->_DATA = nullptr;
    m->_THREAD = nullptr;
    m = next;
  }
}

}  // extern "C"
