// Copies of a statement's character specifiers: in the statement's room while they fit, each
// longer one in a block of its own, chained for the statement's end.
#include "kept_texts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nvbridge::fl {

struct KeptBlock {
  KeptBlock* next;
  // the characters follow
};

bool keep(KeptTexts& kept, const char* p, std::size_t n, Text* copy) {
  if (p == nullptr) {
    *copy = Text{};
    return true;
  }
  char* to = nullptr;
  if (n <= kKeptRoom - kept.used) {
    to = kept.room + kept.used;
    kept.used += n;
  } else {
    if (n > static_cast<std::size_t>(INT64_MAX) - sizeof(KeptBlock)) return false;
    auto* block = static_cast<KeptBlock*>(std::malloc(sizeof(KeptBlock) + n));
    if (block == nullptr) return false;
    block->next = kept.blocks;
    kept.blocks = block;
    to = reinterpret_cast<char*>(block + 1);
  }
  if (n != 0) std::memcpy(to, p, n);
  *copy = Text{to, static_cast<std::int64_t>(n)};
  return true;
}

void release(KeptTexts& kept) {
  while (kept.blocks != nullptr) {
    KeptBlock* next = kept.blocks->next;
    std::free(kept.blocks);
    kept.blocks = next;
  }
  kept.used = 0;
}

}  // namespace nvbridge::fl
