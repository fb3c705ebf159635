// What each driver's main() shares: the compiler it drives and its identification, the start
// of every run (the command line read, the compiler run alone for what only informs, the
// command refused with its reason) and the end of a link (the checks, the program put in its
// place or refused).
#ifndef NV_BRIDGE_DRIVER_COMPILER_H
#define NV_BRIDGE_DRIVER_COMPILER_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"

namespace nvdriver {

struct Compiler {
  const char* path;        // the compiler to run
  const char* family;      // "gfortran", "flang": as messages name it
  std::string_view major;  // the major version whose interface the bridge knows
  const char* knows;       // what of it the bridge knows: "the parameter blocks"
  // Informational options beyond those both compilers know.
  std::span<const std::string_view> informs = {};
};

// The compiler named by the environment variable, when set and not empty, else the one found
// when the bridge was built.
const char* compiler_path(const char* variable, const char* built);

// Whether the compiler is of the major version the bridge knows; if not, says so.
bool known_compiler(const Compiler& compiler);

// A run's start. Returns -1 when the driver goes on to compile or link (user: the options and
// files; decimal: the program's decimal conversions when named; line: the command line read),
// else the exit code to end with.
int start(const Compiler& compiler, int argc, char** argv, std::vector<std::string>* user,
          std::string* decimal, CommandLine* line);

// Runs the link made of args, whose map goes to map (-Wl,-Map=map is among args). Where gold
// is at hand it links: GNU ld takes twice as long over the bridge's libraries. Gold's map
// lists no shared libraries, so its trace of the input files is added to the map as the LOAD
// lines GNU ld writes there. The exit status, or -1.
int run_link(std::vector<std::string> args, const std::string& map);

// A link's end: the program linked in the temporary directory put in its place when the
// checks found nothing (entries left: from the compiler's own library; shared: libraries that
// carry its I/O), else refused. The exit code.
int finish_link(const CommandLine& line, const std::string& linked,
                const std::vector<std::string>& left, const std::vector<std::string>& shared,
                const char* library_text);

}  // namespace nvdriver

#endif
