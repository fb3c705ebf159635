// Error entries of the run-time and of the intrinsic procedures: each reports one error number.
#include "errors/errors_private.h"

extern "C" {

// Every entry but the last hands a number to nv_emit_error, which reports it at the registered
// place and ends the process with exit code 4, so control never comes back to the caller. The
// first two take the number from their caller; the macro-made ones have it fixed.
void nv_absolute_error(std::int32_t status) {
  nv_emit_error(status);
}
void nv_intrin_error(std::int32_t status) {
  nv_emit_error(status);
}

// nv_status.h uses this macro name with three parameters and undefines it after its table; without
// that, this definition would clash.
#define NV_ERROR_ENTRY(name, number) \
  void name(void) {                  \
    nv_emit_error(number);           \
  }

// Related routines share a number: nvsqrt_error and nvcsqrt_error both raise 21, nvexp_error and
// nvpower_error 27, so the number alone does not tell which one failed.
NV_ERROR_ENTRY(nv_fmalloc_error, nv::kErrorNoMemory)
NV_ERROR_ENTRY(nv_vect_len_error, nv::kErrorVectorLength)
NV_ERROR_ENTRY(nv_vect_len_error_193, nv::kErrorVectorLength193)
NV_ERROR_ENTRY(nv_vect_len_error_194, nv::kErrorVectorLength194)
NV_ERROR_ENTRY(nvcabs_error, nv::kErrorCabs)
NV_ERROR_ENTRY(nvsqrt_error, nv::kErrorSqrt)
NV_ERROR_ENTRY(nvcsqrt_error, nv::kErrorSqrt)
NV_ERROR_ENTRY(nvlog_error, nv::kErrorLog)
NV_ERROR_ENTRY(nvclog_error, nv::kErrorLog)
NV_ERROR_ENTRY(nvlog10_error, nv::kErrorLog10)
NV_ERROR_ENTRY(nvcexp_error, nv::kErrorCexp)
NV_ERROR_ENTRY(nvexp_error, nv::kErrorExp)
NV_ERROR_ENTRY(nvpower_error, nv::kErrorExp)
NV_ERROR_ENTRY(nvcsin_error, nv::kErrorCsin)
NV_ERROR_ENTRY(nvccos_error, nv::kErrorCcos)
NV_ERROR_ENTRY(nvcosh_error, nv::kErrorCosh)
NV_ERROR_ENTRY(nvsinh_error, nv::kErrorSinh)
NV_ERROR_ENTRY(nvasin_error, nv::kErrorAsin)
NV_ERROR_ENTRY(nvacos_error, nv::kErrorAcos)
NV_ERROR_ENTRY(nvc_div_c_error, nv::kErrorComplexDivide)
NV_ERROR_ENTRY(nvz_div_z_error, nv::kErrorComplexDivide)
NV_ERROR_ENTRY(nvrc_div_error, nv::kErrorComplexDivide)
NV_ERROR_ENTRY(nvdz_div_error, nv::kErrorComplexDivide)

#undef NV_ERROR_ENTRY

// An exponent error that the run-time lets pass.
void nvno_exp_error(void) {}

}  // extern "C"
