// The trace-back: frames walked from the failing routine's caller, routines named from the
// executable's public symbols, run-time routines left out, and no fault whatever the stack
// holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "errors/errors_private.h"
#include "errors_fixture.h"
#include "lifecycle/lifecycle.h"
#include "os/os.h"
#include "runtime.h"
#include "support.h"

using errtest::kPause;

// Program routines for the walk to name. Each is entered by a direct call, and the
// outermost one marks the end of the walk's stack range.
extern "C" {
[[noreturn]] __attribute__((noinline)) void pt_inner(void) {
  nv_refbnda(42, "t.f90");
}
[[noreturn]] __attribute__((noinline)) void nv_test_hop(void) {
  nv_refbnda(42, "t.f90");
}
// Which routine pt_outer calls; a global, so that no specialised copy of it is made.
volatile int pt_route;
[[noreturn]] __attribute__((noinline)) void pt_outer(void) {
  nv::nv_stackbottom =
      reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) + 2 * sizeof(void*);
  if (pt_route == 0) pt_inner();
  nv_test_hop();
}
__attribute__((noinline)) const void* pt_return_site(void) {
  return __builtin_return_address(0);
}
}

namespace {

std::string fixture_file() {
  auto records = errtest::plain_aux();
  records[15] = {"SUB"};
  return errtest::eer_image(records);
}

void register_program() {
  nv_newmodule(nullptr, reinterpret_cast<const void*>(&pt_outer));
}

TEST(TraceBack, NoRegisteredModulesGivesOnlyTheFullStop) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 1;
    pt_route = 0;
    pt_outer();
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string(nv::kTextCannotOpen) + "16.\r\n" + kPause, result.out);
}

// A text of one's own that ends in its full stop, with no routine named after it, keeps that
// one full stop; the error file's texts, which end without one, get it from the trace-back.
TEST(TraceBack, ATextEndingInItsFullStopGetsNoSecondOne) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 1;
    nv_emit_message_string_c("Not supported by this run-time: the X statement.");
    nv_trace_back();
    nv_finish_message();
    nv_exitdos(4);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string("Not supported by this run-time: the X statement.\r\n") + kPause,
                  result.out);
}

// A registered program failing in pt_inner (route 0) or in a run-time routine (route 1), with
// the fixture's error file; before runs in the child ahead of the failure.
errtest::ChildResult traced_failure(int route, void (*before)() = nullptr) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), fixture_file());
  return errtest::run_child(dir.path(), std::nullopt, [route, before] {
    nv::nv_trace = 1;
    register_program();
    if (before != nullptr) before();
    pt_route = route;
    pt_outer();
  });
}

const std::string kInnerAndOuter =
    "SUB.\r\nLine 42 of t.f90\r\nIn _pt_inner\r\nCalled from _pt_outer.\r\n" + std::string(kPause);

TEST(TraceBack, NamesTheRoutinesFromInnermostOut) {
  auto result = traced_failure(0);
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(kInnerAndOuter, result.out);
}

TEST(TraceBack, RunTimeRoutinesGiveAnEmptyLine) {
  auto result = traced_failure(1);
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ("SUB.\r\nLine 42 of t.f90\r\n\r\nIn _pt_outer.\r\n" + std::string(kPause),
                  result.out);
}

TEST(TraceBack, ExecutableIsOpenedAgainWhenTheFirstOpenFails) {
  auto result = traced_failure(0, [] {
    // The error file is opened first; the next open is the executable's.
    nv::error_file_lookup();
    nv::os_fail_nth(nv::Fault::kOpen, 1);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(kInnerAndOuter, result.out);
}

// Frames that no real call chain leaves behind. The walk reads only the stack between its
// own frame and the stack bottom, and only mapped code; it stops where anything lies outside.
struct HostileCase {
  const char* name;
  int kind;
};

// Cases are named in test listings by their name only.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr std::uint8_t kNotCode[16] = {0xE8, 0x10, 0x00, 0x00, 0x80};

class HostileStack : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileStack, EndsTheWalkWithoutFault) {
  const HostileCase& c = GetParam();
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("norva.eer"), fixture_file());
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    register_program();
    alignas(16) std::uintptr_t frames[8] = {};
    auto at = [&](int i) { return reinterpret_cast<std::uintptr_t>(&frames[i]); };
    nv::nv_stackbottom = at(8);
    nv::nv_line_of_error = 0;
    nv::nv_error_ebp = &frames[0];
    switch (c.kind) {
      case 0:  // return address in unmapped memory
        frames[0] = 0;
        frames[1] = 0x10;
        break;
      case 1:  // saved frame pointer far outside the stack, after a valid frame
        frames[0] = 0xDEAD0000BEEF0000u;
        frames[1] = reinterpret_cast<std::uintptr_t>(pt_return_site());
        break;
      case 2:  // a frame that points at itself
        frames[0] = at(0);
        frames[1] = reinterpret_cast<std::uintptr_t>(pt_return_site());
        break;
      case 3:  // a misaligned next frame
        frames[0] = at(2) + 3;
        frames[1] = reinterpret_cast<std::uintptr_t>(pt_return_site());
        break;
      case 4:  // a "call" found in data rather than code
        frames[0] = 0;
        frames[1] = reinterpret_cast<std::uintptr_t>(kNotCode) + 5;
        break;
      case 5:  // no frame, and a call site in unmapped memory
        nv::nv_error_ebp = nullptr;
        nv::nv_error_eip = reinterpret_cast<const void*>(std::uintptr_t{0x1234});
        break;
      case 6:  // the frame lies right at the stack bottom: no room for its return address,
               // which would otherwise name a routine
        nv::nv_stackbottom = at(1);
        frames[0] = 0;
        frames[1] = reinterpret_cast<std::uintptr_t>(pt_return_site());
        break;
    }
    nv_trace_back();
    nv_finish_message();
    _exit(0);
  });
  EXPECT_EQ(0, result.exit_code) << "signal " << result.signal;
  // Cases 1 to 3 hold one valid frame, entered by a direct call of pt_return_site.
  ASSERT_GE(result.out.size(), 3u);
  EXPECT_BYTES_EQ(".\r\n", result.out.substr(result.out.size() - 3));
  if (c.kind == 0 || c.kind >= 4) {
    EXPECT_BYTES_EQ(".\r\n", result.out);
  } else {
    EXPECT_BYTES_EQ("\r\nIn _pt_return_site.\r\n", result.out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStack,
    testing::Values(HostileCase{"ReturnAddressUnmapped", 0}, HostileCase{"NextFrameOutside", 1},
                    HostileCase{"FrameLoop", 2}, HostileCase{"MisalignedFrame", 3},
                    HostileCase{"CallInData", 4}, HostileCase{"CallSiteUnmapped", 5},
                    HostileCase{"FrameAtStackBottom", 6}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(ModuleTable, GrowsBySixteenAndIsFreedByTheReport) {
  nvtest::TempDir dir;
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    // What the child found goes to its standard error, which the parent shows.
    auto fail = [](const std::string& what) {
      std::fprintf(stderr, "%s\n", what.c_str());
      _exit(1);
    };
    static int code[40];
    for (int i = 0; i < 40; ++i) nv_newmodule(&code[i], &code[i]);
    if (nv::nv_module_count != 40 || nv::nv_module_capacity != 48) {
      fail("40 modules: count " + std::to_string(nv::nv_module_count) + ", capacity " +
           std::to_string(nv::nv_module_capacity) + ", want 40 and 48");
    }
    for (int i = 0; i < 40; ++i) {
      if (nv::nv_module_handles[i] != &code[i] ||
          nv::nv_module_code_starts[i] != reinterpret_cast<std::uintptr_t>(&code[i])) {
        fail("module " + std::to_string(i) + " holds another handle or code start");
      }
    }
    nv::free_module_tables();
    if (nv::nv_module_count != 0 || nv::nv_module_handles != nullptr) {
      fail("after freeing: count " + std::to_string(nv::nv_module_count) +
           (nv::nv_module_handles != nullptr ? ", the handles kept" : ""));
    }
    _exit(0);
  });
  EXPECT_EQ(0, result.exit_code) << result.err;
}

}  // namespace

// Run by StrippedExecutable on a stripped copy of this program: a failure raised from a
// program routine, with or without a registered source line.
extern "C" [[noreturn]] __attribute__((noinline)) void pt_unregistered(void) {
  nv_error_intrin();  // call site and frame, no line
  nv_emit_error(15);
}
extern "C" [[noreturn]] __attribute__((noinline)) void pt_registered(void) {
  nv_refbnda(42, "t.f90");
}

TEST(DISABLED_StrippedChild, Fails) {
  nv::nv_trace = 1;
  nvtest::start_runtime();
  nv_newmodule(nullptr, reinterpret_cast<const void*>(&pt_outer));
  nv::nv_stackbottom =
      reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) + 64 * sizeof(void*);
  if (std::getenv("NV_WITH_LINE")) pt_registered();
  pt_unregistered();
}

namespace {

struct StrippedCase {
  const char* name;
  bool with_line;
};

class StrippedExecutable : public ::testing::TestWithParam<StrippedCase> {};

// Without symbols no routine can be named: the report says where to look instead, unless it
// already names a source line.
TEST_P(StrippedExecutable, GivesTheMapFileHintOnlyWithoutALine) {
  nvtest::TempDir dir;
  std::string copy = dir.file("stripped");
  // This program's own file (an emulator shows it as /proc/self/exe, never as the parent's).
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  auto self =
      nvtest::run({"/bin/sh", "-c", "cp " + exe + " " + copy + " && " NV_TEST_STRIP " " + copy});
  ASSERT_EQ(self.exit_code, 0) << self.err;
  nvtest::RunOptions options;
  options.cwd = dir.path();
  if (GetParam().with_line) options.env["NV_WITH_LINE"] = "1";
  auto r = nvtest::run(
      {copy, "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_StrippedChild.Fails"},
      options);
  EXPECT_EQ(r.exit_code, 4);
  // The report breaks long lines before a blank; join them again to find the hint.
  std::string out = r.out;
  for (std::size_t p; (p = out.find("\r\n ")) != std::string::npos;) out.erase(p, 2);
  std::string hint = std::string("\r\n") + nv::kTextMapHint + copy + " which contains address ";
  std::size_t at = out.find(hint);
  if (GetParam().with_line) {
    EXPECT_EQ(at, std::string::npos) << nvtest::escape(r.out);
    EXPECT_NE(out.find("16.\r\n" + std::string(kPause)), std::string::npos)
        << nvtest::escape(r.out);
  } else {
    ASSERT_NE(at, std::string::npos) << nvtest::escape(r.out);
    std::string address = out.substr(at + hint.size(), 8);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_EQ(out.substr(at + hint.size() + 8, 3), ".\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StrippedExecutable,
                         ::testing::Values(StrippedCase{"no_line", false},
                                           StrippedCase{"line_registered", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
