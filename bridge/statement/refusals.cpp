/*
 * Looks up a refusal's text and reports it; the table expands from the same catalogue as the
 * enumeration, so a Refusal's value is its index.
 */
#include "refusals.h"

namespace nvbridge {
namespace {

#define NV_REFUSAL_TEXT(name, text) text,
constexpr const char* kTexts[] = {NV_REFUSAL_CATALOGUE(NV_REFUSAL_TEXT)};
#undef NV_REFUSAL_TEXT

}  // namespace

const char* refusal_text(Refusal refusal) {
  return kTexts[static_cast<std::size_t>(refusal)];
}

__attribute__((noinline)) void refuse(const Position& where, Refusal refusal) {
  refuse_text(where, refusal_text(refusal));
}

}  // namespace nvbridge
