// NAMELIST statements: the group handed to the run-time's namelist calls.
#include "namelist.h"

#include <climits>
#include <cstring>

#include "items.h"
#include "refusals.h"

namespace nvbridge {

namespace {

// The switch has no default; the 0 after it is reached only by a value outside the listed types.
std::int32_t nml_type(ItemType type) {
  switch (type) {
    case ItemType::kInteger:
      return kNvNmlInteger;
    case ItemType::kReal:
      return kNvNmlReal;
    case ItemType::kComplex:
      return kNvNmlComplex;
    case ItemType::kLogical:
      return kNvNmlLogical;
    case ItemType::kCharacter:
      return kNvNmlCharacter;
  }
  return 0;
}

}  // namespace

nv_nml_object_t namelist_object(const Position& where, const char* name, ItemType type,
                                std::int32_t kind, void* data, std::int64_t length) {
  if (type == ItemType::kCharacter && kind != 1) refuse(where, Refusal::kWideCharacters);
  // A negative storage size marks a type and kind that is not taken. Characters are measured with
  // kind 1, the only kind left after the check above.
  if (storage_size(type, type == ItemType::kCharacter ? 1 : kind, length) < 0 ||
      length > INT32_MAX) {
    refuse_item(where, type, kind);
  }
  // Zeroed, so rank and dimensions describe a scalar until the adapter fills them in.
  nv_nml_object_t o{};
  const std::size_t n = name != nullptr ? std::strlen(name) : 0;
  o.name = name;
  o.name_len = n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
  o.type = nml_type(type);
  o.kind = type == ItemType::kCharacter ? 1 : kind;
  o.length = type == ItemType::kCharacter ? length : 0;
  o.data = data;
  return o;
}

// The run-time gets a pointer into group.objects, not a copy: the vector must stay unchanged until
// the call returns.
void namelist_transfer(Transfer& t, const Namelist& group) {
  // After an earlier failure nothing more is transferred.
  if (t.items_stopped) return;
  const std::int64_t count = static_cast<std::int64_t>(group.objects.size());
  const std::int32_t name_len =
      group.name.length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(group.name.length);
  const nv_nml_group_t g{group.name.data, name_len,
                         count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count),
                         group.objects.data()};
  const std::int32_t s = t.direction == Direction::kRead ? nv_nml_read(&g) : nv_nml_write(&g);
  // The status is kept only as this flag, which makes later transfers in the statement do nothing.
  if (s != 0) t.items_stopped = true;
}

}  // namespace nvbridge
