// Namelist input of one object: its subscripts and substring, then its values through the
// list-directed item routines, one element at a time, up to where the next name begins.
#include <cstring>

#include "transfer/namelist.h"

namespace nv {

namespace {

// Subscripts past this are no element of any array: refused before any arithmetic on them.
constexpr std::int64_t kMaxSubscript = std::int64_t{1} << 56;

// An optional signed integer inside the record; false when no digits stand there (a lone
// sign is status 215).
bool read_integer(std::int64_t* value) {
  nml_skip_blanks();
  bool negative = false;
  bool sign = false;
  if (nv_crrnt_char == '+' || nv_crrnt_char == '-') {
    negative = nv_crrnt_char == '-';
    sign = true;
    nv_get_fmt_byte();
  }
  if (nv_iostat != 0 || nv_curfcb->eor_state != 0 || !is_digit(nv_crrnt_char)) {
    if (sign) nv_set_iostat(kStatusNmlBounds);
    return false;
  }
  std::int64_t v = 0;
  while (nv_iostat == 0 && nv_curfcb->eor_state == 0 && is_digit(nv_crrnt_char)) {
    if (v < kMaxSubscript) v = v * 10 + (nv_crrnt_char - '0');
    nv_get_fmt_byte();
  }
  if (v >= kMaxSubscript) nv_set_iostat(kStatusNmlBounds);
  nml_skip_blanks();
  *value = negative ? -v : v;
  return nv_iostat == 0;
}

// The look-ahead must be c; the character after it becomes the look-ahead.
bool expect(std::uint8_t c) {
  if (nv_iostat != 0) return false;
  if (nv_curfcb->eor_state != 0 || nv_crrnt_char != c) {
    nv_set_iostat(kStatusNmlBounds);
    return false;
  }
  nv_get_fmt_byte();
  return nv_iostat == 0;
}

// "(s1, lo:hi:step, ...)": one subscript or triplet per dimension, each inside the bounds.
bool read_subscripts(const NmlShape& shape, NmlSection* section) {
  nv_get_fmt_byte();  // past "("
  for (std::int32_t d = 0; d < shape.rank; ++d) {
    const std::int64_t lo = shape.lower[d];
    const std::int64_t hi = lo + shape.extent[d] - 1;
    std::int64_t first = lo;
    std::int64_t last = hi;
    std::int64_t step = 1;
    const bool has_first = read_integer(&first);
    if (nv_iostat != 0) return false;
    if (nv_curfcb->eor_state == 0 && nv_crrnt_char == kNmlRange) {
      nv_get_fmt_byte();
      if (!has_first) first = lo;
      if (!read_integer(&last)) last = hi;
      if (nv_iostat != 0) return false;
      if (nv_curfcb->eor_state == 0 && nv_crrnt_char == kNmlRange) {
        nv_get_fmt_byte();
        if (!read_integer(&step) || step == 0) {
          nv_set_iostat(kStatusNmlBounds);
          return false;
        }
      }
    } else if (!has_first) {
      nv_set_iostat(kStatusNmlBounds);
      return false;
    } else {
      last = first;
    }
    std::int64_t count = 0;
    if (step > 0 && last >= first) count = (last - first) / step + 1;
    if (step < 0 && first >= last) count = (first - last) / -step + 1;
    if (count > 0) {
      const std::int64_t reached = first + (count - 1) * step;
      if (first < lo || first > hi || reached < lo || reached > hi) {
        nv_set_iostat(kStatusNmlBounds);
        return false;
      }
    }
    section->first[d] = first;
    section->count[d] = count;
    section->step[d] = step;
    if (!expect(d + 1 < shape.rank ? kNmlComma : kNmlClose)) return false;
  }
  return true;
}

// "(lo:hi)" of a character object of length characters: the offset and length it selects.
bool read_substring(std::int64_t length, std::int64_t* offset, std::int64_t* selected) {
  nv_get_fmt_byte();  // past "("
  std::int64_t lo = 1;
  std::int64_t hi = length;
  read_integer(&lo);
  if (!expect(kNmlRange)) return false;
  read_integer(&hi);
  if (!expect(kNmlClose)) return false;
  if (lo < 1 || hi > length || lo > hi + 1) {
    nv_set_iostat(kStatusNmlBounds);
    return false;
  }
  *offset = lo - 1;
  *selected = hi - lo + 1;
  return true;
}

// Where the object's next value stands.
enum class Next : std::uint8_t { kValue, kNull, kEnd };

// A word at the look-ahead is the next name, not a value: always for numeric objects, whose
// values cannot begin with a letter; for logical and character ones when "=" or "(" follows.
bool name_ahead(const nv_nml_object_t& o) {
  if (o.type == kNvNmlLogical) {
    const std::uint8_t c = to_upper(nv_crrnt_char);
    if (c != 'T' && c != 'F') return true;
    return nml_looks_like_name() == NmlPeek::kYes;
  }
  if (o.type == kNvNmlCharacter) return nml_looks_like_name() == NmlPeek::kYes;
  return true;
}

// One comma (with blanks, record ends and comments around it) separates two values; a second
// comma is a null value and stays as the next value's separator.
Next next_item(const nv_nml_object_t& o) {
  bool comma = false;
  for (;;) {
    skip_spaces();
    if (nv_iostat != 0) return Next::kEnd;
    if (nv_crrnt_char == kNmlComment) {
      nml_next_record();
    } else if (nv_crrnt_char == kNmlComma && !comma) {
      nv_get_fmt_byte();
      comma = true;
    } else {
      break;
    }
  }
  const std::uint8_t c = nv_crrnt_char;
  if (c == kNmlComma) return Next::kNull;
  if (c == kNmlEndMark || c == kNmlGroupMark || c == kNmlGroupMarkOld) return Next::kEnd;
  if (nml_name_start(c) && name_ahead(o)) return Next::kEnd;
  return Next::kValue;
}

void read_element(const nv_nml_object_t& o, char* p, std::int64_t length) {
  const std::int32_t k = o.kind;
  switch (o.type) {
    case kNvNmlInteger:
      if (k == 1) nv_inint1(reinterpret_cast<std::int8_t*>(p), 1);
      if (k == 2) nv_inint2(reinterpret_cast<std::int16_t*>(p), 1);
      if (k == 4) nv_inint4(reinterpret_cast<std::int32_t*>(p), 1);
      if (k == 8) nv_inint8(reinterpret_cast<std::int64_t*>(p), 1);
      return;
    case kNvNmlReal:
      if (k == 4) nv_inrel4(reinterpret_cast<float*>(p), 1);
      if (k == 8) nv_inrel8(reinterpret_cast<double*>(p), 1);
      return;
    case kNvNmlComplex:
      if (k == 4) nv_incmx8(reinterpret_cast<float*>(p), 1);
      if (k == 8) nv_incmx16(reinterpret_cast<double*>(p), 1);
      return;
    case kNvNmlLogical:
      if (k == 1) nv_inlog1(reinterpret_cast<std::uint8_t*>(p), 1);
      if (k == 4) nv_inlog4(reinterpret_cast<std::int32_t*>(p), 1);
      if (k == 2) {
        // No two-byte item: the element goes through a four-byte one and back.
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        std::int32_t wide = v;
        nv_inlog4(&wide, 1);
        v = static_cast<std::int16_t>(wide);
        std::memcpy(p, &v, sizeof v);
      }
      return;
    case kNvNmlCharacter:
      nv_inchr(p, static_cast<std::int32_t>(length), 1);
      return;
  }
}

}  // namespace

NmlPeek nml_looks_like_name() {
  const Fcb* f = nv_curfcb;
  if (f->eor_state != 0) return NmlPeek::kNo;
  const std::uint8_t* p = f->buffer + f->buffer_pos;
  // A sequential window may end inside the record; an internal record is all in memory.
  const bool whole = f->sequential_flag == 0;
  const std::int64_t room =
      whole ? std::int64_t{f->record_length} - f->record_pos : f->buffer_end - f->buffer_pos;
  std::int64_t i = 0;
  while (i < room && nml_name_char(p[i])) ++i;
  while (i < room && (p[i] == ' ' || p[i] == '\t')) ++i;
  if (i >= room) return whole ? NmlPeek::kNo : NmlPeek::kUnknown;
  return p[i] == kNmlEquals || p[i] == kNmlOpen ? NmlPeek::kYes : NmlPeek::kNo;
}

void nml_read_object(const nv_nml_object_t& o) {
  const std::int64_t size = nml_element_size(o);
  if (nv_iostat != 0) return;
  (void)size;
  NmlShape shape;
  nml_shape(o, &shape);
  NmlSection section;
  nml_whole(shape, &section);
  std::int64_t offset = 0;
  std::int64_t length = o.length;
  nml_skip_blanks();
  if (nv_curfcb->eor_state == 0 && nv_crrnt_char == kNmlOpen && shape.rank > 0) {
    if (!read_subscripts(shape, &section)) return;
    nml_skip_blanks();
  }
  if (nv_curfcb->eor_state == 0 && nv_crrnt_char == kNmlOpen) {
    if (o.type != kNvNmlCharacter) {
      nv_set_iostat(kStatusNmlBounds);
      return;
    }
    if (!read_substring(o.length, &offset, &length)) return;
    nml_skip_blanks();
  }
  if (nv_iostat != 0) return;
  if (nv_curfcb->eor_state != 0 || nv_crrnt_char != kNmlEquals) {
    nv_set_iostat(kStatusNmlSyntax);
    return;
  }
  // The "=" stands where the separator before a first value would: "A=,2" leaves A(1) null.
  nv_crrnt_char = kNmlComma;
  bool ended = false;
  nml_each_element(shape, section, static_cast<char*>(o.data), [&](char* p) {
    if (ended) return;
    if (nv_rep_cnt == 0) {
      const Next next = next_item(o);
      if (next == Next::kEnd) {
        ended = true;
        return;
      }
      if (next == Next::kNull) return;
    }
    read_element(o, p + offset, length);
  });
  // A repeat count that reaches past the object's last element.
  if (nv_iostat == 0 && nv_rep_cnt != 0) nv_set_iostat(kStatusNmlTooMany);
}

}  // namespace nv
