// Every platform call of a run fails in turn, one run per call: each run must end with the
// status the run-time specifies for that call (or as a clean run when the failure is not
// examined), never crash, show the closing pause, and keep every byte that got out before.
#include <string>
#include <vector>

#include "expect.h"
#include "fault_run.h"

namespace faults {
namespace {

// Longer than the new output: a REPLACE that could not delete it must still leave none of it.
std::string old_output() {
  std::string s;
  for (int i = 0; i < 12; ++i) s += "old contents of trial_out.dat that must not survive\r\n";
  return s;
}

struct Fixture {
  const char* name;
  std::string input;
  bool output_calls_only;  // sweep only the calls on "trial_out.dat"
};

struct SweepCase {
  Fixture fixture;
  const char* kind;
};

Reference reference(const std::string& input, const std::string& fault = "") {
  Reference ref;
  ref.old_output = old_output();
  ref.run = run_faulted({input, ref.old_output, fault});
  return ref;
}

// The call that failed in a run, if any.
const Call* failed_call(const FaultRun& run) {
  for (const Call& c : run.calls) {
    if (c.failed) return &c;
  }
  return nullptr;
}

// The run failed the same call, in the same place, as the reference log says.
void expect_same_call(const FaultRun& run, const Call& wanted) {
  const Call* got = failed_call(run);
  ASSERT_NE(got, nullptr) << "no call failed";
  EXPECT_EQ(got->kind, wanted.kind);
  EXPECT_EQ(got->n, wanted.n);
  EXPECT_EQ(got->line, wanted.line);
  EXPECT_EQ(got->unit, wanted.unit);
  EXPECT_EQ(got->name, wanted.name);
}

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << c.fixture.name << " " << c.kind;
}

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, EachFailingCallEndsAsSpecified) {
  const SweepCase& sc = GetParam();
  Reference ref = reference(sc.fixture.input);
  ASSERT_EQ(ref.run.result.exit_code, 0) << nvtest::escape(ref.run.result.out);
  ASSERT_TRUE(ref.run.trial_out.has_value());
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < ref.run.calls.size(); ++i) {
    const Call& c = ref.run.calls[i];
    if (c.kind != sc.kind) continue;
    count = c.n;
    if (sc.fixture.output_calls_only && c.name != "trial_out.dat") continue;
    std::string fault = c.kind + ":" + std::to_string(c.n);
    SCOPED_TRACE("NV_FAULT=" + fault);
    FaultRun run = run_faulted({sc.fixture.input, ref.old_output, fault});
    expect_same_call(run, c);
    check_run(run, expect_failure(ref, i));
  }
  // One past the last call: nothing fails, and the run is the clean one.
  std::string fault = std::string(sc.kind) + ":" + std::to_string(count + 1);
  SCOPED_TRACE("NV_FAULT=" + fault);
  FaultRun run = run_faulted({sc.fixture.input, ref.old_output, fault});
  EXPECT_EQ(failed_call(run), nullptr);
  check_run(run, expect_clean(ref));
}

std::vector<SweepCase> sweep_cases() {
  const Fixture fixtures[] = {
      {"example", example_input(), false},
      // About 10 KB of output: the first window is written while the records are, the rest
      // at the close.
      {"two_windows", long_input(200), true},
  };
  const char* kinds[] = {"heap", "open",     "read",  "write", "short",
                         "seek", "truncate", "close", "delete"};
  std::vector<SweepCase> cases;
  for (const Fixture& f : fixtures) {
    for (const char* k : kinds) cases.push_back({f, k});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Calls, Sweep, ::testing::ValuesIn(sweep_cases()), [](const auto& info) {
  return std::string(info.param.fixture.name) + "_" + info.param.kind;
});

// With the first chunk refused the heap asks for exactly what it needs, so it grows in small
// steps; refusing every chunk from the n-th on makes each later allocation fail in turn.
TEST(HeapRefused, FromEachChunkOnTheAllocationThatNeedsItFails) {
  Reference ref = reference(example_input(), "heap:1");
  Reference clean = reference(example_input());
  ASSERT_EQ(ref.run.result.exit_code, 0);
  EXPECT_BYTES_EQ(clean.run.result.out, ref.run.result.out);
  EXPECT_EQ(ref.run.trial_out, clean.run.trial_out);
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < ref.run.calls.size(); ++i) {
    const Call& c = ref.run.calls[i];
    if (c.kind != "heap") continue;
    count = c.n;
    if (c.n == 1) continue;
    std::string fault = "heap:1,heap:" + std::to_string(c.n) + "+";
    SCOPED_TRACE("NV_FAULT=" + fault);
    check_run(run_faulted({example_input(), ref.old_output, fault}), expect_failure(ref, i, true));
  }
  std::string fault = "heap:1,heap:" + std::to_string(count + 1) + "+";
  SCOPED_TRACE("NV_FAULT=" + fault);
  check_run(run_faulted({example_input(), ref.old_output, fault}), expect_clean(ref));
}

TEST(HeapRefused, ArraysBeyondTheFirstChunkGiveStatus168AtLine12) {
  // 200000 values need 3.2 MB: the heap grows at the ALLOCATE, before any value is read.
  const std::string input = "200000\r\n1\r\n";
  Reference ref = reference(input);
  std::size_t at = ref.run.calls.size();
  for (std::size_t i = 0; i < ref.run.calls.size(); ++i) {
    if (ref.run.calls[i].kind == "heap" && ref.run.calls[i].line == 12) {
      at = i;
      break;
    }
  }
  ASSERT_LT(at, ref.run.calls.size()) << "the ALLOCATE took no chunk";
  std::string fault = "heap:" + std::to_string(ref.run.calls[at].n) + "+";
  Expected e;
  e.exit_code = 4;
  e.console = "\r\nn=      200000\r\n";
  e.report = Failure{168, "", "", 12, true};
  e.trial_out = ref.old_output;
  e.why = "NV_FAULT=" + fault;
  check_run(run_faulted({input, ref.old_output, fault}), e);
}

// REPLACE's delete fails and so does the cut of the old file that the first WRITE makes.
TEST(DoubleFault, OldOutputThatCannotBeCutGivesStatus94AtLine26) {
  Reference ref = reference(example_input());
  Expected e;
  e.exit_code = 4;
  e.console = ref.run.result.out.substr(0, ref.run.result.out.size() - kPause.size() - 2) + "\r\n";
  e.report = Failure{94, "", "", 26, true};
  e.why = "delete:1,truncate:1";
  FaultRun run = run_faulted({example_input(), ref.old_output, "delete:1,truncate:1"});
  // The old file was not deleted and could not be cut: it keeps its bytes.
  e.trial_out = ref.old_output;
  check_run(run, e);
}

}  // namespace
}  // namespace faults
