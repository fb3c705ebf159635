// The nvfmt command as a subprocess: formatted and list-directed WRITEs, READs from standard
// input, its usage, and its two error exits.
#include <string>
#include <vector>

#include "support.h"

namespace {

// nvfmt in a fresh directory that holds the error file, so that reports carry their texts.
nvtest::RunResult nvfmt(const std::vector<std::string>& args, const std::string& input = "",
                        bool close_stdin = false) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  std::vector<std::string> argv = {nvtest::bin_path("nvfmt")};
  argv.insert(argv.end(), args.begin(), args.end());
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  if (!input.empty()) options.stdin_bytes = input;
  options.close_stdin = close_stdin;
  return nvtest::run(argv, options);
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  std::string out;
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
             "7\n0.100000001 0x3DCCCCCD\nT\n"},
        Case{"ValueForms",
             {"(3F6.1, I3, 2L2, F8.1)", "r8:1.5e1", "r8:-.5", "r8:2.d0", "i4:+7", "l4:.true.",
              "l4:f", "r8:1.5+3"},
             "",
             "  15.0  -0.5   2.0  7 T F  1500.0\n"},
        // Trailing blanks are dropped unless --blanks keeps each record as far as it was
        // written; blanks a move passed over at the record's end were never written.
        Case{"TrailingBlanksDropped", {"(G10.3)", "r8:12.3"}, "", "  12.3\n"},
        Case{"BlanksKept", {"--blanks", "(G10.3)", "r8:12.3"}, "", "  12.3    \n"},
        Case{"BlanksKeptInEveryRecord",
             {"--blanks", "(I3, A2, 5X / 2X, A, T1, A, 2X / A)", "i4:1", "c: ", "c:ab ", "c:z",
              "c:"},
             "",
             "  1  \nz ab \n\n"},
        // A CR LF inside a value hides where the records end: trimmed as without --blanks.
        Case{"BlanksUnmeasurable", {"--blanks", "(A, A2)", "c:a\r\nb", "c: "}, "", "a\r\nb\n"},
        Case{"BlanksKeptListDirected", {"--blanks", "*", "i4:3", "c:x "}, "", "           3x \n"},
        // Every record the WRITE reached is shown, whatever its first byte.
        Case{"RecordStartingWithByte1",
             {"(A4, '|' / I3)", "i4:538976257", "i4:7"},
             "",
             "\x01   |\n  7\n"},
        Case{"EmptyRecordsReached", {"(I3, 2/)", "i4:1"}, "", "  1\n\n\n"},
        // A record is as long as the WRITE makes it, beyond 4,096 and 65,535 characters.
        Case{"LongRecord",
             {"(A, 2(40000X), 'z')", "c:a"},
             "",
             "a" + std::string(80000, ' ') + "z\n"},
        Case{"LongRecordBlanksKept",
             {"--blanks", "(A, 2(40000X), 'z', 3X / I2)", "c:a", "i4:5"},
             "",
             "a" + std::string(80000, ' ') + "z\n 5\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nvfmt, HelpIsTheUsage) {
  auto r = nvfmt({"--help"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(0u, r.out.find("usage: nvfmt")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("--blanks")) << r.out;
  EXPECT_EQ("", r.err);
}

// A run-time failure is the run-time's report, with the error file's text, and exit code 4;
// nvfmt names the item of the command line it came from.
struct Failure {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  const char* report;  // part of the run-time's report
  const char* place;   // part of nvfmt's own line
};

void PrintTo(const Failure& c, std::ostream* os) {
  *os << c.name;
}

class ReportsRuntimeFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(ReportsRuntimeFailure, NamingTheItem) {
  auto r = nvfmt(GetParam().args, GetParam().input);
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos, r.out.find(GetParam().report)) << r.out;
  EXPECT_NE(std::string::npos, r.err.find(GetParam().place)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportsRuntimeFailure,
    ::testing::Values(
        Failure{"NoDataDescriptor", {"('x')", "i4:1"}, "", "no data descriptor", "item 1, 'i4:1'"},
        Failure{"SecondItemOfTheWrongType",
                {"(I3)", "i4:1", "c:x"},
                "",
                "cannot be used with this conversion",
                "item 2, 'c:x'"},
        Failure{"ValueOutOfRange",
                {"(I4)", "i4:1", "i1:300"},
                "",
                "out of range",
                "the value of item 2, 'i1:300'"},
        Failure{
            "AtTheEnd", {"(I3, 256/)", "i4:1"}, "", "FILE=<INTERNAL>", "the end of the statement"},
        Failure{"ReadItem", {"--read", "(I3)", "i4"}, "1x2\r\n", "Number expected", "item 1, 'i4'"},
        Failure{"ReadPastTheInput",
                {"--read", "(I3)", "i4", "r8"},
                "  1\r\n",
                "End of file",
                "item 2, 'r8'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A READ whose begin call fails (standard input closed) says so, not "the end".
TEST(Nvfmt, BeginCallFailureNamedAsSuch) {
  auto r = nvfmt({"--read", "(I3)", "i4"}, "", true);
  EXPECT_EQ(4, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("failed at the beginning of the statement")) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("cannot be opened")) << r.out;
}

// Nesting far past the run-time's nine levels is the run-time's nesting error, as ten levels
// are, however deep it goes.
TEST(Nvfmt, DeepNestingIsTheNestingError) {
  const std::size_t depth = 40000;
  auto r = nvfmt({"(" + std::string(depth, '(') + "I1" + std::string(depth, ')') + ")", "i4:1"});
  EXPECT_EQ(4, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("nested more than 9 deep")) << r.out;
}

struct BadLine {
  const char* name;
  std::vector<std::string> args;
  const char* names = "";  // what the reason names
};

void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

class RefusesCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(RefusesCommandLine, WithUsage) {
  auto r = nvfmt(GetParam().args);
  EXPECT_EQ(2, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("usage: nvfmt")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find(GetParam().names)) << r.err;
  EXPECT_EQ("", r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesCommandLine,
    ::testing::Values(BadLine{"Nothing", {}}, BadLine{"BadFormat", {"(I5", "i4:1"}},
                      BadLine{"UnknownItemType", {"(I5)", "x4:1"}},
                      BadLine{"ItemWithoutValue", {"(I5)", "i4"}},
                      BadLine{"ReadWithoutFormat", {"--read"}},
                      BadLine{"UnknownReadType", {"--read", "(I5)", "q"}},
                      BadLine{"UnknownOption", {"--blank", "(I5)"}},
                      BadLine{"BlanksWithRead", {"--read", "--blanks", "(I5)"}},
                      // A value is taken whole or not at all.
                      BadLine{"RealWithComma", {"(F5.1)", "r8:1,5"}, "'r8:1,5'"},
                      BadLine{"IntegerWithLetter", {"(I3)", "i4:12x"}, "'i4:12x'"},
                      BadLine{"IntegerWithFraction", {"(I3)", "i4:1.5"}, "'i4:1.5'"},
                      BadLine{"IntegerEmpty", {"(I3)", "i2:"}, "'i2:'"},
                      BadLine{"TwoSigns", {"(I3)", "i4:+-1"}, "'i4:+-1'"},
                      BadLine{"RealWithBlank", {"(F5.1)", "i4:1", "r4:1 5"}, "'r4:1 5'"},
                      BadLine{"RealExponentWithoutDigits", {"(F5.1)", "r8:1e"}, "'r8:1e'"},
                      BadLine{"RealPointOnly", {"(F5.1)", "r8:."}, "'r8:.'"},
                      BadLine{"LogicalOtherWord", {"(L2)", "l4:Fine"}, "'l4:Fine'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
