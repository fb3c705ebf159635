// Output editing reached through formats: each descriptor as the interpreter loads it.
#include <string>

#include "format_helpers.h"

namespace {

using fmttest::i1;
using fmttest::i2;
using fmttest::i4;
using fmttest::l4;
using fmttest::Out;
using fmttest::r4;
using fmttest::r8;

using Case = fmttest::OutputCase;

class EditsThroughTheFormat : public ::testing::TestWithParam<Case> {};

// These formats have no closing bar, so blanks on the left of a field are checked, while those on
// its right merge with the record's fill.
TEST_P(EditsThroughTheFormat, IntoAnInternalRecord) {
  fmttest::expect_written(GetParam());
}

// G10.3 keeps 12.3 in fixed form, six columns followed by four blanks, but 1234.0 has more integer
// digits than the three allowed and goes to exponent form. F30.20 fills with zeros once the digits
// of a double are used up. F5.2 drops the minus of a value rounded to zero, unlike F0.2. L1 gives
// F for 0x100: being nonzero does not make a logical true.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditsThroughTheFormat,
    ::testing::Values(
        Case{"E10_3", "(E10.3)", r8(1.5), " 0.150E+01"},
        Case{"E12_4Negative", "(E12.4)", r8(-0.000123), " -0.1230E-03"},
        Case{"E10_3Scaled", "(1P, E10.3)", r8(1.5), " 1.500E+00"},
        Case{"E12_4E3", "(E12.4E3)", r8(1.5), " 0.1500E+001"},
        Case{"D10_3", "(D10.3)", r8(1.5), " 0.150D+01"},
        Case{"F5_2Rounds", "(F5.2)", r8(0.006), " 0.01"},
        Case{"F5_2NoMinusForZero", "(F5.2)", r8(-0.001), " 0.00"},
        Case{"F6_1", "(F6.1)", r8(-0.05), "  -0.1"}, Case{"F4_0", "(F4.0)", r8(2.5), "  3."},
        Case{"F30_20PadDigits", "(F30.20)", r8(0.1), "        0.10000000000000000000"},
        Case{"F8_3Single", "(F8.3)", r4(1.5f), "   1.500"},
        Case{"G10_3Exponent", "(G10.3)", r8(1234.0), " 0.123E+04"},
        Case{"G10_3Fixed", "(G10.3)", r8(12.3), "  12.3    "},
        Case{"G10_3Zero", "(G10.3)", r8(0.0), " 0.000    "},
        Case{"I12", "(I12)", i4(3), "           3"},
        Case{"I12Lowest", "(I12)", i4(-2147483647 - 1), " -2147483648"},
        Case{"I5_3", "(I5.3)", i4(-7), " -007"}, Case{"I3_0Zero", "(I3.0)", i4(0), "   "},
        Case{"I5Zero", "(I5)", i4(0), "    0"}, Case{"I2TooNarrow", "(I2)", i4(100), "**"},
        Case{"I4Short", "(I4)", i2(-12), " -12"}, Case{"I3Byte", "(I3)", i1(-5), " -5"},
        Case{"Z8Dump", "(Z8)", i4(255), "000000FF"}, Case{"Z8_4", "(Z8.4)", i4(255), "    00FF"},
        Case{"B8", "(B8)", i4(5), "     101"}, Case{"O3_0Zero", "(O3.0)", i4(0), "   "},
        Case{"O5", "(O5)", i4(8), "   10"}, Case{"L1", "(L1)", l4(0x100), "F"},
        Case{"L3True", "(L3)", l4(1), "  T"}, Case{"GOnInteger", "(G6.2)", i4(42), "    42"}),
    [](const auto& info) { return std::string(info.param.name); });

// A widths take all 16 bits of the encoded width: blanks on the left, the text right-justified.
TEST(EditsThroughTheFormat, AWidthsBeyondSixteenSignedBits) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  // 32767 is the largest signed 16-bit width, 32768 the first that would turn negative if read as
  // signed, and 65535 the largest that 16 bits hold.
  for (std::int32_t w : {32767, 32768, 40000, 65535}) {
    SCOPED_TRACE(w);
    std::string path = dir.file("a" + std::to_string(w));
    ASSERT_EQ(0, fmttest::open_file(10, path, "REPLACE"));
    EXPECT_EQ(0,
              fmttest::write_unit(10, "(A" + std::to_string(w) + ", '|')", {fmttest::chr("abc")}));
    // Closing comes before the file is read back, and frees unit 10 for the next width.
    ASSERT_EQ(0, fmttest::close_unit(10));
    // For 32768 this is 32765 blanks, abc, the bar and the line end: w + 3 bytes.
    std::string want = std::string(static_cast<std::size_t>(w - 3), ' ') + "abc|\r\n";
    std::string got = nvtest::read_file(path).value_or("");
    EXPECT_EQ(want.size(), got.size());
    // Compared as a plain truth value, so a mismatch does not print two strings of up to 65538
    // bytes.
    EXPECT_TRUE(want == got);
  }
}

}  // namespace
