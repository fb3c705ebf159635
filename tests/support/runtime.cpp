/*
 * Hands the standard options to nv_prepare_runtime, sparing tests the lifecycle header.
 */
#include "runtime.h"

#include "lifecycle/lifecycle.h"

namespace nvtest {

void start_runtime() {
  nv::nv_prepare_runtime(nv::kStandardOptions);
}

}  // namespace nvtest
