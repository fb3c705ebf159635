// Unformatted READ and WRITE: items of every kind moved as their storage bytes through
// byte-stream sequential files and direct files, the file bytes that result, and the statuses
// of transfers the unit cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../units/open_call.h"
#include "os/os.h"
#include "transfer/transfer.h"

namespace nvtest {
namespace {

// Taking the value by reference keeps an array an array, so sizeof counts both elements: a
// float[2] gives 8 bytes, where a decayed pointer would give the size of the pointer. T has to be
// trivially copyable.
template <class T>
std::string bytes_of(const T& value) {
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

struct Item {
  const char* kind;
  std::string bytes;  // the item's storage
};

// One of each kind the compilers hand over, with values whose bits a conversion would change.
std::vector<Item> items_of_every_kind() {
  std::uint32_t nan_bits = 0x7fa00001u;  // a signalling NaN with a payload
  float nan;
  // The bits go in by memcpy and come out by bytes_of, so no arithmetic or conversion sits between
  // that could quiet the NaN and change the expected bytes.
  std::memcpy(&nan, &nan_bits, sizeof nan);
  const float c8[2] = {1.5f, -2.25f};
  const double c16[2] = {M_PI, -M_E};
  // The order is part of the contract: DirectRecordsOutOfOrder picks items 1, 2, 4 and 8 by index
  // and counts on their sizes of 2, 4, 4 and 16 bytes. New kinds belong at the end. The CHARACTER
  // item passes its length, 7, because the literal ends in a NUL that belongs to the data.
  return {
      {"INTEGER*1", bytes_of(std::int8_t{-128})},
      {"INTEGER*2", bytes_of(std::int16_t{-2})},
      {"INTEGER*4", bytes_of(std::int32_t{0x01020304})},
      {"INTEGER*8", bytes_of(std::int64_t{-0x0102030405060708})},
      {"REAL*4 NaN", bytes_of(nan)},
      {"REAL*8 -0", bytes_of(-0.0)},
      {"REAL*8 subnormal", bytes_of(5e-324)},
      {"COMPLEX*8", bytes_of(c8)},
      {"COMPLEX*16", bytes_of(c16)},
      {"LOGICAL*1", bytes_of(std::uint8_t{1})},
      {"LOGICAL*2", bytes_of(std::int16_t{1})},
      {"LOGICAL*4", bytes_of(std::int32_t{-1})},
      {"CHARACTER*7 with CR LF and Ctrl-Z", std::string("a\r\n\x1a z\0", 7)},
  };
}

// Runs one whole WRITE: begin, one call per item, end. A null rec means no REC=, and an empty list
// gives a statement that begins and ends without moving anything.
std::int32_t write_items(std::int32_t unit, const std::int32_t* rec,
                         const std::vector<std::string>& items) {
  std::int32_t status = nv_otunf(unit, rec);
  for (const std::string& b : items) {
    if (status != 0) break;
    status = nv_otbytes(b.data(), static_cast<std::int32_t>(b.size()));
  }
  // The end call runs even after a failed begin or item, since it is what finishes the statement.
  // Its result is returned instead of the local status, so callers check that an earlier failure
  // survives to the end of the statement.
  return nv_otdnf();
}

// Reads items of the given sizes; what they received, in order.
std::int32_t read_items(std::int32_t unit, const std::int32_t* rec, const std::vector<int>& sizes,
                        std::string* got) {
  std::int32_t status = nv_inunf(unit, rec);
  for (int n : sizes) {
    if (status != 0) break;
    // The '?' fill makes bytes the runtime did not deliver visible. The item is appended to got
    // before its status is looked at, so a partly filled item is kept, while the items after it
    // are not attempted.
    std::string b(static_cast<std::size_t>(n), '?');
    status = nv_inbytes(b.data(), n);
    *got += b;
  }
  return nv_indnf();
}

OpenRequest unformatted(const std::string& file) {
  OpenRequest s;
  s.file = file;
  s.form = "UNFORMATTED";
  return s;
}

// FORM= is left unset: Fortran takes a direct-access OPEN without it as unformatted, and the
// transfers on these units rely on that.
OpenRequest direct(const std::string& file, std::int32_t recl) {
  OpenRequest s;
  s.file = file;
  s.access = "DIRECT";
  s.recl = recl;
  return s;
}

class Unformatted : public UnitsFixture {};

TEST_F(Unformatted, SequentialItemsFollowTheMarkerAndComeBackBitExact) {
  const std::vector<Item> items = items_of_every_kind();
  ASSERT_EQ(0, open_with(unformatted("s.dat")));
  // The marker stands once at the front of the file. The items then follow with no lengths or
  // separators, although each is written by a statement of its own.
  std::string expected = "\xFD";
  for (const Item& it : items) {
    SCOPED_TRACE(it.kind);
    EXPECT_EQ(0, write_items(3, nullptr, {it.bytes}));
    expected += it.bytes;
  }
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(expected, contents("s.dat"));

  ASSERT_EQ(0, open_with(unformatted("s.dat")));
  for (const Item& it : items) {
    SCOPED_TRACE(it.kind);
    std::string got;
    // Nothing in the file tells where an item ends, so the read has to ask for the sizes in the
    // order they were written. One wrong size would shift all the items after it.
    EXPECT_EQ(0, read_items(3, nullptr, {static_cast<int>(it.bytes.size())}, &got));
    EXPECT_BYTES_EQ(it.bytes, got);
  }
  std::string rest;
  // The reads above used up the file exactly, so a single further byte has to meet the end.
  EXPECT_EQ(nv::kStatusEof, read_items(3, nullptr, {1}, &rest));
  EXPECT_EQ(0, close_with(3));
}

TEST_F(Unformatted, SequentialStatementsShareTheStream) {
  // Several items in one statement, a statement of no items, and a read that spans what
  // several writes put, over more than one window.
  const std::string big(10000, '\x5a');
  ASSERT_EQ(0, open_with(unformatted("m.dat")));
  EXPECT_EQ(0, write_items(3, nullptr, {"ab", "cde"}));
  // This statement must leave no trace: the expected bytes below run straight from "cde" into the
  // large item.
  EXPECT_EQ(0, write_items(3, nullptr, {}));
  EXPECT_EQ(0, write_items(3, nullptr, {big, "!"}));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(
      "\xFD"
      "abcde" +
          big + "!",
      contents("m.dat"));

  ASSERT_EQ(0, open_with(unformatted("m.dat")));
  std::string got;
  EXPECT_EQ(0, read_items(3, nullptr, {4}, &got));
  // The file holds 5 + 10000 + 1 = 10006 data bytes. The read before took "abcd"; here the 1-byte
  // item gets "e" and the 10001-byte item gets the large text together with "!", which two items
  // of one WRITE had put there.
  EXPECT_EQ(0, read_items(3, nullptr, {1, 10001}, &got));
  EXPECT_BYTES_EQ("abcde" + big + "!", got);
  EXPECT_EQ(0, close_with(3));
}

TEST_F(Unformatted, ReadingPastTheEndIsEndOfFile) {
  ASSERT_EQ(0, open_with(unformatted("e.dat")));
  EXPECT_EQ(0, write_items(3, nullptr, {"xyz"}));
  ASSERT_EQ(0, close_with(3));
  ASSERT_EQ(0, open_with(unformatted("e.dat")));
  std::string got;
  // The item that runs past the end keeps the bytes there were; the next READ has none.
  EXPECT_EQ(nv::kStatusEof, read_items(3, nullptr, {2, 4}, &got));
  // The 2-byte item took "xy". The 4-byte item got "z" and kept three '?' of its fill.
  EXPECT_BYTES_EQ("xyz???", got);
  EXPECT_EQ(nv::kStatusEof, read_items(3, nullptr, {1}, &got));
  // A WRITE after that end is refused as on a formatted unit, and the file keeps its bytes.
  EXPECT_EQ(nv::kStatusWriteAtEof, write_items(3, nullptr, {"q"}));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("\xFDxyz", contents("e.dat"));
}

TEST_F(Unformatted, WritingAfterReadingReplacesTheRest) {
  ASSERT_EQ(0, open_with(unformatted("w.dat")));
  EXPECT_EQ(0, write_items(3, nullptr, {"12345678"}));
  ASSERT_EQ(0, close_with(3));
  ASSERT_EQ(0, open_with(unformatted("w.dat")));
  std::string got;
  EXPECT_EQ(0, read_items(3, nullptr, {3}, &got));
  // The read stopped after "123", so "ab" lands on "45" and the file ends there. "678" is cut off,
  // not left behind the new bytes.
  EXPECT_EQ(0, write_items(3, nullptr, {"ab"}));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(
      "\xFD"
      "123ab",
      contents("w.dat"));
}

TEST_F(Unformatted, AppendingGoesOnAfterTheLastByte) {
  write_file(path("a.dat"),
             "\xFD"
             "abc");
  OpenRequest append = unformatted("a.dat");
  append.position = "APPEND";
  // The file already starts with the marker, so opening it for append must not add another: "de"
  // follows "abc" directly.
  ASSERT_EQ(0, open_with(append));
  EXPECT_EQ(0, write_items(3, nullptr, {"de"}));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(
      "\xFD"
      "abcde",
      contents("a.dat"));
}

TEST_F(Unformatted, ABeginWhileAStatementIsActiveIsRefused) {
  ASSERT_EQ(0, open_with(unformatted("b.dat")));
  ASSERT_EQ(0, nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0));
  // The statement begun above has not been ended, so this begin must be turned away before it
  // touches unit 3. The file is expected to hold the marker alone.
  EXPECT_EQ(nv::kStatusStatementActive, nv_otunf(3, nullptr));
  // One end call follows the two begins, and the close after it has to succeed, so the refused
  // begin must not leave a statement of its own behind.
  nv_otdnf();
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("\xFD", contents("b.dat"));
}

TEST_F(Unformatted, DirectRecordsOutOfOrder) {
  struct Case {
    const char* label;
    bool headerless;
    std::string header;  // record 0 of a file with a header
  };
  const Case cases[] = {
      {"with header", false, std::string("\xF7\x08\0\0\0\0\0\0", 8)},
      {"without header", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The flag is set before the OPEN that creates the file. With a header, record n starts at
    // byte 8n; without one, at 8(n-1). Record 3 is thus at byte 24 or at byte 16.
    nv::nv_no_head_flag = c.headerless ? 1 : 0;
    // A file left by the previous case has the other layout, so each case starts without one.
    std::remove(path("d.dat").c_str());
    const std::vector<Item> items = items_of_every_kind();
    ASSERT_EQ(0, open_with(direct("d.dat", 8)));
    const std::int32_t r3 = 3, r1 = 1, r5 = 5;
    // Record 3 is written while the file has no records yet, so the runtime has to make room for
    // records 1 and 2, which are written afterwards.
    EXPECT_EQ(0, write_items(3, &r3, {items[2].bytes, items[4].bytes}));  // 4 + 4 bytes
    EXPECT_EQ(0, write_items(3, &r1, {items[1].bytes}));                  // 2 bytes, 6 zeros
    EXPECT_EQ(0, write_items(3, nullptr, {"Q"}));                         // record 2
    // The COMPLEX*16 item is 16 bytes and a record holds 8, so its first half is used. Record 4 is
    // skipped on purpose and is expected to read as zeros.
    EXPECT_EQ(0, write_items(3, &r5, {items[8].bytes.substr(0, 8)}));
    ASSERT_EQ(0, close_with(3));
    const std::string zeros(8, '\0');
    EXPECT_BYTES_EQ(c.header + items[1].bytes + std::string(6, '\0') + "Q" + std::string(7, '\0') +
                        items[2].bytes + items[4].bytes + zeros + items[8].bytes.substr(0, 8),
                    contents("d.dat"));

    ASSERT_EQ(0, open_with(direct("d.dat", 8)));
    std::string got;
    EXPECT_EQ(0, read_items(3, &r5, {8}, &got));
    EXPECT_BYTES_EQ(items[8].bytes.substr(0, 8), got);
    got.clear();
    EXPECT_EQ(0, read_items(3, &r3, {4, 4}, &got));
    EXPECT_BYTES_EQ(items[2].bytes + items[4].bytes, got);
    got.clear();
    EXPECT_EQ(0, read_items(3, nullptr, {8}, &got));  // the record after 3
    EXPECT_BYTES_EQ(zeros, got);
    got.clear();
    // Taking 2 of the record's 8 bytes is no error: a READ may leave the rest of a direct record
    // unread.
    EXPECT_EQ(0, read_items(3, &r1, {2}, &got));
    EXPECT_BYTES_EQ(items[1].bytes, got);
    EXPECT_EQ(0, close_with(3));
  }
  // The flag is a global of the runtime and outlives this test. Left at 1, it would change the
  // layout of the direct files that later tests create.
  nv::nv_no_head_flag = 0;
}

TEST_F(Unformatted, TransfersTheUnitCannotTake) {
  write_file(path("text.dat"), "text\r\n");
  // The length is given because the bytes contain NULs, at which a string built from the bare
  // literal would stop.
  const std::string records("\xFC\x04\0\0\0abcd", 9);
  write_file(path("records.dat"), records);
  write_file(path("stream.dat"),
             "\xFD"
             "abcd");
  struct Case {
    const char* label;
    OpenRequest open;  // unit 3, or none for the console and unconnected units
    std::int32_t unit;
    bool write;
    std::int32_t rec;  // 0: no REC=
    std::vector<int> sizes;
    std::int32_t status;
    std::string file;  // the file's bytes afterwards; empty: not looked at
  };
  OpenRequest none;
  // A unit other than 3 tells the loop below to open and close nothing, so the statement meets the
  // console, a bad unit number or a unit that was not connected.
  none.unit = 0;
  OpenRequest text;
  text.file = "text.dat";
  OpenRequest read_only = unformatted("stream.dat");
  read_only.action = "READ";
  OpenRequest write_only = unformatted("new.dat");
  write_only.action = "WRITE";
  // The files are shared and the rows run in order, so a refused transfer must leave its file as
  // it was for the next row. In the rows that go beyond a direct record, the 2-byte item fits the
  // 4-byte record and the 3-byte one would end at byte 5.
  const Case cases[] = {
      {"bad unit number", none, -5, true, 0, {1}, nv::kStatusBadUnit, ""},
      {"WRITE to a unit opened ACTION='READ'",
       read_only,
       3,
       true,
       0,
       {1},
       nv::kStatusWriteFailed,
       "\xFD"
       "abcd"},
      {"READ of a unit opened ACTION='WRITE'",
       write_only,
       3,
       false,
       0,
       {1},
       nv::kStatusReadFailed,
       "\xFD"},
      {"READ of a formatted unit", text, 3, false, 0, {1}, nv::kStatusFormattedUnit, "text\r\n"},
      {"WRITE to a formatted unit", text, 3, true, 0, {1}, nv::kStatusFormattedUnit, "text\r\n"},
      {"WRITE to the console", none, 6, true, 0, {1}, nv::kStatusDeviceUnformatted, ""},
      {"READ of the console", none, 5, false, 0, {1}, nv::kStatusDeviceUnformatted, ""},
      {"a unit never opened", none, 9, false, 0, {1}, nv::kStatusNotConnected, ""},
      {"REC= on a sequential unit",
       unformatted("records.dat"),
       3,
       false,
       1,
       {1},
       nv::kStatusRecOnSequential,
       ""},
      {"READ of a file of records",
       unformatted("records.dat"),
       3,
       false,
       0,
       {4},
       nv::kStatusRecordLayout,
       records},
      {"WRITE to a file of records",
       unformatted("records.dat"),
       3,
       true,
       0,
       {4},
       nv::kStatusRecordLayout,
       records},
      {"READ beyond a direct record",
       direct("d.dat", 4),
       3,
       false,
       1,
       {2, 3},
       nv::kStatusRecordExhausted,
       ""},
      {"WRITE beyond a direct record",
       direct("d.dat", 4),
       3,
       true,
       1,
       {2, 3},
       nv::kStatusRecordExhausted,
       ""},
      {"READ of a direct record not written",
       direct("d.dat", 4),
       3,
       false,
       9,
       {1},
       nv::kStatusEofReported,
       ""},
      {"direct record number 0", direct("d.dat", 4), 3, true, -1, {1}, nv::kStatusBadRecord, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.open.unit == 3) {
      std::remove(path("d.dat").c_str());
      ASSERT_EQ(0, open_with(c.open));
      if (c.open.access == "DIRECT") {
        const std::int32_t r1 = 1;
        // Record 1 is filled so that the rows going beyond a record have a real one to work on,
        // while record 9 stays absent for the row that reads it.
        ASSERT_EQ(0, write_items(3, &r1, {"wxyz"}));
      }
    }
    // The table uses 0 for "no REC=", so record number 0 needs another spelling: -1 passes a
    // pointer to 0, 0 passes a null pointer, and 1 passes a pointer to 1.
    const std::int32_t rec = c.rec < 0 ? 0 : c.rec;
    const std::int32_t* recp = c.rec != 0 ? &rec : nullptr;
    std::int32_t status;
    if (c.write) {
      std::vector<std::string> items;
      for (int n : c.sizes) items.emplace_back(static_cast<std::size_t>(n), 'W');
      status = write_items(c.unit, recp, items);
    } else {
      std::string got;
      status = read_items(c.unit, recp, c.sizes, &got);
    }
    EXPECT_EQ(c.status, status);
    // The report names the unit that failed, when there is one.
    if (c.open.unit == 3) {
      ASSERT_NE(nullptr, nv::nv_err_fcb);
      EXPECT_EQ(3, nv::nv_err_fcb->unit);
    }
    // The unit is free for the next statement whatever happened.
    EXPECT_EQ(nullptr, nv::nv_curfcb);
    if (c.open.unit == 3) {
      EXPECT_EQ(0, close_with(3));
      if (!c.file.empty()) {
        EXPECT_BYTES_EQ(c.file, contents(c.open.file));
      }
    }
  }
}

TEST_F(Unformatted, ItemsOfTheOtherKindOfStatementAreRefused) {
  ASSERT_EQ(0, open_with(unformatted("k.dat")));
  // A converting item in an unformatted statement, and a byte item where nothing unformatted
  // was begun: neither moves anything.
  std::int32_t n = 7;
  EXPECT_EQ(0, nv_otunf(3, nullptr));
  EXPECT_EQ(nv::kStatusBadKind, nv_otint4(&n, 1));
  // The refusal sticks to the statement: the end call reports it again although ending the
  // statement itself had nothing to move.
  EXPECT_EQ(nv::kStatusBadKind, nv_otdnf());
  EXPECT_EQ(0, nv_inunf(3, nullptr));
  EXPECT_EQ(nv::kStatusBadKind, nv_otbytes(&n, 4));  // a WRITE item in a READ
  EXPECT_EQ(nv::kStatusBadKind, nv_indnf());
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("\xFD", contents("k.dat"));

  write_file(path("t.dat"), "");
  OpenRequest text;
  text.file = "t.dat";
  ASSERT_EQ(0, open_with(text));
  EXPECT_EQ(0, nv_ontzf(3, nullptr, 0, nullptr, 0, 0));
  EXPECT_EQ(nv::kStatusBadKind, nv_otbytes(&n, 4));
  nv_otdnf();
  ASSERT_EQ(0, close_with(3));
  // The refused item's four bytes are missing, but the formatted statement was still finished, so
  // its record end is in the file.
  EXPECT_BYTES_EQ("\r\n", contents("t.dat"));
}

// A kernel call that fails inside an unformatted statement is the statement's status, never
// a success; the unit is released and can be closed.
TEST_F(Unformatted, FailedKernelCallsAreTheStatementsStatus) {
  const std::string big(9000, 'b');  // more than one window
  write_file(path("big.dat"), "\xFD" + big);
  const std::string rec(200, 'r');  // a record of its own window
  struct Case {
    const char* label;
    OpenRequest open;
    // Each statement is kept as a callable so that the loop can arm the fault after the OPEN and
    // just before the transfer. The lambdas capture by reference, so the texts and record numbers
    // they use must outlive the loop.
    std::function<std::int32_t()> statement;
    nv::Fault fault;
    std::int32_t status;
  };
  const std::int32_t r1 = 1, r2 = 2, r3 = 3;
  const Case cases[] = {
      {"sequential WRITE past the window", unformatted("new.dat"),
       [&] { return write_items(3, nullptr, {big}); }, nv::Fault::kWrite, nv::kStatusWriteFailed},
      {"sequential READ past the window", unformatted("big.dat"),
       [&] {
         std::string got;
         return read_items(3, nullptr, {9000}, &got);
       },
       nv::Fault::kRead, nv::kStatusReadFailed},
      {"direct READ of another window", direct("d.dat", 200),
       [&] {
         std::string got;
         return read_items(3, &r2, {200}, &got);
       },
       nv::Fault::kRead, nv::kStatusReadFailed},
      {"direct WRITE leaving a written window", direct("d.dat", 200),
       [&] {
         // The fault is already armed here, yet this write succeeds because record 3 stays in the
         // window. Going to record 1 then forces the changed window out, and that is the first
         // kernel write, the one that fails.
         EXPECT_EQ(0, write_items(3, &r3, {rec}));
         return write_items(3, &r1, {rec});
       },
       nv::Fault::kWrite, nv::kStatusWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(path("new.dat").c_str());
    if (c.open.access == "DIRECT") {
      std::remove(path("d.dat").c_str());
      ASSERT_EQ(0, open_with(c.open));
      // Record 2 is written and the unit closed beforehand, so the record is on disk and the READ
      // on the reopened unit has to fetch it through the kernel.
      EXPECT_EQ(0, write_items(3, &r2, {rec}));
      ASSERT_EQ(0, close_with(3));
    }
    ASSERT_EQ(0, open_with(c.open));
    // Arming comes after the OPEN so that the kernel calls OPEN makes do not use up the fault; 1
    // fails the next call of that kind. The fault is switched off again before the close.
    nv::os_fail_nth(c.fault, 1);
    EXPECT_EQ(c.status, c.statement());
    nv::os_fail_nth(c.fault, 0);
    EXPECT_EQ(nullptr, nv::nv_curfcb);
    // The status of this close is not looked at. What counts is that the unit is no longer
    // connected afterwards.
    close_with(3);
    EXPECT_FALSE(connected(3));
  }
}

}  // namespace
}  // namespace nvtest
