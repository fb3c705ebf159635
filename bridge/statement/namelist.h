// NAMELIST statements in the statement layer: the group an adapter gathers from its
// compiler's description, and its transfer inside a begun READ or WRITE.
#ifndef NV_BRIDGE_STATEMENT_NAMELIST_H
#define NV_BRIDGE_STATEMENT_NAMELIST_H

#include <cstdint>
#include <vector>

#include "nvrt.h"
#include "statement.h"

namespace nvbridge {

// A group as the compiler describes it, object by object.
struct Namelist {
  Text name;
  std::vector<nv_nml_object_t> objects;
};

// An object of a type and kind the run-time's items take, or the refusal at where naming
// it (no return). name is NUL-terminated and lives as long as the program.
nv_nml_object_t namelist_object(const Position& where, const char* name, ItemType type,
                                std::int32_t kind, void* data, std::int64_t length);

// The group's transfer in the statement t began (list-directed, t.namelist set); a failure
// stops the statement as a failing item does.
void namelist_transfer(Transfer& t, const Namelist& group);

}  // namespace nvbridge

#endif
