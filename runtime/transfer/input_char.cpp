// Character input items: quoted values (doubled quotes, running over records) or unquoted
// words; a repeated value is kept in the repeat buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/storage.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// Reads list-directed character values: nv_inchr hands the kCharacter family to the shared element
// loop, which calls back for each value to be scanned. The scan starts at the look-ahead
// nv_crrnt_char and sends every character through one sink, which fills the element and, while a
// repeat count is active, the repeat buffer too. That buffer outlives the call, so later elements
// can be filled from it.
struct CharSink {
  char* destination;
  std::int32_t length;
  std::int32_t count;  // characters of the value so far
  bool repeat;
};

// The count runs on past the element's length, so surplus characters still reach the repeat
// buffer. With a 40-byte buffer the 41st character raises kStatusBadRepeat, once, and later ones
// are dropped.
void store_char(CharSink* sink, std::uint8_t c) {
  const std::int32_t k = sink->count++;
  if (k < sink->length) sink->destination[k] = static_cast<char>(c);
  if (sink->repeat && nvrep_char_alloc > 0) {
    if (k < nvrep_char_alloc) {
      nv_repeat_pointer[k] = static_cast<char>(c);
      ++nv_repeat_length;
    } else if (k == nvrep_char_alloc) {
      nv_set_iostat(kStatusBadRepeat);
    }
  }
}

void release_repeat_buffer() {
  if (nvrep_char_alloc == 0) return;
  nv_free(nv_repeat_pointer);
  nv_repeat_pointer = nullptr;
  nvrep_char_alloc = 0;
}

}  // namespace

void char_free_fmt_input(char* destination, std::int32_t length) {
  if (nv_iostat != 0) return;
  CharSink sink{destination, length, 0, nv_rep_cnt != 0};
  if (sink.repeat) {
    release_repeat_buffer();
    // Twice the element length, at least 40: length 30 gives 60 bytes. Sizes beyond INT32_MAX are
    // refused because nvrep_char_alloc is a signed 32-bit count.
    std::uint64_t wanted = 2u * static_cast<std::uint64_t>(length > 0 ? length : 0);
    if (wanted < static_cast<std::uint64_t>(kRepeatBufferMinimum)) wanted = kRepeatBufferMinimum;
    void* p = wanted <= UINT32_MAX ? nv_malloc(static_cast<std::uint32_t>(wanted)) : nullptr;
    if (p == nullptr || wanted > INT32_MAX) {
      if (p != nullptr) nv_free(p);
      nv_set_iostat(kStatusNoMemory);
    } else {
      nv_repeat_pointer = static_cast<char*>(p);
      nvrep_char_alloc = static_cast<std::int32_t>(wanted);
    }
    nv_repeat_length = 0;
  }
  const std::uint8_t quote = nv_crrnt_char;
  if (quote == '\'' || quote == '"') {
    while (nv_iostat == 0) {
      std::uint8_t c = static_cast<std::uint8_t>(nv_get_fmt_byte());
      if (nv_iostat != 0) break;
      // A record end adds no character; the quoted value continues in the next record.
      if (nv_curfcb->eor_state != 0) {  // the blank standing for a record end
        eol_ff();
        continue;
      }
      if (c == quote) {
        c = static_cast<std::uint8_t>(nv_get_fmt_byte());
        // A doubled quote stores one: 'it''s' gives it's.
        if (c != quote) break;  // the look-ahead is the character after the closing quote
      }
      store_char(&sink, c);
    }
  } else {
    // The delimiter is left as the look-ahead.
    while (nv_iostat == 0 && !delimitr(nv_crrnt_char)) {
      store_char(&sink, nv_crrnt_char);
      nv_get_fmt_byte();
    }
  }
  // Also reached after a failure, so the element's unfilled tail is blank.
  const std::int32_t stored = sink.count < length ? sink.count : length;
  if (stored < length) {
    std::memset(destination + stored, ' ', static_cast<std::size_t>(length - stored));
  }
}

namespace {

void char_value(const StatementModes&, void* item, std::int32_t index, std::int32_t length, bool) {
  char_free_fmt_input(static_cast<char*>(item) + static_cast<std::ptrdiff_t>(index) * length,
                      length);
}

constexpr InputFamily kCharacter{kRepeatChar, char_value, repeat_char_store, false};

}  // namespace

}  // namespace nv

extern "C" std::int32_t nv_inchr(char* p, std::int32_t length, std::int32_t count) {
  nv::ntznumf();
  nv::nv_fmtflag[nv::kFlagChar] = 1;
  return nv::input_item(nv::kCharacter, p, length, count, 1, length);
}
