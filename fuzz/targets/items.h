// Input list items of every kind in guarded storage, as the list and format targets use them.
#ifndef NV_FUZZ_ITEMS_H
#define NV_FUZZ_ITEMS_H

#include <cstdint>

#include "fuzz_support.h"

namespace nvfuzz {

enum class Kind : std::uint8_t {
  kInt1,
  kInt2,
  kInt4,
  kInt8,
  kReal4,
  kReal8,
  kLog1,
  kLog4,
  kCmx8,
  kCmx16,
  kChar,
  kCount
};

// Bytes per element (a CHARACTER element's are its length).
std::size_t element_size(Kind kind, std::int32_t length);

// One item of count elements, filled with kFill before the statement.
struct Item {
  static constexpr std::uint8_t kFill = 0x5A;
  Item(Kind k, std::int32_t n, std::int32_t len)
      : kind(k),
        count(n),
        length(len),
        storage(element_size(k, len) * static_cast<std::size_t>(n), kFill) {}
  Kind kind;
  std::int32_t count;
  std::int32_t length;  // CHARACTER only
  Guarded storage;
};

// An item chosen by one byte (kind and count) and, for CHARACTER, a second (length).
Item item_from(Input& in);
// The READ item call for it; returns the item's status.
std::int32_t read_item(Item& item);

// The WRITE item call for it; returns the item's status.
std::int32_t write_item(const Item& item);

// What must hold of an item after any READ: guards intact, INTEGER*8 elements of a
// list-directed READ untouched (they cannot be stored), LOGICAL elements 0, 1 or untouched.
void check_item(const Item& item, bool list_directed);

}  // namespace nvfuzz

#endif
