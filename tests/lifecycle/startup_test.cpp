#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "lifecycle/lifecycle.h"
#include "runtime.h"
#include "support.h"
#include "units/units.h"

namespace {

using nvtest::run;
using nvtest::RunOptions;

std::string probe() {
  return nvtest::bin_path("tests/lifecycle_probe");
}

TEST(StartUp, OptionArrayIsCopiedOnceOnly) {
  const std::int32_t first[16] = {1, 4096, 1, 4, 8, 16, 0, 1, 1, 0, 0};
  const std::int32_t second[16] = {0, 8192, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  nv::nv_setup_flg2rt(first);
  nv::nv_setup_flg2rt(second);
  EXPECT_EQ(nv::nv_no_head_flag, 1);
  EXPECT_EQ(nv::nv_default_fcb_buffer_size, 4096);
  EXPECT_EQ(nv::nv_buffer_size_default, 4096);
  EXPECT_EQ(nv::nv_trap_mask, 1 | 4 | 8 | 16);
  EXPECT_EQ(nv::nv_link_threads_flag, 1);
  EXPECT_EQ(nv::nv_qel_conforming_flag, 1);
  EXPECT_EQ(nv::nv_trace, 0);
  EXPECT_EQ(nv::nv_pause_at_end, 0);
}

TEST(StartUp, ControlWordMasksEverythingAndOverflowGivesInfinity) {
  nvtest::start_runtime();
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  // The trap mask is set after the word is loaded, so every exception stays masked.
  EXPECT_EQ(cw & 0x1F3F, 0x033F);
  volatile long double big = LDBL_MAX;
  volatile long double product = big * 2.0L;
  EXPECT_EQ(product, std::numeric_limits<long double>::infinity());
#endif
  EXPECT_EQ(nv::nv_fpu_control_word, 0x03FF);
  volatile double d = DBL_MAX;
  volatile double dd = d * 2.0;
  EXPECT_EQ(dd, std::numeric_limits<double>::infinity());
  volatile long double zero = 0.0L;
  volatile long double nan = zero / zero;
  EXPECT_NE(nan, nan);
}

TEST(StartUp, ConsoleFlagsAndStandardHandles) {
  nvtest::start_runtime();
  EXPECT_EQ(nv::nv_console_app_flag, 1);
  EXPECT_EQ(nv::nv_console_open_flag, 1);
  EXPECT_EQ(nv::os_fd_of(nv::nv_stdin_handle), 0);
  EXPECT_EQ(nv::os_fd_of(nv::nv_stdout_handle), 1);
  EXPECT_EQ(nv::nv_win32s_flag, 0);
  EXPECT_NE(nv::nv_heap_handle, 0);
}

TEST(StartUp, StackCheckTouchesPagesWithoutHarm) {
  nvtest::start_runtime();
  nv_check_stack(64);
  nv_check_stack(512 * 1024);
  SUCCEED();
}

struct TailCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  bool spaced_name;               // the program's path holds spaces, so its name is quoted
  std::string expected;           // result|tail|length
};

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, IsCapturedAsStartUpDoes) {
  const TailCase& c = GetParam();
  nvtest::TempDir dir;
  std::string program = probe();
  if (c.spaced_name) {
    std::string spaced = dir.file("my probe");
    std::filesystem::create_directory(spaced);
    program = spaced + "/lifecycle probe";
    std::filesystem::copy_file(probe(), program);
  }
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  RunOptions options;
  options.env["NV_PROBE"] = "tail";
  auto r = run(argv, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_BYTES_EQ(c.expected, r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTail,
    ::testing::Values(TailCase{"name_only", {}, false, "null||0"},
                      TailCase{"quoted_name_with_spaces", {"a", "b"}, true, "tail|a b|3"},
                      TailCase{
                          "spaces_skipped_before_kept_after", {"", "", "x  "}, false, "tail|x  |3"},
                      TailCase{"tail_of_2000_cut_at_1023",
                               {std::string(2000, 'q')},
                               false,
                               "tail|" + std::string(1023, 'q') + "|1023"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
