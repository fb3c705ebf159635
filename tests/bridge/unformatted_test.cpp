// Unformatted READ and WRITE through the gfortran bridge: programs/unformatted.f90 writes a
// sequential and a direct file with items of every kind, reads them back and shows what it
// got and the statuses of transfers its units cannot take.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// Bytes from pairs of hexadecimal digits; blanks between them are for reading only.
std::string hex(const std::string& digits) {
  std::string out;
  int high = -1;
  for (char c : digits) {
    if (c == ' ') continue;
    int v = c <= '9' ? c - '0' : c - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

TEST(Unformatted, SequentialAndDirectFilesWrittenAndReadBack) {
  nvtest::TempDir dir;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  ASSERT_TRUE(eer.has_value());
  nvtest::write_file(dir.file("norva.eer"), *eer);
  const std::string records = hex("fc 04000000") + "abcd";  // a file of records: refused
  nvtest::write_file(dir.file("records.dat"), records);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  auto r = nvtest::run({nvtest::bin_path("bridge_unformatted")}, options);
  EXPECT_EQ(0, r.exit_code);
  // List-directed: INTEGER(1) in 5 columns, INTEGER(2) in 7, INTEGER(4) in 12, logicals in 2.
  // The statuses: -1 end of file, 0x585c (22620) a record exhausted on output and input,
  // 0x485d (18525) a direct record never written, 0x4083 (16515) an unformatted WRITE on a
  // formatted unit, 0x4087 (16519) a READ of a file of records.
  EXPECT_BYTES_EQ(
      "\r\n   -2    258    16909060 T"
      "\r\n T T T T"
      "\r\n T F T"
      "\r\nab cd"
      "\r\n           0           3           2           5           3           1"
      "\r\n          -1"
      "\r\n       22620"
      "\r\n    16909060 T    258           0"
      "\r\n       22620"
      "\r\n       18525"
      "\r\n       16515"
      "\r\n       16519"
      "\r\n" +
          kPause,
      r.out);
  // The marker, then each item's storage, little-endian: -2, 258, 16909060, -1 (8 bytes);
  // 1.5, -0.1, (1,-2), (0.5,4); .TRUE. (1 byte), .FALSE. (2), .TRUE. (4), 'ab cd'; the
  // elements 1, 3, 5 of a stride-2 section, then 2 and 3.
  EXPECT_BYTES_EQ(hex("fd fe 0201 04030201 ffffffffffffffff"
                      "0000c03f 9a999999 9999b9bf 0000803f 000000c0"
                      "00000000 0000e03f 00000000 00001040"
                      "01 0000 01000000") +
                      "ab cd" + hex("01000000 03000000 05000000 02000000 03000000"),
                  nvtest::read_file(dir.file("seq.dat")).value_or("<missing>"));
  // The header record (0xF4 + 3, RECL 8 low byte first, zeros), then records 1 to 4, each
  // zero-filled after its data: 258; 'xyz'; 16909060 and 1.5; the first 8 bytes of A, all
  // that fit before the record was exhausted.
  EXPECT_BYTES_EQ(hex("f7080000 00000000"
                      "02010000 00000000"
                      "78797a00 00000000"
                      "04030201 0000c03f"
                      "01000000 02000000"),
                  nvtest::read_file(dir.file("dir.dat")).value_or("<missing>"));
  // Refused transfers leave their files as they were.
  EXPECT_BYTES_EQ("", nvtest::read_file(dir.file("text.dat")).value_or("<missing>"));
  EXPECT_BYTES_EQ(records, nvtest::read_file(dir.file("records.dat")).value_or("<missing>"));
}

}  // namespace
