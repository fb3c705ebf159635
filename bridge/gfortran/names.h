// The trace-back's names for gfortran's routines: the source names of the main program,
// external procedures and module procedures.
#ifndef NV_BRIDGE_GFORTRAN_NAMES_H
#define NV_BRIDGE_GFORTRAN_NAMES_H

#include <cstdint>

extern "C" {
// The main program's name from its PROGRAM statement, defined by the driver; "MAIN__" when
// no such definition is linked.
extern const char nv_gfortran_program_name[] __attribute__((weak));
}

std::int32_t gfortran_routine_name(const char* symbol, char* shown, std::int32_t size);

#endif
