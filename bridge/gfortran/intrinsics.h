// What start-up hands on to gfortran's own library, for the intrinsics the program takes
// from it.
#ifndef NV_BRIDGE_GFORTRAN_INTRINSICS_H
#define NV_BRIDGE_GFORTRAN_INTRINSICS_H

namespace nvbridge::gf {

// The library keeps its own copy of the arguments, which GET_COMMAND, GET_COMMAND_ARGUMENT,
// COMMAND_ARGUMENT_COUNT, GETARG and IARGC read. A GFORTRAN_CONVERT_UNIT that asks for the
// other byte order is refused.
void give_library_arguments(int argc, char** argv);

}  // namespace nvbridge::gf

#endif
