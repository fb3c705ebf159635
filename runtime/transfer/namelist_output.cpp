// WRITE(u, NML=g): "&GROUP", one record per object holding NAME= and its values in the
// list-directed item forms, then "/".
#include <cstring>

#include "transfer/namelist.h"

namespace nv {

namespace {

// A record of its own, counted and begun as a list-directed continuation record is.
void next_output_record() {
  Fcb* f = nv_curfcb;
  if (nv_iostat != 0 || f == nullptr) return;
  if (f->sequential_flag) {
    f->record_number = static_cast<std::int32_t>(static_cast<std::uint32_t>(f->record_number) + 1u);
  }
  end_output_record();
  if (f->cc_flag != 0) nv_put_fmt_byte(' ');
}

// A name in upper case, after mark (0: none) and before tail (0: none), on one record.
void put_name(std::uint8_t mark, const char* name, std::int32_t n, std::uint8_t tail) {
  while (n > 0 && name[n - 1] == ' ') --n;
  margin_check(n + (mark != 0) + (tail != 0));
  std::uint8_t run[kNmlNameRoom + 2];
  std::int32_t used = 0;
  if (mark != 0) run[used++] = mark;
  for (std::int32_t i = 0; i < n; ++i) {
    if (used == static_cast<std::int32_t>(sizeof run)) {
      nv_put_n_fmt_bytes(run, used);
      used = 0;
    }
    run[used++] = to_upper(static_cast<std::uint8_t>(name[i]));
  }
  if (used == static_cast<std::int32_t>(sizeof run)) {
    nv_put_n_fmt_bytes(run, used);
    used = 0;
  }
  if (tail != 0) run[used++] = tail;
  nv_put_n_fmt_bytes(run, used);
}

void put_element(const nv_nml_object_t& o, const char* p, bool first) {
  const std::int32_t k = o.kind;
  switch (o.type) {
    case kNvNmlInteger:
      if (k == 1) nv_otint1(reinterpret_cast<const std::int8_t*>(p), 1);
      if (k == 2) nv_otint2(reinterpret_cast<const std::int16_t*>(p), 1);
      if (k == 4) nv_otint4(reinterpret_cast<const std::int32_t*>(p), 1);
      if (k == 8) nv_otint8(reinterpret_cast<const std::int64_t*>(p), 1);
      return;
    case kNvNmlReal:
      if (k == 4) nv_otrel4(reinterpret_cast<const float*>(p), 1);
      if (k == 8) nv_otrel8(reinterpret_cast<const double*>(p), 1);
      return;
    case kNvNmlComplex:
      if (k == 4) nv_otcmx8(reinterpret_cast<const float*>(p), 1);
      if (k == 8) nv_otcmx16(reinterpret_cast<const double*>(p), 1);
      return;
    case kNvNmlLogical:
      if (k == 1) nv_otlog1(reinterpret_cast<const std::uint8_t*>(p), 1);
      if (k == 4) nv_otlog4(reinterpret_cast<const std::int32_t*>(p), 1);
      if (k == 2) {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        const std::int32_t wide = v;
        nv_otlog4(&wide, 1);
      }
      return;
    case kNvNmlCharacter: {
      // Character values need a separator of their own: the numeric forms begin with blanks.
      if (!first) nv_put_fmt_byte(' ');
      Fcb* f = nv_curfcb;
      const std::uint8_t kept = f->form_flags;
      if ((kept & (kFormDelimApostrophe | kFormDelimQuote)) == 0) {
        f->form_flags = static_cast<std::uint8_t>(kept | kFormDelimApostrophe);
      }
      nv_otchr(p, static_cast<std::int32_t>(o.length), 1);
      f->form_flags = kept;
      return;
    }
  }
}

void put_object(const nv_nml_object_t& o) {
  if (nml_element_size(o) == 0 && o.type != kNvNmlCharacter) return;
  next_output_record();
  put_name(0, o.name, o.name_len, kNmlEquals);
  NmlShape shape;
  nml_shape(o, &shape);
  NmlSection all;
  nml_whole(shape, &all);
  bool first = true;
  nml_each_element(shape, all, static_cast<char*>(o.data), [&](char* p) {
    put_element(o, p, first);
    first = false;
  });
}

}  // namespace

}  // namespace nv

extern "C" std::int32_t nv_nml_write(const nv_nml_group_t* group) {
  using namespace nv;
  if (nv_iostat != 0 || nv_curfcb == nullptr || group == nullptr) return nv_iostat;
  if (nv_fmtflag[kFlagListDirected] == 0 || nv_fmtflag[kFlagInput] != 0) {
    nv_set_iostat(kStatusBadCode);  // a group goes only with a list-directed WRITE
    return nv_iostat;
  }
  put_name(kNmlGroupMark, group->name, group->name_len, 0);
  for (std::int32_t i = 0; i < group->count && nv_iostat == 0; ++i) put_object(group->objects[i]);
  next_output_record();
  nv_put_fmt_byte(kNmlEndMark);
  return nv_iostat;
}
