// OPEN and CLOSE with named specifiers, for every test that connects a unit: nv_open's 23
// argument words are written in one place.
#ifndef NV_TESTS_SUPPORT_OPEN_H
#define NV_TESTS_SUPPORT_OPEN_H

#include <cstdint>
#include <optional>
#include <string>

#include "nvrt.h"

namespace nvtest {

// Each specifier as the statement gives it; an empty text or an empty number is left out.
struct OpenRequest {
  std::int32_t unit = 3;
  std::string file;
  std::string status;
  std::string access;
  std::string form;
  std::optional<std::int32_t> recl;
  std::string blank;
  std::string carriage;
  std::string position;
  std::string pad;
  std::string delim;
  std::string action;
  std::optional<std::int32_t> buffer;
};

// An absent character specifier has length 0, an absent number no address.
inline std::int32_t open_with(const OpenRequest& s) {
  auto a = [](const std::string& v) { return v.empty() ? nullptr : v.data(); };
  auto n = [](const std::string& v) { return static_cast<std::int32_t>(v.size()); };
  auto i = [](const std::optional<std::int32_t>& v) { return v ? &*v : nullptr; };
  return nv_open(s.unit, a(s.file), n(s.file), a(s.status), n(s.status), a(s.access), n(s.access),
                 a(s.form), n(s.form), i(s.recl), a(s.blank), n(s.blank), a(s.carriage),
                 n(s.carriage), a(s.position), n(s.position), a(s.pad), n(s.pad), a(s.delim),
                 n(s.delim), a(s.action), n(s.action), i(s.buffer));
}

inline std::int32_t close_with(std::int32_t unit, const std::string& status = "") {
  return nv_close(unit, status.empty() ? nullptr : status.data(),
                  static_cast<std::int32_t>(status.size()));
}

}  // namespace nvtest

#endif
