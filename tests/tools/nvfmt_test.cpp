// The nvfmt command as a subprocess: formatted and list-directed WRITEs, READs from standard
// input, and its two error exits.
#include <string>
#include <vector>

#include "support.h"

namespace {

// nvfmt in a fresh directory that holds the error file, so that reports carry their texts.
nvtest::RunResult nvfmt(const std::vector<std::string>& args, const std::string& input = "") {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  std::vector<std::string> argv = {nvtest::bin_path("nvfmt")};
  argv.insert(argv.end(), args.begin(), args.end());
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  if (!input.empty()) options.stdin_bytes = input;
  return nvtest::run(argv, options);
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  const char* out;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Shows : public ::testing::TestWithParam<Case> {};

TEST_P(Shows, WhatTheFormatDoes) {
  auto r = nvfmt(GetParam().args, GetParam().input);
  EXPECT_EQ(0, r.exit_code) << r.out << r.err;
  EXPECT_BYTES_EQ(GetParam().out, r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shows,
    ::testing::Values(
        Case{"Exponent", {"(E10.3)", "r8:1.5"}, "", " 0.150E+01\n"},
        Case{"SeveralItems", {"(I3, 2X, A, L2)", "i4:-7", "c:ab", "l4:T"}, "", " -7  ab T\n"},
        Case{"Records", {"(I2 / 'x', I1)", "i4:12", "i2:3"}, "", "12\nx3\n"},
        Case{"Reversion", {"(2I2)", "i4:1", "i4:2", "i4:3"}, "", " 1 2\n 3\n"},
        Case{"SingleReal", {"(F8.3)", "r4:0.1"}, "", "   0.100\n"},
        Case{"Byte", {"(Z2)", "i1:-1"}, "", "FF\n"},
        Case{"ListDirected", {"*", "i4:3", "r8:0.1"}, "", "           3   0.100000000000000\n"},
        Case{"ListDirectedSplitsAt80",
             {"*", "r8:1", "r8:2", "r8:3", "r8:4"},
             "",
             "    1.00000000000000         2.00000000000000         3.00000000000000\n"
             "    4.00000000000000\n"},
        Case{"ReadFormatted",
             {"--read", "(I3, F5.1, A4)", "i4", "r8", "c4"},
             " 42  2.5 xyz\r\n",
             "42\n2.5 0x4004000000000000\n' xyz'\n"},
        Case{"ReadListDirected",
             {"--read", "*", "i2", "r4", "l4"},
             "7, 0.1 .true.\r\n",
             "7\n0.100000001 0x3DCCCCCD\nT\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run-time failure is the run-time's report, with the error file's text, and exit code 4.
TEST(Nvfmt, RuntimeFailureReports) {
  auto r = nvfmt({"('x')", "i4:1"});
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos, r.out.find("no data descriptor")) << r.out;

  r = nvfmt({"(I3)", "i4:12x"});  // the value itself is read by the run-time
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos, r.out.find("must be followed by")) << r.out;

  r = nvfmt({"--read", "(I3)", "i4"}, "1x2\r\n");
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos, r.out.find("Number expected")) << r.out;
}

struct BadLine {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

class RefusesCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(RefusesCommandLine, WithUsage) {
  auto r = nvfmt(GetParam().args);
  EXPECT_EQ(2, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("usage: nvfmt")) << r.err;
  EXPECT_EQ("", r.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusesCommandLine,
                         ::testing::Values(BadLine{"Nothing", {}},
                                           BadLine{"BadFormat", {"(I5", "i4:1"}},
                                           BadLine{"UnknownItemType", {"(I5)", "x4:1"}},
                                           BadLine{"ItemWithoutValue", {"(I5)", "i4"}},
                                           BadLine{"ReadWithoutFormat", {"--read"}},
                                           BadLine{"UnknownReadType", {"--read", "(I5)", "q"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
