// Item calls of the statement layer: inline, so that an adapter's entry for one item type
// becomes the run-time's item call itself.
#ifndef NV_BRIDGE_STATEMENT_ITEMS_H
#define NV_BRIDGE_STATEMENT_ITEMS_H

#include <climits>
#include <cstdint>

#include "nvrt.h"
#include "statement.h"

namespace nvbridge {

// Moves items between a program's storage and the run-time, choosing the run-time call from the
// item's type and kind for formatted and list-directed transfers and moving plain bytes for
// unformatted ones. read_one and write_one handle a scalar: they pick the route from the
// transfer's unformatted flag and record a nonzero status in items_stopped, so that later items
// are skipped. read_items and write_items hand back the run-time's status and refuse a combination
// that has no entry. The transfer must have been begun before an item is passed.
[[gnu::always_inline]] inline std::int32_t read_items(ItemType type, std::int32_t kind, void* p,
                                                      std::int64_t length, std::int32_t n,
                                                      const Position& where) {
  switch (type) {
    case ItemType::kInteger:
      switch (kind) {
        case 1:
          return nv_inint1(static_cast<std::int8_t*>(p), n);
        case 2:
          return nv_inint2(static_cast<std::int16_t*>(p), n);
        case 4:
          return nv_inint4(static_cast<std::int32_t*>(p), n);
        case 8:
          return nv_inint8(static_cast<std::int64_t*>(p), n);
      }
      break;
    case ItemType::kReal:
      if (kind == 4) return nv_inrel4(static_cast<float*>(p), n);
      if (kind == 8) return nv_inrel8(static_cast<double*>(p), n);
      break;
    case ItemType::kComplex:
      // The kind is that of one part while the entry's name counts both, so COMPLEX(4) goes to the
      // entry with 8 in its name.
      if (kind == 4) return nv_incmx8(static_cast<float*>(p), n);
      if (kind == 8) return nv_incmx16(static_cast<double*>(p), n);
      break;
    case ItemType::kLogical:
      if (kind == 1) return nv_inlog1(static_cast<std::uint8_t*>(p), n);
      if (kind == 4) return nv_inlog4(static_cast<std::int32_t*>(p), n);
      if (kind == 2) {
        // No two-byte entry: each element goes through a four-byte one.
        auto* q = static_cast<std::int16_t*>(p);
        for (std::int32_t i = 0; i < n; ++i) {
          // Starting from the element's present value means that an input item which leaves the
          // variable alone, such as a null value in list-directed input, stores the same value
          // back.
          std::int32_t v = q[i];
          std::int32_t s = nv_inlog4(&v, 1);
          // On a failure the current element and those after it keep their values; the earlier
          // ones are already stored.
          if (s != 0) return s;
          q[i] = static_cast<std::int16_t>(v);
        }
        return 0;
      }
      break;
    case ItemType::kCharacter:
      // The run-time takes a 32-bit length. A longer one is refused, not cut, because a cut length
      // would also misplace each following element.
      if (length > INT32_MAX) break;
      return nv_inchr(static_cast<char*>(p), static_cast<std::int32_t>(length), n);
  }
  // Each case that finds no entry breaks out to here, and refuse_item does not return, so no
  // status is needed.
  refuse_item(where, type, kind);
}

[[gnu::always_inline]] inline std::int32_t write_items(ItemType type, std::int32_t kind,
                                                       const void* p, std::int64_t length,
                                                       std::int32_t n, const Position& where) {
  switch (type) {
    case ItemType::kInteger:
      switch (kind) {
        case 1:
          return nv_otint1(static_cast<const std::int8_t*>(p), n);
        case 2:
          return nv_otint2(static_cast<const std::int16_t*>(p), n);
        case 4:
          return nv_otint4(static_cast<const std::int32_t*>(p), n);
        case 8:
          return nv_otint8(static_cast<const std::int64_t*>(p), n);
      }
      break;
    case ItemType::kReal:
      if (kind == 4) return nv_otrel4(static_cast<const float*>(p), n);
      if (kind == 8) return nv_otrel8(static_cast<const double*>(p), n);
      break;
    case ItemType::kComplex:
      if (kind == 4) return nv_otcmx8(static_cast<const float*>(p), n);
      if (kind == 8) return nv_otcmx16(static_cast<const double*>(p), n);
      break;
    case ItemType::kLogical:
      if (kind == 1) return nv_otlog1(static_cast<const std::uint8_t*>(p), n);
      if (kind == 4) return nv_otlog4(static_cast<const std::int32_t*>(p), n);
      if (kind == 2) {
        const auto* q = static_cast<const std::int16_t*>(p);
        for (std::int32_t i = 0; i < n; ++i) {
          // The element is widened with its sign, so a LOGICAL(2) holding -1 reaches the four-byte
          // entry as -1 and not 65535.
          std::int32_t v = q[i];
          std::int32_t s = nv_otlog4(&v, 1);
          if (s != 0) return s;
        }
        return 0;
      }
      break;
    case ItemType::kCharacter:
      if (length > INT32_MAX) break;
      return nv_otchr(static_cast<const char*>(p), static_cast<std::int32_t>(length), n);
  }
  refuse_item(where, type, kind);
}

// Bytes of one element of a type and kind the formatted items take; -1 for any other.
inline std::int64_t storage_size(ItemType type, std::int32_t kind, std::int64_t length) {
  switch (type) {
    case ItemType::kInteger:
      return kind == 1 || kind == 2 || kind == 4 || kind == 8 ? kind : -1;
    case ItemType::kReal:
      return kind == 4 || kind == 8 ? kind : -1;
    case ItemType::kComplex:
      // Two parts of the given kind: COMPLEX(8) takes 16 bytes.
      return kind == 4 || kind == 8 ? 2 * std::int64_t{kind} : -1;
    case ItemType::kLogical:
      return kind == 1 || kind == 2 || kind == 4 ? kind : -1;
    case ItemType::kCharacter:
      // Zero is a valid size, that of an empty string, and differs from the -1 that leads to a
      // refusal.
      return length >= 0 ? length : -1;
  }
  return -1;
}

// count elements of an unformatted statement's item, as their storage bytes.
inline std::int32_t unformatted_items(const Transfer& t, ItemType type, std::int32_t kind, void* p,
                                      std::int64_t length, std::int64_t count) {
  std::int64_t size = storage_size(type, kind, length);
  // Checked before the count, so an unsupported type and kind is refused even when there are no
  // elements.
  if (size < 0) refuse_item(t.where, type, kind);
  if (count <= 0 || size == 0) return 0;
  // Adjacent elements are one run of bytes; storage that large cannot exist.
  if (count > INT64_MAX / size) refuse_item(t.where, type, kind);
  auto* q = static_cast<char*>(p);
  for (std::int64_t left = size * count; left > 0;) {
    // The run-time counts bytes in 32 bits, so a long run is cut: 3000000000 bytes go as
    // 2147483647 and then 852516353.
    std::int32_t n = left > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(left);
    std::int32_t s = t.direction == Direction::kRead ? nv_inbytes(q, n) : nv_otbytes(q, n);
    if (s != 0) return s;
    q += n;
    left -= n;
  }
  return 0;
}

// One element: the form compiled code calls for each scalar item, with no element loop.
[[gnu::always_inline]] inline void read_one(Transfer& t, ItemType type, std::int32_t kind,
                                            void* data, std::int64_t length) {
  if (t.items_stopped) return;
  std::int32_t s = t.unformatted ? unformatted_items(t, type, kind, data, length, 1)
                                 : read_items(type, kind, data, length, 1, t.where);
  if (s != 0) t.items_stopped = true;
}

[[gnu::always_inline]] inline void write_one(Transfer& t, ItemType type, std::int32_t kind,
                                             const void* data, std::int64_t length) {
  if (t.items_stopped) return;
  std::int32_t s = t.unformatted
                       ? unformatted_items(t, type, kind, const_cast<void*>(data), length, 1)
                       : write_items(type, kind, data, length, 1, t.where);
  if (s != 0) t.items_stopped = true;
}

}  // namespace nvbridge

#endif
