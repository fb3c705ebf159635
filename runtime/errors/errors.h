// Run-time errors as the other folders use them: the registered source position, the length
// of the call before a return address (the error numbers the traps raise are in nv_status.h).
// The folder's own declarations are in errors_private.h.
#ifndef NV_ERRORS_ERRORS_H
#define NV_ERRORS_ERRORS_H

#include <cstdint>

#include "nv_status.h"
#include "nvrt.h"

namespace nv {

// ---- Source position and call site ---------------------------------------------------------
extern std::int32_t nv_line_of_error;
extern const char* nv_file_of_error;
extern const void* nv_error_eip;
extern const void* nv_error_ebp;

#if defined(__aarch64__)
constexpr std::int32_t kCallLength = 4;  // a direct call: BL with a 26-bit word offset
#else
constexpr std::int32_t kCallLength = 5;  // a direct call: E8 and a 32-bit displacement
#endif

// The exit code of a process that a run-time error ends.
constexpr std::int32_t kExitCodeError = 4;

// The hook the report calls with the position it recorded; stop and exit define it.
void nv_main_error(const void* call_site, const void* frame, std::int32_t extra);

}  // namespace nv

#endif
