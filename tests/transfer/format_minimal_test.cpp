// The shortest-field editings (I0, B0, O0, Z0, F0.d, G0, G0.d) on output, and their refusal on
// input. Where the standard leaves the form to the processor the expected text is gfortran's.
#include <limits>
#include <string>

#include "format_helpers.h"
#include "nv_status.h"

namespace {

using fmttest::chr;
using fmttest::i1;
using fmttest::i2;
using fmttest::i4;
using fmttest::l4;
using fmttest::Out;
using fmttest::r4;
using fmttest::r8;

using Case = fmttest::OutputCase;

// Each parameter is one item, the format that writes it and the text expected at the start of a
// 40-character record. The three instantiations below feed the same test body, split by item type.
// Case names become part of the test names, so they must be unique within an instantiation and
// hold just letters, digits and underscores: F0.2 is spelt F0_2.
class EditsTheShortestField : public ::testing::TestWithParam<Case> {};

// The record is compared after blank fill, which would hide blanks at the end of a field. The bar
// written straight after the field fixes its width: "1.50 |" differs from "1.50|".
TEST_P(EditsTheShortestField, EndingAtTheBar) {
  fmttest::expect_written(GetParam());
}

// Infinities of both kinds; kInf4 - kInf4 below yields the NaN.
constexpr float kInf4 = std::numeric_limits<float>::infinity();
constexpr double kInf8 = std::numeric_limits<double>::infinity();

// A minimum digit count pads with zeros behind the sign, so -5 under I0.3 gives -005. Zero under a
// count of 0 has no digits, yet the field is one blank wide, not empty. Z0 shows the
// two's-complement bits, hence eight F's for -1. The lowest integer is written as -2147483647 - 1
// because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Integers, EditsTheShortestField,
    ::testing::Values(
        Case{"I0Zero", "(I0,'|')", i4(0), "0|"}, Case{"I0Negative", "(I0,'|')", i4(-12), "-12|"},
        Case{"I0Lowest", "(I0,'|')", i4(-2147483647 - 1), "-2147483648|"},
        Case{"I0Short", "(I0,'|')", i2(32767), "32767|"}, Case{"I0Byte", "(I0,'|')", i1(-5), "-5|"},
        Case{"I0_3", "(I0.3,'|')", i4(5), "005|"},
        Case{"I0_3Negative", "(I0.3,'|')", i4(-5), "-005|"},
        Case{"I0_0Zero", "(I0.0,'|')", i4(0), " |"}, Case{"I0Plus", "(SP,I0,'|')", i4(5), "+5|"},
        Case{"B0", "(B0,'|')", i4(5), "101|"}, Case{"O0", "(O0,'|')", i4(8), "10|"},
        Case{"Z0", "(Z0,'|')", i4(255), "FF|"}, Case{"Z0Negative", "(Z0,'|')", i4(-1), "FFFFFFFF|"},
        Case{"Z0_4", "(Z0.4,'|')", i4(10), "000A|"}, Case{"B0_0Zero", "(B0.0,'|')", i4(0), " |"},
        Case{"O0Zero", "(O0,'|')", i4(0), "0|"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Reals, EditsTheShortestField,
    ::testing::Values(Case{"F0_2", "(F0.2,'|')", r4(1.5f), "1.50|"},
                      Case{"F0_2NoLeadingZero", "(F0.2,'|')", r4(-0.5f), "-.50|"},
                      Case{"F0_2Large", "(F0.2,'|')", r4(1e10f), "10000000000.00|"},
                      Case{"F0_2Zero", "(F0.2,'|')", r4(0.0f), ".00|"},
                      Case{"F0_2Rounds", "(F0.2,'|')", r4(123.456f), "123.46|"},
                      Case{"F0_2Carries", "(F0.2,'|')", r4(9.996f), "10.00|"},
                      Case{"F0_2NegativeToZero", "(F0.2,'|')", r4(-0.001f), "-.00|"},
                      Case{"F0_1Small", "(F0.1,'|')", r4(0.04f), ".0|"},
                      Case{"F0_1Plus", "(SP,F0.1,'|')", r8(2.75), "+2.8|"},
                      // Ties round as Fw.d rounds them (away from zero).
                      Case{"F0_1Tie", "(F0.1,'|')", r8(1.25), "1.3|"},
                      Case{"F0_2Infinity", "(F0.2,'|')", r8(-kInf8), "-Inf|"},
                      Case{"G0Real4", "(G0,'|')", r4(1.5f), "1.50000000|"},
                      Case{"G0Real4Below1", "(G0,'|')", r4(-0.5f), "-0.500000000|"},
                      Case{"G0Real4Exponent", "(G0,'|')", r4(1e10f), "0.100000000E+11|"},
                      Case{"G0Real4Zero", "(G0,'|')", r4(0.0f), "0.00000000|"},
                      Case{"G0Real4Fixed", "(G0,'|')", r4(123.456f), "123.456001|"},
                      Case{"G0Real4Small", "(G0,'|')", r4(1e-5f), "0.999999975E-5|"},
                      Case{"G0Real8", "(G0,'|')", r8(1.5), "1.5000000000000000|"},
                      Case{"G0Real8Below1", "(G0,'|')", r8(-0.25), "-0.25000000000000000|"},
                      Case{"G0Real8Exponent", "(G0,'|')", r8(1e20), "0.10000000000000000E+21|"},
                      Case{"G0_3", "(G0.3,'|')", r4(1.5f), "1.50|"},
                      Case{"G0_3Below1", "(G0.3,'|')", r4(-0.5f), "-0.500|"},
                      Case{"G0_3Exponent", "(G0.3,'|')", r4(1e10f), "0.100E+11|"},
                      Case{"G0_3Zero", "(G0.3,'|')", r4(0.0f), "0.00|"},
                      Case{"G0_3Fixed", "(G0.3,'|')", r4(123.456f), "123.|"},
                      Case{"G0_3Small", "(G0.3,'|')", r4(1e-5f), "0.100E-4|"},
                      Case{"G0_2", "(G0.2,'|')", r4(-1.0f), "-1.0|"},
                      Case{"G0_4RoundsUp", "(G0.4,'|')", r4(9999.9f), "0.1000E+5|"},
                      Case{"G0Infinity", "(G0,'|')", r4(kInf4), "Inf|"},
                      Case{"G0NegativeInfinity", "(G0,'|')", r8(-kInf8), "-Inf|"},
                      Case{"G0NaN", "(G0,'|')", r4(kInf4 - kInf4), "NaN|"}),
    [](const auto& info) { return std::string(info.param.name); });

// G0 takes its form from the item: an integer is edited as by I0, sign mode included, a logical
// gives one letter, and a character item keeps its full length, trailing blank and all.
INSTANTIATE_TEST_SUITE_P(OtherTypes, EditsTheShortestField,
                         ::testing::Values(Case{"G0Integer", "(G0,'|')", i4(42), "42|"},
                                           Case{"G0NegativeInteger", "(G0,'|')", i4(-7), "-7|"},
                                           Case{"G0IntegerPlus", "(SP,G0,'|')", i4(3), "+3|"},
                                           Case{"G0Logical", "(G0,'|')", l4(1), "T|"},
                                           Case{"G0LogicalFalse", "(G0,'|')", l4(0), "F|"},
                                           Case{"G0Character", "(G0,'|')", chr("ab "), "ab |"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Several items through one repeated minimal descriptor: every field its own width.
TEST(EditsTheShortestField, EachItemItsOwnWidth) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  // The colon ends the statement once the items run out: after 300 the third pass stops there, so
  // no comma follows it.
  auto records =
      fmttest::internal_write("(3(I0,:,','))", {i4(1), i4(-20), i4(300)}, &status, 1, 12);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(fmttest::pad("1,-20,300", 12), records[0]);
}

// On input a width of 0 has nothing to read: its own status, every form alike, the item kept.
TEST(ShortestFieldOnInput, IsRefusedWithItsOwnStatus) {
  // The item is an integer throughout, even for F0.2, so the refusal of the width has to come
  // before any complaint about the item's type.
  for (const char* format :
       {"(I0)", "(I0.2)", "(B0)", "(O0)", "(Z0)", "(F0.2)", "(G0)", "(G0.3)"}) {
    SCOPED_TRACE(format);
    nvtest::start_runtime();
    nvfmt::Encoded e = fmttest::encoded(format);
    char text[] = "12";
    std::int32_t records = 1;
    // Starting the read succeeds; the refusal comes when the first item reaches the descriptor.
    ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 2));
    // A value that the text 12 cannot produce, so a store into the item would show.
    std::int32_t v = -5;
    EXPECT_EQ(nv::kStatusMinimalInput, nv_inint4(&v, 1));
    // The end of the statement must report the item's error again, not a fresh success.
    EXPECT_EQ(nv::kStatusMinimalInput, nv_indnf());
    EXPECT_EQ(-5, v);
  }
}

}  // namespace
