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

// The group's name, for the statement layer.
void namelist_start(Namelist* list, const NamelistGroup& group);
// One object of the group, of the type and kind the adapter found for its descriptor.
void namelist_add(Namelist* list, const Position& where, const NamelistItem& item, ItemType type,
                  std::int32_t kind);

// The group transferred in the begun statement t; false when the statement failed. type_of
// classes a descriptor's type (refusing what no item takes); it is called directly, so that a
// refusal's trace-back passes through this frame.
template <typename TypeOf>
[[gnu::always_inline]] inline bool namelist_items(Transfer& t, const void* group, TypeOf type_of) {
  if (t.items_stopped) return false;
  t.namelist = true;
  const auto& g = *static_cast<const NamelistGroup*>(group);
  Namelist list;
  namelist_start(&list, g);
  for (std::size_t i = 0; i < g.items; ++i) {
    ItemType type;
    std::int32_t kind;
    type_of(*g.item[i].descriptor, &type, &kind, t.where);
    namelist_add(&list, t.where, g.item[i], type, kind);
  }
  namelist_transfer(t, list);
  return !t.items_stopped;
}

}  // namespace nvbridge::fl

#endif
