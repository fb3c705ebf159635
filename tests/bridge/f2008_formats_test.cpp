// Fortran 2008 format forms through both bridges: the minimal-width edits and the unlimited
// repeat, each line as gfortran's own library writes it, and a width of 0 on input refused with
// the run-time's status.
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

std::vector<std::string> programs() {
  std::vector<std::string> p = {"bridge_f2008_formats"};
#ifdef NV_HAVE_FLANG
  p.push_back("flang_f2008_formats");
#endif
  return p;
}

// One record per case, in the program's order.
const char* const kRecords[] = {
    "-12|-300|005| |+7",                                            // I0, I0.3, I0.0 of 0, SP
    "101|10|FF|000A| ",                                             // B0, O0, Z0, Z0.4, B0.0 of 0
    "1.50|-.50|10000000000.00|.00|-.0",                             // F0.d
    "1.50000000|-0.500000000|0.100000000E+11|0.999999975E-5|",      // G0 of REAL(4)
    "1.5000000000000000|-0.25000000000000000|0.0000000000000000|",  // G0 of REAL(8)
    "1.50|-0.500|0.100E+11|0.100E-4|",                              // G0.d
    "42|T|ab |Inf|NaN",                                             // G0 by type
    "1,2,3,4,5",                                                    // *( ) with a colon
    "x 1 2 3 4 5",                                                  // *( ) after other items
    "  12 3|4 5|",                                                  // *( ) ending inside a pass
    "1 2 e3 4 e5",                                                  // *( ) around a group
    "1a",
    "2a",
    "",          // *( ) ending its passes with a slash
    "20698|-1",  // I0 on input: status 0x50da, the item kept
};

TEST(F2008Formats, EveryLineThroughEachBridge) {
  std::string console;
  for (const char* record : kRecords) console += std::string("\r\n") + record;
  for (const std::string& program : programs()) {
    nvtest::TempDir dir;
    nvtest::RunOptions options;
    options.cwd = dir.path();
    auto r = nvtest::run({nvtest::bin_path(program)}, options);
    EXPECT_EQ(0, r.exit_code) << program;
    EXPECT_BYTES_EQ(console + "\r\n" + kPause, r.out) << program;
  }
}

}  // namespace
