// flang 19's entries besides input and output that reach the console, a pause, the end of the
// program or the form of unformatted files: each on the run-time's terms. The intrinsics that
// only compute or ask the system stay flang's own (exports.txt says which); the one that runs
// another process is the library's too, once the units are written out.
#include "intrinsics.h"

#include <strings.h>

#include <bit>
#include <cstddef>
#include <cstdlib>

#include "descriptor.h"
#include "process.h"
#include "refusals.h"
#include "statement.h"

// flang's library keeps the arguments and the environment here.
namespace Fortran::runtime {
struct ExecutionEnvironment {
  void Configure(int argc, const char* argv[], const char* envp[],
                 const EnvironmentDefaultList* defaults);
};
extern ExecutionEnvironment executionEnvironment;
}  // namespace Fortran::runtime

namespace nvbridge::fl {

// Unformatted files hold each item's bytes as they are in memory: only the machine's own order
// can be asked for.
void configure_library(int argc, const char* argv[], const char* envp[],
                       const EnvironmentDefaultList* defaults) {
  Fortran::runtime::executionEnvironment.Configure(argc, argv, envp, defaults);
  const char* convert = std::getenv("FORT_CONVERT");
  if (convert == nullptr) return;
  const char* foreign = std::endian::native == std::endian::little ? "BIG_ENDIAN" : "LITTLE_ENDIAN";
  if (strcasecmp(convert, foreign) == 0 || strcasecmp(convert, "SWAP") == 0) {
    refuse(Position{}, Refusal::kConvertFlang);
  }
}

}  // namespace nvbridge::fl

using namespace nvbridge;
using namespace nvbridge::fl;

extern "C" {

// ---- PAUSE, ABORT ----------------------------------------------------------------------------
// flang passes no code with PAUSE, and no line.
void _FortranAPauseStatement() {
  pause(nullptr, 0);
}
void _FortranAPauseStatementInt(int code) {
  pause_numeric(code);
}
void _FortranAPauseStatementText(const char* code, std::size_t length) {
  pause(code, static_cast<std::int64_t>(length));
}
void _FortranAAbort() {
  abort_program();
}
// -fconvert=swap of older flangs: the other byte order.
void _FortranAByteswapOption() {
  refuse(Position{}, Refusal::kConvertFlang);
}

// ---- EXECUTE_COMMAND_LINE: the units written out first ------------------------------------------
// The driver links the library's entry under this name (--wrap).
void __real__FortranAExecuteCommandLine(const Descriptor& command, bool wait,
                                        const Descriptor* exitstat, const Descriptor* cmdstat,
                                        const Descriptor* cmdmsg, const char* file, int line);
void __wrap__FortranAExecuteCommandLine(const Descriptor& command, bool wait,
                                        const Descriptor* exitstat, const Descriptor* cmdstat,
                                        const Descriptor* cmdmsg, const char* file, int line) {
  flush_units();
  __real__FortranAExecuteCommandLine(command, wait, exitstat, cmdstat, cmdmsg, file, line);
}

}  // extern "C"
