// Character fills and the gathered output field.
#include <cstring>

#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::int32_t kFillBlock = 64;

// A blank fill inside a list-directed complex value is dropped, so the parts sit close
// to their parentheses and comma.
bool fill_dropped(std::uint8_t c) {
  return c == ' ' && nv_fmtflag[kFlagComplexList] != 0;
}

}  // namespace

char nv_pfill = '0';

void output_fill(std::uint8_t c, std::int32_t count) {
  if (count <= 0 || fill_dropped(c)) return;
  std::uint8_t block[kFillBlock];
  std::memset(block, c, sizeof block);
  while (count > 0) {
    const std::int32_t n = count < kFillBlock ? count : kFillBlock;
    nv_put_n_fmt_bytes(block, n);
    count -= n;
  }
}

void field_flush(OutField* field) {
  if (field->length > 0) put_field_bytes(field->bytes, field->length);
  field->length = 0;
}

void field_fill_slow(OutField* field, std::uint8_t c, std::int32_t count) {
  if (count <= 0 || fill_dropped(c)) return;
  if (count > kOutFieldRoom - field->length) {
    field_flush(field);
    output_fill(c, count);
    return;
  }
  std::memset(field->bytes + field->length, c, static_cast<std::size_t>(count));
  field->length += count;
}

void field_put_slow(OutField* field, const char* text, std::int32_t n) {
  if (n <= 0) return;
  if (n > kOutFieldRoom - field->length) {
    field_flush(field);
    nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>(text), n);
    return;
  }
  std::memcpy(field->bytes + field->length, text, static_cast<std::size_t>(n));
  field->length += n;
}

}  // namespace nv
