// The program's built-in settings, read once by start-up.
#include "nvrt.h"

extern "C" {
std::int32_t _FLG2RT_ARRAY[16] = {
    0,     // direct-access files without a header record: off
    8192,  // default unit buffer size
    1,     // floating-point trap mask: invalid operation,
    4,     //   division by zero,
    8,     //   overflow
    0,     //   (none)
    0,     // (unused)
    0,     // association rings of pointers: off
    0,     // standard-conformance checks: off
    1,     // trace-back in error reports: on
    1,     // pause at the end of the run: on
    0,     // decimal conversions: the legacy's (kNvDecimalLegacy)
    0,     // (unused from here on)
    0,    0, 0,
};
}
