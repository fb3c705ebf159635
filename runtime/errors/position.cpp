// The registered source position: what application code records before each statement, and
// the entries that report an error at that position.
#include "errors/errors_private.h"

namespace nv {

std::int32_t nv_line_of_error;
const char* nv_file_of_error;
const void* nv_error_eip;
const void* nv_error_ebp;
std::int32_t nv_message_width = kMessageWidth;
const char* nv_report_detail;

}  // namespace nv

// These entries read their own return address and their caller's frame pointer, so each
// must keep a frame of its own and must never be inlined into its caller.
#define NV_CALL_SITE() (static_cast<const char*>(__builtin_return_address(0)) - nv::kCallLength)
#define NV_CALLER_FRAME() (*static_cast<const void* const*>(__builtin_frame_address(0)))
#define NV_ENTRY __attribute__((noinline))

namespace {

inline void record(const void* site, const void* frame, std::int32_t line, const char* file) {
  nv::nv_error_eip = site;
  nv::nv_error_ebp = frame;
  nv::nv_line_of_error = line;
  nv::nv_file_of_error = file;
}

}  // namespace

extern "C" {

NV_ENTRY void nv_intrin_stat(std::int32_t line, const char* file) {
  record(NV_CALL_SITE(), NV_CALLER_FRAME(), line, file);
}

NV_ENTRY void nv_clear_intrin_stat(void) {
  record(nullptr, nullptr, 0, nullptr);
}

NV_ENTRY void nv_error_intrin(void) {
  nv::nv_error_eip = NV_CALL_SITE();
  nv::nv_error_ebp = NV_CALLER_FRAME();
}

NV_ENTRY void nv_ioerr(std::int32_t status) {
  if (status == 0) return;
  nv_rt_io_error(status, NV_CALL_SITE(), NV_CALLER_FRAME());
}

NV_ENTRY void nv_ioerr_detail(std::int32_t status, const char* detail) {
  if (status == 0) return;
  nv::nv_report_detail = detail;
  nv_rt_io_error(status, NV_CALL_SITE(), NV_CALLER_FRAME());
  nv::nv_report_detail = nullptr;  // the exit returned: a host's shutdown goes on
}

// ---- Traps the application calls when its own checks fail ---------------------------------
#define NV_TRAP(name, number)                               \
  NV_ENTRY void name(std::int32_t line, const char* file) { \
    record(NV_CALL_SITE(), NV_CALLER_FRAME(), line, file);  \
    nv_emit_error(number);                                  \
  }

NV_TRAP(nv_altreta, nv::kErrorAltReturn)
NV_TRAP(nv_subbnda, nv::kErrorSubstringBounds)
NV_TRAP(nv_refbnda, nv::kErrorSubscriptBounds)
NV_TRAP(nv_doinc0a, nv::kErrorDoIncrementZero)
NV_TRAP(nv_negdima, nv::kErrorNegativeDimension)
NV_TRAP(nv_ptr_asgn_len_error, nv::kErrorPointerLength)
NV_TRAP(nv_shape_error, nv::kErrorShape)
NV_TRAP(nv_assign_goto_error, nv::kErrorAssignedGoto)

#undef NV_TRAP

// ---- Entries given the call site and frame by their caller --------------------------------
void nv_exception(std::int32_t status, const void* call_site, const void* frame) {
  nv::nv_error_eip = call_site;
  nv::nv_error_ebp = frame;
  nv_emit_error(status);
}

void nv_rt_io_error(std::int32_t status, const void* call_site, const void* frame) {
  nv::nv_error_eip = call_site;
  nv::nv_error_ebp = frame;
  nv_io_emit_err(status);
}

void nv_stack_error(const void* call_site, const void* frame) {
  nv::nv_error_eip = call_site;
  nv::nv_error_ebp = frame;
  nv_emit_error(nv::kErrorStackOverflow);
}

}  // extern "C"
