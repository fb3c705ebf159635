// flang 19's namelist groups turned into the statement layer's description.
#include <cstdint>

#include "namelist_entries.h"

namespace nvbridge::fl {

namespace {

void add_object(Namelist* list, const Position& where, const NamelistItem& item) {
  const Descriptor& d = *item.descriptor;
  ItemType type;
  std::int32_t kind;
  namelist_item_type(d, &type, &kind, where);
  const std::int64_t length =
      type == ItemType::kCharacter ? static_cast<std::int64_t>(d.elem_len) : 0;
  nv_nml_object_t o = namelist_object(where, item.name, type, kind, d.base_addr, length);
  // Held to kMaxRank so that the loop below writes at most that many entries of o.dims; a scalar
  // has rank 0 and fills none.
  const int rank = d.rank > kMaxRank ? kMaxRank : d.rank;
  o.rank = rank;
  for (int k = 0; k < rank; ++k) {
    // Strides stay in bytes, so a section needs no copy: every second element of a REAL(8) vector
    // has stride 16.
    o.dims[k] = nv_nml_dim_t{d.dim[k].lower_bound, d.dim[k].extent, d.dim[k].byte_stride};
  }
  list->objects.push_back(o);
}

}  // namespace

bool namelist_items(Transfer& t, const void* group) {
  if (t.items_stopped) return false;
  t.namelist = true;
  const auto& g = *static_cast<const NamelistGroup*>(group);
  Namelist list;
  // Counts up to the NUL, so "grp" gives 3; a null name gives length 0.
  std::size_t n = 0;
  while (g.name != nullptr && g.name[n] != '\0') ++n;
  list.name = Text{g.name, static_cast<std::int64_t>(n)};
  list.objects.reserve(g.items);
  for (std::size_t i = 0; i < g.items; ++i) add_object(&list, t.where, g.item[i]);
  namelist_transfer(t, list);
  // Failure shows in the statement's own flag, which the next call tests on entry.
  return !t.items_stopped;
}

}  // namespace nvbridge::fl
