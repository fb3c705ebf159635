// The libFuzzer entry of one target, chosen when the target is built.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NV_FUZZ_BODY(data, size);
  return 0;
}
