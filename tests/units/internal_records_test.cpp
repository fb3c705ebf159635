// nv_internal_records: the records the last statement on an internal file began, as a tool
// that shows them reads it after the statement.
#include <cstdint>
#include <string>

#include "encoder.h"
#include "nv_status.h"
#include "nvrt.h"
#include "runtime.h"
#include "support.h"

namespace {

TEST(InternalRecords, NoneBeforeAnyInternalStatement) {
  nvtest::start_runtime();
  EXPECT_EQ(0, nv_internal_records());
}

TEST(InternalRecords, CountsTheRecordsTheLastStatementBegan) {
  constexpr std::int32_t kLength = 8;
  const struct {
    const char* format;
    int items;
    std::int32_t records;  // of the internal file
    std::int32_t status;   // of the WRITE
    std::int32_t began;
  } cases[] = {
      {"(A)", 1, 4, 0, 1},
      {"(A/A/A)", 3, 4, 0, 3},
      {"(A/A/A)", 3, 3, 0, 3},
      // The format begins a record for each item after the first.
      {"(A)", 3, 4, 0, 3},
      // Out of records: the record it could not begin is counted too.
      {"(A/A/A)", 3, 2, nv::kStatusEofReported, 3},
  };
  nvtest::start_runtime();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " into " + std::to_string(c.records) + " records");
    nvfmt::Encoded fmt = nvfmt::encode(c.format);
    std::string storage(static_cast<std::size_t>(c.records * kLength), '#');
    std::int32_t status =
        nv_ncode(0, nvfmt::data(fmt), nvfmt::size(fmt), &c.records, storage.data(), kLength);
    for (int item = 0; item < c.items && status == 0; ++item) status = nv_otchr("ab", 2, 1);
    EXPECT_EQ(c.status, nv_otdnf());
    EXPECT_EQ(c.began, nv_internal_records());
  }
  // A READ from an internal file counts as well.
  nvfmt::Encoded fmt = nvfmt::encode("(A/A)");
  const std::int32_t records = 3;
  char text[] = "ab      cd      ef      ";
  char got[2];
  ASSERT_EQ(0, nv_dcode(0, nvfmt::data(fmt), nvfmt::size(fmt), &records, text, kLength));
  EXPECT_EQ(0, nv_inchr(got, 2, 1));
  EXPECT_EQ(0, nv_inchr(got, 2, 1));
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(2, nv_internal_records());
}

}  // namespace

namespace {

// FLUSH of every unit (before a child process) finds the internal file's block: a character
// variable has no file to write to, and the variable may be gone by then.
TEST(InternalRecords, FlushOfEveryUnitLeavesTheInternalFileAlone) {
  constexpr std::int32_t kLength = 8;
  const std::int32_t records = 2;
  nvtest::start_runtime();
  nvfmt::Encoded fmt = nvfmt::encode("(A)");
  {
    std::string storage(static_cast<std::size_t>(records * kLength), '#');
    ASSERT_EQ(0,
              nv_ncode(0, nvfmt::data(fmt), nvfmt::size(fmt), &records, storage.data(), kLength));
    ASSERT_EQ(0, nv_otchr("ab", 2, 1));
    ASSERT_EQ(0, nv_otdnf());
    EXPECT_EQ("ab      ########", storage);
  }
  EXPECT_EQ(0, nv_flush_units());
  EXPECT_EQ(0, nv_flush_units());
}

}  // namespace
