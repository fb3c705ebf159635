// ALLOCATE and DEALLOCATE of arrays reached through descriptors.
#include <cstdarg>
#include <cstring>

#include "lifecycle/settings.h"
#include "nv_status.h"
#include "storage/storage.h"

namespace nv {
namespace {

// An owned block carries the address of its own descriptor, so a different descriptor pointing at
// the same data fails the comparison in nv_afremem. Any other kind gets one common tag.
std::uintptr_t expected_tag(const _ARRAY_DESCRIPTOR* d, std::int32_t kind) {
  return kind == kKindOwned ? reinterpret_cast<std::uintptr_t>(d) : std::uintptr_t{kTagShared};
}

// A zero-size array points at a shared address with no block or tag in front of it, so it must
// never reach the tag check or nv_free.
bool has_storage(const char* data) {
  return data != nullptr && data != data_zero_size();
}

// The first failure is the one reported; later groups are still processed and cannot overwrite it.
void set_first(std::int32_t* status, std::int32_t value) {
  if (*status == kStatusOk) *status = value;
}

// The heap refuses what the 32-bit layout asked for (size + its 4-byte tag) exactly as before;
// only then is the wider tag's request made.
char* obtain(std::int32_t size, bool zero_fill) {
  std::uint32_t request32 = static_cast<std::uint32_t>(size) + kTagSize32;
  if (request32 >= kHeapRequestLimit) return nullptr;
  std::uint32_t request = static_cast<std::uint32_t>(size) + kTagSize;
  void* block = zero_fill ? nv_calloc(static_cast<std::int32_t>(request), 1) : nv_malloc(request);
  return static_cast<char*>(block);
}

}  // namespace
}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_agetmem(std::int32_t n, ...) {
  std::int32_t status = kStatusOk;
  va_list ap;
  va_start(ap, n);
  // n counts arguments, not arrays: n = 10 means two groups of five. All five are read before any
  // continue, which keeps the list in step for the next group.
  for (std::int32_t g = 0; g < n / 5; ++g) {
    _ARRAY_DESCRIPTOR* d = va_arg(ap, _ARRAY_DESCRIPTOR*);
    std::int32_t size = va_arg(ap, std::int32_t);
    std::int32_t check = va_arg(ap, std::int32_t);
    std::int32_t zero_fill = va_arg(ap, std::int32_t);
    std::int32_t kind = va_arg(ap, std::int32_t);

    if (check != 0 && d->_DATA != nullptr) {
      set_first(&status, kStatusAlreadyAllocated);
      continue;
    }
    // Saved now because _THREAD is overwritten below, while release_orphan needs the old link at
    // the end.
    _ARRAY_DESCRIPTOR* old_link = d->_THREAD;
    if (nv_link_threads_flag != 0) ring_remove(d);
    // Succeeds without a heap block, yet _DATA becomes non-null, so a later checked ALLOCATE
    // reports the array as already allocated.
    if (size <= 0) {
      d->_DATA = data_zero_size();
      d->_THREAD = d;
      continue;
    }
    char* block = obtain(size, zero_fill != 0);
    if (block == nullptr) {
      set_first(&status, kStatusNoStorage);
      continue;
    }
    // The tag sits just before the data; nv_afremem steps back by the same kTagSize to find the
    // block.
    d->_DATA = block + kTagSize;
    d->_THREAD = d;
    // Tagged whatever the status: an array allocated after a failed group must still
    // deallocate cleanly.
    std::uintptr_t tag = expected_tag(d, kind);
    std::memcpy(block, &tag, sizeof tag);
    if (nv_link_threads_flag != 0) release_orphan(old_link);
  }
  va_end(ap);
  return status;
}

std::int32_t nv_afremem(std::int32_t n, ...) {
  std::int32_t status = kStatusOk;
  va_list ap;
  va_start(ap, n);
  for (std::int32_t g = 0; g < n / 2; ++g) {
    _ARRAY_DESCRIPTOR* d = va_arg(ap, _ARRAY_DESCRIPTOR*);
    std::int32_t kind = va_arg(ap, std::int32_t);

    if (d->_DATA == nullptr) {
      set_first(&status, kStatusNotAllocated);
      continue;
    }
    if (nv_link_threads_flag != 0) {
      _ARRAY_DESCRIPTOR* old_link = d->_THREAD;
      ring_remove(d);
      release_orphan(old_link);
    }
    if (has_storage(d->_DATA)) {
      char* block = d->_DATA - kTagSize;
      std::uintptr_t tag;
      std::memcpy(&tag, block, sizeof tag);
      if (tag == expected_tag(d, kind)) {
        nv_free(block);
      } else {
        set_first(&status, kStatusNotAllocated);  // the block stays, never reused
      }
    }
    // Cleared even after a tag mismatch, so a second DEALLOCATE finds null and reports
    // kStatusNotAllocated.
    d->_DATA = nullptr;
  }
  va_end(ap);
  return status;
}

std::int32_t nv_alocerr(void) {
  return kStatusAlocerr;
}

}  // extern "C"
