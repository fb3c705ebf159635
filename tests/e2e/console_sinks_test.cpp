// The console's bytes do not depend on where standard output goes or on when they leave: a
// pipe and a file (held in windows) and NV_UNBUFFERED_CONSOLE=1 (record by record) give the
// same bytes and exit code, and a report follows the records written before it.
#include <string>

#include "support.h"

namespace {

struct Sink {
  const char* name;
  bool to_file;
  bool unbuffered;
};

struct Input {
  const char* name;
  std::string text;
  int exit_code;
};

nvtest::RunResult run_pairtab(const Input& input, const Sink& sink) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("trial_in.dat"), input.text);
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  options.env["NV_UNBUFFERED_CONSOLE"] =
      sink.unbuffered ? std::optional<std::string>("1") : std::nullopt;
  // Beside the directory, which the run fills with its own files.
  nvtest::TempDir out_dir;
  if (sink.to_file) options.stdout_path = out_dir.file("stdout");
  nvtest::RunResult r = nvtest::run({nvtest::program_under_test()}, options);
  if (sink.to_file) r.out = nvtest::read_file(out_dir.file("stdout")).value_or("");
  return r;
}

// 3000 values: more than a window of console text, and the report after them.
std::string many_values(bool bad_last) {
  std::string text = "3000\r\n";
  for (int i = 1; i <= 3000; ++i) {
    text += (bad_last && i == 3000) ? "1.5x\r\n" : std::to_string(i) + ".25\r\n";
  }
  return text;
}

TEST(ConsoleSinks, SameBytesEverywhereAndTheReportAfterTheRecords) {
  const Sink sinks[] = {{"pipe, unbuffered", false, true},
                        {"pipe", false, false},
                        {"file", true, false},
                        {"file, unbuffered", true, true}};
  const Input inputs[] = {{"three values", "3\r\n1.5\r\n-2.0\r\n0.1\r\n", 0},
                          {"many values", many_values(false), 0},
                          {"a bad last value", many_values(true), 4},
                          {"an end of file", "4\r\n1\r\n2\r\n", 4}};
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    const nvtest::RunResult first = run_pairtab(input, sinks[0]);
    EXPECT_EQ(input.exit_code, first.exit_code);
    if (input.exit_code == 4) {
      // The report comes after the last record that was written, not among the records.
      std::size_t report = first.out.find("Error occurred at line 15");
      ASSERT_NE(std::string::npos, report) << nvtest::escape(first.out);
      EXPECT_EQ(std::string::npos, first.out.find("\r\n           ", report));
    }
    for (const Sink& sink : sinks) {
      SCOPED_TRACE(sink.name);
      const nvtest::RunResult r = run_pairtab(input, sink);
      EXPECT_EQ(first.exit_code, r.exit_code);
      EXPECT_BYTES_EQ(first.out, r.out);
    }
  }
}

}  // namespace
