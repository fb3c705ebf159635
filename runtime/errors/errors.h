// Run-time errors as the other folders use them: the registered source position, the length
// of the call before a return address, and the error numbers the traps raise. The folder's own
// declarations are in errors_private.h.
#ifndef NV_ERRORS_ERRORS_H
#define NV_ERRORS_ERRORS_H

#include <cstdint>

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

// ---- Error numbers raised here -------------------------------------------------------------
constexpr std::int32_t kErrorStackOverflow = 1;
constexpr std::int32_t kErrorAltReturn = 13;
constexpr std::int32_t kErrorSubstringBounds = 14;
constexpr std::int32_t kErrorSubscriptBounds = 15;
constexpr std::int32_t kErrorNoMemory = 16;
constexpr std::int32_t kErrorDoIncrementZero = 18;
constexpr std::int32_t kErrorNegativeDimension = 19;
constexpr std::int32_t kErrorCabs = 20;
constexpr std::int32_t kErrorSqrt = 21;
constexpr std::int32_t kErrorLog = 24;
constexpr std::int32_t kErrorLog10 = 25;
constexpr std::int32_t kErrorCexp = 26;
constexpr std::int32_t kErrorExp = 27;
constexpr std::int32_t kErrorCsin = 28;
constexpr std::int32_t kErrorCcos = 29;
constexpr std::int32_t kErrorCosh = 32;
constexpr std::int32_t kErrorSinh = 33;
constexpr std::int32_t kErrorAsin = 34;
constexpr std::int32_t kErrorAcos = 35;
constexpr std::int32_t kErrorComplexDivide = 39;
constexpr std::int32_t kErrorVectorLength = 192;
constexpr std::int32_t kErrorVectorLength193 = 193;
constexpr std::int32_t kErrorVectorLength194 = 194;
constexpr std::int32_t kErrorPointerLength = 205;
constexpr std::int32_t kErrorShape = 209;
constexpr std::int32_t kErrorAssignedGoto = 210;

}  // namespace nv

#endif
