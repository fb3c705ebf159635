// The unlimited repeat *( ): its group runs as long as items remain, and the walk stops at its
// first data descriptor with none left. The expected records are the ones gfortran writes.
#include <string>
#include <vector>

#include "format_helpers.h"
#include "nv_format_codes.h"
#include "nv_status.h"

namespace {

using fmttest::i4;
using fmttest::Out;

struct Case {
  const char* name;
  const char* format;
  int items;  // the items 1, 2, ... items
  std::vector<std::string> records;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RepeatsWithoutLimit : public ::testing::TestWithParam<Case> {};

TEST_P(RepeatsWithoutLimit, AsLongAsItemsRemain) {
  nvtest::start_runtime();
  std::vector<Out> items;
  for (int i = 1; i <= GetParam().items; ++i) items.push_back(i4(i));
  std::int32_t status = -99;
  const auto count = static_cast<std::int32_t>(GetParam().records.size());
  auto records = fmttest::internal_write(GetParam().format, items, &status, count + 1, 20);
  EXPECT_EQ(0, status);
  for (std::int32_t r = 0; r < count; ++r) {
    EXPECT_BYTES_EQ(fmttest::pad(GetParam().records[static_cast<std::size_t>(r)], 20),
                    records[static_cast<std::size_t>(r)]);
  }
  EXPECT_BYTES_EQ(std::string(20, '#'), records[static_cast<std::size_t>(count)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatsWithoutLimit,
    ::testing::Values(Case{"ColonStopsBeforeTheText", "(*(I0,:,','))", 5, {"1,2,3,4,5"}},
                      Case{"TextBeforeTheNextDescriptor", "(*(I0,','))", 5, {"1,2,3,4,5,"}},
                      Case{"AfterOtherItems", "('x',*(I2))", 5, {"x 1 2 3 4 5"}},
                      Case{"PairsAndAHalf", "(I3,*(I0,1X,I0,'|'))", 5, {"  12 3|4 5|"}},
                      Case{"NeverReachedWhenItemsEndBefore", "(2I1,*(I3))", 2, {"12"}},
                      Case{"SlashEndsEachPass", "(*(I0,'a'/))", 3, {"1a", "2a", "3a", ""}},
                      Case{"NestedGroup", "(*(2(I0,1X),'e'))", 5, {"1 2 e3 4 e5"}},
                      Case{"OneItem", "(*(I4))", 1, {"   1"}},
                      Case{"NoItems", "('a',*(I4))", 0, {"a"}},
                      Case{"APassPerItem", "(*(I1))", 9, {"123456789"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An encoded unlimited group without a data descriptor (the encoder refuses its text) would run
// for ever: the interpreter ends it with the missing-descriptor status after one pass.
TEST(RepeatsWithoutLimit, AGroupWithoutDataStopsAfterOnePass) {
  nvtest::start_runtime();
  nvfmt::Encoded e = fmttest::encoded("(*(I2,'z'))");
  ASSERT_TRUE(e.ok);
  // Turn the I2 (code, w, m) into the literal "z" of one character plus an empty literal.
  std::string& b = e.bytes;
  ASSERT_EQ(nv::kEditI, static_cast<std::uint8_t>(b[1]));
  b[1] = static_cast<char>(nv::kCodeLiteral);
  b[2] = 1;
  b[3] = 'y';
  std::string storage(40, '#');
  std::int32_t records = 1;
  ASSERT_EQ(0, nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &records, storage.data(), 40));
  std::int32_t v = 7;
  EXPECT_EQ(nv::kStatusNoDataDescriptor, nv_otint4(&v, 1));
  EXPECT_EQ(nv::kStatusNoDataDescriptor, nv_otdnf());
}

}  // namespace
