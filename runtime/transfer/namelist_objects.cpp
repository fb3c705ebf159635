// Namelist objects: their element sizes, shapes and names, for both directions.
#include "transfer/namelist.h"

namespace nv {

// Turns an object's description into the element size, shape and name match that namelist
// transfers work with. The shape from nml_shape feeds nml_whole, and nml_each_element walks the
// two together, taking addresses from the lower bounds and byte strides.
std::int64_t nml_element_size(const nv_nml_object_t& o) {
  const std::int32_t k = o.kind;
  switch (o.type) {
    case kNvNmlInteger:
      if (k == 1 || k == 2 || k == 4 || k == 8) return k;
      break;
    case kNvNmlReal:
      if (k == 4 || k == 8) return k;
      break;
    case kNvNmlComplex:
      // The kind is that of one part, so kind 8 gives 16 bytes.
      if (k == 4 || k == 8) return 2 * k;
      break;
    case kNvNmlLogical:
      if (k == 1 || k == 2 || k == 4) return k;
      break;
    case kNvNmlCharacter:
      // A zero length returns 0 without a status; put_object tells it from a failure by the type.
      if (o.length >= 0 && o.length <= INT32_MAX) return o.length;
      break;
  }
  nv_set_iostat(kStatusBadKind);
  return 0;
}

void nml_shape(const nv_nml_object_t& o, NmlShape* shape) {
  if (o.rank > 0) {
    const std::int32_t rank = o.rank < kNvNmlMaxRank ? o.rank : kNvNmlMaxRank;
    shape->rank = rank;
    for (std::int32_t d = 0; d < rank; ++d) {
      shape->lower[d] = o.dims[d].lower;
      // An extent of 0 makes the element walk visit nothing.
      shape->extent[d] = o.dims[d].extent < 0 ? 0 : o.dims[d].extent;
      shape->stride[d] = o.dims[d].stride;
    }
    return;
  }
  if (o.count > 1) {
    shape->rank = 1;
    shape->lower[0] = 1;
    shape->extent[0] = o.count;
    shape->stride[0] = o.type == kNvNmlCharacter ? o.length
                       : o.type == kNvNmlComplex ? 2 * std::int64_t{o.kind}
                                                 : o.kind;
    return;
  }
  // With rank 0 the walk visits the data address exactly once.
  shape->rank = 0;
}

void nml_whole(const NmlShape& shape, NmlSection* section) {
  section->rank = shape.rank;
  for (std::int32_t d = 0; d < shape.rank; ++d) {
    section->first[d] = shape.lower[d];
    section->count[d] = shape.extent[d];
    section->step[d] = 1;
  }
}

// Ignores case, and trailing blanks in the declared name only: "ab" matches "AB  ".
bool nml_same_name(const char* written, std::int32_t n, const char* name, std::int32_t m) {
  while (m > 0 && name[m - 1] == ' ') --m;
  if (n != m) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    if (to_upper(static_cast<std::uint8_t>(written[i])) !=
        to_upper(static_cast<std::uint8_t>(name[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace nv
