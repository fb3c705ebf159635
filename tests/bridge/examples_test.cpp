// The programs of examples/bridge/, built through nvgfortran: their console bytes and the bytes
// of every file they write, against the expected files beside each program.
#include <string>
#include <tuple>
#include <vector>

#include "support.h"

namespace {

struct Example {
  const char* name;
  std::vector<std::string> inputs;   // files of the example's folder the program reads
  std::vector<std::string> outputs;  // files it writes, each with its expected bytes
  int exit_code;
};

std::string example_file(const Example& e, const std::string& name) {
  return nvtest::source_path("examples/bridge/" + std::string(e.name) + "/" + name);
}

// Each example through each driver: "example_" is nvgfortran's build, "example_flang_" nvflang's.
class Examples : public ::testing::TestWithParam<std::tuple<Example, const char*>> {};

TEST_P(Examples, ConsoleAndFilesMatchTheExpectedBytes) {
  const Example& e = std::get<0>(GetParam());
  const std::string program = std::string(std::get<1>(GetParam())) + e.name;
#ifndef NV_HAVE_FLANG
  if (program.rfind("example_flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  for (const std::string& in : e.inputs) {
    auto bytes = nvtest::read_file(example_file(e, in));
    ASSERT_TRUE(bytes.has_value()) << in;
    nvtest::write_file(dir.file(in), *bytes);
  }
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path(program)}, options);
  EXPECT_EQ(r.exit_code, e.exit_code);
  auto console = nvtest::read_file(example_file(e, "expected/console.txt"));
  ASSERT_TRUE(console.has_value());
  EXPECT_BYTES_EQ(*console, r.out);
  for (const std::string& out : e.outputs) {
    auto expected = nvtest::read_file(example_file(e, "expected/" + out));
    ASSERT_TRUE(expected.has_value()) << out;
    auto written = nvtest::read_file(dir.file(out));
    ASSERT_TRUE(written.has_value()) << out << " was not written";
    EXPECT_BYTES_EQ(*expected, *written) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Examples,
    ::testing::Combine(::testing::Values(Example{"tables", {}, {"table.txt"}, 0},
                                         Example{"convert", {}, {}, 0},
                                         Example{"direct", {}, {"records.dat"}, 0},
                                         Example{"mixed", {"mixed.dat"}, {}, 0},
                                         Example{"arrays", {}, {"grid.txt"}, 0},
                                         Example{"ledger", {"ledger.txt"}, {"ledger.txt"}, 0},
                                         Example{"tally", {}, {"tally.txt"}, 0}),
                       ::testing::Values("example_", "example_flang_")),
    [](const auto& info) {
      return std::string(std::get<1>(info.param)) + std::get<0>(info.param).name;
    });

}  // namespace
