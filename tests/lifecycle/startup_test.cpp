#include <pthread.h>
#include <sys/mman.h>

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "runtime.h"
#include "support.h"
#include "transfer/transfer.h"
#include "units/units.h"

namespace {

using nvtest::run;
using nvtest::RunOptions;

std::string probe() {
  return nvtest::bin_path("tests/lifecycle_probe");
}

// The second array differs from the first in the buffer size and the flags, so a second copy would
// show. The expected mask 1 | 4 | 8 | 16 = 29 is what OR-ing elements 2 to 6 of first gives.
// Because only the first copy counts, the test relies on no options having been copied earlier in
// this process.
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

// Slot 11 chooses the decimal conversions; NV_DECIMAL overrides it. (Each test runs in a
// process of its own: the array is copied once.)
TEST(StartUp, DecimalConversionsFromSlotEleven) {
  unsetenv("NV_DECIMAL");
  const std::int32_t options[16] = {0, 8192, 1, 4, 8, 0, 0, 0, 0, 1, 1, kNvDecimalNearest};
  nv::nv_setup_flg2rt(options);
  EXPECT_EQ(nv::nv_decimal_mode, kNvDecimalNearest);
}

TEST(StartUp, DecimalConversionsFromTheEnvironmentOverSlotEleven) {
  setenv("NV_DECIMAL", "LEGACY", 1);
  const std::int32_t options[16] = {0, 8192, 1, 4, 8, 0, 0, 0, 0, 1, 1, kNvDecimalNearest};
  nv::nv_setup_flg2rt(options);
  unsetenv("NV_DECIMAL");
  EXPECT_EQ(nv::nv_decimal_mode, kNvDecimalLegacy);
}

TEST(StartUp, ControlWordMasksEverythingAndOverflowGivesInfinity) {
  nvtest::start_runtime();
#if defined(__x86_64__) || defined(__i386__)
  // fnstcw stores the x87 control word without waiting for pending exceptions. The mask 0x1F3F
  // drops the reserved bits. In 0x033F the low six bits mask all six exceptions, 0x0300 selects
  // 64-bit precision, and the zero rounding bits mean round to nearest.
  std::uint16_t cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  // The trap mask is set after the word is loaded, so every exception stays masked.
  EXPECT_EQ(cw & 0x1F3F, 0x033F);
  // volatile keeps the compiler from folding the product, so the multiplication really runs under
  // the control word loaded at start-up.
  volatile long double big = LDBL_MAX;
  volatile long double product = big * 2.0L;
  EXPECT_EQ(product, std::numeric_limits<long double>::infinity());
#endif
  // The saved word also has bits 6 and 7 set, which the read above masks out: 0x03FF & 0x1F3F =
  // 0x033F.
  EXPECT_EQ(nv::nv_fpu_control_word, 0x03FF);
  volatile double d = DBL_MAX;
  volatile double dd = d * 2.0;
  EXPECT_EQ(dd, std::numeric_limits<double>::infinity());
  // 0/0 is an invalid operation; while masked it yields a NaN, the one value that compares unequal
  // to itself.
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

// The stack check runs on a stack of fresh pages, so which of them it touched shows in what
// is resident afterwards.
constexpr std::size_t kPage = 4096;
// 256 pages make 1 MiB. The largest case needs about 101 of them, which leaves many pages below
// that must stay untouched.
constexpr std::size_t kStackPages = 256;

// Shared with the thread by address: run_stack_check sets size and stack, probe_stack sets sp and
// resident. If mincore fails, resident stays empty.
struct StackProbe {
  std::uint32_t size;          // what nv_check_stack is asked for
  std::uintptr_t sp = 0;       // the caller's frame, just above the check's own
  std::vector<bool> resident;  // per stack page, lowest first
  std::uint8_t* stack = nullptr;
};

void* probe_stack(void* arg) {
  auto* p = static_cast<StackProbe*>(arg);
  p->sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  nv_check_stack(p->size);
  // The map's storage is on the heap, so taking the measurement does not itself make deep stack
  // pages resident.
  std::vector<unsigned char> map(kStackPages);
  if (mincore(p->stack, kStackPages * kPage, map.data()) == 0) {
    for (unsigned char m : map) p->resident.push_back((m & 1) != 0);
  }
  return nullptr;
}

// Pages below the caller's frame: how many in a row are resident, and whether any further
// down is.
struct Touched {
  std::size_t in_a_row;
  bool further;
};

// The failure result {0, true} fails every case, since the test expects further to be false.
Touched run_stack_check(std::uint32_t size) {
  StackProbe p{size};
  void* stack = mmap(nullptr, kStackPages * kPage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (stack == MAP_FAILED) return {0, true};
  p.stack = static_cast<std::uint8_t*>(stack);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStackPages * kPage);
  pthread_t thread;
  if (pthread_create(&thread, &attr, probe_stack, &p) == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // The stack belongs to this function, not to the thread library, and may go only after the join.
  // From here on p.sp is used as a number and not dereferenced.
  munmap(stack, kStackPages * kPage);
  Touched t{0, false};
  if (p.resident.size() != kStackPages) return {0, true};
  // Index of the page holding the frame: an sp 0xFE800 bytes above the base gives page 254, and
  // the count starts at page 253.
  std::size_t top = (p.sp - reinterpret_cast<std::uintptr_t>(stack)) / kPage;
  std::size_t k = top;
  while (k > 0 && p.resident[k - 1]) {
    --k;
    ++t.in_a_row;
  }
  // Page k - 1 is already known not to be resident, so the scan ends below it. Writing i + 1 < k
  // rather than i < k - 1 avoids unsigned wrap-around when k is 0.
  for (std::size_t i = 0; i + 1 < k; ++i) t.further = t.further || p.resident[i];
  return t;
}

TEST(StartUp, StackCheckTouchesPagesWithoutHarm) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the check touches pages on x86-64 only";
#endif
  nvtest::start_runtime();
  struct Case {
    std::uint32_t size;
    // The bounds are one page apart because the thread's own calls may also reach into the page
    // below its frame.
    std::size_t at_least;  // pages resident below the caller's frame
    std::size_t at_most;
  };
  // A page or less is left alone; above that, one page per 4096 bytes and none further.
  const Case cases[] = {{64, 0, 1}, {4096, 0, 1}, {16 * 4096, 16, 17}, {100 * 4096 + 5, 100, 101}};
  for (const Case& c : cases) {
    Touched t = run_stack_check(c.size);
    EXPECT_GE(t.in_a_row, c.at_least) << c.size;
    EXPECT_LE(t.in_a_row, c.at_most) << c.size;
    EXPECT_FALSE(t.further) << c.size;
  }
}

struct TailCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  bool spaced_name;               // the program's path holds spaces, so its name is quoted
  std::string expected;           // result|tail|length
};

class CommandTail : public ::testing::TestWithParam<TailCase> {};

// Arguments are joined with single spaces, so {"", "", "x  "} puts three spaces before the x.
// Those are skipped, while the two behind it stay, giving length 3.
TEST_P(CommandTail, IsCapturedAsStartUpDoes) {
  const TailCase& c = GetParam();
  nvtest::TempDir dir;
  std::string program = probe();
  // Both the directory and the file name get a space, so the tail is found correctly only if the
  // quotes around the name are honoured.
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
