// Formatted transfers on transparent and direct access units. Transparent: the file is a
// plain byte stream, REC= is a byte position counted from 1, and a statement without REC=
// goes on at the byte after the last one the previous statement moved. Direct: a slash moves
// to the next record.
#include <gtest/gtest.h>

#include <optional>

#include "../units/open_call.h"
#include "format_helpers.h"

namespace nvtest {
namespace {

class Access : public UnitsFixture {
 protected:
  std::int32_t open_transparent(const std::string& file) {
    OpenRequest req;
    req.file = file;
    req.access = std::string(1, '\0');
    return open_with(req);
  }
  std::int32_t write_at(const std::int32_t* rec, const std::string& text) {
    nvfmt::Encoded e = fmttest::encoded("(A)");
    if (nv_ontzf(3, nvfmt::data(e), nvfmt::size(e), rec, 0, 0) == 0) {
      nv_otchr(text.data(), static_cast<std::int32_t>(text.size()), 1);
    }
    return nv_otdnf();
  }
  std::int32_t read_at(const std::int32_t* rec, std::int32_t length, std::string* text) {
    nvfmt::Encoded e = fmttest::encoded("(A)");
    text->assign(static_cast<std::size_t>(length), '#');
    if (nv_intzf(3, nvfmt::data(e), nvfmt::size(e), rec, 0, 0) == 0) {
      nv_inchr(text->data(), length, 1);
    }
    return nv_indnf();
  }
};

struct Step {
  const char* what;
  bool write;
  std::optional<std::int32_t> rec;  // none: no REC=
  std::string text;                 // written, or expected back (its length is the read's)
  std::int32_t status;
};

TEST_F(Access, TransparentRecIsABytePositionAndTheNextStatementGoesOn) {
  write_file(path("t.dat"), "0123456789");
  ASSERT_EQ(0, open_transparent("t.dat"));
  const Step steps[] = {
      {"write at byte 3", true, 3, "ab", 0},
      {"write after it, no record end between", true, {}, "cd", 0},
      {"read from byte 1", false, 1, "01ab", 0},
      {"read on from byte 5", false, {}, "cd6", 0},
      {"read across the end of the file", false, 9, "89##", nv::kStatusEof},
      {"write past the end", true, 11, "xy", 0},
      {"write far beyond the window", true, 20001, "far", 0},
      {"read back far beyond the window", false, 20001, "far", 0},
      {"read back near the start again", false, 11, "xy", 0},
      {"byte position 0", true, 0, "z", nv::kStatusBadRecord},
  };
  for (const Step& c : steps) {
    SCOPED_TRACE(c.what);
    const std::int32_t* given = c.rec ? &*c.rec : nullptr;
    if (c.write) {
      EXPECT_EQ(c.status, write_at(given, c.text));
    } else {
      std::string text;
      EXPECT_EQ(c.status, read_at(given, static_cast<std::int32_t>(c.text.size()), &text));
      EXPECT_BYTES_EQ(c.text, text);
    }
  }
  EXPECT_EQ(0, close_with(3));
  std::string bytes = contents("t.dat");
  ASSERT_EQ(20003u, bytes.size());
  EXPECT_BYTES_EQ("01abcd6789xy", bytes.substr(0, 12));
  EXPECT_EQ(std::string(20000 - 12, '\0'), bytes.substr(12, 20000 - 12));
  EXPECT_BYTES_EQ("far", bytes.substr(20000));
}

// A slash in a direct-access statement: the record is ended (padded on output) and the next
// record number is the one that follows.
TEST_F(Access, SlashMovesADirectAccessStatementToTheNextRecord) {
  OpenRequest req;
  req.file = "d.dat";
  req.access = "DIRECT";
  req.form = "FORMATTED";
  req.recl = 4;
  ASSERT_EQ(0, open_with(req));
  nvfmt::Encoded out = fmttest::encoded("(A/A)");
  const std::int32_t two = 2;
  ASSERT_EQ(0, nv_ontzf(3, nvfmt::data(out), nvfmt::size(out), &two, 0, 0));
  ASSERT_EQ(0, nv_otchr("ab", 2, 1));
  ASSERT_EQ(0, nv_otchr("cdef", 4, 1));
  ASSERT_EQ(0, nv_otdnf());
  EXPECT_EQ(3, fcb_of(3).record_number);  // the statement's last record

  struct Case {
    const char* format;
    std::int32_t rec;
    std::int32_t lengths[2];  // of the items read into two fields of four; 0: no item
    const char* got;
  };
  const Case cases[] = {{"(A/A)", 2, {4, 4}, "ab  cdef"},
                        {"(A2/A)", 2, {2, 4}, "ab##cdef"},
                        {"(//A)", 1, {4, 0}, "cdef####"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    nvfmt::Encoded in = fmttest::encoded(c.format);
    std::string fields[2] = {std::string(4, '#'), std::string(4, '#')};
    ASSERT_EQ(0, nv_intzf(3, nvfmt::data(in), nvfmt::size(in), &c.rec, 0, 0));
    for (int i = 0; i < 2; ++i) {
      if (c.lengths[i] != 0) {
        EXPECT_EQ(0, nv_inchr(fields[i].data(), c.lengths[i], 1));
      }
    }
    EXPECT_EQ(0, nv_indnf());
    EXPECT_BYTES_EQ(c.got, fields[0] + fields[1]);
  }
  EXPECT_EQ(0, close_with(3));
  // A header record, then records 1 to 3: record 1 never written.
  std::string bytes = contents("d.dat");
  ASSERT_EQ(16u, bytes.size());
  EXPECT_BYTES_EQ("ab  cdef", bytes.substr(8));
}

}  // namespace
}  // namespace nvtest
