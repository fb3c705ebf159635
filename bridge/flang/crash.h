// flang's own run-time, stopping the program for a failure of its own statements, through the
// run-time's reports.
#ifndef NV_BRIDGE_FLANG_CRASH_H
#define NV_BRIDGE_FLANG_CRASH_H

namespace nvbridge::fl {

// Called once at the program's start: flang's terminator then reports through the run-time.
void take_flang_crashes();

}  // namespace nvbridge::fl

#endif
