// The trace-back's text for a compiler's routine: up to three parts joined, cut to the room the
// run-time gives and ended with a NUL. Both adapters name their compiler's routines with it.
#ifndef NV_BRIDGE_STATEMENT_SHOWN_NAME_H
#define NV_BRIDGE_STATEMENT_SHOWN_NAME_H

#include <cstdint>
#include <cstring>
#include <string_view>

namespace nvbridge {

inline void put_shown_name(char* shown, std::int32_t size, std::string_view a,
                           std::string_view b = {}, std::string_view c = {}) {
  std::size_t room = size > 0 ? static_cast<std::size_t>(size) - 1 : 0;
  std::size_t n = 0;
  for (std::string_view part : {a, b, c}) {
    std::size_t k = part.size() < room - n ? part.size() : room - n;
    if (k == 0) continue;  // an absent part has no address to copy from
    std::memcpy(shown + n, part.data(), k);
    n += k;
  }
  if (size > 0) shown[n] = '\0';
}

}  // namespace nvbridge

#endif
