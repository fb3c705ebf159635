// The program's decimal conversions through both drivers: -fdecimal=nearest recorded in the
// program, NV_DECIMAL over it at run time, -fdecimal=legacy and no option alike, and a value
// that is neither refused before anything is compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// 0.1 written and 9.999999999999999 read: the legacy writes 0.1's seventeenth digit as 0 and
// reads the text as exactly 10.
const std::string kSource =
    "program digits\n"
    "  real(8) :: x, y\n"
    "  character(len=20) :: text = '9.999999999999999'\n"
    "  x = 0.1d0\n"
    "  read(text, *) y\n"
    "  write(*, '(E25.17E3)') x\n"
    "  write(*, '(Z16)') y\n"
    "end program digits\n";
const std::string kLegacy = "\r\n0.10000000000000000E+000\r\n024000000000000\r\n" + kPause;
const std::string kNearest = "\r\n0.10000000000000001E+000\r\n023FFFFFFFFFFFF\r\n" + kPause;

std::vector<std::string> drivers() {
  std::vector<std::string> d{"nvgfortran"};
#ifdef NV_HAVE_FLANG
  d.push_back("nvflang");
#endif
  return d;
}

TEST(DecimalOption, RecordedInTheProgramAndOverriddenByTheEnvironment) {
  struct Build {
    const char* option;  // nullptr: none given
    const std::string* bytes;
  } builds[] = {
      {nullptr, &kLegacy}, {"-fdecimal=legacy", &kLegacy}, {"-fdecimal=nearest", &kNearest}};
  for (const std::string& driver : drivers()) {
    for (const Build& b : builds) {
      // -fdecimal=legacy records what no option gives: once is enough.
      if (driver != "nvgfortran" && b.option != nullptr && *b.bytes == kLegacy) continue;
      nvtest::TempDir dir;
      nvtest::write_file(dir.file("prog.f90"), kSource);
      nvtest::RunOptions options;
      options.cwd = dir.path();
      options.env["NV_DECIMAL"] = std::nullopt;
      std::vector<std::string> args{nvtest::bin_path(driver)};
      if (b.option != nullptr) args.emplace_back(b.option);
      args.insert(args.end(), {"prog.f90", "-o", "prog"});
      auto built = nvtest::run(args, options);
      const std::string what = driver + " " + (b.option ? b.option : "(no option)");
      ASSERT_EQ(built.exit_code, 0) << what << ": " << built.err;
      auto r = nvtest::run({dir.file("prog")}, options);
      EXPECT_EQ(r.exit_code, 0) << what;
      EXPECT_BYTES_EQ(*b.bytes, r.out) << what;
      options.env["NV_DECIMAL"] = "Nearest";
      EXPECT_BYTES_EQ(kNearest, nvtest::run({dir.file("prog")}, options).out) << what;
      options.env["NV_DECIMAL"] = "legacy";
      EXPECT_BYTES_EQ(kLegacy, nvtest::run({dir.file("prog")}, options).out) << what;
      // A value that names neither is noted and leaves the program's choice.
      options.env["NV_DECIMAL"] = "closest";
      auto noted = nvtest::run({dir.file("prog")}, options);
      EXPECT_BYTES_EQ(*b.bytes, noted.out) << what;
      EXPECT_NE(noted.err.find("NV_DECIMAL=closest"), std::string::npos) << what << noted.err;
    }
  }
}

TEST(DecimalOption, AValueThatIsNeitherIsRefused) {
  for (const std::string& driver : drivers()) {
    nvtest::TempDir dir;
    nvtest::write_file(dir.file("prog.f90"), kSource);
    nvtest::RunOptions options;
    options.cwd = dir.path();
    auto r = nvtest::run({nvtest::bin_path(driver), "-fdecimal=near", "prog.f90", "-o", "prog"},
                         options);
    EXPECT_EQ(r.exit_code, 1) << driver;
    EXPECT_NE(r.err.find("-fdecimal= takes legacy or nearest"), std::string::npos) << r.err;
    EXPECT_FALSE(nvtest::file_exists(dir.file("prog"))) << driver;
  }
}

// Compiling alone: the option reaches no compiler (which would refuse it).
TEST(DecimalOption, CompileOnlyKeepsItFromTheCompiler) {
  for (const std::string& driver : drivers()) {
    nvtest::TempDir dir;
    nvtest::write_file(dir.file("prog.f90"), kSource);
    nvtest::RunOptions options;
    options.cwd = dir.path();
    auto r =
        nvtest::run({nvtest::bin_path(driver), "-c", "-fdecimal=nearest", "prog.f90"}, options);
    EXPECT_EQ(r.exit_code, 0) << driver << ": " << r.err;
    EXPECT_TRUE(nvtest::file_exists(dir.file("prog.o"))) << driver;
  }
}

}  // namespace
