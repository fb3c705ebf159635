/*
 * Runs the hooked program once in its own temporary directory and sorts its standard error into
 * parsed calls, the exit mark and stray text. The scenario's files must be in place before the
 * launch, and the output file is read back after it. The remaining functions build inputs and undo
 * the report's line breaks.
 */
#include "fault_run.h"

#include <sstream>

namespace faults {
namespace {

bool parse_call(const std::string& line, Call* c) {
  std::istringstream in(line);
  std::string word, status;
  if (!(in >> word) || word != "call") return false;
  in >> c->kind >> c->n >> status;
  c->failed = status == "FAIL";
  while (in >> word) {
    // Splits at the first '=', so a value may itself contain one; a key not listed below is
    // skipped.
    auto eq = word.find('=');
    if (eq == std::string::npos) return false;
    std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "line")
      c->line = std::stoi(value);
    else if (key == "unit")
      c->unit = std::stoi(value);
    else if (key == "fd")
      c->fd = std::stoi(value);
    else if (key == "count")
      c->count = static_cast<std::uint32_t>(std::stoul(value));
    else if (key == "name")
      c->name = value;  // names here hold no blanks
  }
  return true;
}

}  // namespace

FaultRun run_faulted(const Scenario& s) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), s.input);
  if (s.old_output) nvtest::write_file(dir.file("trial_out.dat"), *s.old_output);
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  // With nothing to find on the PATH, the error file comes from the copy in the working directory
  // or from beside the program.
  options.env["PATH"] = "/nonexistent";
  options.env["NV_FAULT_LOG"] = "1";
  // The expected ends follow the calls one by one, and the console's records are calls of
  // their own only when each leaves as it ends.
  options.env["NV_UNBUFFERED_CONSOLE"] = "1";
  options.env["NV_FAULT"] = s.fault.empty() ? std::nullopt : std::optional<std::string>(s.fault);
  FaultRun r;
  r.result = nvtest::run({nvtest::bin_path("pairtab_faults")}, options);
  std::istringstream err(r.result.err);
  std::string line;
  while (std::getline(err, line)) {
    Call c;
    if (parse_call(line, &c)) {
      r.calls.push_back(c);
      // A call logged after an exit line clears the mark, so it stays true only if no call follows
      // the exit.
      r.exited_through_runtime = false;
    } else if (line.rfind("exit ", 0) == 0) {
      r.exited_through_runtime = true;
    } else {
      r.stray_err += line + "\n";
    }
  }
  r.trial_out = nvtest::read_file(dir.file("trial_out.dat"));
  return r;
}

std::string example_input() {
  auto bytes = nvtest::read_file(nvtest::source_path("examples/trial_in.dat"));
  return bytes.value_or("");
}

std::string long_input(int count) {
  std::string s = std::to_string(count) + "\r\n";
  // A count of 2 gives "2\r\n1.25\r\n2.25\r\n".
  for (int i = 1; i <= count; ++i) s += std::to_string(i) + ".25\r\n";
  return s;
}

std::string joined(const std::string& report) {
  std::string out;
  for (std::size_t i = 0; i < report.size(); ++i) {
    // Only a full CR LF pair is dropped, so "disk \r\nfull" becomes "disk full"; a lone CR or LF
    // stays.
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += report[i];
  }
  return out;
}

}  // namespace faults
