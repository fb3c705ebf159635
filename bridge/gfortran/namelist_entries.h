// gfortran 12's namelist statements: the group its code describes before st_read or
// st_write, handed to the statement layer once the statement has begun.
#ifndef NV_BRIDGE_GFORTRAN_NAMELIST_ENTRIES_H
#define NV_BRIDGE_GFORTRAN_NAMELIST_ENTRIES_H

#include "layout.h"
#include "statement.h"

namespace nvbridge::gf {

// The group described for dt, transferred in t (begun list-directed); the description is
// dropped whatever the outcome.
void namelist_statement(Dt* dt, Transfer& t);

}  // namespace nvbridge::gf

#endif
