// The console units: created on the first statement that names them, shared by 5/6 and the
// default units, and never left half-built when the process lacks a standard handle.
#include <gtest/gtest.h>

#include "buffers_fixture.h"

namespace nv {
namespace {

using unitfix::run_child;

using unitfix::child_fail;

// A null block gives "no unit", so the checks below can put a lookup's result straight into a
// message. The name is built from its stored length, not from a terminator.
std::string name_of(const Fcb* f) {
  return f == nullptr ? "no unit" : std::string(fcb_name(f), f->name_length);
}

// The console output unit's settings, as "name value" pairs.
std::string settings_of(const Fcb& f) {
  // All the settings go into one string, so a single comparison covers them and a failure shows
  // them together. The tests build the wanted string by hand: a change of order or wording here
  // must be made there too.
  return "cc " + std::to_string(f.cc_flag) + ", device " + std::to_string(f.device_flags) +
         ", sequential " + std::to_string(f.sequential_flag) + ", form " +
         std::to_string(f.form_flags) + ", width " + std::to_string(f.line_width) + ", buffer " +
         std::to_string(f.buffer_size) + ", console " + std::to_string(f.console_flag);
}

TEST(ConsoleUnits, WriteToSixCreatesTheOutputUnitOnFirstUse) {
  auto r = run_child([] {
    // Looked up before anything is written, so that the unit found further down can only have come
    // from the WRITE.
    if (nv_fndunit(kUnitStdout) != nullptr) return child_fail("the unit exists before use");
    if (std::int32_t s = unitfix::write_texts(6, {"hi"}); s != 0) {
      return child_fail("first WRITE: status " + std::to_string(s));
    }
    Fcb* f = fcb_of_unit(kUnitStdout);
    // The unit is filed under kUnitStdout, not under 6: a lookup of 6 still finds nothing after a
    // WRITE to 6 has succeeded.
    if (f == nullptr || fcb_of_unit(6) != nullptr) {
      return child_fail("after the WRITE: console unit " + name_of(f) + ", unit 6 " +
                        name_of(fcb_of_unit(6)));
    }
    if (name_of(f) != "STDOUT") return child_fail("name " + name_of(f));
    const std::string expected = "cc 1, device " + std::to_string(kDeviceChar) +
                                 ", sequential 1, form " + std::to_string(kFormFormatted) +
                                 ", width 80, buffer 8192, console 0";
    // Not a console: standard output is a file here.
    if (settings_of(*f) != expected) return child_fail(settings_of(*f) + "; want " + expected);
    // The default unit and 6 share it.
    if (std::int32_t s = unitfix::write_texts(kUnitStdout, {"there"}); s != 0) {
      return child_fail("WRITE to the default unit: status " + std::to_string(s));
    }
    // The list's head is the same block and nothing follows it, so both WRITEs went through one
    // unit.
    if (nv_fcb_list != f || f->next != nullptr) {
      return child_fail("a second unit was made: the list begins with " + name_of(nv_fcb_list));
    }
    // Once unit 6 is connected by itself, 6 is that unit and the console unit stays.
    nv_alocfcb(6, 0);
    // Kept before the release, because the next statement sets nv_curfcb again.
    Fcb* six = nv_curfcb;
    nv_release_fcb();
    // Only the choice of unit matters here, so the statement is begun and never ended; the release
    // below lets go of the unit instead.
    nv_ontzf(6, nullptr, 0, nullptr, 0, 0);
    if (nv_curfcb != six) {
      return child_fail("WRITE to 6 went to " + name_of(nv_curfcb) + ", not its own unit");
    }
    nv_release_fcb();
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.complaint;
  // The line end comes before a record, not after it, so "there" has none behind it. The statement
  // begun on unit 6 adds nothing.
  EXPECT_BYTES_EQ("\r\nhi\r\nthere", r.out);
}

TEST(ConsoleUnits, ReadFromFiveUsesTheInputUnit) {
  auto r = run_child(
      [] {
        // The two reads name the unit differently but must take successive lines, "12" and then
        // "34", which shows that they share one position in the input.
        auto first = unitfix::read_record(5);
        auto second = unitfix::read_record(kUnitStdin);
        if (first.status != 0 || first.text != "12" || second.status != 0 || second.text != "34") {
          return child_fail("from 5: status " + std::to_string(first.status) + " \"" + first.text +
                            "\", from the input unit: status " + std::to_string(second.status) +
                            " \"" + second.text + "\"");
        }
        Fcb* f = fcb_of_unit(kUnitStdin);
        // This check also covers a null f, which reads as "no unit" and returns before the next
        // line uses the pointer.
        if (name_of(f) != "STDIN") return child_fail("name " + name_of(f));
        if (f->next != nullptr || f->record_number != 2) {
          return child_fail("another unit follows: " + name_of(f->next) + ", record number " +
                            std::to_string(f->record_number));
        }
        return 0;
      },
      "12\r\n34\r\n");
  EXPECT_EQ(r.exit_code, 0) << r.complaint;
}

TEST(ConsoleUnits, NoStandardHandleLeavesNoUnusableUnit) {
  struct Case {
    bool output;
  };
  for (Case c : {Case{true}, Case{false}}) {
    auto r = run_child(
        [c] {
          // The second attempt shows that the first failure left nothing behind for a later
          // statement to find and take as usable.
          for (int attempt = 1; attempt <= 2; ++attempt) {
            std::int32_t begun = c.output ? nv_ontzf(6, nullptr, 0, nullptr, 0, 0)
                                          : nv_intzf(5, nullptr, 0, nullptr, 0, 0);
            // The end call is made although the begin call failed, and must report the same
            // status.
            std::int32_t ended = c.output ? nv_otdnf() : nv_indnf();
            if (begun != kStatusCannotOpen || ended != kStatusCannotOpen) {
              return child_fail("statement " + std::to_string(attempt) + ": begun " +
                                std::to_string(begun) + ", ended " + std::to_string(ended) +
                                ", want " + std::to_string(kStatusCannotOpen) + " twice");
            }
            if (nv_fcb_list != nullptr || nv_curfcb != nullptr) {
              return child_fail("statement " + std::to_string(attempt) + " left the unit " +
                                name_of(nv_fcb_list != nullptr ? nv_fcb_list : nv_curfcb));
            }
          }
          return 0;
        },
        "", /*close_stdin=*/!c.output, /*close_stdout=*/c.output);
    EXPECT_EQ(r.exit_code, 0) << (c.output ? "output: " : "input: ") << r.complaint;
  }
}

TEST(ConsoleUnits, OtherUnitsAreNotConsoleUnits) {
  nvtest::start_runtime();
  // The status has to be zero here: with one set nothing is created for any unit, and the checks
  // on 7 would prove nothing.
  nv_iostat = 0;
  nv_ensure_tty(7);
  EXPECT_EQ(nv_curfcb, nullptr);
  EXPECT_EQ(nv_fcb_list, nullptr);
  // Nothing is created while the status is set.
  nv_iostat = kStatusEof;
  // Unit 6 would get a console unit if the status were zero, so an empty list here is due to the
  // status alone.
  nv_ensure_tty(6);
  EXPECT_EQ(nv_fcb_list, nullptr);
}

// Unit 0 is standard error only where start-up says so (programs of other compilers); for
// the run-time's own programs it stays an ordinary unit.
TEST(ConsoleUnits, UnitZeroIsStandardErrorOnlyWhenPreconnected) {
  auto r = run_child([] {
    nv_stderr_preconnected = 0;
    nv_ensure_tty(0);
    if (nv_fcb_list != nullptr) return child_fail("unit 0 made " + name_of(nv_fcb_list));
    nv_stderr_preconnected = 1;
    nv_ensure_tty(0);
    Fcb* f = nv_curfcb;
    // The number 0 leads to a unit filed under kUnitStderr, much as 6 leads to kUnitStdout.
    if (f == nullptr || f != fcb_of_unit(kUnitStderr) || name_of(f) != "STDERR") {
      return child_fail("unit 0 is " + name_of(f));
    }
    // Differs from the output unit's settings only in cc, 0 instead of 1. The action is compared
    // separately because settings_of leaves it out.
    const std::string expected = "cc 0, device " + std::to_string(kDeviceChar) +
                                 ", sequential 1, form " + std::to_string(kFormFormatted) +
                                 ", width 80, buffer 8192, console 0";
    if (settings_of(*f) != expected || f->action_flags != kActionWrite) {
      return child_fail(settings_of(*f) + ", action " + std::to_string(f->action_flags) +
                        "; want " + expected);
    }
    nv_release_fcb();
    nv_ensure_tty(0);
    // Asking again must give the same block with none after it in the list.
    if (nv_curfcb != f || f->next != nullptr) return child_fail("a second unit was made");
    nv_release_fcb();
    // Its code is no number a statement may pass.
    if (nv_unit_number_valid(kUnitStderr)) return child_fail("the code is a valid unit number");
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.complaint;
}

}  // namespace
}  // namespace nv
