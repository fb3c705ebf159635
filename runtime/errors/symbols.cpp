// Public symbols of the program's own executable, read from its ELF symbol table through the
// private file control block, one 152-byte buffer at a time.
#include <elf.h>

#include <cstring>

#include "errors/errors_private.h"
#include "os/os.h"
#include "units/units.h"

namespace nv {

// Set by nv_set_routine_namer when a namer is installed; local functions then count as candidates
// too.
bool nv_symbols_with_local;
namespace {

std::uint8_t g_buffer[kRecordSize];
// The file bytes the buffer holds: [g_window_base, g_window_base + g_window_length).
std::uint64_t g_window_base;
// Zero means the buffer holds nothing, so the next read must go to the file.
std::int32_t g_window_length;

// nv__lseek takes a signed 32-bit offset; anything larger is refused before the cast.
constexpr std::uint64_t kSeekLimit = 0x7FFFFFFF;
constexpr int kOpenAttempts = 2;

// Copies what the window holds, then refills it at the first missing byte. With the window at [0,
// 152), 24 bytes from offset 140 take 12 from the buffer and 12 after a refill at 152. On false,
// out may be partly written.
bool read_at(std::uint64_t offset, void* out, std::size_t n) {
  auto* dst = static_cast<std::uint8_t*>(out);
  while (n > 0) {
    if (offset >= g_window_base &&
        offset < g_window_base + static_cast<std::uint64_t>(g_window_length)) {
      std::size_t at = static_cast<std::size_t>(offset - g_window_base);
      std::size_t take = static_cast<std::size_t>(g_window_length) - at;
      if (take > n) take = n;
      std::memcpy(dst, g_buffer + at, take);
      dst += take;
      offset += take;
      n -= take;
      continue;
    }
    if (offset > kSeekLimit) return false;
    nv_curfcb = private_fcb();
    // Emptied before the seek and read, so a failure cannot leave old bounds over changed bytes.
    g_window_length = 0;
    if (nv__lseek(static_cast<std::int32_t>(offset), 0) != static_cast<std::int32_t>(offset))
      return false;
    std::int32_t got = nv_7_read();
    if (got <= 0) return false;
    g_window_base = offset;
    g_window_length = got > kRecordSize ? kRecordSize : got;
  }
  return true;
}

// Untyped symbols pass only when global or weak; a local one must be a function. Undefined and
// reserved section indexes are refused, as their values are not addresses in a section of this
// file.
bool is_public_code_symbol(const Elf64_Sym& s) {
  unsigned bind = ELF64_ST_BIND(s.st_info);
  unsigned type = ELF64_ST_TYPE(s.st_info);
  bool local = nv_symbols_with_local && bind == STB_LOCAL && type == STT_FUNC;
  if (bind != STB_GLOBAL && bind != STB_WEAK && !local) return false;
  if (type != STT_FUNC && type != STT_NOTYPE) return false;
  return s.st_name != 0 && s.st_shndx != SHN_UNDEF && s.st_shndx < SHN_LORESERVE;
}

// "_" and the symbol's name, cut to the name buffer.
void read_name(const SymbolFile& file, std::uint32_t at, char* name) {
  // The trace-back relies on this underscore: its hidden prefixes include it, and the namer is
  // given name + 1. The caller's buffer needs kSymbolNameSize + 1 bytes.
  name[0] = '_';
  std::size_t n = 1;
  std::uint64_t offset = file.strtab_offset + at;
  while (n < kSymbolNameSize && at + (n - 1) < file.strtab_size) {
    char c;
    if (!read_at(offset + (n - 1), &c, 1) || c == '\0') break;
    name[n++] = c;
  }
  name[n] = '\0';
}

}  // namespace

bool symbols_open(const char* path, SymbolFile* out) {
  Fcb* f = private_fcb();
  // The open file is reused only while the private block is current, still has this buffer and
  // holds a handle.
  if (nv_curfcb != f || f->buffer != g_buffer || f->handle == kNoHandle) {
    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
      private_fcb_prepare(g_buffer, path, std::strlen(path));
      f->transparent_flag = 1;
      opened = nv_7_open(0) == 0;
    }
    g_window_length = 0;
    if (!opened) return false;
  }
  Elf64_Ehdr eh;
  if (!read_at(0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr)) {
    return false;
  }
  for (std::uint32_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!read_at(eh.e_shoff + std::uint64_t{i} * sizeof sh, &sh, sizeof sh)) return false;
    if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
    // A symbol table's sh_link is the section index of its string table.
    if (sh.sh_link >= eh.e_shnum) return false;
    Elf64_Shdr strings;
    if (!read_at(eh.e_shoff + std::uint64_t{sh.sh_link} * sizeof strings, &strings,
                 sizeof strings) ||
        strings.sh_type != SHT_STRTAB) {
      return false;
    }
    out->symtab_offset = sh.sh_offset;
    out->symtab_count = sh.sh_size / sizeof(Elf64_Sym);
    out->strtab_offset = strings.sh_offset;
    out->strtab_size = strings.sh_size;
    return true;
  }
  return false;
}

// Returns 2 for a symbol exactly at value, 1 for the nearest one below it within [lo, hi), 0 for
// none, leaving name unwritten. With symbols at 0x1000 and 0x1400, value 0x1450 gives the second
// and 1.
std::int32_t symbols_find(const SymbolFile& file, std::uint64_t value, std::uint64_t lo,
                          std::uint64_t hi, char* name) {
  bool have_best = false;
  std::uint64_t best_value = lo;
  std::uint32_t best_name = 0;
  for (std::uint64_t i = 0; i < file.symtab_count; ++i) {
    Elf64_Sym s;
    if (!read_at(file.symtab_offset + i * sizeof s, &s, sizeof s)) break;
    if (!is_public_code_symbol(s) || s.st_value < lo || s.st_value >= hi) continue;
    if (s.st_value == value) {
      read_name(file, s.st_name, name);
      return 2;
    }
    // Because of >=, a symbol at lo itself qualifies, and the later of two equal addresses wins.
    if (s.st_value < value && s.st_value >= best_value) {
      best_value = s.st_value;
      best_name = s.st_name;
      have_best = true;
    }
  }
  if (!have_best) return 0;
  read_name(file, best_name, name);
  return 1;
}

void symbols_close() {
  Fcb* f = private_fcb();
  // The private block is shared, so it is closed only while it has this buffer; a repeated call
  // finds no handle and closes nothing.
  if (f->buffer == g_buffer && f->handle != kNoHandle) {
    nv_curfcb = f;
    nv___close();
    f->handle = kNoHandle;
  }
  g_window_length = 0;
}

}  // namespace nv
