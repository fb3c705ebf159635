// NAMELIST through both bridges: programs/namelist.f90 writes a group of every covered type
// and kind to the console, a file and an internal file, reads them back, reads the table of
// hand-written groups in programs/namelist_cases.nml and shows the statuses of the failures;
// the gfortran and the flang build give the bytes of programs/namelist_expected.txt.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

// "bridge_" is nvgfortran's build, "flang_" nvflang's.
class Namelist : public ::testing::TestWithParam<const char*> {};

TEST_P(Namelist, WrittenReadBackAndReadFromHandWrittenGroups) {
  const std::string program = std::string(GetParam()) + "namelist";
#ifndef NV_HAVE_FLANG
  if (program.rfind("flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  const auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  const auto cases =
      nvtest::read_file(nvtest::source_path("tests/bridge/programs/namelist_cases.nml"));
  const auto expected =
      nvtest::read_file(nvtest::source_path("tests/bridge/programs/namelist_expected.txt"));
  ASSERT_TRUE(eer.has_value() && cases.has_value() && expected.has_value());
  nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::write_file(dir.file("cases.nml"), *cases);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  const auto r = nvtest::run({nvtest::bin_path(program)}, options);
  EXPECT_EQ(0, r.exit_code) << r.err;
  EXPECT_BYTES_EQ(*expected, r.out);
  // The file's unit has DELIM='QUOTE' and no carriage control: records from column 1.
  const std::string file = nvtest::read_file(dir.file("out.nml")).value_or("");
  EXPECT_EQ(0u, file.find("&G\r\nI1=   -7\r\nI2=    300\r\n")) << nvtest::escape(file);
  EXPECT_NE(std::string::npos, file.find("\r\nS=\"it's a\"\r\nC=\"ab \" \"\"\"q'\"\r\n"))
      << nvtest::escape(file);
}

INSTANTIATE_TEST_SUITE_P(
    Compilers, Namelist, ::testing::Values("bridge_", "flang_"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).size() - 1);
    });

}  // namespace
