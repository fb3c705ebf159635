// The array descriptor flang 19's compiled code passes for whole arrays, sections and internal
// files that are character arrays: the interoperable descriptor's layout (address, element
// length, version, rank, type, attribute, one more byte, then per dimension its lower bound,
// extent and byte stride), and the type codes flang gives the intrinsic types.
#ifndef NV_BRIDGE_FLANG_DESCRIPTOR_H
#define NV_BRIDGE_FLANG_DESCRIPTOR_H

#include <cstddef>
#include <cstdint>

namespace nvbridge::fl {

struct Dim {
  std::int64_t lower_bound;
  std::int64_t extent;
  std::int64_t byte_stride;
};

struct Descriptor {
  void* base_addr;
  std::size_t elem_len;
  std::int32_t version;
  std::uint8_t rank;
  std::int8_t type;
  std::uint8_t attribute;
  std::uint8_t addendum;
  Dim dim[15];
};

static_assert(offsetof(Descriptor, elem_len) == 8 && offsetof(Descriptor, rank) == 20 &&
              offsetof(Descriptor, type) == 21 && offsetof(Descriptor, dim) == 24 &&
              sizeof(Dim) == 24);

constexpr int kMaxRank = 15;

// Type codes.
constexpr std::int8_t kTypeSignedChar = 1;
constexpr std::int8_t kTypeIntptr = 24;  // the last of the integer codes
constexpr std::int8_t kTypeInt128 = 11;
constexpr std::int8_t kTypeIntLeast128 = 16;
constexpr std::int8_t kTypeIntFast128 = 21;
constexpr std::int8_t kTypeFloat = 27;
constexpr std::int8_t kTypeDouble = 28;
constexpr std::int8_t kTypeFloatComplex = 34;
constexpr std::int8_t kTypeDoubleComplex = 35;
constexpr std::int8_t kTypeBool = 39;
constexpr std::int8_t kTypeChar = 40;
constexpr std::int8_t kTypeStruct = 42;
constexpr std::int8_t kTypeChar16 = 43;
constexpr std::int8_t kTypeChar32 = 44;
// flang's logicals of kinds 2, 4 and 8 carry the codes of the least-width integers.
constexpr std::int8_t kTypeLogical2 = 13;
constexpr std::int8_t kTypeLogical4 = 14;
constexpr std::int8_t kTypeLogical8 = 15;

}  // namespace nvbridge::fl

#endif
