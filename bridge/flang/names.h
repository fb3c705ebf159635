// The trace-back's names for flang's routines: the source names of the main program, external
// procedures, module procedures and internal procedures.
#ifndef NV_BRIDGE_FLANG_NAMES_H
#define NV_BRIDGE_FLANG_NAMES_H

#include <cstdint>

extern "C" {
// The main program's name from its PROGRAM statement, defined by the driver; "_QQmain" when
// no such definition is linked.
extern const char nv_flang_program_name[] __attribute__((weak));
}

std::int32_t flang_routine_name(const char* symbol, char* shown, std::int32_t size);

#endif
