// The character specifiers a statement keeps until its end. flang's code may free the
// temporary holding a specifier (FILE=TRIM(name)) as soon as the call that names it returns,
// while the run-time reads the text only when the statement runs.
#ifndef NV_BRIDGE_FLANG_KEPT_TEXTS_H
#define NV_BRIDGE_FLANG_KEPT_TEXTS_H

#include <cstddef>

#include "statement.h"

namespace nvbridge::fl {

// Room in the statement itself for the usual texts (keywords, short file names); the rest
// takes storage of its own.
constexpr std::size_t kKeptRoom = 256;

struct KeptBlock;  // a copy too long for the room

struct KeptTexts {
  char room[kKeptRoom];
  std::size_t used = 0;
  KeptBlock* blocks = nullptr;
};

// A copy of the n characters at p that lives until release(); no address stays no address (the
// specifier not given). False when no storage can be had.
bool keep(KeptTexts& kept, const char* p, std::size_t n, Text* copy);
// Frees every copy's own storage.
void release(KeptTexts& kept);

}  // namespace nvbridge::fl

#endif
