// INTEGER(8) items in int8.f90, built through nvgfortran and through nvflang: list-directed
// output in 21 columns, I/B/O/Z output of the range's ends and of negative values, and input
// of each form, with status 173 for values past the range (the variable keeps its value).
#include <string>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

const std::string kInput =
    "-9223372036854775808 3*9007199254740993\r\n"
    "9223372036854775808\r\n"
    "1.5E3\r\n"
    "FFFFFFFFFFFFFFFE 1777777777777777777777 11111111\r\n"
    "-9223372036854775808\r\n"
    "10000000000000000\r\n";

const std::string kConsole =
    "\r\n"
    " -9223372036854775808  9223372036854775807\r\n"
    "                    0                   -2           7\r\n"
    " -9223372036854775808-9223372036854775808*******************\r\n"
    "      -2 +9223372036854775807\r\n"
    "FFFFFFFFFFFFFFFE  8000000000000000   000000000100000000\r\n"
    "1777777777777777777776  1000000000000000000000\r\n"
    "1111111111111111111111111111111111111111111111111111111111111110\r\n"
    " -9223372036854775808     9007199254740993     9007199254740993\r\n"
    "     9007199254740993\r\n"
    "       16557 -9223372036854775808\r\n"
    "           0                 1500\r\n"
    "                   -2                   -1                  255\r\n"
    " -9223372036854775808\r\n"
    "       16557 -9223372036854775808\r\n";

class Int8Program : public ::testing::TestWithParam<const char*> {};

TEST_P(Int8Program, Console) {
  const std::string program = std::string(GetParam()) + "int8";
#ifndef NV_HAVE_FLANG
  if (program.rfind("flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = kInput;
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path(program)}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ(kConsole + kPause, r.out);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Int8Program, ::testing::Values("bridge_", "flang_"),
                         [](const auto& info) { return std::string(info.param) + "build"; });

}  // namespace
