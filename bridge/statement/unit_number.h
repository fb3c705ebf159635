// A program's unit number as the run-time takes it. The run-time's own codes for the console
// (and any other number outside 0..32767) are no unit of the program's: they become a number
// the run-time refuses with error 114, as it refuses every number out of range. The console
// is reached through * (units 5 and 6) and standard error through unit 0.
#ifndef NV_BRIDGE_STATEMENT_UNIT_NUMBER_H
#define NV_BRIDGE_STATEMENT_UNIT_NUMBER_H

#include <cstdint>

namespace nvbridge {

constexpr std::int32_t kLowestUnit = 0;
constexpr std::int32_t kHighestUnit = 32767;
constexpr std::int32_t kNoUnit = -1;  // out of range for the run-time, and no console code

inline std::int32_t runtime_unit(std::int32_t unit) {
  return unit >= kLowestUnit && unit <= kHighestUnit ? unit : kNoUnit;
}

}  // namespace nvbridge

#endif
