// Formatted statements for the format, field and internal-file tests: items written and read
// through the run-time's own entry points, formats written as text and encoded.
#ifndef NV_TESTS_TRANSFER_FORMAT_HELPERS_H
#define NV_TESTS_TRANSFER_FORMAT_HELPERS_H

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "encoder.h"
#include "nvrt.h"
#include "open.h"
#include "runtime.h"
#include "support.h"

namespace fmttest {

// The encoded form of a format text; the test fails when the text is no format.
inline nvfmt::Encoded encoded(const std::string& text) {
  nvfmt::Encoded e = nvfmt::encode(text);
  EXPECT_TRUE(e.ok) << text << ": " << e.error << " at " << e.position;
  return e;
}

// One output list item of one element.
struct Out {
  enum Type { kI1, kI2, kI4, kR4, kR8, kL4, kChar } type;
  std::int64_t i = 0;
  double r = 0.0;
  std::string s;
};
inline Out i4(std::int32_t v) {
  return {Out::kI4, v, 0.0, {}};
}
inline Out i2(std::int16_t v) {
  return {Out::kI2, v, 0.0, {}};
}
inline Out i1(std::int8_t v) {
  return {Out::kI1, v, 0.0, {}};
}
inline Out r8(double v) {
  return {Out::kR8, 0, v, {}};
}
inline Out r4(float v) {
  return {Out::kR4, 0, v, {}};
}
inline Out l4(std::int32_t v) {
  return {Out::kL4, v, 0.0, {}};
}
inline Out chr(const std::string& s) {
  return {Out::kChar, 0, 0.0, s};
}

// Item calls of a WRITE, stopping at the first nonzero status as compiled code does.
inline std::int32_t put_items(const std::vector<Out>& items) {
  for (const Out& it : items) {
    std::int32_t st = 0;
    switch (it.type) {
      case Out::kI1: {
        auto v = static_cast<std::int8_t>(it.i);
        st = nv_otint1(&v, 1);
        break;
      }
      case Out::kI2: {
        auto v = static_cast<std::int16_t>(it.i);
        st = nv_otint2(&v, 1);
        break;
      }
      case Out::kI4: {
        auto v = static_cast<std::int32_t>(it.i);
        st = nv_otint4(&v, 1);
        break;
      }
      case Out::kR4: {
        auto v = static_cast<float>(it.r);
        st = nv_otrel4(&v, 1);
        break;
      }
      case Out::kR8:
        st = nv_otrel8(&it.r, 1);
        break;
      case Out::kL4: {
        auto v = static_cast<std::int32_t>(it.i);
        st = nv_otlog4(&v, 1);
        break;
      }
      case Out::kChar:
        st = nv_otchr(it.s.data(), static_cast<std::int32_t>(it.s.size()), 1);
        break;
    }
    if (st != 0) return st;
  }
  return 0;
}

// A WRITE into an internal file of `records` records of `length` characters; the records
// come back whole (blank fill included) and the statement's status in *status.
inline std::vector<std::string> internal_write(const std::string& format,
                                               const std::vector<Out>& items, std::int32_t* status,
                                               std::int32_t records = 4, std::int32_t length = 40) {
  nvfmt::Encoded e = encoded(format);
  std::string storage(static_cast<std::size_t>(records * length), '#');
  std::int32_t st = nv_ncode(0, nvfmt::data(e), nvfmt::size(e), &records, storage.data(), length);
  if (st == 0) put_items(items);
  *status = nv_otdnf();
  std::vector<std::string> out;
  for (std::int32_t r = 0; r < records; ++r) {
    out.push_back(
        storage.substr(static_cast<std::size_t>(r * length), static_cast<std::size_t>(length)));
  }
  return out;
}

inline std::string pad(const std::string& s, std::size_t n) {
  std::string r = s;
  r.resize(n, ' ');
  return r;
}

// OPEN of a formatted sequential file; pad_no selects PAD='NO'.
// blank: BLANK= ("ZERO" or "NULL"), or null for none.
inline std::int32_t open_file(std::int32_t unit, const std::string& path, const char* status,
                              bool pad_no = false, const char* blank = nullptr) {
  return nvtest::open_with({.unit = unit,
                            .file = path,
                            .status = status,
                            .blank = blank != nullptr ? blank : "",
                            .pad = pad_no ? "NO" : ""});
}

inline std::int32_t close_unit(std::int32_t unit) {
  return nv_close(unit, nullptr, 0);
}

// A formatted WRITE to unit; the statement's status.
inline std::int32_t write_unit(std::int32_t unit, const std::string& format,
                               const std::vector<Out>& items) {
  nvfmt::Encoded e = encoded(format);
  if (nv_ontzf(unit, nvfmt::data(e), nvfmt::size(e), nullptr, 0, 0) == 0) put_items(items);
  return nv_otdnf();
}

inline std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

// One item written by a format into a 40-character internal record, and the record it must
// give (blank-padded): the cases of the output editing tables.
struct OutputCase {
  const char* name;
  const char* format;
  Out item;
  const char* text;
};

// Cases are named in test listings by their name only.
inline void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

inline void expect_written(const OutputCase& c) {
  nvtest::start_runtime();
  std::int32_t status = -99;
  auto records = internal_write(c.format, {c.item}, &status, 1, 40);
  EXPECT_EQ(0, status);
  EXPECT_BYTES_EQ(pad(c.text, 40), records[0]);
}

}  // namespace fmttest

#endif
