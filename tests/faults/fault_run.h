// Runs the fault-hook build of the program in a fresh directory and reads back what it did:
// console bytes, "trial_out.dat", and the log of every platform call it made.
#ifndef NV_TESTS_FAULTS_FAULT_RUN_H
#define NV_TESTS_FAULTS_FAULT_RUN_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace faults {

// One platform call as the hook logs it. unit is 0 when no unit was current; fd and count
// are known for writes only (fd -1 otherwise).
struct Call {
  std::string kind;
  std::uint32_t n = 0;  // the call's number among calls of its kind
  bool failed = false;
  std::int32_t line = 0;
  std::int32_t unit = 0;
  int fd = -1;
  std::uint32_t count = 0;
  std::string name;
};

struct Scenario {
  std::string input;                      // "trial_in.dat"
  std::optional<std::string> old_output;  // "trial_out.dat" before the run
  std::string fault;                      // NV_FAULT; empty: none
};

struct FaultRun {
  nvtest::RunResult result;
  std::vector<Call> calls;
  std::string stray_err;                // standard error less the hook's log: must stay empty
  bool exited_through_runtime = false;  // the log ends with the run-time's exit
  std::optional<std::string> trial_out;
};

FaultRun run_faulted(const Scenario& s);

std::string example_input();
// An input whose output needs two windows of "trial_out.dat": count values.
std::string long_input(int count);

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// The report's text with every line break taken out (the report breaks lines at blanks and
// keeps the blank, so the joined text is the message as composed).
std::string joined(const std::string& report);

}  // namespace faults

#endif
