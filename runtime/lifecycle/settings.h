// What start-up records for the other folders to read: the settings of the option array and
// the platform data. Start-up (startup.cpp) defines them. The units, the errors and the
// storage include this header alone from lifecycle/, never lifecycle.h, which sits above them.
#ifndef NV_LIFECYCLE_SETTINGS_H
#define NV_LIFECYCLE_SETTINGS_H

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

}  // namespace nv

#endif
