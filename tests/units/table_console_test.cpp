// The console units: created on the first statement that names them, shared by 5/6 and the
// default units, and never left half-built when the process lacks a standard handle.
#include <gtest/gtest.h>

#include "buffers_fixture.h"

namespace nv {
namespace {

using unitfix::run_child;

TEST(ConsoleUnits, WriteToSixCreatesTheOutputUnitOnFirstUse) {
  auto r = run_child([] {
    if (nv_fndunit(kUnitStdout) != nullptr) return 1;
    if (unitfix::write_texts(6, {"hi"}) != 0) return 2;
    Fcb* f = fcb_of_unit(kUnitStdout);
    if (f == nullptr || fcb_of_unit(6) != nullptr) return 3;
    if (std::string(fcb_name(f), f->name_length) != "STDOUT") return 4;
    if (f->cc_flag != 1 || f->device_flags != kDeviceChar || f->sequential_flag != 1 ||
        f->form_flags != kFormFormatted || f->line_width != 80 || f->buffer_size != 8192) {
      return 5;
    }
    if (f->console_flag != 0) return 6;  // standard output is a file here
    // The default unit and 6 share it.
    if (unitfix::write_texts(kUnitStdout, {"there"}) != 0) return 7;
    if (nv_fcb_list != f || f->next != nullptr) return 8;
    // Once unit 6 is connected by itself, 6 is that unit and the console unit stays.
    nv_alocfcb(6, 0);
    Fcb* six = nv_curfcb;
    nv_release_fcb();
    nv_ontzf(6, nullptr, 0, nullptr, 0, 0);
    if (nv_curfcb != six) return 9;
    nv_release_fcb();
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ("\r\nhi\r\nthere", r.out);
}

TEST(ConsoleUnits, ReadFromFiveUsesTheInputUnit) {
  auto r = run_child(
      [] {
        auto first = unitfix::read_record(5);
        auto second = unitfix::read_record(kUnitStdin);
        if (first.status != 0 || first.text != "12") return 1;
        if (second.status != 0 || second.text != "34") return 2;
        Fcb* f = fcb_of_unit(kUnitStdin);
        if (f == nullptr || std::string(fcb_name(f), f->name_length) != "STDIN") return 3;
        if (f->next != nullptr || f->record_number != 2) return 4;
        return 0;
      },
      "12\r\n34\r\n");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(ConsoleUnits, NoStandardHandleLeavesNoUnusableUnit) {
  struct Case {
    bool output;
  };
  for (Case c : {Case{true}, Case{false}}) {
    auto r = run_child(
        [c] {
          for (int attempt = 0; attempt < 2; ++attempt) {
            std::int32_t begun = c.output ? nv_ontzf(6, nullptr, 0, nullptr, 0, 0)
                                          : nv_intzf(5, nullptr, 0, nullptr, 0, 0);
            if (begun != kStatusCannotOpen) return 10 + attempt;
            std::int32_t ended = c.output ? nv_otdnf() : nv_indnf();
            if (ended != kStatusCannotOpen) return 20 + attempt;
            if (nv_fcb_list != nullptr || nv_curfcb != nullptr) return 30 + attempt;
          }
          return 0;
        },
        "", /*close_stdin=*/!c.output, /*close_stdout=*/c.output);
    EXPECT_EQ(r.exit_code, 0) << (c.output ? "output" : "input");
  }
}

TEST(ConsoleUnits, OtherUnitsAreNotConsoleUnits) {
  nvtest::start_runtime();
  nv_iostat = 0;
  nv_ensure_tty(7);
  EXPECT_EQ(nv_curfcb, nullptr);
  EXPECT_EQ(nv_fcb_list, nullptr);
  // Nothing is created while the status is set.
  nv_iostat = kStatusEof;
  nv_ensure_tty(6);
  EXPECT_EQ(nv_fcb_list, nullptr);
}

}  // namespace
}  // namespace nv
