// flang 19's namelist groups turned into the statement layer's description.
#include <cstdint>

#include "namelist_entries.h"

namespace nvbridge::fl {

void namelist_start(Namelist* list, const NamelistGroup& group) {
  std::size_t n = 0;
  while (group.name != nullptr && group.name[n] != '\0') ++n;
  list->name = Text{group.name, static_cast<std::int64_t>(n)};
  list->objects.reserve(group.items);
}

void namelist_add(Namelist* list, const Position& where, const NamelistItem& item, ItemType type,
                  std::int32_t kind) {
  const Descriptor& d = *item.descriptor;
  const std::int64_t length =
      type == ItemType::kCharacter ? static_cast<std::int64_t>(d.elem_len) : 0;
  nv_nml_object_t o = namelist_object(where, item.name, type, kind, d.base_addr, length);
  const int rank = d.rank > kMaxRank ? kMaxRank : d.rank;
  o.rank = rank;
  for (int k = 0; k < rank; ++k) {
    o.dims[k] = nv_nml_dim_t{d.dim[k].lower_bound, d.dim[k].extent, d.dim[k].byte_stride};
  }
  list->objects.push_back(o);
}

}  // namespace nvbridge::fl
