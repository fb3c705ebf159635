// List-directed output: the margin check and A editing.
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr std::int32_t kDelimRun = 128;

}  // namespace

std::int32_t margin_check(std::int32_t width) {
  Fcb* f = nv_curfcb;
  if (f == nullptr) return 0;
  const std::int64_t col = f->record_pos;
  if (col <= 1) return 0;
  const std::int64_t end = col + width;
  if (f->sequential_flag == 0) {
    if (end > f->record_length) {
      end_output_record();
      return 1;
    }
    return 0;
  }
  const std::int64_t limit = static_cast<std::int64_t>(f->line_width) + (f->cc_flag != 0 ? 1 : 0);
  if (end <= limit) return 0;
  f->record_number = static_cast<std::int32_t>(static_cast<std::uint32_t>(f->record_number) + 1u);
  end_output_record();
  // A continuation record on a carriage-control unit needs its own control character.
  if (f->cc_flag != 0) nv_put_fmt_byte(' ');
  return 1;
}

void a_fmt_output(Fcb* unit, const EditFmt& f, FmtFlag kind, const char* text,
                  std::int32_t length) {
  if (nv_iostat != kStatusOk) return;
  if (kind != kFlagChar) {
    // A numeric or logical item: length is the element index, the element its storage.
    const std::int32_t size = item_size(kind);
    if (nv_iostat != kStatusOk) return;
    text += static_cast<std::int64_t>(length) * size;
    length = size;
  }
  // The width is an unsigned 16-bit field, as on input.
  const std::int32_t n = f.w != 0 ? static_cast<std::uint16_t>(f.w) : length;
  if (n > length) output_fill(' ', n - length);
  char delim = 0;
  if (nv_fmtflag[kFlagListDirected] != 0 && unit != nullptr) {
    if (unit->form_flags & kFormDelimQuote) {
      delim = '"';
    } else if (unit->form_flags & kFormDelimApostrophe) {
      delim = '\'';
    }
  }
  if (delim == 0) {
    const std::int32_t count = n < length ? n : length;
    if (count > 0) nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>(text), count);
    return;
  }
  // Delimited: the delimiter doubled wherever the item holds it.
  std::uint8_t run[kDelimRun + 2];
  std::int32_t used = 0;
  run[used++] = static_cast<std::uint8_t>(delim);
  for (std::int32_t i = 0; i < length; ++i) {
    if (used >= kDelimRun) {
      nv_put_n_fmt_bytes(run, used);
      used = 0;
    }
    run[used++] = static_cast<std::uint8_t>(text[i]);
    if (text[i] == delim) run[used++] = static_cast<std::uint8_t>(delim);
  }
  run[used++] = static_cast<std::uint8_t>(delim);
  nv_put_n_fmt_bytes(run, used);
}

}  // namespace nv
