// Run-time errors: the registered source position, the error file, the report, the trace-back.
#ifndef NV_ERRORS_ERRORS_H
#define NV_ERRORS_ERRORS_H

#include <cstdint>

#include "nvrt.h"

namespace nv {

extern std::int32_t nv_line_of_error;
extern const char* nv_file_of_error;
extern const void* nv_error_eip;
extern const void* nv_error_ebp;
extern std::int32_t nv_message_width;

}  // namespace nv

#endif
