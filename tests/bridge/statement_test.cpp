// The compiler-neutral statement layer driven directly, as any adapter drives it: internal
// files through format texts, the format cache, and how a status meets the statement's
// specifiers.
#include "statement.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime.h"
#include "support.h"

namespace {

using nvbridge::Direction;
using nvbridge::ItemType;
using nvbridge::Outcome;
using nvbridge::Text;
using nvbridge::Transfer;

class StatementLayer : public ::testing::Test {
 protected:
  void SetUp() override { nvtest::start_runtime(); }

  // WRITE(record, format) value into a record of the given length.
  Outcome write_internal(std::string& record, const std::string& format, std::int32_t value,
                         std::int32_t* iostat = nullptr) {
    Transfer t;
    t.direction = Direction::kWrite;
    t.internal = true;
    t.internal_data = record.data();
    t.internal_record_length = static_cast<std::int64_t>(record.size());
    t.internal_records = 1;
    t.list_directed = false;
    t.format = Text{format.data(), static_cast<std::int64_t>(format.size())};
    t.handlers.iostat = iostat;
    t.where = nvbridge::Position{7, "test.f90"};
    nvbridge::begin(t);
    nvbridge::item(t, ItemType::kInteger, 4, &value, 0, 1);
    return nvbridge::end(t);
  }
};

TEST_F(StatementLayer, FormatTextsAreTakenByContentNotByAddress) {
  // One buffer holding two texts in turn, then a copy of the first elsewhere, trailing blanks
  // as a character variable has them.
  std::string form = "(I4)    ";
  std::string record(6, '#');
  ASSERT_EQ(write_internal(record, form, 42), Outcome::kOk);
  EXPECT_EQ(record, "  42  ");
  form = "(I6)    ";
  ASSERT_EQ(write_internal(record, form, 42), Outcome::kOk);
  EXPECT_EQ(record, "    42");
  std::string copy = "(I4)";
  ASSERT_EQ(write_internal(record, copy, 7), Outcome::kOk);
  EXPECT_EQ(record, "   7  ");
}

TEST_F(StatementLayer, AFormatTheEncoderRejectsIsTheStatementsStatus) {
  std::string record(4, '#');
  std::int32_t iostat = 0;
  EXPECT_EQ(write_internal(record, "(I4", 1, &iostat), Outcome::kError);
  EXPECT_EQ(iostat, 104);
  EXPECT_EQ(record, "####");
  // The next statement starts clean.
  EXPECT_EQ(write_internal(record, "(I4)", 1, &iostat), Outcome::kOk);
  EXPECT_EQ(record, "   1");
}

// A READ of two values from a one-record internal file meets each combination of
// specifiers: one value too few (the file's end), a letter where digits must be, or success.
struct Branch {
  const char* name;
  std::string record;
  std::int32_t records;
  std::string format;
  bool err, end, eor, iostat;
  Outcome outcome;
  std::int32_t status;  // the IOSTAT= value, when given
};

class Branches : public ::testing::TestWithParam<Branch> {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
};

TEST_P(Branches, OutcomeAndStatus) {
  const Branch& c = GetParam();
  std::string record = c.record;
  Transfer t;
  t.direction = Direction::kRead;
  t.internal = true;
  t.internal_data = record.data();
  t.internal_record_length = 2;
  t.internal_records = c.records;
  t.list_directed = c.format.empty();
  t.format = Text{c.format.data(), static_cast<std::int64_t>(c.format.size())};
  std::int32_t iostat = 12345;
  t.handlers.err = c.err;
  t.handlers.end = c.end;
  t.handlers.eor = c.eor;
  t.handlers.iostat = c.iostat ? &iostat : nullptr;
  nvbridge::begin(t);
  std::int32_t a = 0, b = 0;
  nvbridge::item(t, ItemType::kInteger, 4, &a, 0, 1);
  nvbridge::item(t, ItemType::kInteger, 4, &b, 0, 1);
  EXPECT_EQ(nvbridge::end(t), c.outcome);
  if (c.iostat) {
    EXPECT_EQ(iostat, c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Branches,
    ::testing::Values(
        // Two values wanted, one record: the end of the internal file.
        Branch{"end_branch", "12", 1, "", false, true, false, false, Outcome::kEnd, 0},
        Branch{"end_with_iostat_only", "12", 1, "", false, false, false, true, Outcome::kEnd, -1},
        Branch{"end_with_err_and_iostat_takes_no_err_branch", "12", 1, "", true, false, false, true,
               Outcome::kEnd, -1},
        Branch{"error_with_err", "x2", 1, "(I1, I1)", true, false, false, false, Outcome::kError,
               0},
        Branch{"error_with_iostat_gives_its_status", "x2", 1, "(I1, I1)", false, false, false, true,
               Outcome::kError, 0x5870},
        Branch{"success_sets_iostat_to_zero", "12", 1, "(I1, I1)", false, false, false, true,
               Outcome::kOk, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- Internal files that are character arrays ----------------------------------------------
struct Layout {
  const char* name;
  std::int32_t rank;
  std::int64_t extent[2];
  std::int64_t stride[2];  // bytes; records of 4 characters
  bool together;
  std::int64_t count;
};

class Records : public ::testing::TestWithParam<Layout> {};

TEST_P(Records, TogetherOrWithGapsAndTheirCount) {
  const Layout& c = GetParam();
  std::int64_t count = -1;
  EXPECT_EQ(nvbridge::contiguous_records(c.rank, c.extent, c.stride, 4, &count), c.together);
  EXPECT_EQ(count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    ::testing::Values(Layout{"one_after_another", 1, {3, 0}, {4, 0}, true, 3},
                      Layout{"every_other_record", 1, {3, 0}, {8, 0}, false, 3},
                      Layout{"backwards", 1, {3, 0}, {-4, 0}, false, 3},
                      Layout{"one_record_any_stride", 1, {1, 0}, {40, 0}, true, 1},
                      Layout{"columns_of_a_matrix", 2, {2, 3}, {4, 8}, true, 6},
                      Layout{"rows_of_a_matrix", 2, {2, 3}, {12, 4}, false, 6},
                      Layout{"empty_section", 2, {2, 0}, {8, 4}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Records, GatheredRunIsWrittenBackToItsPlacesAndTheGapsKeepTheirBytes) {
  std::string storage = "aaaa----bbbb----cccc";
  const std::int64_t extent[] = {3};
  const std::int64_t stride[] = {8};
  char* run = nvbridge::gather_records(storage.data(), 1, extent, stride, 4, 3);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(std::string(run, 12), "aaaabbbbcccc");
  std::memcpy(run, "111122223333", 12);
  nvbridge::scatter_records(storage.data(), 1, extent, stride, 4, run);
  std::free(run);
  EXPECT_EQ(storage, "1111----2222----3333");
}
