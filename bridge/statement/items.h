// Item calls of the statement layer: inline, so that an adapter's entry for one item type
// becomes the run-time's item call itself.
#ifndef NV_BRIDGE_STATEMENT_ITEMS_H
#define NV_BRIDGE_STATEMENT_ITEMS_H

#include <climits>
#include <cstdint>

#include "nvrt.h"
#include "statement.h"

namespace nvbridge {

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
          std::int32_t v = q[i];
          std::int32_t s = nv_inlog4(&v, 1);
          if (s != 0) return s;
          q[i] = static_cast<std::int16_t>(v);
        }
        return 0;
      }
      break;
    case ItemType::kCharacter:
      if (length > INT32_MAX) break;
      return nv_inchr(static_cast<char*>(p), static_cast<std::int32_t>(length), n);
  }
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

// One element: the form compiled code calls for each scalar item, with no element loop.
[[gnu::always_inline]] inline void read_one(Transfer& t, ItemType type, std::int32_t kind,
                                            void* data, std::int64_t length) {
  if (t.items_stopped) return;
  if (read_items(type, kind, data, length, 1, t.where) != 0) t.items_stopped = true;
}

[[gnu::always_inline]] inline void write_one(Transfer& t, ItemType type, std::int32_t kind,
                                             const void* data, std::int64_t length) {
  if (t.items_stopped) return;
  if (write_items(type, kind, data, length, 1, t.where) != 0) t.items_stopped = true;
}

}  // namespace nvbridge

#endif
