// What a run must show when one platform call of a clean run fails: the status each call
// gives is pinned in a table (expect.cpp); which bytes got out comes from the clean run's log.
#ifndef NV_TESTS_FAULTS_EXPECT_H
#define NV_TESTS_FAULTS_EXPECT_H

#include <cstddef>
#include <optional>
#include <string>

#include "fault_run.h"

namespace faults {

// The report of one failure.
struct Failure {
  int error = 0;
  std::string file;  // FILE= and UNIT= parts, when the status asks for them
  std::string unit;
  std::int32_t line = 0;  // 0: no line part
  bool trace = true;      // the trace-back follows
};

struct Expected {
  int exit_code = 0;
  std::string console;  // everything before the report, or the whole output at exit 0
  std::optional<Failure> report;
  std::optional<std::string> trial_out;
  std::string why;  // which call failed and what that means, for failure messages
};

struct Reference {
  FaultRun run;  // the run without the failure
  std::optional<std::string> old_output;
};

// The n-th call of the reference's log fails once (index into run.calls). With
// heap_from_here, that heap chunk and every later one is refused.
Expected expect_failure(const Reference& ref, std::size_t index, bool heap_from_here = false);
// The outcome of the reference itself.
Expected expect_clean(const Reference& ref);

// Checks everything a run shows against the expectation; the report's text exactly, only
// its record and position numbers as any digits.
void check_run(const FaultRun& run, const Expected& expected);

}  // namespace faults

#endif
