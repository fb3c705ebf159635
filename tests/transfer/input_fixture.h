// Shared set-up for list-directed READ tests: a unit connected to a small fixture file, and a
// READ statement run through the begin, item and end calls.
#ifndef NV_TESTS_TRANSFER_INPUT_FIXTURE_H
#define NV_TESTS_TRANSFER_INPUT_FIXTURE_H

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "nvrt.h"
#include "open.h"
#include "runtime.h"
#include "support.h"

namespace nvtest {

using ItemCall = std::function<std::int32_t()>;

// READ(unit,*) items: the items stop at the first nonzero result; the end call is always made.
inline std::int32_t read_list(std::int32_t unit, std::initializer_list<ItemCall> items) {
  if (nv_intzf(unit, nullptr, 0, nullptr, 0, 0) == 0) {
    for (const ItemCall& item : items) {
      if (item() != 0) break;
    }
  }
  return nv_indnf();
}

// Opens unit on path; action may be empty.
inline std::int32_t open_unit(std::int32_t unit, const std::string& path,
                              const std::string& action = "") {
  return open_with({.unit = unit, .file = path, .status = "OLD", .action = action});
}

class ListInput : public ::testing::Test {
 protected:
  static constexpr std::int32_t kUnit = 3;
  void SetUp() override { start_runtime(); }
  // Connects unit to a fresh file holding bytes.
  void connect(const std::string& bytes, std::int32_t unit = kUnit) {
    std::string path = dir_.file("in" + std::to_string(unit) + ".dat");
    write_file(path, bytes);
    ASSERT_EQ(0, open_unit(unit, path));
  }
  TempDir dir_;
};

inline std::uint64_t bits(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

}  // namespace nvtest

#endif
