// flang's allocate and deallocate entries, wrapped at link time (the driver links with --wrap
// for each): the statement is flang's own, asked always with a status, and a failure the
// statement has no STAT= for is the run-time's error for it, with its line.
#include <cstdlib>

#include "nv_status.h"
#include "statement.h"

extern "C" {
int __real__FortranAAllocatableAllocate(void*, bool, const void*, const char*, int);
int __real__FortranAAllocatableAllocateSource(void*, const void*, bool, const void*, const char*,
                                              int);
int __real__FortranAPointerAllocate(void*, bool, const void*, const char*, int);
int __real__FortranAPointerAllocateSource(void*, const void*, bool, const void*, const char*, int);
int __real__FortranAAllocatableDeallocate(void*, bool, const void*, const char*, int);
int __real__FortranAAllocatableDeallocatePolymorphic(void*, const void*, bool, const void*,
                                                     const char*, int);
int __real__FortranAPointerDeallocate(void*, bool, const void*, const char*, int);
int __real__FortranAPointerDeallocatePolymorphic(void*, const void*, bool, const void*, const char*,
                                                 int);
}

namespace nvbridge::fl {
namespace {
// The entries' results (their STAT= values) the run-time has an error of its own for.
constexpr int kStatBaseNull = 11;     // DEALLOCATE of an array that is not allocated
constexpr int kStatBaseNotNull = 12;  // ALLOCATE of one that is
constexpr int kStatNoStorage = 19;

int allocated(int stat, bool has_stat, const char* file, int line) {
  if (stat == 0 || has_stat) return stat;
  Position at{line, source_name(file)};
  switch (stat) {
    case kStatNoStorage:
      allocation_error(at);
    case kStatBaseNotNull:
      check_failed(at, nv::kStatusAlreadyAllocated);
    case kStatBaseNull:
      check_failed(at, nv::kStatusNotAllocated);
    default:
      other_failure(at);
  }
}
}  // namespace
}  // namespace nvbridge::fl

using nvbridge::fl::allocated;

extern "C" {
int __wrap__FortranAAllocatableAllocate(void* d, bool has_stat, const void* errmsg,
                                        const char* file, int line) {
  return allocated(__real__FortranAAllocatableAllocate(d, true, errmsg, file, line), has_stat, file,
                   line);
}
int __wrap__FortranAAllocatableAllocateSource(void* d, const void* source, bool has_stat,
                                              const void* errmsg, const char* file, int line) {
  return allocated(__real__FortranAAllocatableAllocateSource(d, source, true, errmsg, file, line),
                   has_stat, file, line);
}
int __wrap__FortranAPointerAllocate(void* d, bool has_stat, const void* errmsg, const char* file,
                                    int line) {
  return allocated(__real__FortranAPointerAllocate(d, true, errmsg, file, line), has_stat, file,
                   line);
}
int __wrap__FortranAPointerAllocateSource(void* d, const void* source, bool has_stat,
                                          const void* errmsg, const char* file, int line) {
  return allocated(__real__FortranAPointerAllocateSource(d, source, true, errmsg, file, line),
                   has_stat, file, line);
}
int __wrap__FortranAAllocatableDeallocate(void* d, bool has_stat, const void* errmsg,
                                          const char* file, int line) {
  return allocated(__real__FortranAAllocatableDeallocate(d, true, errmsg, file, line), has_stat,
                   file, line);
}
int __wrap__FortranAAllocatableDeallocatePolymorphic(void* d, const void* type, bool has_stat,
                                                     const void* errmsg, const char* file,
                                                     int line) {
  return allocated(
      __real__FortranAAllocatableDeallocatePolymorphic(d, type, true, errmsg, file, line), has_stat,
      file, line);
}
int __wrap__FortranAPointerDeallocate(void* d, bool has_stat, const void* errmsg, const char* file,
                                      int line) {
  return allocated(__real__FortranAPointerDeallocate(d, true, errmsg, file, line), has_stat, file,
                   line);
}
int __wrap__FortranAPointerDeallocatePolymorphic(void* d, const void* type, bool has_stat,
                                                 const void* errmsg, const char* file, int line) {
  return allocated(__real__FortranAPointerDeallocatePolymorphic(d, type, true, errmsg, file, line),
                   has_stat, file, line);
}
}  // extern "C"

// flang allocates an allocatable array of an intrinsic type inline, with malloc and no check
// of its result: the driver renames malloc in the compiled objects to this, so that storage
// that cannot be had is the run-time's allocation error rather than a null array.
extern "C" void* nv_flang_malloc(std::size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr && size != 0) nvbridge::allocation_error(nvbridge::Position{});
  return p;
}
