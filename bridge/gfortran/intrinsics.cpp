// gfortran 12's entries besides input and output that reach units, the console, a pause, the
// end of the program or the form of unformatted files: each on the run-time's terms. The
// intrinsics that only compute or ask the system stay gfortran's own (exports.txt says which);
// those that run another process are the library's too, once the units are written out.
#include "intrinsics.h"

#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "layout.h"
#include "nvrt.h"
#include "process.h"
#include "refusals.h"
#include "statement.h"

namespace nvbridge::gf {
namespace {

// The library's own entry of a name the bridge also defines. A program that takes nothing
// else from the library was linked without it (--as-needed): it is loaded when first needed.
constexpr const char* kLibrary = "libgfortran.so.5";

void* loaded_entry(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

template <typename F>
F library_entry(const char* name) {
  void* entry = loaded_entry(name);
  if (entry == nullptr) {
    if (void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) entry = dlsym(library, name);
  }
  if (entry == nullptr) refuse(Position{}, Refusal::kStaticGfortranLibrary);
  return reinterpret_cast<F>(entry);
}

// gfortran's codes for -fconvert=.
constexpr int kConvertNative = 0;
constexpr int kConvertLittle = 3;

}  // namespace

void give_library_arguments(int argc, char** argv) {
  // GFORTRAN_CONVERT_UNIT asks the library to convert units' unformatted records.
  const char* units = std::getenv("GFORTRAN_CONVERT_UNIT");
  if (units != nullptr &&
      (strcasestr(units, "big_endian") != nullptr || strcasestr(units, "swap") != nullptr)) {
    refuse(Position{}, Refusal::kConvertGfortranVariable);
  }
  // Without the library in the program, no intrinsic reads its copy.
  if (void* set_args = loaded_entry("_gfortran_set_args")) {
    reinterpret_cast<void (*)(int, char**)>(set_args)(argc, argv);
  }
}

}  // namespace nvbridge::gf

using namespace nvbridge;
using namespace nvbridge::gf;

extern "C" {

// ---- Options of the main program -------------------------------------------------------------
// Unformatted files hold each item's bytes as they are in memory: only the machine's own order
// can be asked for.
void _gfortran_set_convert(int conversion) {
  bool native = conversion == kConvertNative ||
                (conversion == kConvertLittle && std::endian::native == std::endian::little);
  if (!native) refuse(Position{}, Refusal::kConvertOption);
}
// The run-time's unformatted sequential files have no record markers to size.
void _gfortran_set_record_marker(int) {
  refuse(Position{}, Refusal::kRecordMarker);
}
void _gfortran_set_max_subrecord_length(int) {
  refuse(Position{}, Refusal::kMaxSubrecord);
}

// ---- PAUSE, ABORT ----------------------------------------------------------------------------
void _gfortran_pause_numeric(int code) {
  pause_numeric(code);
}
void _gfortran_pause_string(const char* code, CharLen length) {
  pause(code, static_cast<std::int64_t>(length));
}
void _gfortran_abort() {
  abort_program();
}

// ---- FLUSH intrinsic: the unit's buffer, or every unit's ----------------------------------------
// As gfortran's, it reports nothing: a unit that is not connected is left alone.
void _gfortran_flush_i4(const std::int32_t* unit) {
  if (unit == nullptr) {
    flush_units();
  } else {
    (void)nv_flush(*unit);
  }
}
void _gfortran_flush_i8(const std::int64_t* unit) {
  if (unit == nullptr) {
    flush_units();
  } else if (*unit >= INT32_MIN && *unit <= INT32_MAX) {
    (void)nv_flush(static_cast<std::int32_t>(*unit));
  }
}

// ---- Other processes and the error stream: the units written out first ------------------------
void _gfortran_execute_command_line_i4(const char* command, std::int32_t* wait,
                                       std::int32_t* exitstat, std::int32_t* cmdstat, char* cmdmsg,
                                       CharLen command_len, CharLen cmdmsg_len) {
  using Entry =
      void (*)(const char*, std::int32_t*, std::int32_t*, std::int32_t*, char*, CharLen, CharLen);
  flush_units();
  library_entry<Entry>("_gfortran_execute_command_line_i4")(command, wait, exitstat, cmdstat,
                                                            cmdmsg, command_len, cmdmsg_len);
}
void _gfortran_execute_command_line_i8(const char* command, std::int64_t* wait,
                                       std::int64_t* exitstat, std::int64_t* cmdstat, char* cmdmsg,
                                       CharLen command_len, CharLen cmdmsg_len) {
  using Entry =
      void (*)(const char*, std::int64_t*, std::int64_t*, std::int64_t*, char*, CharLen, CharLen);
  flush_units();
  library_entry<Entry>("_gfortran_execute_command_line_i8")(command, wait, exitstat, cmdstat,
                                                            cmdmsg, command_len, cmdmsg_len);
}
int _gfortran_system(const char* command, CharLen length) {
  using Entry = int (*)(const char*, CharLen);
  flush_units();
  return library_entry<Entry>("_gfortran_system")(command, length);
}
void _gfortran_system_sub(const char* command, std::int32_t* status, CharLen length) {
  using Entry = void (*)(const char*, std::int32_t*, CharLen);
  flush_units();
  library_entry<Entry>("_gfortran_system_sub")(command, status, length);
}
void _gfortran_perror_sub(const char* text, CharLen length) {
  using Entry = void (*)(const char*, CharLen);
  flush_units();
  library_entry<Entry>("_gfortran_perror_sub")(text, length);
}

}  // extern "C"
