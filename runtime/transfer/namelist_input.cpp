// READ(u, NML=g): the group found by name, then name=value pairs up to "/" or "&END".
#include "transfer/namelist.h"

namespace nv {

namespace {

constexpr char kDetailJoin[] = ": ";
// ": " and the longest name kept, with its NUL.
char g_detail[sizeof kDetailJoin + kNmlNameRoom];
bool g_has_detail = false;

struct Name {
  char text[kNmlNameRoom];
  std::int32_t length;  // as written; past kNmlNameRoom only the first characters are kept
};

// A name from the look-ahead on; the look-ahead ends up after it.
void read_name(Name* name) {
  name->length = 0;
  while (nv_iostat == 0 && nv_curfcb->eor_state == 0 && nml_name_char(nv_crrnt_char)) {
    if (name->length < kNmlNameRoom) name->text[name->length] = static_cast<char>(nv_crrnt_char);
    ++name->length;
    nv_get_fmt_byte();
  }
}

bool is_named(const Name& name, const char* text, std::int32_t n) {
  return name.length <= kNmlNameRoom && nml_same_name(name.text, name.length, text, n);
}

void set_detail(const Name& name) {
  std::int32_t at = 0;
  for (const char* s = kDetailJoin; *s != '\0'; ++s) g_detail[at++] = *s;
  const std::int32_t n = name.length < kNmlNameRoom ? name.length : kNmlNameRoom;
  for (std::int32_t i = 0; i < n; ++i) g_detail[at++] = name.text[i];
  g_detail[at] = '\0';
  g_has_detail = true;
}

// Records up to the one whose first nonblank characters are "&group"; false at the end of
// the file (status -1) or a failure.
bool find_group(const nv_nml_group_t& group) {
  nv_get_fmt_byte();  // the first character of the first record
  while (nv_iostat == 0) {
    nml_skip_blanks();
    if (nv_iostat != 0) break;
    if (nv_curfcb->eor_state == 0 &&
        (nv_crrnt_char == kNmlGroupMark || nv_crrnt_char == kNmlGroupMarkOld)) {
      nv_get_fmt_byte();
      Name name;
      read_name(&name);
      if (nv_iostat == 0 && is_named(name, group.name, group.name_len) &&
          (nv_curfcb->eor_state != 0 || delimitr(nv_crrnt_char))) {
        return true;
      }
    }
    nml_next_record();
  }
  return false;
}

const nv_nml_object_t* find_object(const nv_nml_group_t& group, const Name& name) {
  if (name.length > kNmlNameRoom) return nullptr;
  for (std::int32_t i = 0; i < group.count; ++i) {
    const nv_nml_object_t& o = group.objects[i];
    if (nml_same_name(name.text, name.length, o.name, o.name_len)) return &o;
  }
  return nullptr;
}

// Separators, comments and record ends before the next name or the group's end.
void skip_between() {
  while (nv_iostat == 0) {
    skip_spaces();
    if (nv_iostat != 0) return;
    if (nv_crrnt_char == kNmlComma) {
      nv_get_fmt_byte();
    } else if (nv_crrnt_char == kNmlComment) {
      nml_next_record();
    } else {
      return;
    }
  }
}

// "/", "&END" or "$END": the group's end; false with the status set for any other mark.
bool group_end() {
  if (nv_crrnt_char == kNmlEndMark) return true;
  nv_get_fmt_byte();
  Name name;
  read_name(&name);
  if (nv_iostat != 0) return false;
  if (is_named(name, kNmlEndWord, sizeof kNmlEndWord - 1)) return true;
  nv_set_iostat(kStatusNmlSyntax);
  return false;
}

void read_group(const nv_nml_group_t& group) {
  bool after_object = false;
  while (nv_iostat == 0) {
    skip_between();
    if (nv_iostat != 0) return;
    const std::uint8_t c = nv_crrnt_char;
    if (c == kNmlEndMark || c == kNmlGroupMark || c == kNmlGroupMarkOld) {
      group_end();
      return;
    }
    if (!nml_name_start(c) || (after_object && nml_looks_like_name() == NmlPeek::kNo)) {
      // A value where a name should stand: one too many for the object before it.
      nv_set_iostat(after_object ? kStatusNmlTooMany : kStatusNmlSyntax);
      return;
    }
    Name name;
    read_name(&name);
    if (nv_iostat != 0) return;
    const nv_nml_object_t* object = find_object(group, name);
    if (object == nullptr) {
      set_detail(name);
      nv_set_iostat(kStatusNmlName);
      return;
    }
    nml_read_object(*object);
    after_object = true;
  }
}

}  // namespace

void nml_skip_blanks() {
  while (nv_iostat == 0 && nv_curfcb->eor_state == 0 &&
         (nv_crrnt_char == ' ' || nv_crrnt_char == '\t')) {
    nv_get_fmt_byte();
  }
}

void nml_next_record() {
  if (nv_iostat != 0) return;
  eol_ff();
  nv_get_fmt_byte();
}

}  // namespace nv

extern "C" std::int32_t nv_nml_read(const nv_nml_group_t* group) {
  using namespace nv;
  g_has_detail = false;
  if (nv_iostat != 0 || nv_curfcb == nullptr || group == nullptr) return nv_iostat;
  if (nv_fmtflag[kFlagListDirected] == 0 || nv_fmtflag[kFlagInput] == 0) {
    nv_set_iostat(kStatusBadCode);  // a group goes only with a list-directed READ
    return nv_iostat;
  }
  if (find_group(*group)) read_group(*group);
  return nv_iostat;
}

extern "C" const char* nv_nml_detail(void) {
  return nv::g_has_detail ? nv::g_detail : nullptr;
}
