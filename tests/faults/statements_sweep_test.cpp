// Every platform call that REWIND, BACKSPACE, ENDFILE, FLUSH, INQUIRE and the transfers
// between them make fails in turn, one run per call: the statement that made it reports the
// status the run-time gives that call, every statement before it ends as in a clean run, and
// the program goes on to its normal end without a crash.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace faults {
namespace {

struct Logged {
  std::string kind;
  std::uint32_t n = 0;
  bool failed = false;
  std::int32_t line = 0;
};

struct StatementsRun {
  nvtest::RunResult result;
  std::vector<Logged> calls;
  std::map<std::int32_t, std::int32_t> status;  // by statement line
  bool exited_through_runtime = false;
  std::string stray;
};

StatementsRun run_statements(const std::string& fault, bool far) {
  nvtest::TempDir dir;
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["NV_FAULT_LOG"] = "1";
  if (far) options.env["STATEMENTS_FAR"] = "1";
  options.env["NV_FAULT"] = fault.empty() ? std::nullopt : std::optional<std::string>(fault);
  StatementsRun r;
  r.result = nvtest::run({nvtest::bin_path("statements_faults")}, options);
  std::istringstream err(r.result.err);
  std::string line;
  while (std::getline(err, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "call") {
      Logged c;
      std::string outcome, at;
      in >> c.kind >> c.n >> outcome >> at;
      c.failed = outcome == "FAIL";
      c.line = std::stoi(at.substr(at.find('=') + 1));
      r.calls.push_back(c);
    } else if (word == "stmt") {
      std::int32_t number = 0, status = 0;
      in >> number >> status;
      r.status[number] = status;
    } else if (word == "exit") {
      r.exited_through_runtime = true;
    } else if (word != "answer") {
      r.stray += line + "\n";
    }
  }
  return r;
}

constexpr std::int32_t kCannotOpen = 0x4088;
constexpr std::int32_t kCannotRead = 0x487b;
constexpr std::int32_t kCannotWrite = 0x487c;
constexpr std::int32_t kCannotPosition = 0x4079;
constexpr std::int32_t kCannotCut = 94;
constexpr std::int32_t kCannotClose = 0x407a;
constexpr std::int32_t kNoMemory = 79;

// The status a failed call gives its statement; 0 where the run-time does not examine the
// failure (a refused heap chunk is asked for again, REPLACE's delete is followed by a cut).
std::int32_t status_for(const std::vector<Logged>& calls, std::size_t i) {
  const std::string& kind = calls[i].kind;
  if (kind == "open") return kCannotOpen;
  if (kind == "read") return kCannotRead;
  if (kind == "write" || kind == "short") return kCannotWrite;
  if (kind == "truncate") return kCannotCut;
  if (kind == "close") return kCannotClose;
  if (kind == "seek") {
    // The seek of a cut is the cut's.
    bool cut_follows = i + 1 < calls.size() && calls[i + 1].kind == "truncate" &&
                       calls[i + 1].line == calls[i].line;
    return cut_follows ? kCannotCut : kCannotPosition;
  }
  if (kind == "heap") return kNoMemory;
  return 0;
}

bool may_be_ignored(const std::string& kind) {
  return kind == "heap" || kind == "delete";
}

// The small file from its start, or records past 5 GiB in a sparse file; each with the lines
// of the statements that must reach the platform.
struct Program {
  const char* name;
  bool far;
  std::vector<std::int32_t> lines_called;
};

void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name;
}

class StatementsSweep : public testing::TestWithParam<Program> {};

TEST_P(StatementsSweep, EachFailingCallFailsItsStatementOnly) {
  const Program& program = GetParam();
  StatementsRun clean = run_statements("", program.far);
  ASSERT_EQ(0, clean.result.exit_code) << clean.result.err;
  ASSERT_TRUE(clean.exited_through_runtime);
  ASSERT_EQ("", clean.stray);
  for (const auto& [line, status] : clean.status) EXPECT_EQ(0, status) << "line " << line;
  std::set<std::int32_t> lines_called;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const Logged& c = clean.calls[i];
    if (c.line == 0) continue;  // start-up, swept with the program's own runs
    lines_called.insert(c.line);
    std::string fault = c.kind + ":" + std::to_string(c.n);
    SCOPED_TRACE("NV_FAULT=" + fault + " at line " + std::to_string(c.line));
    StatementsRun run = run_statements(fault, program.far);
    EXPECT_EQ(0, run.result.exit_code) << run.result.err;
    EXPECT_EQ(0, run.result.signal);
    EXPECT_TRUE(run.exited_through_runtime);
    EXPECT_EQ("", run.stray);
    bool failed_here = false;
    for (const Logged& got : run.calls) {
      if (got.failed) {
        failed_here = got.kind == c.kind && got.n == c.n && got.line == c.line;
        break;
      }
    }
    EXPECT_TRUE(failed_here);
    for (const auto& [line, status] : clean.status) {
      if (line < c.line) {
        EXPECT_EQ(status, run.status[line]) << "line " << line;
      }
    }
    std::int32_t got = run.status[c.line];
    std::int32_t wanted = status_for(clean.calls, i);
    if (!(may_be_ignored(c.kind) && got == 0)) {
      EXPECT_EQ(wanted, got) << "line " << c.line;
    }
  }
  for (std::int32_t line : program.lines_called) EXPECT_EQ(1u, lines_called.count(line)) << line;
}

// BACKSPACE after a READ and after the end of file, ENDFILE and FLUSH reach the platform (REWIND
// needs no call on a written-out window); far on, so does each BACKSPACE after the WRITEs.
INSTANTIATE_TEST_SUITE_P(Programs, StatementsSweep,
                         testing::Values(Program{"small", false, {9, 11, 14, 5}},
                                         Program{"far", true, {6, 7, 8, 11, 13, 15, 5}}),
                         [](const testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace faults
