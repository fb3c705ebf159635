// Puts the run-time into the state start-up leaves it in (settings from the application's
// option array, console flags, standard handles, the floating-point control word), without
// calling the application. Tests call it first.
#ifndef NV_TESTS_RUNTIME_H
#define NV_TESTS_RUNTIME_H

namespace nvtest {
void start_runtime();
}

#endif
