// The compiler-neutral statement layer driven directly, as any adapter drives it: internal
// files through format texts, the format cache, and how a status meets the statement's
// specifiers.
#include "statement.h"

#include <cstring>
#include <string>

#include "../units/open_call.h"
#include "runtime.h"
#include "support.h"

namespace {

using nvbridge::Direction;
using nvbridge::FilePositioning;
using nvbridge::InquireSpec;
using nvbridge::ItemType;
using nvbridge::Outcome;
using nvbridge::Text;
using nvbridge::TextVariable;
using nvbridge::Transfer;
using nvbridge::Variable;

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

// ---- REWIND, BACKSPACE, ENDFILE, FLUSH and INQUIRE -----------------------------------------
class InquireLayer : public nvtest::UnitsFixture {
 protected:
  // Unit 3 on a file: direct access with 8-byte formatted records, one written at record 2,
  // or sequential with one record.
  void open_unit(bool direct) {
    nvtest::OpenRequest r;
    r.file = path("unit3.dat");
    r.status = "REPLACE";
    if (direct) {
      r.access = "DIRECT";
      r.form = "FORMATTED";
      r.recl = 8;
    }
    ASSERT_EQ(nvtest::open_with(r), 0);
    std::string record = "  record";
    std::string format = "(A8)";
    Transfer t;
    t.unit = 3;
    t.list_directed = false;
    t.format = Text{format.data(), static_cast<std::int64_t>(format.size())};
    t.has_rec = direct;
    t.rec = 2;
    nvbridge::begin(t);
    nvbridge::item(t, ItemType::kCharacter, 1, record.data(), 8, 1);
    ASSERT_EQ(nvbridge::end(t), Outcome::kOk);
  }
};

// Each result variable is written in its own kind and no wider: the bytes after it stay.
struct KindCase {
  const char* name;
  std::int32_t kind;
};

class InquireKinds : public InquireLayer, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InquireKinds, ResultsTakeTheVariablesKind) {
  open_unit(true);
  const std::int32_t kind = GetParam().kind;
  unsigned char number[16], recl[16], nextrec[16], opened[16];
  for (unsigned char* v : {number, recl, nextrec, opened}) std::memset(v, 0xEE, 16);
  InquireSpec s;
  s.unit = 3;
  s.number = Variable{number, kind};
  s.recl = Variable{recl, kind};
  s.nextrec = Variable{nextrec, kind};
  s.opened = Variable{opened, kind};
  ASSERT_EQ(nvbridge::inquire(nvbridge::Position{5, "t.f90"}, s, nvbridge::Handlers{}),
            Outcome::kOk);
  auto value = [kind](const unsigned char* p) {
    std::int64_t v = 0;
    std::memcpy(&v, p, static_cast<std::size_t>(kind));  // little-endian: the low bytes
    return v;
  };
  EXPECT_EQ(value(number), 3);
  EXPECT_EQ(value(recl), 8);
  EXPECT_EQ(value(nextrec), 3);
  EXPECT_EQ(value(opened), 1);
  for (const unsigned char* v : {number, recl, nextrec, opened}) {
    EXPECT_EQ(v[kind], 0xEE) << "written beyond the variable";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InquireKinds,
                         ::testing::Values(KindCase{"kind1", 1}, KindCase{"kind2", 2},
                                           KindCase{"kind4", 4}, KindCase{"kind8", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InquireLayer, NextrecOfASequentialUnitLeavesTheVariableAndAccessIsPadded) {
  open_unit(false);
  std::int64_t nextrec = -5;
  std::string access(12, '#');
  std::string short_access(3, '#');
  InquireSpec s;
  s.unit = 3;
  s.nextrec = Variable{&nextrec, 8};
  s.access = TextVariable{access.data(), static_cast<std::int64_t>(access.size())};
  ASSERT_EQ(nvbridge::inquire(nvbridge::Position{}, s, nvbridge::Handlers{}), Outcome::kOk);
  EXPECT_EQ(nextrec, -5);
  EXPECT_EQ(access, "SEQUENTIAL  ");
  // A shorter variable gets the answer's start; NEXTREC= alone still needs no ACCESS=.
  s.access = TextVariable{short_access.data(), 3};
  s.by_file = true;
  std::string name = path("unit3.dat");
  s.file = Text{name.data(), static_cast<std::int64_t>(name.size())};
  ASSERT_EQ(nvbridge::inquire(nvbridge::Position{}, s, nvbridge::Handlers{}), Outcome::kOk);
  EXPECT_EQ(short_access, "SEQ");
  EXPECT_EQ(nextrec, -5);
}

// REWIND, BACKSPACE and ENDFILE are not allowed on a direct-access unit (error 117); FLUSH is.
struct PositioningCase {
  const char* name;
  FilePositioning statement;
  Outcome outcome;
  std::int32_t iostat;
};

class PositioningStatuses : public InquireLayer,
                            public ::testing::WithParamInterface<PositioningCase> {};

TEST_P(PositioningStatuses, OnADirectUnit) {
  const PositioningCase& c = GetParam();
  open_unit(true);
  nvbridge::Handlers h;
  std::int32_t iostat = 12345;
  h.iostat = &iostat;
  h.err = true;
  EXPECT_EQ(nvbridge::position_file(nvbridge::Position{9, "t.f90"}, c.statement, 3, h), c.outcome);
  EXPECT_EQ(iostat, c.iostat);
}

constexpr std::int32_t kNotAllowed = 0x4075;

INSTANTIATE_TEST_SUITE_P(
    Cases, PositioningStatuses,
    ::testing::Values(
        PositioningCase{"rewind", FilePositioning::kRewind, Outcome::kError, kNotAllowed},
        PositioningCase{"backspace", FilePositioning::kBackspace, Outcome::kError, kNotAllowed},
        PositioningCase{"endfile", FilePositioning::kEndfile, Outcome::kError, kNotAllowed},
        PositioningCase{"flush", FilePositioning::kFlush, Outcome::kOk, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
