// A second platform call fails while the report of a first failure is being made (finding
// and reading the error file, reading the program for the trace-back, writing the report):
// the run still ends with exit code 4 after the pause, and nothing that got out before the
// report is lost.
#include <string>
#include <vector>

#include "expect.h"
#include "fault_run.h"

namespace faults {
namespace {

const std::string kCannotOpen = "Cannot open error file \"NORVA.EER\", error # 125";
const std::string kNoteLead = "The error messages need the file norva.eer; it was looked for in ";

TEST(FaultsDuringTheReport, EachCallOfTheReportFailsInTurn) {
  Reference ref;
  ref.old_output = "old\r\n";
  ref.run = run_faulted({example_input(), ref.old_output, ""});
  // The first failure: the write-out of "trial_out.dat" at its CLOSE.
  std::size_t first = ref.run.calls.size();
  for (std::size_t i = 0; i < ref.run.calls.size(); ++i) {
    const Call& c = ref.run.calls[i];
    if (c.kind == "write" && c.name == "trial_out.dat") first = i;
  }
  ASSERT_LT(first, ref.run.calls.size());
  const std::string primary = "write:" + std::to_string(ref.run.calls[first].n);
  Expected before = expect_failure(ref, first);
  FaultRun reported = run_faulted({example_input(), ref.old_output, primary});
  check_run(reported, before);

  // The calls after the first failure. The error file and the program are read record by
  // record, a hundred calls alike: of each kind on each file the first three and the last.
  std::size_t failed_at = 0;
  for (std::size_t i = 0; i < reported.calls.size(); ++i) {
    if (reported.calls[i].failed) failed_at = i;
  }
  auto alike = [](const Call& a, const Call& b) { return a.kind == b.kind && a.name == b.name; };
  std::vector<Call> chosen;
  for (std::size_t i = failed_at + 1; i < reported.calls.size(); ++i) {
    const Call& c = reported.calls[i];
    if (c.kind == "short") continue;  // the same write call as the entry before it
    int earlier = 0;
    bool later = false;
    for (std::size_t j = failed_at + 1; j < reported.calls.size(); ++j) {
      if (!alike(reported.calls[j], c)) continue;
      if (j < i) ++earlier;
      if (j > i) later = true;
    }
    if (earlier < 3 || !later) chosen.push_back(c);
  }
  bool report_written = false, error_file_opened = false;
  std::uint32_t first_error_file_open = 0;
  int runs = 0;
  for (const Call& c : chosen) {
    std::string fault = primary + "," + c.kind + ":" + std::to_string(c.n);
    SCOPED_TRACE("NV_FAULT=" + fault + " (" + c.name + ")");
    FaultRun r = run_faulted({example_input(), ref.old_output, fault});
    ++runs;
    EXPECT_EQ(r.result.signal, 0);
    EXPECT_EQ(r.result.exit_code, 4);
    EXPECT_TRUE(r.exited_through_runtime);
    EXPECT_EQ(r.stray_err, "");
    EXPECT_EQ(r.trial_out, before.trial_out);
    const std::string& out = r.result.out;
    // The stop ends the console's last line first; when that write fails the line stays open.
    std::string console = before.console;
    if (c.kind == "write" && c.name == "STDOUT") console.resize(console.size() - 2);
    ASSERT_GE(out.size(), console.size());
    EXPECT_BYTES_EQ(console, out.substr(0, console.size()));
    bool report_write = c.kind == "write" && c.fd == 1 && c.name != "-" && c.name != "STDOUT";
    if (report_write && !report_written) {
      // The report itself is lost; the pause still follows.
      EXPECT_BYTES_EQ(before.console + kPause, out);
      report_written = true;
    } else if (c.kind == "write" && c.name == "-") {
      EXPECT_LT(out.size(), reported.result.out.size()) << "a pause write that failed got out";
    } else {
      ASSERT_GE(out.size(), before.console.size() + kPause.size());
      EXPECT_BYTES_EQ(kPause, out.substr(out.size() - kPause.size()));
    }
    if (c.kind == "open" && !error_file_opened) {
      // The error file in the working directory cannot be opened, and the PATH has none: the
      // one beside the program gives the same report.
      EXPECT_BYTES_EQ(reported.result.out, out);
      error_file_opened = true;
      first_error_file_open = c.n;
    }
  }
  EXPECT_TRUE(report_written);
  EXPECT_TRUE(error_file_opened);
  EXPECT_GT(runs, 10);

  // No error file can be opened anywhere: the console gets the fixed line, standard error
  // one line of our own.
  FaultRun none = run_faulted({example_input(), ref.old_output,
                               primary + ",open:" + std::to_string(first_error_file_open) + "+"});
  EXPECT_EQ(none.result.exit_code, 4);
  std::string report = joined(none.result.out.substr(before.console.size()));
  EXPECT_EQ(report.substr(0, kCannotOpen.size()), kCannotOpen) << nvtest::escape(report);
  EXPECT_EQ(none.stray_err.rfind(kNoteLead, 0), 0u) << none.stray_err;
  EXPECT_EQ(none.stray_err.find('\n'), none.stray_err.size() - 1) << none.stray_err;
}

}  // namespace
}  // namespace faults
