// flang 19's namelist statements: the NamelistGroup its code builds for OutputNamelist and
// InputNamelist, handed to the statement layer.
#ifndef NV_BRIDGE_FLANG_NAMELIST_ENTRIES_H
#define NV_BRIDGE_FLANG_NAMELIST_ENTRIES_H

#include <cstdint>

#include "descriptor.h"
#include "statement.h"

namespace nvbridge::fl {

// How the adapter classes a descriptor's type (refusing what no item takes).
using ItemTypeOf = bool (*)(const Descriptor& d, ItemType* type, std::int32_t* kind,
                            const Position& where);
// The group at group (flang's NamelistGroup) transferred in the begun statement t; false when
// the statement failed.
bool namelist_items(Transfer& t, const void* group, ItemTypeOf type_of);

}  // namespace nvbridge::fl

#endif
