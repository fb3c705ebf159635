// Which unit is connected to a file: a name reaches the file of a connection when it is spelled
// as the connection's name or leads to the same file (device and inode): "a", "./a" and
// "/dir/a" are one file.
#include <cstring>

#include "units/units.h"

namespace nv {

namespace {

// A longer name leads to no file: the kernel refuses it.
constexpr std::size_t kLongestPath = 4096;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The file a name leads to, the name taken as nv_set_name stores it; false when it leads
// nowhere (or holds a NUL, which no path can).
bool identity_of_name(NameDesc name, FileIdentity* id) {
  if (name.text == nullptr || name.length <= 0) return false;
  const char* first = name.text;
  const char* last = name.text + name.length;
  while (first < last && is_space(*first)) ++first;
  while (last > first && (is_space(last[-1]) || last[-1] == '\0')) --last;
  const auto length = static_cast<std::size_t>(last - first);
  if (length == 0 || length >= kLongestPath || std::memchr(first, '\0', length) != nullptr) {
    return false;
  }
  // On the stack: asking which file a name reaches leaves the run-time's heap as it was.
  char path[kLongestPath];
  std::memcpy(path, first, length);
  path[length] = '\0';
  return os_path_identity(path, id);
}

bool same_identity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The file f's handle holds open.
bool identity_of_unit(const Fcb* f, FileIdentity* id) {
  return f->handle != kNoHandle && os_handle_identity(f->handle, id);
}

// A connection OPEN made to a named file: not the console, the internal-file pseudo-unit or a
// block kept only for a report.
bool named_connection(const Fcb* f) {
  return f->unit != kUnitTagged && f->internal_flag == 0 && !nv_is_console_unit(f) &&
         f->name_length != 0;
}

}  // namespace

bool nv_same_file(Fcb* f, NameDesc* name) {
  Fcb* current = nv_curfcb;
  nv_curfcb = f;
  const bool same_name = nv_cmp_name(name) == 1;  // skips the name's leading blanks in place
  nv_curfcb = current;
  if (same_name) return true;
  FileIdentity wanted{};
  FileIdentity held{};
  return identity_of_name(*name, &wanted) && identity_of_unit(f, &held) &&
         same_identity(wanted, held);
}

Fcb* nv_fndname(NameDesc* name) {
  if (nv_iostat != 0) return nullptr;
  FileIdentity wanted{};
  const bool exists = identity_of_name(*name, &wanted);
  for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) {
    if (!named_connection(f)) continue;
    nv_curfcb = f;
    if (nv_cmp_name(name) == 1) return f;  // skips the name's leading blanks in place
    FileIdentity held{};
    if (exists && identity_of_unit(f, &held) && same_identity(wanted, held)) return f;
  }
  nv_curfcb = nullptr;
  return nullptr;
}

Fcb* nv_disk_unit_of_file(const char* name, const Fcb* self, bool any_share) {
  FileIdentity wanted{};
  if (!identity_of_name(NameDesc{name, static_cast<std::int32_t>(std::strlen(name))}, &wanted) ||
      !wanted.regular) {
    return nullptr;
  }
  for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) {
    if (f == self || !named_connection(f) || f->device_flags != 0) continue;
    if (!any_share && !nv_shares_exclude(f->action_flags, self->action_flags)) continue;
    FileIdentity held{};
    if (identity_of_unit(f, &held) && same_identity(wanted, held)) return f;
  }
  return nullptr;
}

}  // namespace nv
