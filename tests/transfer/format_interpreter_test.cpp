// The format interpreter seen through WRITE statements into internal files: records, groups,
// reversion, literals, colon, slash, control descriptors and the interpreter's errors.
#include <string>
#include <vector>

#include "format_helpers.h"
#include "transfer/transfer_private.h"

namespace {

using fmttest::chr;
using fmttest::i4;
using fmttest::internal_write;
using fmttest::l4;
using fmttest::Out;
using fmttest::pad;
using fmttest::r8;

constexpr std::int32_t kLen = 12;

struct Case {
  const char* name;
  const char* format;
  std::vector<Out> items;
  std::vector<const char*> records;  // the records written, before the untouched ones
  std::int32_t status;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class WritesRecords : public ::testing::TestWithParam<Case> {};

TEST_P(WritesRecords, ThroughTheFormat) {
  nvtest::start_runtime();
  const Case& c = GetParam();
  std::int32_t status = -99;
  auto records = internal_write(c.format, c.items, &status, 5, kLen);
  EXPECT_EQ(c.status, status);
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::string expected = r < c.records.size() ? pad(c.records[r], kLen) : std::string(kLen, '#');
    EXPECT_BYTES_EQ(expected, records[r]) << "record " << r + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WritesRecords,
    ::testing::Values(
        // A literal alone cannot serve an item: written, new record, written again, then 128.
        Case{"LiteralOnly", "('ab')", {i4(1)}, {"ab", "ab"}, 0x5080},
        Case{"ColonStopsTrailingText", "(I3, :, ' end')", {i4(5)}, {"  5"}, 0},
        Case{"TrailingTextWithoutColon", "(I3, ' end')", {i4(5)}, {"  5 end"}, 0},
        Case{"ColonWithItemsLeft", "(I2, :, '/', I2)", {i4(1), i4(2)}, {" 1/ 2"}, 0},
        Case{"RepeatedSlash", "(I2, 3/, I2)", {i4(1), i4(2)}, {" 1", "", "", " 2"}, 0},
        Case{"SlashAtTheEnd", "(I2, /)", {i4(7)}, {" 7", ""}, 0},
        Case{"ReversionToTheStart", "(I2, I3)", {i4(1), i4(2), i4(3)}, {" 1  2", " 3"}, 0},
        // Reversion goes to the last top-level group and runs it with its repeat count.
        Case{"ReversionRepeatsTheGroup",
             "(I1, 2(I2), I3)",
             {i4(1), i4(2), i4(3), i4(4), i4(5), i4(6), i4(7)},
             {"1 2 3  4", " 5 6  7"},
             0},
        Case{"ReversionToTheLastOfTwoGroups",
             "(2(I1), 3(I2))",
             {i4(1), i4(2), i4(3), i4(4), i4(5), i4(6), i4(7), i4(8)},
             {"12 3 4 5", " 6 7 8"},
             0},
        Case{"GroupRepeatsLiterals", "(2(I1, '-'))", {i4(1), i4(2)}, {"1-2-"}, 0},
        Case{"NestedGroups",
             "(2(I1, 2('.', I1)), 'x')",
             {i4(1), i4(2), i4(3), i4(4), i4(5), i4(6)},
             {"1.2.34.5.6x"},
             0},
        Case{"NineLevels", "(((((((((('<', I1, '>'))))))))))", {i4(3)}, {"<3>"}, 0},
        Case{"TenLevels", "((((((((((('<', I1, '>')))))))))))", {i4(3)}, {""}, 0x507f},
        Case{"RepeatedDescriptor", "(3I2)", {i4(1), i4(2), i4(3), i4(4)}, {" 1 2 3", " 4"}, 0},
        // A pending repeat stops the end of the statement: the literal after it stays out.
        Case{"UnusedRepeatsEndTheStatement", "(3I2, 'x')", {i4(1)}, {" 1"}, 0},
        Case{"NoItems", "('head', I3, 'tail')", {}, {"head"}, 0},
        Case{"PlusSign", "(SP, I3, SS, I3, SP, F5.1)", {i4(5), i4(5), r8(1.5)}, {" +5  5 +1.5"}, 0},
        Case{"CharacterAndLogical", "(A, L2, A3)", {chr("ab"), l4(1), chr("xyzw")}, {"ab Txyz"}, 0},
        Case{"DigitsOverWidthF", "(F3.4)", {r8(1.0)}, {""}, 0x6c},
        Case{"DigitsOverWidthI", "(I2.3)", {i4(1)}, {""}, 0x6c},
        Case{"DigitsOverWidthO", "(O2.3)", {i4(1)}, {""}, 0x6c},
        Case{"DigitsOverWidthZ", "(Z2.3)", {i4(1)}, {""}, 0x6c},
        Case{"DigitsOverWidthB", "(B2.3)", {i4(1)}, {""}, 0x6c},
        Case{"DigitsEqualWidth", "(I3.3)", {i4(1)}, {"001"}, 0},
        Case{"ExponentDigitsNotChecked", "(E3.4)", {r8(1.0)}, {"***"}, 0},
        // The plus-form continuation is refused on direct-access units (internal files are).
        Case{"ContinuePlusOnDirect", "(I2, \\)", {i4(1)}, {" 1"}, 0x4074},
        Case{"ContinueIgnoredWithoutCarriageControl", "(I2, $)", {i4(1)}, {" 1"}, 0},
        // Groups holding no data, text, record end or move leave the statement as one pass of
        // them does, whatever their counts.
        Case{"EmptyGroupsPassedOver", "(I1, 65535(65535()), I1)", {i4(1), i4(2)}, {"12"}, 0},
        Case{"ModeGroupsTakeEffect",
             "(SP, I3, 60000(60000(SS, BN, 2P)), I3, F6.1)",
             {i4(5), i4(5), r8(1.5)},
             {" +5  5 150.0"},
             0},
        Case{"EmptyLiteralsAndMarksInRepeatedGroup",
             "(I2, 3X, 60000(60000('', $)), 'x')",
             {i4(1)},
             {" 1   x"},
             0},
        Case{"ColonInRepeatedGroupStops", "(I2, 60000(60000(:)), ' end')", {i4(1)}, {" 1"}, 0},
        Case{"ColonInRepeatedGroupWithItemsLeft",
             "(I2, 60000(60000(:)), I2)",
             {i4(1), i4(2)},
             {" 1 2"},
             0},
        Case{"EmptyGroupIsTheReversionPoint",
             "(I2, 9(), I3)",
             {i4(1), i4(2), i4(3), i4(4)},
             {" 1  2", "  3", "  4"},
             0},
        Case{"EmptyGroupsNestedTooDeep", "(I1, 5(((((((((()))))))))))", {i4(1)}, {"1"}, 0x507f},
        Case{"RepeatedGroupWithDataRunsEveryPass",
             "(3(BN, (SP), I2))",
             {i4(1), i4(2), i4(3)},
             {"+1+2+3"},
             0}),
    [](const auto& info) { return std::string(info.param.name); });

// A scale factor holds for every later field of the statement.
TEST(FormatInterpreter, ScaleFactorAppliesToLaterFields) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  auto records = internal_write("(1P, E10.3, E10.3)", {r8(1.5), r8(1.5)}, &status, 1, 20);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(" 1.500E+00 1.500E+00", records[0]);
}

// A repeat count above 255 takes the two-byte form and serves exactly that many items.
TEST(FormatInterpreter, TwoByteRepeatCount) {
  nvtest::start_runtime();
  std::vector<Out> items(301, i4(1));
  std::int32_t status = -99;
  auto records = internal_write("(300I1)", items, &status, 2, 300);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(std::string(300, '1'), records[0]);
  EXPECT_BYTES_EQ(pad("1", 300), records[1]);
}

// A two-byte repeat count of 0 is no encoding (counts run from 1): refused, not run some
// four thousand million times.
TEST(FormatInterpreter, RepeatCountZeroIsAnError) {
  struct ZeroCount {
    const char* what;
    std::vector<std::uint8_t> fmt;
    bool item;  // an item is written before the end of the statement
  };
  const ZeroCount cases[] = {
      {"group",
       {nv::kCodeOpen | nv::kCodeRepeatBit, 0, 0, 0, nv::kCodeClose, nv::kCodeClose},
       false},
      {"descriptor", {nv::kEditI | nv::kCodeRepeatBit, 0, 0, 0, 2, 1, nv::kCodeClose}, true},
  };
  for (const ZeroCount& c : cases) {
    nvtest::start_runtime();
    std::string storage(kLen, '#');
    std::int32_t records = 1;
    const std::int32_t v = 1;
    ASSERT_EQ(0, nv_ncode(0, c.fmt.data(), static_cast<std::int32_t>(c.fmt.size()), &records,
                          storage.data(), kLen))
        << c.what;
    if (c.item) {
      EXPECT_EQ(0x68, nv_otint4(&v, 1)) << c.what;
    }
    EXPECT_EQ(0x68, nv_otdnf()) << c.what;
  }
}

// The interpreter's state is reset by every statement: a failed or unfinished format does
// not leak into the next one.
TEST(FormatInterpreter, EachStatementStartsAtTheFormatsStart) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  internal_write("(3(I1, 'x'))", {i4(1), i4(2)}, &status, 1, kLen);
  ASSERT_EQ(0, status);
  auto records = internal_write("('<', I1, '>')", {i4(9)}, &status, 1, kLen);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(pad("<9>", kLen), records[0]);
  internal_write("((((((((((((I1))))))))))))", {i4(1)}, &status, 1, kLen);
  ASSERT_EQ(0x507f, status);
  records = internal_write("(2(I1))", {i4(4), i4(5)}, &status, 1, kLen);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(pad("45", kLen), records[0]);
}

// Literal text has no meaning on input.
TEST(FormatInterpreter, LiteralInReadIsAnError) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("('x', I2)");
  char text[] = "x12";
  std::int32_t records = 1;
  std::int32_t v = -5;
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 3));
  EXPECT_EQ(0x68, nv_inint4(&v, 1));
  EXPECT_EQ(0x68, nv_indnf());
  EXPECT_EQ(-5, v);
}

// BZ and BN switch the blank mode for the fields that follow, inside one statement.
TEST(FormatInterpreter, BlankModeSwitches) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(BZ, I3, BN, I3, BZ, I3)");
  char text[] = "1 21 21 2";
  std::int32_t records = 1;
  std::int32_t v[3] = {};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 9));
  EXPECT_EQ(0, nv_inint4(v, 3));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(102, v[0]);
  EXPECT_EQ(12, v[1]);
  EXPECT_EQ(102, v[2]);
}

// The sign mode and the scale factor a format sets end with its statement: the next WRITE
// begins without them.
TEST(FormatInterpreter, ModesEndWithTheirStatement) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  auto first = internal_write("(SP, 1P, I3, F6.1)", {i4(5), r8(1.5)}, &status, 1, kLen);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(pad(" +5 +15.0", kLen), first[0]);
  auto next = internal_write("(I3, F6.1)", {i4(5), r8(1.5)}, &status, 1, kLen);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(pad("  5   1.5", kLen), next[0]);
}

// A mode setting inside a group of huge counts holds for the fields after it, on input too.
TEST(FormatInterpreter, BlankModeFromARepeatedGroup) {
  nvtest::start_runtime();
  auto e = fmttest::encoded("(60000(60000(BZ)), I3, 60000(BN), I3)");
  char text[] = "1 21 2";
  std::int32_t records = 1;
  std::int32_t v[2] = {};
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 6));
  EXPECT_EQ(0, nv_inint4(v, 2));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(102, v[0]);
  EXPECT_EQ(12, v[1]);
}

}  // namespace

namespace {

// Codes the encoder never produces (18, 19 and 24 lie between defined ones, 32 to 127 above
// them) end the statement with 104, whether read or written; put into an encoded format in
// place of SS.
TEST(FormatInterpreter, UndefinedCodesAreErrors) {
  for (std::uint8_t code : {std::uint8_t{18}, std::uint8_t{19}, std::uint8_t{24}, std::uint8_t{40},
                            std::uint8_t{127}}) {
    SCOPED_TRACE(static_cast<int>(code));
    nvtest::start_runtime();
    nvfmt::Encoded e = fmttest::encoded("(I2, SS, I2)");
    std::size_t replaced = 0;
    for (char& b : e.bytes) {
      if (static_cast<std::uint8_t>(b) == nv::kCodeSS) {
        b = static_cast<char>(code);
        ++replaced;
      }
    }
    ASSERT_EQ(1u, replaced);

    std::string storage(kLen, '#');
    std::int32_t records = 1;
    ASSERT_EQ(0, nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &records, storage.data(), kLen));
    std::int32_t v[2] = {1, 2};
    EXPECT_EQ(0x68, nv_otint4(v, 2));
    EXPECT_EQ(0x68, nv_otdnf());

    char text[] = " 3 4";
    std::int32_t in[2] = {-5, -5};
    ASSERT_EQ(0, nv_dcode(0, nvfmt::data(e), nvfmt::size(e), &records, text, 4));
    EXPECT_EQ(0x68, nv_inint4(in, 2));
    EXPECT_EQ(0x68, nv_indnf());
    EXPECT_EQ(3, in[0]);
    EXPECT_EQ(-5, in[1]);
  }
}

}  // namespace
