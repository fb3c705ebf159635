// Runs of digits read from a file: wherever the 8192-byte window ends inside the digits, and
// wherever a field width or the digit store ends the run, the value and status are those of
// the same text read away from any window end.
#include <cstdint>
#include <string>

#include "format_helpers.h"
#include "input_fixture.h"

namespace {

using nvtest::bits;
using nvtest::ListInput;
using nvtest::read_list;

constexpr std::int32_t kWindow = 8192;

struct RunCase {
  const char* name;
  const char* text;  // one record; a REAL*8 value, then an INTEGER*4 value
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class DigitRun : public ListInput, public ::testing::WithParamInterface<RunCase> {
 protected:
  struct Result {
    std::int32_t status;
    std::uint64_t x;
    std::int32_t n;
  };
  Result read_at(std::int32_t unit, std::int32_t pad) {
    connect(std::string(static_cast<std::size_t>(pad), ' ') + GetParam().text + "\r\n", unit);
    Result r{0, 0, -1};
    double x = -1.0;
    r.status =
        read_list(unit, {[&] { return nv_inrel8(&x, 1); }, [&] { return nv_inint4(&r.n, 1); }});
    r.x = bits(x);
    return r;
  }
};

TEST_P(DigitRun, SameResultWhereverTheWindowEnds) {
  const Result reference = read_at(10, 0);
  const auto length = static_cast<std::int32_t>(std::string(GetParam().text).size());
  std::int32_t unit = 11;
  for (std::int32_t pad = kWindow - length - 1; pad <= kWindow + 1; ++pad, ++unit) {
    SCOPED_TRACE(pad);
    const Result r = read_at(unit, pad);
    EXPECT_EQ(reference.status, r.status);
    EXPECT_EQ(reference.x, r.x);
    EXPECT_EQ(reference.n, r.n);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DigitRun,
    ::testing::Values(RunCase{"Integer", "98765432109876543 7"},
                      RunCase{"Fraction", "12345678.9012345678 7"},
                      RunCase{"Exponent", "-1.2345678901234E-123 7"},
                      RunCase{"ThirtyDigits", "123456789012345678901234567890 7"},
                      // The 31st digit is dropped with the bad-number status.
                      RunCase{"ThirtyOneDigits", "1234567890123456789012345678901 7"},
                      RunCase{"RepeatCount", "2*12345678901234 7"}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(ListInput, ThirtyOneDigitsFailAsBadNumber) {
  connect("1234567890123456789012345678901\r\n");
  double x = 0;
  EXPECT_EQ(0x5870, read_list(kUnit, {[&] { return nv_inrel8(&x, 1); }}));
}

// Formatted fields on a file: the field width ends a run in the middle of the digits.
TEST_F(ListInput, FieldWidthsCutADigitRun) {
  connect("1234567890\r\n");
  auto e = fmttest::encoded("(I3,I4,F3.1)");
  std::int32_t a = 0;
  std::int32_t b = 0;
  double c = 0;
  ASSERT_EQ(0, nv_intzf(kUnit, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0));
  nv_inint4(&a, 1);
  nv_inint4(&b, 1);
  nv_inrel8(&c, 1);
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(123, a);
  EXPECT_EQ(4567, b);
  EXPECT_EQ(bits(89.0), bits(c));
}

}  // namespace
