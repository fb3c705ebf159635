// flang 19's namelist statements: the NamelistGroup its code builds for OutputNamelist and
// InputNamelist, handed to the statement layer.
#ifndef NV_BRIDGE_FLANG_NAMELIST_ENTRIES_H
#define NV_BRIDGE_FLANG_NAMELIST_ENTRIES_H

#include <cstddef>
#include <cstdint>

#include "descriptor.h"
#include "namelist.h"
#include "statement.h"

namespace nvbridge::fl {

// flang's NamelistGroup and its items, as its compiled code lays them out: a NUL-terminated
// group name and, per object, its name and the descriptor of its storage, in the order of the
// NAMELIST statement.
struct NamelistItem {
  const char* name;
  const Descriptor* descriptor;
};
struct NamelistGroup {
  const char* name;
  std::size_t items;
  const NamelistItem* item;
  const void* defined_io;  // the group's defined input and output procedures: none taken
};
static_assert(sizeof(NamelistItem) == 16 && offsetof(NamelistGroup, item) == 16 &&
              sizeof(NamelistGroup) == 32);

// The adapter's classing of a descriptor's type (refusing what no item takes), called
// directly: a refusal's trace-back passes only through direct calls.
bool namelist_item_type(const Descriptor& d, ItemType* type, std::int32_t* kind,
                        const Position& where);
// The group at group (flang's NamelistGroup) transferred in the begun statement t; false when
// the statement failed.
bool namelist_items(Transfer& t, const void* group);

}  // namespace nvbridge::fl

#endif
