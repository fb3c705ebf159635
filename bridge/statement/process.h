// The program's pauses and its ways out besides STOP and its END, for both adapters: PAUSE,
// ABORT, other processes, and an exit made by code that is not the run-time's.
#ifndef NV_BRIDGE_STATEMENT_PROCESS_H
#define NV_BRIDGE_STATEMENT_PROCESS_H

#include <cstdint>

namespace nvbridge {

// PAUSE with the code's text (none: length 0): the run-time's pause, then the program goes on.
void pause(const char* code, std::int64_t length);
// PAUSE with a number: its decimal digits are the code's text.
void pause_numeric(std::int32_t code);
// Before another process may look at the program's files or console: every unit's buffer
// written out, the console's open line ended.
void flush_units();
// ABORT: what was written reaches its files, then the process ends by the abort signal, as
// it does under the compilers' own libraries.
[[noreturn]] void abort_program();
// From start-up on, exit() run by code other than the run-time's: with code 0 it is the main
// program's END (units closed, the pause, exit code 0); with any other code (a C routine's
// exit, another library's failure) the units are closed and the exit code stays.
void hook_process_exit();

}  // namespace nvbridge

#endif
