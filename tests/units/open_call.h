// Test helpers for OPEN and CLOSE: a fixture that runs each test in a fresh directory, and
// access to a unit's fcb and data between statements (the OPEN call itself is in open.h).
#ifndef NV_TESTS_UNITS_OPEN_CALL_H
#define NV_TESTS_UNITS_OPEN_CALL_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "open.h"
#include "runtime.h"
#include "support.h"
#include "units/units.h"

namespace nvtest {

// Runs body on the unit's fcb inside a statement bracket; returns the statement's status.
template <class Body>
std::int32_t with_unit(std::int32_t unit, Body body) {
  nv::nv_set_iostat(nv::nv_check_for_io());
  if (nv::Fcb* f = nv::nv_fndunit(unit)) body(f);
  std::int32_t status = nv::nv_iostat;
  nv::nv_release_fcb();
  return status;
}

// A copy of the unit's fcb (unit 0 in the copy when the unit is not connected).
inline nv::Fcb fcb_of(std::int32_t unit) {
  nv::Fcb copy{};
  with_unit(unit, [&](nv::Fcb* f) { copy = *f; });
  return copy;
}

inline std::string name_of(std::int32_t unit) {
  std::string name;
  with_unit(unit, [&](nv::Fcb* f) { name = nv::fcb_name(f); });
  return name;
}

inline bool connected(std::int32_t unit) {
  bool found = false;
  with_unit(unit, [&](nv::Fcb*) { found = true; });
  return found;
}

// Bytes written as they are, the way a sequential WRITE stores them.
inline std::int32_t put_bytes(std::int32_t unit, const std::string& bytes) {
  return with_unit(unit, [&](nv::Fcb*) {
    nv::nv_set_write_mode();
    for (unsigned char c : bytes) nv::nv_put_byte(c);
  });
}

inline std::string get_bytes(std::int32_t unit, int count, std::int32_t* status = nullptr) {
  std::string out;
  std::int32_t st = with_unit(unit, [&](nv::Fcb*) {
    nv::nv_set_read_mode();
    for (int k = 0; k < count && nv::nv_iostat == 0; ++k) {
      std::int32_t b = nv::nv_get_byte();
      if (nv::nv_iostat == 0) out.push_back(static_cast<char>(b));
    }
  });
  if (status) *status = st;
  return out;
}

inline std::int32_t put_record(std::int32_t unit, std::int32_t record, const std::string& bytes) {
  return with_unit(unit, [&](nv::Fcb*) {
    nv::nv_set_record(&record, nv::kModeWrite);
    for (unsigned char c : bytes) nv::nv_put_byte(c);
  });
}

inline std::string get_record(std::int32_t unit, std::int32_t record, int length,
                              std::int32_t* status = nullptr) {
  std::string out;
  std::int32_t st = with_unit(unit, [&](nv::Fcb*) {
    nv::nv_set_record(&record, nv::kModeRead);
    for (int k = 0; k < length && nv::nv_iostat == 0; ++k) {
      std::int32_t b = nv::nv_get_byte();
      if (nv::nv_iostat == 0) out.push_back(static_cast<char>(b));
    }
  });
  if (status) *status = st;
  return out;
}

// Every test starts in a fresh directory, with scratch files going to its "tmp" folder.
class UnitsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cd_.emplace(dir_.path());
    tmp_ = dir_.file("tmp");
    ASSERT_EQ(0, ::mkdir(tmp_.c_str(), 0777));
    ::setenv("TMP", tmp_.c_str(), 1);
    ::unsetenv("TEMP");
    start_runtime();
  }
  std::string path(const std::string& name) const { return dir_.file(name); }
  std::string contents(const std::string& name) const {
    return read_file(dir_.file(name)).value_or("<missing>");
  }

  TempDir dir_;
  std::optional<ScopedChdir> cd_;
  std::string tmp_;
};

}  // namespace nvtest

#endif
