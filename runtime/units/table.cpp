// The unit table: lookup, creation, deletion and tagging of file control blocks, the statement
// bracket's status rules, and file names held in the fcb's own block.
#include <cstring>

#include "units/units.h"

namespace nv {

Fcb* nv_fcb_list = nullptr;
Fcb* nv_curfcb = nullptr;
std::int32_t nv_iostat = 0;
Fcb* nv_err_fcb = nullptr;
std::int32_t nv_err_position = 0;
std::int32_t nv_default_fcb_buffer_size = 0;
std::int32_t nv_buffer_size_default = 0;
std::int32_t nv_output_append_reset_by_input = 0;
NameDesc nv__prompt = {nullptr, 0};

namespace {

// Block bytes besides the fixed fields and the name: the NUL and the spare room behind it.
constexpr std::uint64_t kNameOverhead = 1 + kFcbNameSpare;
constexpr std::uint64_t kFcbSizeLimit = 0x7FFFFFFF;  // 2^31 - 1

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_unit(const Fcb* f, std::int32_t unit) {
  return f->unit == static_cast<std::int16_t>(unit);
}

// Allocation proper; keep is an fcb the sweep of tagged blocks must not free (the block a
// reallocation is moving).
Fcb* allocate(std::int32_t unit, std::uint32_t name_capacity, Fcb* keep) {
  if (nv_iostat != 0) return nullptr;
  std::uint64_t capacity = name_capacity == 0 ? kFcbDefaultNameRoom : name_capacity;
  std::uint64_t size = sizeof(Fcb) + capacity + kNameOverhead;
  if (size >= kFcbSizeLimit) {
    nv_set_iostat(kStatusFcbTooLarge);
    nv_curfcb = nullptr;
    return nullptr;
  }
  for (;;) {
    Fcb* tagged = nullptr;
    for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) {
      if (f != keep && f->unit == kUnitTagged) {
        tagged = f;
        break;
      }
    }
    if (tagged == nullptr) break;
    nv_curfcb = tagged;
    nv_delfcb();
  }
  nv_curfcb = nullptr;
  void* block = nv_malloc(static_cast<std::uint32_t>(size));
  if (block == nullptr) {
    nv_set_iostat(kStatusNoMemory);
    return nullptr;
  }
  std::memset(block, 0, static_cast<std::size_t>(size));
  Fcb* f = static_cast<Fcb*>(block);
  f->unit = static_cast<std::int16_t>(unit);
  f->fcb_size = static_cast<std::uint32_t>(size);
  f->next = nv_fcb_list;
  nv_fcb_list = f;
  nv_curfcb = f;
  return f;
}

}  // namespace

void nv_set_iostat(std::int32_t status) {
  if (nv_iostat == 0) nv_iostat = status;
}

bool nv_unit_number_valid(std::int32_t unit) {
  // The console codes as the run-time passes them, all 32 bits: lookups compare only the
  // low 16, so a larger number with the same low bits would reach another unit.
  return (unit >= 0 && unit <= kUnitMax) || unit == kUnitStdout || unit == kUnitStdin;
}

void nv_unit_check(std::int32_t unit) {
  if (!nv_unit_number_valid(unit)) nv_set_iostat(kStatusBadUnit);
}

Fcb* fcb_of_unit(std::int32_t unit) {
  for (Fcb* f = nv_fcb_list; f != nullptr; f = f->next) {
    if (same_unit(f, unit)) return f;
  }
  return nullptr;
}

Fcb* nv_fndunit(std::int32_t unit) {
  nv_curfcb = nv_iostat == 0 ? fcb_of_unit(unit) : nullptr;
  return nv_curfcb;
}

Fcb* nv_alocfcb(std::int32_t unit, std::uint32_t name_capacity) {
  return allocate(unit, name_capacity, nullptr);
}

std::uint32_t fcb_name_room(const Fcb* f) {
  return f->fcb_size - static_cast<std::uint32_t>(sizeof(Fcb) + kNameOverhead);
}

void nv_reallocate_fcb(std::uint32_t name_capacity) {
  Fcb* old = nv_curfcb;
  if (old == nullptr) return;
  Fcb* fresh = allocate(old->unit, name_capacity, old);
  if (fresh == nullptr) {
    // The old block stays where it was and stays current.
    nv_curfcb = old;
    return;
  }
  Fcb* next = fresh->next;
  std::uint32_t size = fresh->fcb_size;
  std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(old),
              old->fcb_size < size ? old->fcb_size : size);
  fresh->fcb_size = size;
  fresh->next = next;
  if (nv_err_fcb == old) nv_err_fcb = fresh;
  nv_curfcb = old;
  nv_delfcb();
  nv_curfcb = fresh;
}

void nv_delfcb() {
  Fcb* f = nv_curfcb;
  if (f == nullptr) return;
  if (nv_fcb_list == f) {
    nv_fcb_list = f->next;
  } else {
    for (Fcb* p = nv_fcb_list; p != nullptr; p = p->next) {
      if (p->next == f) {
        p->next = f->next;
        break;
      }
    }
  }
  // The report must never read a freed block.
  if (nv_err_fcb == f) nv_err_fcb = nullptr;
  nv_free(f);
}

void nv_tag_fcb() {
  Fcb* f = nv_curfcb;
  if (f == nullptr) return;
  f->line_width = f->unit;
  f->unit = static_cast<std::int16_t>(kUnitTagged);
}

void nv_release_fcb() {
  if (nv_iostat != 0) {
    if (nv_err_fcb == nullptr) {
      nv_err_fcb = nv_curfcb;
      if (nv_curfcb != nullptr && nv_curfcb->direct_flag != 0) {
        nv_err_position = nv_curfcb->record_pos;
      }
    }
  } else {
    nv_err_fcb = nullptr;
  }
  nv_curfcb = nullptr;
}

std::int32_t nv_check_for_io() {
  nv_iostat = 0;
  if (nv_curfcb != nullptr) return kStatusStatementActive;
  // What a report names belongs to the statement that failed, never to an earlier one whose
  // failure was handled.
  nv_err_fcb = nullptr;
  nv_err_position = 0;
  return 0;
}

// An entry of the run-time's interface with no caller inside it: the current unit, for
// outside code.
Fcb* nv_get_current_fcb() {
  return nv_curfcb;
}

void nv_set_name(NameDesc name) {
  if (name.length <= 0 || name.text == nullptr || nv_curfcb == nullptr) return;
  const char* first = name.text;
  const char* last = name.text + name.length;
  while (first < last && is_space(*first)) ++first;
  while (last > first && (is_space(last[-1]) || last[-1] == '\0')) --last;
  std::uint32_t length = static_cast<std::uint32_t>(last - first);
  if (length == 0) {
    nv_set_iostat(kStatusEmptyName);
    return;
  }
  if (length > fcb_name_room(nv_curfcb)) {
    nv_reallocate_fcb(length);
    if (length > fcb_name_room(nv_curfcb)) return;
  }
  char* stored = fcb_name(nv_curfcb);
  std::memmove(stored, first, length);
  stored[length] = '\0';
  nv_curfcb->name_length = static_cast<std::uint16_t>(length);
}

std::int32_t nv_cmp_name(NameDesc* name) {
  while (name->length > 0 && *name->text == ' ') {
    ++name->text;
    --name->length;
  }
  const Fcb* f = nv_curfcb;
  // The name as nv_set_name would store it, and the stored one as it stands (a device's
  // colon may have been cut).
  const char* first = name->text;
  const char* last = name->text + name->length;
  while (first < last && is_space(*first)) ++first;
  while (last > first && (is_space(last[-1]) || last[-1] == '\0')) --last;
  std::int32_t length = static_cast<std::int32_t>(last - first);
  const char* stored = fcb_name(f);
  std::int32_t stored_length =
      static_cast<std::int32_t>(strnlen(stored, static_cast<std::size_t>(f->name_length)));
  // Devices are named without regard to case; files compare as the file system compares
  // them, exactly: "DATA.TXT" is not "data.txt".
  std::string_view device, stored_device;
  if (nv_device_word(first, length, &device) &&
      nv_device_word(stored, stored_length, &stored_device)) {
    return nv_is_keyword(device, stored_device.data(),
                         static_cast<std::int32_t>(stored_device.size()))
               ? 1
               : 0;
  }
  if (length != stored_length) return 0;
  return length <= 0 || std::memcmp(first, stored, static_cast<std::size_t>(length)) == 0 ? 1 : 0;
}

std::int32_t nv_strcmpr(const char* keyword, std::int32_t keyword_len, const char* text,
                        std::int32_t text_len) {
  if (keyword_len < 0) keyword_len = 0;
  if (text_len < 0) text_len = 0;
  std::int32_t common = keyword_len < text_len ? keyword_len : text_len;
  for (std::int32_t i = common - 1; i >= 0; --i) {
    if (upper(keyword[i]) != upper(text[i])) return 0;
  }
  const char* rest = keyword_len > text_len ? keyword : text;
  std::int32_t longer = keyword_len > text_len ? keyword_len : text_len;
  for (std::int32_t i = common; i < longer; ++i) {
    if (rest[i] != ' ') return 0;
  }
  return 1;
}

}  // namespace nv
