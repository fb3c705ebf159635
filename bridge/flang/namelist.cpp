// flang 19's namelist groups: a NUL-terminated group name and, per object, its name and the
// descriptor of its storage, in the order the NAMELIST statement gives them.
#include "namelist.h"

#include <cstddef>
#include <cstdint>

#include "namelist_entries.h"

namespace nvbridge::fl {
namespace {

// flang's NamelistGroup and its items, as its compiled code lays them out.
struct GroupItem {
  const char* name;
  const Descriptor* descriptor;
};
struct Group {
  const char* name;
  std::size_t items;
  const GroupItem* item;
  const void* defined_io;  // the group's defined input and output procedures: none taken
};
static_assert(sizeof(GroupItem) == 16 && offsetof(Group, item) == 16 && sizeof(Group) == 32);

}  // namespace

bool namelist_items(Transfer& t, const void* group, ItemTypeOf type_of) {
  if (t.items_stopped) return false;
  t.namelist = true;
  const auto& g = *static_cast<const Group*>(group);
  Namelist list;
  std::size_t n = 0;
  while (g.name != nullptr && g.name[n] != '\0') ++n;
  list.name = Text{g.name, static_cast<std::int64_t>(n)};
  list.objects.reserve(g.items);
  for (std::size_t i = 0; i < g.items; ++i) {
    const Descriptor& d = *g.item[i].descriptor;
    ItemType type;
    std::int32_t kind;
    type_of(d, &type, &kind, t.where);
    const std::int64_t length =
        type == ItemType::kCharacter ? static_cast<std::int64_t>(d.elem_len) : 0;
    nv_nml_object_t o = namelist_object(t.where, g.item[i].name, type, kind, d.base_addr, length);
    const int rank = d.rank > kMaxRank ? kMaxRank : d.rank;
    o.rank = rank;
    for (int k = 0; k < rank; ++k) {
      o.dims[k] = nv_nml_dim_t{d.dim[k].lower_bound, d.dim[k].extent, d.dim[k].byte_stride};
    }
    list.objects.push_back(o);
  }
  namelist_transfer(t, list);
  return !t.items_stopped;
}

}  // namespace nvbridge::fl
