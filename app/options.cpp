// The program's built-in settings, read once by start-up.
#include "nvrt.h"

extern "C" {
std::int32_t _FLG2RT_ARRAY[16] = {
    0,     // no header on direct-access files: off
    8192,  // default unit buffer size
    1, 4, 8, 0,  // floating-point trap mask parts (invalid, divide by zero, overflow)
    0,
    0,     // association rings of pointers: off
    0,     // standard-conformance checks: off
    1,     // trace-back in error reports: on
    1,     // pause at the end of the run: on
    0, 0, 0, 0, 0,
};
}
