// The unit table: lookups, allocation and its limits, tagging, names, keyword comparison and
// the statement bracket's status rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "units/units.h"

namespace nv {
namespace {

// Walks the chain from its head, so the newest FCB comes first and a tagged one shows as -1.
std::vector<std::int32_t> table_units() {
  std::vector<std::int32_t> units;
  for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) units.push_back(f->unit);
  return units;
}

TEST(UnitTable, NewestFcbOfAUnitWinsAndLookupsCompareSixteenBits) {
  Fcb* first = nv_alocfcb(3, 0);
  Fcb* other = nv_alocfcb(4, 0);
  Fcb* second = nv_alocfcb(3, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{3, 4, 3}));
  EXPECT_EQ(nv_fndunit(3), second);
  EXPECT_EQ(nv_curfcb, second);
  // 65540 has 4 in its low 16 bits, so it finds the FCB of unit 4.
  EXPECT_EQ(nv_fndunit(4 + 65536), other);
  // A lookup that finds nothing also clears nv_curfcb, which the lookup before had set.
  EXPECT_EQ(nv_fndunit(5), nullptr);
  EXPECT_EQ(nv_curfcb, nullptr);
}

// The two lookups differ once the status is set: nv_fndunit clears nv_curfcb, while nv_fndname
// leaves it alone. That is why f is made current again in between.
TEST(UnitTable, LookupsFindNothingOnceTheStatusIsSet) {
  Fcb* f = nv_alocfcb(3, 0);
  nv_iostat = kStatusEof;
  EXPECT_EQ(nv_fndunit(3), nullptr);
  EXPECT_EQ(nv_curfcb, nullptr);
  nv_curfcb = f;
  NameDesc name{"x", 1};
  EXPECT_EQ(nv_fndname(&name), nullptr);
  EXPECT_EQ(nv_curfcb, f);  // left unchanged
}

// The accepted cases are 0, 32767 and the two negative codes -32762 and -32763. The check must
// look at all 32 bits because nv_fndunit compares only 16: there 65541 would match unit 5, and
// 98310 has the same low bits as -32762.
TEST(UnitTable, UnitNumberBounds) {
  struct Case {
    std::int32_t unit;
    std::int32_t status;
  };
  const Case cases[] = {
      {0, 0},
      {32767, 0},
      {-32762, 0},
      {-32763, 0},
      {32768, 114},
      {-1, 114},
      {-32768, 114},
      {-32764, 114},
      {65536 + 5, 114},
      // Numbers whose low 16 bits are a console code or a user unit are no such unit.
      {65536 - 32762, 114},
      {98310, 114},
      {65536 - 32763, 114},
      {-65536 + 3, 114},
      {-65536 - 32762, 114},
  };
  for (const Case& c : cases) {
    nv_iostat = 0;
    nv_unit_check(c.unit);
    EXPECT_EQ(nv_iostat, c.status) << "unit " << c.unit;
  }
}

// Tagging sets the unit number to -1 and keeps the old one, 8, in line_width. The block stays in
// the chain until the next nv_alocfcb, which turns {-1, 3} into {4, 3}.
TEST(UnitTable, TaggedFcbsAreFreedByTheNextAllocation) {
  nv_alocfcb(3, 0);
  nv_alocfcb(8, 0);
  nv_tag_fcb();
  EXPECT_EQ(nv_curfcb->line_width, 8);
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{-1, 3}));
  nv_alocfcb(4, 0);
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{4, 3}));
}

TEST(UnitTable, FreeingTheTaggedUnitOfAReportLeavesNoDanglingErrorUnit) {
  nv_alocfcb(8, 0);
  nv_tag_fcb();
  nv_iostat = kStatusCloseFailed;
  // Releasing with a failing status stores the current FCB, here the tagged one, in nv_err_fcb.
  // The allocation that frees this block must clear the pointer too, because a later failing
  // release keeps a unit that is already recorded.
  nv_release_fcb();
  ASSERT_NE(nv_err_fcb, nullptr);
  // A program that carries on after the failure allocates again: the tagged block is freed.
  nv_iostat = 0;
  nv_alocfcb(4, 0);
  EXPECT_EQ(nv_err_fcb, nullptr);
  // So a later failure is recorded against its own unit.
  nv_iostat = kStatusWriteFailed;
  nv_release_fcb();
  ASSERT_NE(nv_err_fcb, nullptr);
  EXPECT_EQ(nv_err_fcb->unit, 4);
}

TEST(UnitTable, AllocationLimits) {
  // A block that would reach 2^31-1 bytes is refused before the heap is asked.
  nv_alocfcb(2, 0);
  // Adding the header size to this room in 32 bits would wrap round to a small number, so the
  // limit has to hold without relying on such a sum.
  EXPECT_EQ(nv_alocfcb(3, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(nv_iostat, kStatusFcbTooLarge);
  EXPECT_EQ(nv_curfcb, nullptr);
  nv_iostat = 0;
  // With the header, the terminator and the spare bytes, this room makes a block of exactly
  // 0x7FFFFFFF bytes, the edge of the refused range.
  EXPECT_EQ(nv_alocfcb(3, static_cast<std::uint32_t>(0x7FFFFFFF - sizeof(Fcb) - 1 - kFcbNameSpare)),
            nullptr);
  EXPECT_EQ(nv_iostat, kStatusFcbTooLarge);
  // One the heap refuses gives 79 and leaves no block behind.
  nv_iostat = 0;
  // This block comes to 0x7FFFFFF0 bytes, 15 below the limit, so it passes the size check and
  // reaches the heap.
  EXPECT_EQ(nv_alocfcb(3, static_cast<std::uint32_t>(0x7FFFFFF0 - sizeof(Fcb) - 1 - kFcbNameSpare)),
            nullptr);
  EXPECT_EQ(nv_iostat, kStatusNoMemory);
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{2}));
  // Nothing at all once the status is set.
  EXPECT_EQ(nv_alocfcb(3, 0), nullptr);
}

TEST(UnitTable, AllocatedFcbIsZeroedAndSizedForItsName) {
  Fcb* f = nv_alocfcb(7, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->unit, 7);
  // A requested room of 0 selects the default of 64 characters, while the 12 asked for below is
  // used as given.
  EXPECT_EQ(fcb_name_room(f), kFcbDefaultNameRoom);
  EXPECT_EQ(f->fcb_size, sizeof(Fcb) + 64 + 1 + kFcbNameSpare);
  EXPECT_EQ(f->buffer, nullptr);
  EXPECT_EQ(f->record_number, 0);
  EXPECT_EQ(f->name_length, 0);
  Fcb* g = nv_alocfcb(9, 12);
  EXPECT_EQ(fcb_name_room(g), 12u);
}

TEST(UnitTable, SetNameTrimsAndRejectsEmptyNames) {
  struct Case {
    std::string given;
    std::int32_t length;
    std::string stored;
    std::int32_t status;
  };
  // Strings with NUL bytes are built with an explicit count, or they would end at the first NUL. A
  // name that trims to nothing is an error, but a given length of 0 leaves the unit unnamed with
  // status 0.
  const Case cases[] = {
      {"  trial_in.dat  ", 16, "trial_in.dat", 0},
      {std::string("\t\r\n a.txt \v\f\0\0", 14), 14, "a.txt", 0},
      {"   ", 3, "", kStatusEmptyName},
      {std::string("\0\0", 2), 2, "", kStatusEmptyName},
      {"ignored", 0, "", 0},
  };
  for (const Case& c : cases) {
    nv_iostat = 0;
    nv_alocfcb(3, 0);
    nv_set_name({c.given.data(), c.length});
    EXPECT_EQ(nv_iostat, c.status) << c.stored;
    EXPECT_EQ(std::string(fcb_name(nv_curfcb), nv_curfcb->name_length), c.stored);
    EXPECT_EQ(fcb_name(nv_curfcb)[nv_curfcb->name_length], '\0');
  }
}

// "short" fits the default room of 64 characters and the 100-character name does not, so the
// second nv_set_name replaces the block. From then on old must not be used; nv_curfcb points to
// the new block, which holds the same place in the chain.
TEST(UnitTable, LongNameMovesTheFcbAndKeepsItsFields) {
  nv_alocfcb(2, 0);
  Fcb* old = nv_alocfcb(9, 0);
  old->record_number = 42;
  old->line_width = 77;
  old->cc_flag = 1;
  nv_set_name({"short", 5});
  std::string name(100, 'n');
  name[99] = 'z';
  nv_set_name({name.data(), 100});
  Fcb* moved = nv_curfcb;
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(nv_iostat, 0);
  EXPECT_EQ(moved->record_number, 42);
  EXPECT_EQ(moved->line_width, 77);
  EXPECT_EQ(moved->cc_flag, 1);
  EXPECT_EQ(moved->unit, 9);
  EXPECT_EQ(moved->fcb_size, sizeof(Fcb) + 100 + 1 + kFcbNameSpare);
  EXPECT_EQ(std::string(fcb_name(moved), moved->name_length), name);
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{9, 2}));
  EXPECT_EQ(nv_fndunit(9), moved);
}

TEST(UnitTable, FndnameComparesTrimmedNamesExactly) {
  Fcb* out = nv_alocfcb(2, 0);
  nv_set_name({"trial_out.dat", 13});
  Fcb* in = nv_alocfcb(3, 0);
  nv_set_name({"trial_in.dat", 12});
  Fcb* printer = nv_alocfcb(4, 0);
  nv_set_name({"lpt1:", 5});
  nv_curfcb = nullptr;
  NameDesc name{"  trial_in.dat  ", 16};
  EXPECT_EQ(nv_fndname(&name), in);
  // Of the 16 characters the 2 leading blanks are gone, which leaves 14. The 2 trailing ones are
  // still counted, although the match ignores them.
  EXPECT_EQ(name.length, 14);  // the leading blanks were skipped in place
  struct Case {
    const char* name;
    Fcb* found;
  };
  const Case cases[] = {
      {"trial_out.dat\t", out},
      {"TRIAL_IN.DAT", nullptr},  // another file on a file system that
                                  // tells case apart
      {"trial_in.daT", nullptr},
      {"trial", nullptr},
      {"trial_in.dat.", nullptr},
      {"LPT1:", printer},  // devices in any letters
      {"Lpt1", printer},
      {"LPT2:", nullptr},
  };
  for (const Case& c : cases) {
    // nv_fndname may change the descriptor it is given, so each lookup builds its own.
    NameDesc d{c.name, static_cast<std::int32_t>(std::strlen(c.name))};
    EXPECT_EQ(nv_fndname(&d), c.found) << c.name;
  }
}

// Trailing blanks on either side do not count, but otherwise the lengths must agree, so neither
// "REP" nor "NEWS" matches. '[' and '{' differ by 32 just as 'A' and 'a' do, so folding by that
// bit without testing for a letter would make them equal.
TEST(UnitTable, KeywordComparison) {
  struct Case {
    const char* keyword;
    const char* text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"UNKNOWN", "unknown   ", 1},
      {"REPLACE", "replace", 1},
      {"REPLACE", "REP", 0},
      {"OLD", "ol", 0},
      {"OLD  ", "old", 1},
      {"", "", 1},
      {"", "   ", 1},
      {"NEW", "NEWS", 0},
      {"NO", "nO", 1},
      {"A[", "a{", 0},  // only letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nv_strcmpr(c.keyword, static_cast<std::int32_t>(std::strlen(c.keyword)), c.text,
                         static_cast<std::int32_t>(std::strlen(c.text))),
              c.expected)
        << c.keyword << " / " << c.text;
  }
}

// An FCB in nv_curfcb marks a statement as active, and here the allocation has set it. The
// condition is returned, not stored: nv_iostat is zero after both calls.
TEST(UnitTable, CheckForIoClearsTheStatusAndSeesAnActiveStatement) {
  nv_iostat = 93;
  EXPECT_EQ(nv_check_for_io(), 0);
  EXPECT_EQ(nv_iostat, 0);
  nv_alocfcb(3, 0);
  nv_iostat = 93;
  EXPECT_EQ(nv_check_for_io(), kStatusStatementActive);
  EXPECT_EQ(nv_iostat, 0);
}

TEST(UnitTable, SetIostatKeepsTheFirstCondition) {
  nv_iostat = 0;
  nv_set_iostat(kStatusEof);
  nv_set_iostat(kStatusWriteFailed);
  EXPECT_EQ(nv_iostat, kStatusEof);
}

// A failing release records the unit, with the position 17 taken from record_pos for direct
// access. Another failing release leaves that record alone, and one with status 0 clears it.
TEST(UnitTable, ReleaseRecordsTheFailingUnitOnce) {
  Fcb* direct = nv_alocfcb(4, 0);
  direct->direct_flag = kDirectAccess;
  direct->record_pos = 17;
  Fcb* seq = nv_alocfcb(3, 0);
  nv_curfcb = direct;
  nv_iostat = kStatusBadRecord;
  nv_release_fcb();
  EXPECT_EQ(nv_err_fcb, direct);
  EXPECT_EQ(nv_err_position, 17);
  EXPECT_EQ(nv_curfcb, nullptr);
  nv_curfcb = seq;
  nv_release_fcb();  // still failed: the first unit stays recorded
  EXPECT_EQ(nv_err_fcb, direct);
  nv_iostat = 0;
  nv_curfcb = seq;
  nv_release_fcb();
  EXPECT_EQ(nv_err_fcb, nullptr);
}

// nv_delfcb removes whichever FCB nv_curfcb points to. From {3, 2, 1}, taking the middle leaves
// {3, 1}; taking the head then leaves {1}, for which nv_fcb_list itself has to move.
TEST(UnitTable, DeletingUnlinksFromAnyPlace) {
  nv_alocfcb(1, 0);
  Fcb* middle = nv_alocfcb(2, 0);
  nv_alocfcb(3, 0);
  nv_curfcb = middle;
  nv_delfcb();
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{3, 1}));
  nv_curfcb = nv_fcb_list;
  nv_delfcb();
  EXPECT_EQ(table_units(), (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace nv
