// Turns format text as a programmer writes it, for example "(I5, 2(1X, F8.2), 'x=', :, A)",
// into the encoded form the run-time's format interpreter reads.
#ifndef NV_TOOLS_FORMAT_ENCODER_H
#define NV_TOOLS_FORMAT_ENCODER_H

#include <cstdint>
#include <string>
#include <string_view>

namespace nvfmt {

struct Encoded {
  bool ok = false;
  std::string bytes;         // the encoded format when ok
  std::size_t position = 0;  // where the text went wrong (0-based), when not ok
  std::string error;         // why, when not ok
};

// What may follow the closing parenthesis of the format: blanks only (a format as written),
// or anything (a format held in a character variable, whose rest is no part of it).
enum class After : std::uint8_t { kBlanksOnly, kAnything };

Encoded encode(std::string_view text, After after = After::kBlanksOnly);

// The encoded bytes as a pointer the begin calls take.
inline const std::uint8_t* data(const Encoded& e) {
  return reinterpret_cast<const std::uint8_t*>(e.bytes.data());
}
inline std::int32_t size(const Encoded& e) {
  return static_cast<std::int32_t>(e.bytes.size());
}

}  // namespace nvfmt

#endif
