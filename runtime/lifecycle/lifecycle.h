// Start-up, stop and exit. The settings start-up makes and the platform data it records are
// in settings.h, which the lower folders read.
#ifndef NV_LIFECYCLE_LIFECYCLE_H
#define NV_LIFECYCLE_LIFECYCLE_H

#include <cstdint>

#include "lifecycle/settings.h"
#include "os/os.h"

namespace nv {

constexpr std::uint16_t kFpuControlWord = 0x03FF;

// ---- Start-up ----------------------------------------------------------------------------
void nv_initialize(std::int32_t console);
void nv_init_win();
void nv_init_fpu();
void nv_setup_flg2rt(const std::int32_t* options);
// The decimal conversions of a run: the program's option (slot kNvOptionDecimal), unless the
// value of NV_DECIMAL (null or empty: not set) names one; another value is noted on standard
// error and ignored.
std::int32_t decimal_setting(std::int32_t program, const char* environment);
// The option value of a setting a driver recorded as text (null: none recorded).
std::int32_t decimal_option(const char* recorded);
void nv_set_stackmargin(std::uintptr_t margin);
std::int32_t nv_console_main(std::int32_t argc, char** argv, char** environment);
const char* nv_init_command_line();
void _atexit(void (*routine)());

// The settings of the application's option array: buffer size 8192, trace-back and pause on.
extern const std::int32_t kStandardOptions[16];
// Start-up's preparation without a program module or application: for tools, benchmarks and
// tests that drive the run-time themselves. Runs once per process (a second control-word load
// would apply the trap mask).
void nv_prepare_runtime(const std::int32_t* options);

}  // namespace nv

#endif
