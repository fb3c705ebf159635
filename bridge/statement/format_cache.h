// Formats that come as text at run time, encoded once and kept in a cache of bounded size:
// a fixed table of entries found by the text's content, the least recently used one replaced
// when its place is needed. A statement holds its entry from its begin to its end, and a held
// entry is never replaced or freed, whatever the statements nested inside it ask for.
#ifndef NV_BRIDGE_STATEMENT_FORMAT_CACHE_H
#define NV_BRIDGE_STATEMENT_FORMAT_CACHE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder.h"

namespace nvbridge {

// The table: kFormatSets sets of kFormatWays entries, a text's hash picking its set.
constexpr std::size_t kFormatSets = 64;
constexpr std::size_t kFormatWays = 4;
// The most the table's entries hold in all, texts and encoded forms counted. A format that
// cannot be kept within it is encoded for its statement alone and freed at the statement's end.
constexpr std::size_t kFormatCacheBudget = std::size_t{1} << 20;

struct CachedFormat {
  std::string text;  // the format text without its trailing blanks: the key
  std::size_t hash = 0;
  nvfmt::Encoded encoded;
  std::size_t bytes = 0;        // what the entry holds, itself included
  std::uint64_t last_used = 0;  // the cache's clock when it was last asked for
  std::uint32_t holders = 0;    // statements running with it
  bool in_table = false;        // false: its statement's own, freed when released
};

// The encoded form of a format text (trailing blanks and whatever follows the format's
// closing parenthesis are no part of it), held until released.
CachedFormat* hold_format(const char* data, std::int64_t length);
void release_format(CachedFormat* format);

// The bytes the cache holds now: the table's entries and those held for one statement only.
std::size_t format_cache_bytes();

}  // namespace nvbridge

#endif
