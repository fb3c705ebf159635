/*
 * Feeds format texts to nvfmt::encode and compares what comes back: the byte string on success,
 * the reason and position on refusal. Most cases sit in tables that parameterised tests run one by
 * one, with bytes() spelling out the expected strings. Two tests build their texts instead, one
 * from the code catalogue and one by nesting parentheses very deep. Held formats pass
 * After::kAnything, which lets text follow the closing parenthesis; the other calls leave that
 * argument out and so expect nothing but blanks there.
 */
#include "encoder.h"

#include <string>

#include "nv_format_codes.h"
#include "support.h"

namespace {

// Takes ints so that values such as 0x87 and 0xFE can be listed without narrowing. Zeros are kept:
// bytes({1, 0, 0, 16}) is four characters long.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

struct Good {
  const char* text;
  // A std::string, as many encodings hold zero bytes, which would end a C string early.
  std::string expected;
};

class EncodesFormat : public ::testing::TestWithParam<Good> {};

TEST_P(EncodesFormat, ToTheInterpretersBytes) {
  auto e = nvfmt::encode(GetParam().text);
  // Stops here on a refusal, so that the reason is shown and not a pointless difference in bytes.
  ASSERT_TRUE(e.ok) << e.error << " at " << e.position;
  EXPECT_BYTES_EQ(GetParam().expected, e.bytes);
}

// In "(I5.3, 2I4)", I5.3 gives 7, 5, 3. The repeated item gives 0x87, which is 7 with the top bit
// set to say that a count follows, then the count 2, the width 4 and a minimum of 1 digit, as none
// was written. 16 closes the format. A count of 300 does not fit one byte and becomes 0, 1, 44,
// since 1 x 256 + 44 = 300. Moves are signed bytes, so 200X is split into 127 + 73 and TL3 is
// 0xFD, or -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodesFormat,
    ::testing::Values(
        Good{"(I5)", bytes({7, 5, 1, 16})},
        Good{"(I5.3, 2I4)", bytes({7, 5, 3, 0x87, 2, 4, 1, 16})},
        Good{"(E12.4E3)", bytes({3, 12, 4, 'E', 3, 16})},
        Good{"(E10.3, D25.15, G10.3)", bytes({3, 10, 3, 0, 2, 25, 15, 0, 5, 10, 3, 0, 16})},
        Good{"(F8.2)", bytes({4, 8, 2, 16})}, Good{"(A, A12)", bytes({1, 0, 0, 1, 0, 12, 16})},
        Good{"(L2, Z8, Z8.4, B8, O3.0)", bytes({8, 2, 6, 8, 28, 8, 4, 29, 8, 1, 9, 3, 0, 16})},
        Good{"(1PE10.3, -2P, F5.1)", bytes({10, 1, 3, 10, 3, 0, 10, 0xFE, 4, 5, 1, 16})},
        Good{"(T10, TL3, TR4, 5X, X)", bytes({11, 0, 10, 17, 0xFD, 17, 4, 17, 5, 17, 1, 16})},
        Good{"('it''s', \"q\")", bytes({12, 4, 'i', 't', '\'', 's', 12, 1, 'q', 16})},
        Good{"(3Habc)", bytes({12, 3, 'a', 'b', 'c', 16})},
        Good{"(I5, 2(1X, F8.2), 'x=', E12.4E3, :, A)",
             bytes({7,   5,   1, 0x8F, 2, 17,  1, 4,  8, 2, 16, 12, 2,
                    'x', '=', 3, 12,   4, 'E', 3, 14, 1, 0, 0,  16})},
        Good{"(3/, I2 / I3)", bytes({0x8D, 3, 7, 2, 1, 13, 7, 3, 1, 16})},
        Good{"(BZ, BN, SP, SS, S, Q, $, \\)", bytes({20, 21, 22, 23, 23, 25, 26, 27, 16})},
        Good{"(300I1)", bytes({0x87, 0, 1, 44, 1, 1, 16})},
        Good{"(200X)", bytes({17, 127, 17, 73, 16})},
        Good{"(F5.7)", bytes({4, 5, 7, 16})},  // d > w is the run-time's to refuse (108)
        Good{"()", bytes({16})},
        // A width of 0: the shortest field, codes of their own with d or m alone.
        Good{"(I0, I0.3, 2B0, O0.2, Z0, Z0.4)",
             bytes({32, 1, 32, 3, 0xA1, 2, 1, 34, 2, 35, 1, 35, 4, 16})},
        Good{"(F0.2, G0, 3G0, G0.4, g0.0)", bytes({36, 2, 37, 0xA5, 3, 38, 4, 38, 0, 16})},
        Good{"(E0.2, D0.3)", bytes({3, 0, 2, 0, 2, 0, 3, 0, 16})},  // as before: no such form
        // The unlimited repeat: a code of its own in place of the group's count.
        Good{"(I2, *(I0, :, ','))", bytes({7, 2, 1, 39, 32, 1, 14, 12, 1, ',', 16, 16})},
        Good{"(*(2(I1)))", bytes({39, 0x8F, 2, 7, 1, 1, 16, 16, 16})}));

// Every descriptor the encoder finds by its letters in the code catalogue encodes as that
// code, with the operand bytes of the catalogue's shape.
TEST(EncodesFormat, EveryCatalogueDescriptorByItsLetters) {
  int found = 0;
  for (int c = 0; c < nv::kCodeCount; ++c) {
    const nv::EditCodeInfo& info = nv::edit_code_info(static_cast<std::uint8_t>(c));
    // Codes marked kOwn cannot be spelt from letters and operands alone, so no text is built for
    // them.
    if (!info.defined || info.written == nv::Written::kOwn) continue;
    ++found;
    std::string operands;
    std::string expected;
    // There is no default: a new Written value without a case here would leave both strings empty
    // and be tested as bare letters.
    switch (info.written) {
      case nv::Written::kRealExponent:
        operands = "9.2E3";
        expected = bytes({9, 2, 'E', 3});
        break;
      case nv::Written::kReal:
        operands = "9.2";
        // With the kReal operand shape a 0 follows the digits when no exponent width is written,
        // as in "(D25.15)"; otherwise width and digits stand alone, as in "(F8.2)".
        expected = info.operands == nv::Operands::kReal ? bytes({9, 2, 0}) : bytes({9, 2});
        break;
      case nv::Written::kMinimum:
        operands = "9.2";
        expected = bytes({9, 2});
        break;
      case nv::Written::kWidth:
        operands = "9";
        expected = bytes({9});
        break;
      case nv::Written::kOptionalWidth:
      case nv::Written::kColumn:
        // Too large for one byte, so the test also fixes the byte order: 1, 44 is high byte first.
        operands = "300";
        expected = bytes({1, 44});
        break;
      case nv::Written::kMove:  // alone: one column
        expected = bytes({1});
        break;
      case nv::Written::kBare:
      // Skipped before the switch, so only kBare gets here, and it adds no operand bytes.
      case nv::Written::kOwn:
        break;
    }
    const std::string text = std::string("(") + info.letters + operands + ")";
    SCOPED_TRACE(text);
    auto e = nvfmt::encode(text);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_BYTES_EQ(bytes({c}) + expected + bytes({nv::kCodeClose}), e.bytes);
  }
  // Fails if the loop skipped every code, which would otherwise pass without testing anything.
  EXPECT_GT(found, 0);
}

// A format held in a character variable ends at the parenthesis that closes it, found by
// reading the format (a parenthesis inside a literal or Hollerith text closes nothing):
// whatever follows is no part of it.
struct Held {
  const char* text;
  std::string expected;
  bool blanks_follow;  // as written, the text is a format too
};

class EncodesHeldFormat : public ::testing::TestWithParam<Held> {};

TEST_P(EncodesHeldFormat, IgnoringWhatFollowsItsClosingParenthesis) {
  auto e = nvfmt::encode(GetParam().text, nvfmt::After::kAnything);
  ASSERT_TRUE(e.ok) << e.error << " at " << e.position;
  EXPECT_BYTES_EQ(GetParam().expected, e.bytes);
  // As written, the same text is refused unless only blanks follow.
  EXPECT_EQ(nvfmt::encode(GetParam().text).ok, GetParam().blanks_follow);
}

// In "(2H)), I1)), 3H" the Hollerith count takes the next two characters as text, so the
// parenthesis after I1 is the one that closes the format. The rest is never read, although "3H"
// would be an error inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodesHeldFormat,
    ::testing::Values(Held{"(I5) x", bytes({7, 5, 1, 16}), false},
                      Held{"(I5)    ", bytes({7, 5, 1, 16}), true},
                      Held{"  (I5)(I3)", bytes({7, 5, 1, 16}), false},
                      Held{"(I1)'", bytes({7, 1, 1, 16}), false},
                      Held{"(2(I1)) ) (", bytes({0x8F, 2, 7, 1, 1, 16, 16}), false},
                      Held{"(')(', I1) tail", bytes({12, 2, ')', '(', 7, 1, 1, 16}), false},
                      Held{"(2H)), I1)), 3H", bytes({12, 2, ')', ')', 7, 1, 1, 16}), false}));

// Leave to ignore what follows does not loosen the rules inside the parentheses. In "('abc)'" the
// only closing parenthesis is part of the literal, so the format never ends.
TEST(EncodesHeldFormat, AnUnclosedFormatIsStillRefused) {
  for (const char* text : {"(I5", "(I5, (I3)", "('abc)'"}) {
    auto e = nvfmt::encode(text, nvfmt::After::kAnything);
    EXPECT_FALSE(e.ok) << text;
  }
  auto e = nvfmt::encode("(I5, K3) x", nvfmt::After::kAnything);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(5u, e.position);
  EXPECT_EQ("unknown edit descriptor", e.error);
}

struct Bad {
  const char* text;
  // Counted from 0. It equals the length of the text when the text ends too soon, as 3 for "(I5".
  std::size_t position;
};

class RejectsFormat : public ::testing::TestWithParam<Bad> {};

TEST_P(RejectsFormat, WithPositionAndReason) {
  auto e = nvfmt::encode(GetParam().text);
  EXPECT_FALSE(e.ok);
  EXPECT_FALSE(e.error.empty());
  EXPECT_EQ(e.position, GetParam().position) << e.error;
}

// The position is where reading stopped, which for a number out of range is just past it: in
// "(I300)" the digits end at 4 and the error is at 5. "(200P)" also gives 5, as the P is read
// before the factor is refused.
INSTANTIATE_TEST_SUITE_P(Cases, RejectsFormat,
                         ::testing::Values(Bad{"I5", 0}, Bad{"(I5", 3}, Bad{"(I5,)", 4},
                                           Bad{"(,I5)", 1}, Bad{"(F8)", 3}, Bad{"(K3)", 1},
                                           Bad{"('abc)", 6}, Bad{"(I5) x", 5}, Bad{"(0I5)", 2},
                                           Bad{"(I300)", 5}, Bad{"(200P)", 5},
                                           Bad{"(A2147483647)", 12}, Bad{"(F2000000.1)", 9}));

struct Reason {
  const char* text;
  const char* says;  // part of the reason
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Reason.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Reason& r, std::ostream* os) {
  *os << r.text;
}

class ExplainsRefusal : public ::testing::TestWithParam<Reason> {};

TEST_P(ExplainsRefusal, NamingWhatIsWrong) {
  auto e = nvfmt::encode(GetParam().text);
  EXPECT_FALSE(e.ok);
  EXPECT_NE(std::string::npos, e.error.find(GetParam().says)) << e.error;
}

// A65536 and I256 are one above their limits. Values such as 99999999999 do not fit 32 bits and
// must still be reported as too large, not wrap round to an accepted number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplainsRefusal,
    ::testing::Values(Reason{"(A2147483647)", "the width exceeds 65535"},
                      Reason{"(A65536)", "the width exceeds 65535"},
                      Reason{"(F2000000.1)", "the width exceeds 255"},
                      Reason{"(I1000001)", "the width exceeds 255"},
                      Reason{"(I256)", "the width exceeds 255"},
                      Reason{"(F8.2000000)", "the digit count exceeds 255"},
                      Reason{"(E12.4E99999999)", "the exponent digit count exceeds 255"},
                      Reason{"(T70000)", "the column exceeds 65535"},
                      Reason{"(99999999999I2)", "repeat count above 65535"},
                      Reason{"(2000000X)", "column count above 1000000"},
                      Reason{"(TL2000000)", "column count above 1000000"},
                      Reason{"(99999999999P)", "scale factor outside"},
                      Reason{"(F)", "a width must follow the descriptor"},
                      Reason{"(F0)", "'.d' must follow the width"},
                      Reason{"(G0.3E2)", "G0.d takes no exponent width"},
                      Reason{"(G0.)", "digits must follow '.'"},
                      Reason{"(*(I2), I3)", "must be the format's last item"},
                      Reason{"(2(*(I2)))", "only at the format's outermost"},
                      Reason{"(*('a', /))", "must hold a data edit descriptor"},
                      Reason{"(*())", "must hold a data edit descriptor"},
                      Reason{"(*I2)", "'(' must follow '*'"},
                      Reason{"(2*(I2))", "unknown edit descriptor"}));

// Nesting far past what the run-time takes is encoded (the run-time refuses it when it gets
// there) without the encoder's own depth growing with it.
TEST(EncodesFormat, NestingOfAnyDepth) {
  const std::size_t depth = 200000;
  const std::string text = "(" + std::string(depth, '(') + "I1" + std::string(depth, ')') + ")";
  auto e = nvfmt::encode(text);
  ASSERT_TRUE(e.ok) << e.error;
  // The outermost parenthesis writes no opening byte, but its closing one is written: hence depth
  // bytes of 0x0F and depth + 1 of 0x10. A group without a count has the plain 0x0F, not 0x8F.
  EXPECT_EQ(std::string(depth, '\x0F') + bytes({7, 1, 1}) + std::string(depth + 1, '\x10'),
            e.bytes);

  e = nvfmt::encode("(" + std::string(depth, '(') + "I1");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ("a group is not closed", e.error);
  // The end of the text: one parenthesis, depth more, and the two characters of I1.
  EXPECT_EQ(depth + 3, e.position);
}

}  // namespace
