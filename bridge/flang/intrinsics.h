// What start-up hands on to flang's own library, for the intrinsics the program takes from it.
#ifndef NV_BRIDGE_FLANG_INTRINSICS_H
#define NV_BRIDGE_FLANG_INTRINSICS_H

struct EnvironmentDefaultList;  // flang's table of the program's environment defaults

namespace nvbridge::fl {

// The library's record of the arguments and the environment, which GET_COMMAND,
// GET_COMMAND_ARGUMENT, COMMAND_ARGUMENT_COUNT and GET_ENVIRONMENT_VARIABLE read, with the
// program's defaults (-fconvert= comes as FORT_CONVERT) applied; a byte order the run-time
// does not write is refused.
void configure_library(int argc, const char* argv[], const char* envp[],
                       const EnvironmentDefaultList* defaults);

}  // namespace nvbridge::fl

#endif
