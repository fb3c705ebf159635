// The fields of a formatted READ, one routine per kind of field; each converts the element
// index of the current item by the edit record f (the descriptor and the statement's modes).
#ifndef NV_TRANSFER_FIELDS_H
#define NV_TRANSFER_FIELDS_H

#include <cstdint>

#include "transfer/statement.h"

namespace nv {

constexpr std::int32_t kBitsHex = 4;
constexpr std::int32_t kBitsOctal = 3;
constexpr std::int32_t kBitsBinary = 1;

void real_field(const EditFmt& f, void* item, std::int32_t index);
void integer_field(const EditFmt& f, void* item, std::int32_t index);
void logical_field(const EditFmt& f, void* item, std::int32_t index);
// length: the element length of a CHARACTER item.
void char_field(const EditFmt& f, void* item, std::int32_t index, std::int32_t length);
void radix_field(const EditFmt& f, void* item, std::int32_t index, std::int32_t bits_per_digit);
void remaining_count(void* item, std::int32_t index);

// Stores an integer into element index by the item's integer kind; false for other kinds.
bool store_field_integer(void* item, std::int32_t index, std::int32_t value);

}  // namespace nv

#endif
