// The fields of a formatted READ, one routine per kind of field; each converts the element
// index of the current item by the descriptor in nv_input_fmt.
#ifndef NV_TRANSFER_FIELDS_H
#define NV_TRANSFER_FIELDS_H

#include <cstdint>

#include "transfer/transfer_private.h"

namespace nv {

constexpr std::int32_t kBitsHex = 4;
constexpr std::int32_t kBitsOctal = 3;
constexpr std::int32_t kBitsBinary = 1;
constexpr std::int32_t kStatusQUnformatted = 0x4085;  // error 133

void real_field(void* item, std::int32_t index);
void integer_field(void* item, std::int32_t index);
void logical_field(void* item, std::int32_t index);
// length: the element length of a CHARACTER item.
void char_field(void* item, std::int32_t index, std::int32_t length);
void radix_field(void* item, std::int32_t index, std::int32_t bits_per_digit);
void remaining_count(void* item, std::int32_t index);

// ASCII a to z in upper case, other characters unchanged.
inline std::uint8_t field_upper(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

// Stores an integer into element index by the item's integer kind; false for other kinds.
bool store_field_integer(void* item, std::int32_t index, std::int32_t value);

}  // namespace nv

#endif
