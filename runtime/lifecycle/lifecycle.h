// Start-up, stop and exit: the settings start-up makes and the platform data it records.
#ifndef NV_LIFECYCLE_LIFECYCLE_H
#define NV_LIFECYCLE_LIFECYCLE_H

#include <cstdint>

#include "os/os.h"

namespace nv {

// ---- Settings from the option array ------------------------------------------------------
extern std::int32_t nv_no_head_flag;
extern std::int32_t nv_trap_mask;
extern std::int32_t nv_link_threads_flag;
extern std::int32_t nv_qel_conforming_flag;
extern std::int32_t nv_trace;
extern std::int32_t nv_pause_at_end;
// (nv_default_fcb_buffer_size and nv_buffer_size_default live with the units.)

// ---- Platform data -----------------------------------------------------------------------
using ExitFunc = void (*)(std::int32_t code);
extern ExitFunc nv_exit_func_addr;
extern std::int32_t nv_linked_with_c;
extern std::uint16_t nv_fpu_control_word;
extern std::uint8_t nv_console_app_flag;
extern std::uint8_t nv_console_open_flag;
extern std::uint8_t nv_win32s_flag;
extern std::uintptr_t nv_stackmargin;
extern std::uintptr_t nv_stackbottom;
extern Handle nv_heap_handle;
extern Handle nv_stdin_handle;
extern Handle nv_stdout_handle;
extern const char* _acmdln;
constexpr int kCommandTailSize = 1024;
extern char nv_command_tail[kCommandTailSize];
extern std::int32_t nv_command_tail_length;
extern std::int32_t nv_argc;
extern char** nv_argv;
extern char** _environ_nv;

constexpr std::uint16_t kFpuControlWord = 0x03FF;

// The restricted platform's warning when a console is needed.
constexpr char kNoConsoleText[] = "Console I/O is not supported under Win32s";
constexpr char kNoConsoleCaption[] = "ERROR";
constexpr std::uint32_t kNoConsoleStyle = 0x10010;  // stop icon, foreground, OK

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
// The console's presence, made when there is none (1 when there is one); the restricted
// platform is warned that it has none.
std::int32_t nv_ensure_console_open();
const char* nv_init_command_line();
void _atexit(void (*routine)());

// The settings of the application's option array: buffer size 8192, trace-back and pause on.
extern const std::int32_t kStandardOptions[16];
// Start-up's preparation without a program module or application: for tools, benchmarks and
// tests that drive the run-time themselves. Runs once per process (a second control-word load
// would apply the trap mask).
void nv_prepare_runtime(const std::int32_t* options);

// ---- Stop --------------------------------------------------------------------------------
void nv_main_error(const void* call_site, const void* frame, std::int32_t extra);

}  // namespace nv

#endif
