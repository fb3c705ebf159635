// gfortran 12's namelist entries: st_set_nml_var names an object (its address, name, kind,
// character length and type), st_set_nml_var_dim gives its dimensions one by one; both come
// before the statement's st_read or st_write.
#include "namelist.h"

#include "namelist_entries.h"
#include "refusals.h"

namespace nvbridge::gf {
namespace {

// The group being described, for the parameter block it belongs to: one statement at a time
// per thread, as the compiled code describes and runs it without a statement between.
struct Pending {
  const Dt* owner = nullptr;
  Namelist group;
  std::int64_t element_size = 0;  // of the object described last
};
thread_local Pending g_pending;

// gfortran's type code of a derived type: the object itself, whose components follow it as
// objects of their own named "object%component".
constexpr std::int8_t kTypeDerived = 5;

Pending& pending_for(const Dt* dt) {
  if (g_pending.owner != dt) {
    g_pending.owner = dt;
    g_pending.group.objects.clear();
  }
  return g_pending;
}

Position where_of(const Dt* dt) {
  return Position{dt->common.line, source_name(dt->common.filename)};
}

}  // namespace

void namelist_statement(Dt* dt, Transfer& t) {
  Pending& p = pending_for(dt);
  p.group.name = Text{dt->namelist_name, static_cast<std::int64_t>(dt->namelist_name_len)};
  namelist_transfer(t, p.group);
  p.owner = nullptr;
  p.group.objects.clear();
}

}  // namespace nvbridge::gf

using namespace nvbridge;
using namespace nvbridge::gf;

extern "C" {

void _gfortran_st_set_nml_var(Dt* dt, void* data, char* name, int kind, CharLen length,
                              DType dtype) {
  const Position at = where_of(dt);
  ItemType type = ItemType::kInteger;
  switch (dtype.type) {
    case kTypeInteger:
      type = ItemType::kInteger;
      break;
    case kTypeLogical:
      type = ItemType::kLogical;
      break;
    case kTypeReal:
      type = ItemType::kReal;
      break;
    case kTypeComplex:
      type = ItemType::kComplex;
      break;
    case kTypeCharacter:
      type = ItemType::kCharacter;
      break;
    case kTypeDerived:
      // An array's components come without the array's dimensions: not taken.
      if (dtype.rank != 0) refuse(at, Refusal::kNamelistDerivedArray);
      return;
    default:
      refuse(at, Refusal::kNamelistDerived);
  }
  nv_nml_object_t o =
      namelist_object(at, name, type, kind, data, static_cast<std::int64_t>(length));
  o.rank = dtype.rank < 0 ? 0 : dtype.rank;
  if (o.rank > kNvNmlMaxRank) refuse(at, Refusal::kRankOver15);
  Pending& p = pending_for(dt);
  p.element_size = static_cast<std::int64_t>(dtype.elem_len);
  p.group.objects.push_back(o);
}

void _gfortran_st_set_nml_var_dim(Dt* dt, std::int32_t dim, std::int64_t stride,
                                  std::int64_t lbound, std::int64_t ubound) {
  Pending& p = pending_for(dt);
  if (p.group.objects.empty() || dim < 0 || dim >= kNvNmlMaxRank) return;
  nv_nml_object_t& o = p.group.objects.back();
  // gfortran's stride counts elements.
  o.dims[dim] =
      nv_nml_dim_t{lbound, ubound < lbound ? 0 : ubound - lbound + 1, stride * p.element_size};
}

}  // extern "C"
