// flang's run-time stops the program through its terminator when a statement it carries out
// itself fails (an array assignment of another shape, MATMUL's operands, ...). Its crash
// handler makes that the run-time's error at the statement's line, as gfortran's checks are,
// instead of flang's own message and an abort.
#include "crash.h"

#include <cstdarg>
#include <cstring>

#include "statement.h"

namespace Fortran::runtime {
// The one member of flang's terminator the bridge uses, as flang's run-time declares it.
class Terminator {
 public:
  static void RegisterCrashHandler(void (*handler)(const char*, int, const char*, va_list&));
};
}  // namespace Fortran::runtime

namespace nvbridge::fl {
namespace {

// Texts of flang's messages (their printf formats) that are arrays of different shapes.
constexpr const char* kShapeCrashes[] = {
    "mismatching element counts",    // an array assignment
    "mismatched ranks",              // the same, to an unallocated allocatable
    "not conforming",                // character operations on arrays
    "Incompatible array arguments",  // intrinsic procedures' operands
    "unacceptable operand shapes",   // MATMUL
};

[[noreturn]] void on_crash(const char* file, int line, const char* message, va_list&) {
  Position at{line, source_name(file)};
  if (message != nullptr) {
    for (const char* shape : kShapeCrashes) {
      if (std::strstr(message, shape) != nullptr) shape_error(at);
    }
  }
  other_failure(at);
}

}  // namespace

void take_flang_crashes() {
  Fortran::runtime::Terminator::RegisterCrashHandler(on_crash);
}

}  // namespace nvbridge::fl
