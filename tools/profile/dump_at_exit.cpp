// Linked only into the instrumented program of a profile-training build: the run-time ends the
// process without exit handlers, so the profile is written just before it does.
#include <cstdint>

extern "C" {
void __gcov_dump(void);
[[noreturn]] void __real__ZN2nv15os_exit_processEi(std::int32_t code);

[[noreturn]] void __wrap__ZN2nv15os_exit_processEi(std::int32_t code) {
  __gcov_dump();
  __real__ZN2nv15os_exit_processEi(code);
}
}
