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

// gfortran describes a derived-type object by its components, "object%component": a scalar's
// are read and written as objects of their own; an array of derived type is refused.
TEST(NamelistComponents, ScalarComponentsThroughGfortran) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("pt.f90"),
                     "program pt\n"
                     "  type point\n    real :: x = 1.5\n    integer :: k(2) = [1, 2]\n"
                     "  end type\n"
                     "  type(point) :: p\n  type(point) :: many(2)\n  integer :: choice\n"
                     "  namelist /g/ p\n  namelist /h/ many\n"
                     "  read(*,*) choice\n"
                     "  if (choice == 1) write(*, nml=h)\n"
                     "  open(3, file='in.nml', status='old')\n"
                     "  read(3, nml=g)\n  write(*, nml=g)\n"
                     "end program pt\n");
  nvtest::write_file(dir.file("in.nml"), "&g p%x=2.5 p%k(2)=7 /\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  const auto built = nvtest::run({nvtest::bin_path("nvgfortran"), "pt.f90", "-o", "pt"}, options);
  ASSERT_EQ(0, built.exit_code) << built.err;
  options.env["PATH"] = "/nonexistent";
  options.stdin_bytes = "0\r\n";
  auto r = nvtest::run({dir.file("pt")}, options);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_BYTES_EQ(
      "\r\n&G\r\nP%X=    2.50000    \r\nP%K=           1           7\r\n/\r\n"
      "\nProgram completed\nPress Enter to Continue.",
      r.out);
  options.stdin_bytes = "1\r\n";
  r = nvtest::run({dir.file("pt")}, options);
  EXPECT_EQ(4, r.exit_code);
  EXPECT_NE(std::string::npos,
            r.out.find("Not supported by this run-time: a namelist array of derived type"))
      << nvtest::escape(r.out);
}

}  // namespace
