// The format cache: a set-associative table of encoded formats, bounded in entries and bytes.
#include "format_cache.h"

#include <functional>
#include <string_view>

namespace nvbridge {
namespace {

struct Cache {
  CachedFormat* table[kFormatSets][kFormatWays] = {};
  std::size_t table_bytes = 0;
  std::size_t own_bytes = 0;  // entries held for one statement only
  std::uint64_t clock = 0;
  // The entry last asked for and the text it was asked by, blanks and all: a statement run
  // again in a loop finds its format at once.
  CachedFormat* last = nullptr;
  std::string last_text;
};

Cache& cache() {
  static Cache* c = new Cache;  // lives to the process's end, never destroyed
  return *c;
}

std::size_t bytes_of(const CachedFormat& f) {
  return sizeof f + f.text.capacity() + f.encoded.bytes.capacity() + f.encoded.error.capacity();
}

bool same_text(const CachedFormat* f, std::size_t hash, std::string_view text) {
  return f != nullptr && f->hash == hash && std::string_view(f->text) == text;
}

void remove(Cache& c, CachedFormat*& slot) {
  CachedFormat* f = slot;
  c.table_bytes -= f->bytes;
  if (c.last == f) c.last = nullptr;
  slot = nullptr;
  delete f;
}

// The least recently used entry no statement holds, in one set or (set null) in the table.
CachedFormat** victim(Cache& c, CachedFormat** set) {
  CachedFormat** best = nullptr;
  std::size_t count = set != nullptr ? kFormatWays : kFormatSets * kFormatWays;
  CachedFormat** slots = set != nullptr ? set : &c.table[0][0];
  for (std::size_t i = 0; i < count; ++i) {
    CachedFormat* f = slots[i];
    if (f == nullptr) {
      if (set != nullptr) return &slots[i];
      continue;
    }
    if (f->holders == 0 && (best == nullptr || f->last_used < (*best)->last_used)) best = &slots[i];
  }
  return best;
}

// Room in the table for an entry of the given size: its set's slot, or null when the entry
// must stay its statement's own.
CachedFormat** make_room(Cache& c, CachedFormat** set, std::size_t bytes) {
  if (bytes > kFormatCacheBudget) return nullptr;
  CachedFormat** slot = victim(c, set);
  if (slot == nullptr) return nullptr;
  if (*slot != nullptr) remove(c, *slot);
  while (c.table_bytes + bytes > kFormatCacheBudget) {
    CachedFormat** old = victim(c, nullptr);
    if (old == nullptr) return nullptr;
    remove(c, *old);
  }
  return slot;
}

}  // namespace

CachedFormat* hold_format(const char* data, std::int64_t length) {
  Cache& c = cache();
  const std::string_view asked(data, length > 0 ? static_cast<std::size_t>(length) : 0);
  ++c.clock;
  CachedFormat* f = c.last;
  if (f != nullptr && std::string_view(c.last_text) == asked) {
    f->last_used = c.clock;
    ++f->holders;
    return f;
  }
  // A character variable holding the format is blank-padded after its closing parenthesis.
  std::string_view text = asked;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t hash = std::hash<std::string_view>{}(text);
  CachedFormat** set = c.table[hash % kFormatSets];
  for (std::size_t w = 0; w < kFormatWays; ++w) {
    if (same_text(set[w], hash, text)) {
      f = set[w];
      f->last_used = c.clock;
      ++f->holders;
      c.last = f;
      c.last_text.assign(asked);
      return f;
    }
  }
  f = new CachedFormat;
  f->text.assign(text);
  f->hash = hash;
  f->encoded = nvfmt::encode(text, nvfmt::After::kAnything);
  f->bytes = bytes_of(*f);
  f->last_used = c.clock;
  f->holders = 1;
  CachedFormat** slot = make_room(c, set, f->bytes);
  if (slot == nullptr) {
    c.own_bytes += f->bytes;
    return f;
  }
  *slot = f;
  f->in_table = true;
  c.table_bytes += f->bytes;
  c.last = f;
  c.last_text.assign(asked);
  return f;
}

void release_format(CachedFormat* f) {
  if (f == nullptr || f->holders == 0) return;
  if (--f->holders == 0 && !f->in_table) {
    cache().own_bytes -= f->bytes;
    delete f;
  }
}

std::size_t format_cache_bytes() {
  const Cache& c = cache();
  return c.table_bytes + c.own_bytes;
}

}  // namespace nvbridge
