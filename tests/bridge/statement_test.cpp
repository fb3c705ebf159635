// The compiler-neutral statement layer driven directly, as any adapter drives it: internal
// files through format texts, the format cache, and how a status meets the statement's
// specifiers.
#include "statement.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../units/open_call.h"
#include "format_cache.h"
#include "items.h"
#include "nv_status.h"
#include "nvrt.h"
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

// WRITE(record, format) value into a record of the given length.
Outcome write_internal(std::string& record, const std::string& format, std::int32_t value,
                       std::int32_t* iostat = nullptr, std::string* iomsg = nullptr) {
  // The transfer holds plain pointers into the caller's strings and to the value parameter, so all
  // of them have to stay alive until end() has returned. The record's own size serves as the
  // record length, which is why a six-character string makes a six-column record.
  Transfer t;
  t.direction = Direction::kWrite;
  t.internal = true;
  t.internal_data = record.data();
  t.internal_record_length = static_cast<std::int64_t>(record.size());
  t.internal_records = 1;
  t.list_directed = false;
  t.format = Text{format.data(), static_cast<std::int64_t>(format.size())};
  t.handlers.iostat = iostat;
  // IOMSG= is passed as address and length, with no terminating zero. The string is therefore
  // sized beforehand by the caller, and its size decides whether a message is cut or filled up
  // with blanks.
  if (iomsg != nullptr) {
    t.handlers.iomsg = iomsg->data();
    t.handlers.iomsg_length = static_cast<std::int64_t>(iomsg->size());
  }
  t.where = nvbridge::Position{7, "test.f90"};
  // The order is fixed: begin() takes the filled-in transfer, item() hands over the value, end()
  // gives the outcome. item() is called without looking at a status, so after a rejected format it
  // must do no harm, and end() must still return the error.
  nvbridge::begin(t);
  nvbridge::item(t, ItemType::kInteger, 4, &value, 0, 1);
  return nvbridge::end(t);
}

// Tests that run whole statements need the run-time started first. The FormatCache tests further
// down call the cache directly and use plain TEST without this fixture.
class StatementLayer : public ::testing::Test {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
};

// Guards against a cache keyed by the address of the text. Such a cache would answer the second
// WRITE with the first format, because the variable is the same.
TEST_F(StatementLayer, FormatTextsAreTakenByContentNotByAddress) {
  // One buffer holding two texts in turn, then a copy of the first elsewhere, trailing blanks
  // as a character variable has them.
  std::string form = "(I4)    ";
  // Filling the record with '#' makes the padding visible: I4 writes 42 as four columns, and the
  // two left over must turn into blanks, not stay '#'.
  std::string record(6, '#');
  ASSERT_EQ(write_internal(record, form, 42), Outcome::kOk);
  EXPECT_EQ(record, "  42  ");
  // The new text has the same length as the old one, so the string keeps its buffer and only the
  // characters differ. I6 now puts 42 at the right of six columns.
  form = "(I6)    ";
  ASSERT_EQ(write_internal(record, form, 42), Outcome::kOk);
  EXPECT_EQ(record, "    42");
  std::string copy = "(I4)";
  ASSERT_EQ(write_internal(record, copy, 7), Outcome::kOk);
  EXPECT_EQ(record, "   7  ");
}

// The format ends at the parenthesis that matches the first one. "(I4, '|')" gives "  42|" and one
// blank of padding; the later (I2) must neither be used nor make the text invalid.
TEST_F(StatementLayer, WhatFollowsTheFormatsClosingParenthesisIsNoPartOfIt) {
  std::string record(6, '#');
  ASSERT_EQ(write_internal(record, "(I4, '|') then (I2) and more", 42), Outcome::kOk);
  EXPECT_EQ(record, "  42| ");
}

TEST_F(StatementLayer, AFormatTheEncoderRejectsIsTheStatementsStatusWithWhereAndWhy) {
  std::string record(4, '#');
  std::int32_t iostat = 0;
  // The message is 68 characters long, so an 80-character variable must end in exactly 12 blanks.
  // Any '?' left over would show that the tail was not filled.
  std::string iomsg(80, '?');
  EXPECT_EQ(write_internal(record, "(I4   ", 1, &iostat, &iomsg), Outcome::kError);
  EXPECT_EQ(iostat, nv::kStatusBadFormatText);
  EXPECT_EQ(iomsg, "The format text is not valid at column 4: the closing ')' is missing" +
                       std::string(12, ' '));
  // A rejected format must leave the internal file untouched: not even the blank padding of an
  // empty record may be written.
  EXPECT_EQ(record, "####");
  // A short IOMSG= gets the start; the next statement starts clean.
  std::string short_msg(33, '?');
  EXPECT_EQ(write_internal(record, "(I4, K3)", 1, &iostat, &short_msg), Outcome::kError);
  EXPECT_EQ(short_msg, "The format text is not valid at c");
  // iostat still holds the error of the statement before, so reading 0 here proves that success
  // stores a zero and does not merely leave the variable alone.
  EXPECT_EQ(write_internal(record, "(I4)", 1, &iostat), Outcome::kOk);
  EXPECT_EQ(iostat, 0);
  EXPECT_EQ(record, "   1");
}

// ---- The format cache ----------------------------------------------------------------------
TEST_F(StatementLayer, ThreeHundredThousandDistinctFormatsStayWithinTheCachesBudget) {
  // The peak is tracked after each statement, since a cache that overshoots and is trimmed later
  // would pass a single check at the end.
  std::size_t most = 0;
  std::string record(12, '#');
  for (std::int32_t i = 1; i <= 300000; ++i) {
    // The number sits inside a quoted literal, which makes each text distinct while the format
    // stays valid. The value is taken modulo 1000 to fit I3: the last round writes 300000 % 1000 =
    // 0 as "  0", then a blank, then 300000, ten columns in a record of twelve.
    std::string format = "(I3, 1X, '" + std::to_string(i) + "')";
    ASSERT_EQ(write_internal(record, format, i % 1000), Outcome::kOk);
    std::size_t held = nvbridge::format_cache_bytes();
    if (held > most) most = held;
  }
  EXPECT_EQ(record, "  0 300000  ");
  EXPECT_LE(most, nvbridge::kFormatCacheBudget);
}

// The key is the text without its trailing blanks: lengths 6 and 4 give the same entry. The
// pointers are compared while both holds are open, so the match cannot come from a freed address
// being handed out again.
TEST(FormatCache, AFormatUsedAgainIsTheSameEntry) {
  nvbridge::CachedFormat* a = nvbridge::hold_format("(I4)  ", 6);
  nvbridge::CachedFormat* b = nvbridge::hold_format("(I4)", 4);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->encoded.ok);
  // Holds are counted by call, not by entry: a and b are the same pointer, yet each hold_format()
  // needs its own release_format().
  nvbridge::release_format(a);
  nvbridge::release_format(b);
  // Another format between two uses of one: still found by its text.
  nvbridge::CachedFormat* c = nvbridge::hold_format("(I5)", 4);
  nvbridge::release_format(c);
  nvbridge::CachedFormat* d = nvbridge::hold_format("(I4)", 4);
  EXPECT_EQ(d, a);
  nvbridge::release_format(d);
}

// A statement holds its format from begin to end: the statements its items start (nested in
// it) may run through more distinct formats than the table keeps, and the held one stays.
TEST(FormatCache, AHeldFormatIsNeverReplacedOrFreed) {
  std::string text = "(I4, '<>')";
  nvbridge::CachedFormat* held =
      nvbridge::hold_format(text.data(), static_cast<std::int64_t>(text.size()));
  // A copy, not a reference: comparing the entry with itself after the churn would prove nothing.
  const std::string encoded = held->encoded.bytes;
  text.assign(text.size(), 'x');  // the variable may change; the statement keeps its format
  // Four times as many distinct texts as the table has places, so that the other formats press on
  // the held entry's set as well, wherever its text falls in the table.
  const std::size_t churn = 4 * nvbridge::kFormatSets * nvbridge::kFormatWays;
  for (std::size_t i = 0; i < churn; ++i) {
    std::string inner = "(I4, '" + std::to_string(i) + "')";
    nvbridge::release_format(
        nvbridge::hold_format(inner.data(), static_cast<std::int64_t>(inner.size())));
  }
  EXPECT_EQ(held->text, "(I4, '<>')");
  EXPECT_BYTES_EQ(encoded, held->encoded.bytes);
  // Looking the text up again must lead to the held entry itself. A second entry for the same text
  // would mean that the first had been dropped from the table while in use. This adds a second
  // hold, hence the two releases below.
  nvbridge::CachedFormat* again = nvbridge::hold_format("(I4, '<>')", 10);
  EXPECT_EQ(again, held);
  nvbridge::release_format(again);
  nvbridge::release_format(held);
}

TEST(FormatCache, EntriesHeldAtOnceBeyondTheTableAreFreedWhenReleased) {
  // Twice as many formats as the table has places are held together, so at least half of them
  // cannot live in it and need storage of their own.
  const std::size_t slots = nvbridge::kFormatSets * nvbridge::kFormatWays;
  std::vector<std::string> texts;
  std::vector<nvbridge::CachedFormat*> held;
  std::vector<std::string> bytes;
  for (std::size_t i = 0; i < 2 * slots; ++i) {
    texts.push_back("(A, '" + std::to_string(i) + "')");
    held.push_back(
        nvbridge::hold_format(texts.back().data(), static_cast<std::int64_t>(texts.back().size())));
    bytes.push_back(held.back()->encoded.bytes);
  }
  const std::size_t all_held = nvbridge::format_cache_bytes();
  // The entries are checked and released one at a time. A release that damaged or freed a
  // neighbour would show up in the text or the bytes of an entry checked later in the loop.
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i]->text, texts[i]);
    EXPECT_EQ(held[i]->encoded.bytes, bytes[i]);
    nvbridge::release_format(held[i]);
  }
  // Only a decrease is required, not a return to zero: entries that have a place in the table may
  // stay for later use, while those beyond it must go with their last release.
  EXPECT_LT(nvbridge::format_cache_bytes(), all_held);
  EXPECT_LE(nvbridge::format_cache_bytes(), nvbridge::kFormatCacheBudget);
}

TEST(FormatCache, AFormatLargerThanTheBudgetServesItsStatementAlone) {
  // Each round adds an item and a comma until the text alone reaches the budget; the closing "I2)"
  // then completes the list, so the format is valid and only its size is unusual.
  std::string big = "(";
  while (big.size() < nvbridge::kFormatCacheBudget) big += "I1, ";
  big += "I2)";
  const std::size_t before = nvbridge::format_cache_bytes();
  nvbridge::CachedFormat* f =
      nvbridge::hold_format(big.data(), static_cast<std::int64_t>(big.size()));
  ASSERT_TRUE(f->encoded.ok) << f->encoded.error;
  // While it is held, the oversized format counts in full on top of what was there before, so the
  // budget may be exceeded for the length of one statement.
  EXPECT_GT(nvbridge::format_cache_bytes(), before + nvbridge::kFormatCacheBudget);
  nvbridge::release_format(f);
  // Exact equality says two things: the large entry is gone as soon as it is released, and no
  // smaller entry was thrown out to make room for it.
  EXPECT_EQ(nvbridge::format_cache_bytes(), before);
}

// A READ of two values from a one-record internal file meets each combination of
// specifiers: one value too few (the file's end), a letter where digits must be, or success.
struct Branch {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from row to row.
  const char* name;
  std::string record;
  std::int32_t records;
  // An empty text selects list-directed input; otherwise this is the format of the READ.
  std::string format;
  // Which specifiers the statement has. Without iostat the status column is not compared, and the
  // rows put 0 there.
  bool err, end, eor, iostat;
  Outcome outcome;
  std::int32_t status;  // the IOSTAT= value, when given
};

class Branches : public ::testing::TestWithParam<Branch> {
 protected:
  void SetUp() override { nvtest::start_runtime(); }
};

// Both items are always requested, even when the first one fails, just as a bridge would call
// them. The outcome is asked for once, from end().
TEST_P(Branches, OutcomeAndStatus) {
  const Branch& c = GetParam();
  // The parameter is const, while the transfer takes a pointer to writable characters even for a
  // READ, so the test works on its own copy.
  std::string record = c.record;
  Transfer t;
  t.direction = Direction::kRead;
  t.internal = true;
  t.internal_data = record.data();
  t.internal_record_length = 2;
  t.internal_records = c.records;
  t.list_directed = c.format.empty();
  t.format = Text{c.format.data(), static_cast<std::int64_t>(c.format.size())};
  // A start value that matches none of the expected statuses, so that a status which was never
  // stored is noticed, including the zero of success.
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

// List-directed, "12" is one value, so the second item runs into the end of the file. Under (I1,
// I1) the same record is two values, 1 and 2, and succeeds. "x2" fails on its first column. The
// row with ERR= and IOSTAT= still expects kEnd: the end of the file is not an error that ERR=
// would catch.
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

// Unformatted statements on a unit of a file: every type and kind by its storage bytes, runs
// of elements in one item, and the file's end as the END= branch.
class UnformattedLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    nvtest::start_runtime();
    cd_.emplace(dir_.path());
  }
  // A null recl leaves the record length out of the OPEN, as the sequential tests need. The file
  // name is relative, so it lands in the temporary directory only because SetUp changed into it.
  std::int32_t open_unit(const char* access, const std::int32_t* recl) {
    return nvtest::open_with({.unit = 3,
                              .file = "u.dat",
                              .access = access,
                              .form = "UNFORMATTED",
                              .recl = recl ? std::optional<std::int32_t>(*recl) : std::nullopt});
  }
  // Each statement gets a fresh Transfer, so no status or handler carries over from the one
  // before. Tests add REC= or handlers to the returned value before they call begin().
  Transfer statement(Direction d) {
    Transfer t;
    t.direction = d;
    t.unit = 3;
    t.list_directed = false;
    t.unformatted = true;
    t.where = nvbridge::Position{9, "test.f90"};
    return t;
  }
  nvtest::TempDir dir_;
  // Declared after dir_, and so destroyed before it: the directory is no longer held by cd_ when
  // dir_ goes. It is optional because the path is only passed on in SetUp, once the run-time has
  // started.
  std::optional<nvtest::ScopedChdir> cd_;
};

TEST_F(UnformattedLayer, ItemsOfEveryKindAsTheirBytes) {
  // length counts only for characters and is 0 elsewhere; count is the number of elements in the
  // run. The size of bytes must equal the storage of all elements, because the READ below sizes
  // its buffer from it.
  struct Item {
    ItemType type;
    std::int32_t kind;
    std::int64_t length;  // characters
    std::int64_t count;
    std::string bytes;
  };
  // Values with a zero byte are built with an explicit length, since a plain literal would end at
  // the first zero. Bytes are little-endian: 34 12 is the INTEGER(2) 0x1234, and 00 00 c0 3f is
  // the REAL(4) 1.5. The last row has four elements of no characters and must add nothing.
  const Item items[] = {
      {ItemType::kInteger, 1, 0, 3, "\x01\x02\x03"},
      {ItemType::kInteger, 2, 0, 1, std::string("\x34\x12", 2)},
      {ItemType::kInteger, 4, 0, 2, std::string("\x01\0\0\0\xff\xff\xff\xff", 8)},
      {ItemType::kInteger, 8, 0, 1, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
      {ItemType::kReal, 4, 0, 1, std::string("\0\0\xc0\x3f", 4)},
      {ItemType::kReal, 8, 0, 1, std::string("\x9a\x99\x99\x99\x99\x99\xb9\xbf", 8)},
      {ItemType::kComplex, 4, 0, 2, std::string("\0\0\x80\x3f\0\0\0\xc0\0\0\0\0\0\0\0\x80", 16)},
      {ItemType::kComplex, 8, 0, 1, std::string(16, '\x11')},
      {ItemType::kLogical, 1, 0, 2, std::string("\x01\0", 2)},
      {ItemType::kLogical, 2, 0, 1, std::string("\x01\0", 2)},
      {ItemType::kLogical, 4, 0, 1, std::string("\x01\0\0\0", 4)},
      {ItemType::kCharacter, 1, 3, 2, "abcdef"},
      {ItemType::kCharacter, 1, 0, 4, ""},
  };
  ASSERT_EQ(0, open_unit("SEQUENTIAL", nullptr));
  Transfer w = statement(Direction::kWrite);
  nvbridge::begin(w);
  std::string all;
  for (const Item& it : items) {
    std::string copy = it.bytes;
    nvbridge::item(w, it.type, it.kind, copy.data(), it.length, it.count);
    all += it.bytes;
  }
  ASSERT_EQ(Outcome::kOk, nvbridge::end(w));
  ASSERT_EQ(0, nv_close(3, nullptr, 0));
  // The 13 items come to 79 bytes and the file to 80: one leading byte, then the items back to
  // back, with no lengths or padding between them or after the last.
  EXPECT_BYTES_EQ("\xFD" + all, nvtest::read_file(dir_.file("u.dat")).value_or(""));

  ASSERT_EQ(0, open_unit("SEQUENTIAL", nullptr));
  Transfer r = statement(Direction::kRead);
  nvbridge::begin(r);
  std::string got;
  for (const Item& it : items) {
    // The buffer starts as '?' so that an item which reads too little leaves a trace in the
    // comparison.
    std::string into(it.bytes.size(), '?');
    nvbridge::item(r, it.type, it.kind, into.data(), it.length, it.count);
    got += into;
  }
  ASSERT_EQ(Outcome::kOk, nvbridge::end(r));
  EXPECT_BYTES_EQ(all, got);
  // The file's end: the END= branch, IOSTAT= -1.
  std::int32_t iostat = 0;
  // A second READ on the same open unit goes on where the first stopped, which is the end of the
  // file, since the first took all 79 bytes.
  Transfer past = statement(Direction::kRead);
  past.handlers.end = true;
  past.handlers.iostat = &iostat;
  nvbridge::begin(past);
  std::int32_t v = 0;
  nvbridge::read_one(past, ItemType::kInteger, 4, &v, 0);
  EXPECT_EQ(Outcome::kEnd, nvbridge::end(past));
  EXPECT_EQ(-1, iostat);
  ASSERT_EQ(0, nv_close(3, nullptr, 0));
}

TEST_F(UnformattedLayer, DirectRecordNumbersAndAnExhaustedRecord) {
  const std::int32_t recl = 4;
  ASSERT_EQ(0, open_unit("DIRECT", &recl));
  // REC= beyond 32 bits is no record: refused as record 0 is.
  std::int32_t iostat = 0;
  Transfer far = statement(Direction::kWrite);
  far.has_rec = true;
  far.rec = std::int64_t{1} << 32;
  far.handlers.iostat = &iostat;
  // The statement has no items, so the record number alone must bring the error.
  nvbridge::begin(far);
  EXPECT_EQ(Outcome::kError, nvbridge::end(far));
  EXPECT_EQ(0x405b, iostat);
  // Record 2 takes 4 of the 6 bytes; the status stops the items after it.
  Transfer w = statement(Direction::kWrite);
  w.has_rec = true;
  w.rec = 2;
  w.handlers.iostat = &iostat;
  nvbridge::begin(w);
  // Three elements of two bytes need 6 bytes where RECL= allows 4: 1 and 2 fit, 3 does not. The
  // value in more is offered after the failure and must not reach the file.
  std::int16_t three[3] = {1, 2, 3};
  std::int16_t more = 4;
  nvbridge::item(w, ItemType::kInteger, 2, three, 0, 3);
  nvbridge::write_one(w, ItemType::kInteger, 2, &more, 0);
  EXPECT_EQ(Outcome::kError, nvbridge::end(w));
  EXPECT_EQ(0x585c, iostat);
  ASSERT_EQ(0, nv_close(3, nullptr, 0));
  // Twelve bytes are three blocks of RECL=4: the header block, record 1 as zeros because it was
  // never written, and record 2 with 1 and 2. What fitted before the error stays in the file.
  EXPECT_BYTES_EQ(std::string("\xF7\x04\0\0\0\0\0\0\x01\0\x02\0", 12),
                  nvtest::read_file(dir_.file("u.dat")).value_or(""));
}

// ---- REWIND, BACKSPACE, ENDFILE, FLUSH and INQUIRE -----------------------------------------
class InquireLayer : public nvtest::UnitsFixture {
 protected:
  // Unit 3 on a file: direct access with 8-byte formatted records, one written at record 2,
  // or sequential with one record.
  void open_unit(bool direct) {
    // The ASSERT macros need a function returning void, and on failure they leave only this
    // helper, not the test that called it.
    nvtest::OpenRequest r;
    r.file = path("unit3.dat");
    r.status = "REPLACE";
    if (direct) {
      r.access = "DIRECT";
      r.form = "FORMATTED";
      r.recl = 8;
    }
    ASSERT_EQ(nvtest::open_with(r), 0);
    // Eight characters, the width of A8 and the record length of the direct file, so the record is
    // filled exactly. With record 2 written, the next record number of the unit is 3.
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

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class InquireKinds : public InquireLayer, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InquireKinds, ResultsTakeTheVariablesKind) {
  open_unit(true);
  const std::int32_t kind = GetParam().kind;
  // Sixteen bytes leave room behind the widest kind, 8, for the untouched byte that is checked at
  // the end.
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
    // Starts at zero because only kind bytes are copied over it. The upper bytes stay zero, which
    // is enough for the small positive answers expected here.
    std::int64_t v = 0;
    std::memcpy(&v, p, static_cast<std::size_t>(kind));  // little-endian: the low bytes
    return v;
  };
  EXPECT_EQ(value(number), 3);
  EXPECT_EQ(value(recl), 8);
  EXPECT_EQ(value(nextrec), 3);
  EXPECT_EQ(value(opened), 1);
  for (const unsigned char* v : {number, recl, nextrec, opened}) {
    // For kind 2 this is v[2], the first byte behind the variable. A result stored as four bytes
    // would have overwritten it.
    EXPECT_EQ(v[kind], 0xEE) << "written beyond the variable";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InquireKinds,
                         ::testing::Values(KindCase{"kind1", 1}, KindCase{"kind2", 2},
                                           KindCase{"kind4", 4}, KindCase{"kind8", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InquireLayer, NextrecOfASequentialUnitLeavesTheVariableAndAccessIsPadded) {
  open_unit(false);
  // A value no INQUIRE would return as a record number, so an untouched variable can be told from
  // one set to 0.
  std::int64_t nextrec = -5;
  // SEQUENTIAL has 10 characters, so a variable of 12 must end in two blanks and keep no '#'.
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
  // The same spec is used again, now asking by file name, with nextrec still attached; that is why
  // the last line checks -5 once more.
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
  // With both ERR= and IOSTAT= present, a failure must still be reported as kError and also store
  // its status.
  h.err = true;
  EXPECT_EQ(nvbridge::position_file(nvbridge::Position{9, "t.f90"}, c.statement, 3, h), c.outcome);
  EXPECT_EQ(iostat, c.iostat);
}

// 0x4000 + 117, the error number named above: 0x75 is 117.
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

// ---- Internal files that are character arrays ----------------------------------------------
struct Layout {
  const char* name;
  std::int32_t rank;
  // For rank 1 only the first element counts; the rows put 0 in the second.
  std::int64_t extent[2];
  std::int64_t stride[2];  // bytes; records of 4 characters
  // Whether the records lie one behind the other in array order, so that the array can be used in
  // place without gathering.
  bool together;
  std::int64_t count;
};

class Records : public ::testing::TestWithParam<Layout> {};

// count starts at -1, so an empty section must really store its 0. The 4 passed in is the record
// length against which the strides are measured.
TEST_P(Records, TogetherOrWithGapsAndTheirCount) {
  const Layout& c = GetParam();
  std::int64_t count = -1;
  EXPECT_EQ(nvbridge::contiguous_records(c.rank, c.extent, c.stride, 4, &count), c.together);
  EXPECT_EQ(count, c.count);
}

// A matrix is together when each stride equals the bytes covered before it: 2 records of 4 bytes
// make 8, the stride of the second dimension. In rows_of_a_matrix the first stride is 12 instead
// of 4, so there are gaps. With a single record the stride of 40 is never stepped, and with no
// records there is nothing to be apart. A negative stride runs the wrong way, even without gaps.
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
  // Records of 4 bytes every 8 bytes start at offsets 0, 8 and 16; the dashes between them belong
  // to no record.
  const std::int64_t stride[] = {8};
  char* run = nvbridge::gather_records(storage.data(), 1, extent, stride, 4, 3);
  ASSERT_NE(run, nullptr);
  // The run is 3 * 4 = 12 bytes with no terminating zero, so its length has to be given.
  EXPECT_EQ(std::string(run, 12), "aaaabbbbcccc");
  std::memcpy(run, "111122223333", 12);
  nvbridge::scatter_records(storage.data(), 1, extent, stride, 4, run);
  // The gathered run belongs to the caller and is released with free(). scatter_records() only
  // reads it, so this must come after the copy back and happen once.
  std::free(run);
  EXPECT_EQ(storage, "1111----2222----3333");
}
