#include "link_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "tools.h"

namespace nvdriver {
namespace {

constexpr std::string_view kGfortranVersionTag = "GFORTRAN_";
constexpr std::string_view kFlangUnitMachinery = "_ZN7Fortran7runtime2io";  // Fortran::runtime::io
constexpr std::string_view kFlangArchive = "libFortranRuntime.a";
constexpr std::string_view kRuntimeStart = "nv_start_hosted";  // a library built on the run-time
constexpr std::size_t kShownPerLibrary = 4;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

bool is_elf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char magic[4] = {};
  f.read(magic, sizeof magic);
  return f && magic[0] == '\x7f' && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A symbol that goes to gfortran's or flang's own I/O, start or stop when a library defines or
// calls it: listed and not harmless, or tagged with gfortran's library version and not listed.
bool compilers_own(std::string_view name, std::string_view version) {
  char g = entry_class(kGfortranEntries, name);
  char f = entry_class(kFlangEntries, name);
  if (g == kEntryHarmless || f == kEntryHarmless) return false;
  return g != 0 || f != 0 || version.substr(0, kGfortranVersionTag.size()) == kGfortranVersionTag;
}

// The input files of a link, from the LOAD lines of its map.
std::vector<std::string> loaded_files(const std::string& map_path) {
  std::ifstream map(map_path);
  std::vector<std::string> files;
  std::string line;
  while (std::getline(map, line)) {
    if (line.rfind("LOAD ", 0) == 0) files.push_back(line.substr(5));
  }
  return files;
}

bool is_shared_library(std::string_view path) {
  std::string_view name = base_name(path);
  return (name.size() > 3 && name.substr(name.size() - 3) == ".so") ||
         name.find(".so.") != std::string_view::npos;
}

// gfortran's own library: what the program takes from it is judged entry by entry.
bool is_gfortran_library(std::string_view path) {
  return base_name(path).rfind("libgfortran.so", 0) == 0;
}

struct DynamicSymbol {
  std::string name;
  std::string version;  // without its '@' or "@@"
  bool undefined;
};

// nm's name for the host's object format: told it, nm reads each file as that format at once
// instead of loading the linker's LTO plugin (and LLVM behind it) for every file.
#if defined(__x86_64__)
constexpr const char* kObjectFormat = "--target=elf64-x86-64";
#elif defined(__aarch64__)
constexpr const char* kObjectFormat = "--target=elf64-littleaarch64";
#else
constexpr const char* kObjectFormat = nullptr;
#endif

// The dynamic symbols of each file, from one nm run over all of them. false: nm failed.
bool dynamic_symbols(const std::vector<std::string>& files,
                     std::map<std::string, std::vector<DynamicSymbol>>* out) {
  if (files.empty()) return true;
  std::vector<std::string> args{"nm", "--quiet", "-D", "-A", "--format=posix"};
  if (kObjectFormat != nullptr) args.emplace_back(kObjectFormat);
  args.insert(args.end(), files.begin(), files.end());
  std::string text;
  bool ok = run(args, &text) == 0;
  const std::string* file = nullptr;
  std::vector<DynamicSymbol>* current = nullptr;
  for (const std::string& line : lines_of(text)) {
    // "file: name[@version] type [value size]"
    if (file == nullptr || line.compare(0, file->size(), *file) != 0 ||
        line.compare(file->size(), 2, ": ") != 0) {
      file = nullptr;
      for (const std::string& f : files) {
        if (line.compare(0, f.size(), f) == 0 && line.compare(f.size(), 2, ": ") == 0) file = &f;
      }
      if (file == nullptr) continue;
      current = &(*out)[*file];
    }
    std::istringstream fields(line.substr(file->size() + 2));
    std::string symbol, type;
    if (!(fields >> symbol >> type)) continue;
    std::size_t at = symbol.find('@');
    DynamicSymbol d;
    d.name = symbol.substr(0, at);
    if (at != std::string::npos) {
      std::size_t v = symbol.find_first_not_of('@', at);
      d.version = v == std::string::npos ? "" : symbol.substr(v);
    }
    d.undefined = type == "U" || type == "w" || type == "v";
    current->push_back(std::move(d));
  }
  return ok;
}

}  // namespace

char entry_class(std::span<const TableEntry> table, std::string_view name) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const TableEntry& e, std::string_view n) { return e.name < n; });
  return it != table.end() && it->name == name ? it->entry_class : 0;
}

std::vector<std::string> gfortran_entries_left(const std::string& program) {
  std::map<std::string, std::vector<DynamicSymbol>> symbols;
  std::vector<std::string> found;
  if (!dynamic_symbols({program}, &symbols)) {
    found.push_back("(nm could not list the program's symbols)");
    return found;
  }
  for (const DynamicSymbol& s : symbols[program]) {
    if (!s.undefined || s.name.empty()) continue;
    std::string_view version = s.version;
    char c = entry_class(kGfortranEntries, s.name);
    bool from_gfortran =
        c != 0 || version.substr(0, kGfortranVersionTag.size()) == kGfortranVersionTag;
    if (from_gfortran && c != kEntryHarmless) found.push_back(s.name);
  }
  return found;
}

std::vector<std::string> flang_members_left(const std::string& map_path,
                                            const KnownArchive* known) {
  std::vector<std::string> found;
  std::ifstream map(map_path);
  if (!map) {
    found.push_back("(the linker wrote no map to check)");
    return found;
  }
  // The members the link took in: "archive(member)", then the reference "file (symbol)" on the
  // same line or the next.
  std::vector<std::pair<std::string, std::string>> taken;  // archive, "member (symbol)"
  std::vector<std::string> members;
  std::string line;
  std::string archive;
  std::string member;
  while (std::getline(map, line)) {
    // The section of archive members ends where the next one (as-needed libraries, common
    // symbols, discarded sections, the memory map) begins.
    if (line.rfind("As-needed library", 0) == 0 || line.rfind("Allocating common", 0) == 0 ||
        line.rfind("Discarded input sections", 0) == 0 ||
        line.rfind("Memory Configuration", 0) == 0) {
      break;
    }
    std::string rest = line;
    std::size_t open = line.find('(');
    if (!line.empty() && line[0] != ' ' && open != std::string::npos &&
        base_name(std::string_view(line).substr(0, open)) == kFlangArchive) {
      std::size_t close = line.find(')', open);
      if (close == std::string::npos) continue;
      archive = line.substr(0, open);
      member = line.substr(open + 1, close - open - 1);
      rest = line.substr(close + 1);
      if (rest.find('(') == std::string::npos) continue;  // the reference is on the next line
    } else if (member.empty()) {
      continue;
    }
    // "file (symbol)": the symbol, demangled, may hold parentheses of its own.
    std::size_t ref_open = rest.find(" (");
    std::size_t ref_close = rest.rfind(')');
    std::string symbol =
        ref_open != std::string::npos && ref_close != std::string::npos && ref_close > ref_open + 1
            ? rest.substr(ref_open + 2, ref_close - ref_open - 2)
            : std::string("?");
    taken.emplace_back(archive, member);
    members.push_back(member + " (" + symbol + ")");
    member.clear();
  }
  // The members that may not come in: the archive's table made at build time while it is the
  // same file, else from its own symbol table.
  std::map<std::string, std::set<std::string>> guarded;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const std::string& lib = taken[i].first;
    if (guarded.count(lib) == 0) {
      std::set<std::string>& set = guarded[lib];
      if (known != nullptr && same_archive(*known, lib)) {
        set.insert(known->members.begin(), known->members.end());
      } else if (!guarded_members(lib, &set)) {
        found.push_back("(nm could not list " + lib + ")");
        return found;
      }
    }
    if (guarded[lib].count(taken[i].second) != 0) found.push_back(members[i]);
  }
  return found;
}

bool same_archive(const KnownArchive& known, const std::string& path) {
  char real[PATH_MAX];
  struct stat st {};
  return realpath(path.c_str(), real) != nullptr && std::string_view(real) == known.path &&
         stat(real, &st) == 0 && st.st_size == known.size &&
         st.st_mtim.tv_sec == known.mtime_seconds && st.st_mtim.tv_nsec == known.mtime_nanoseconds;
}

bool guarded_members(const std::string& lib, std::set<std::string>* set) {
  std::string symbols;
  if (run({"nm", "--quiet", "-A", "--defined-only", "--extern-only", lib}, &symbols) != 0) {
    return false;
  }
  for (const std::string& s : lines_of(symbols)) {
    // archive:member: value type name, or archive:member: type name
    std::size_t space = s.rfind(' ');
    std::size_t colon = s.find(':', lib.size() + 1);
    if (space == std::string::npos || space < 2 || s.compare(0, lib.size(), lib) != 0 ||
        colon == std::string::npos) {
      continue;
    }
    char type = s[space - 1];
    std::string_view name = std::string_view(s).substr(space + 1);
    bool strong = type != 'W' && type != 'V' && type != 'w' && type != 'v';
    bool held = false;
    if (name.rfind("_Z", 0) == 0) {
      held = strong && name.rfind(kFlangUnitMachinery, 0) == 0;
    } else if (strong) {
      held = entry_class(kFlangEntries, name) != kEntryHarmless;
    }
    if (held) set->insert(s.substr(lib.size() + 1, colon - lib.size() - 1));
  }
  return true;
}

std::vector<std::string> foreign_libraries(const std::string& map_path) {
  std::vector<std::string> found;
  if (!std::ifstream(map_path)) {
    found.push_back("(the linker wrote no map to check)");
    return found;
  }
  std::vector<std::string> libraries;
  for (const std::string& path : loaded_files(map_path)) {
    if (!is_shared_library(path) || is_gfortran_library(path) || !is_elf(path)) continue;
    if (std::find(libraries.begin(), libraries.end(), path) == libraries.end()) {
      libraries.push_back(path);
    }
  }
  std::map<std::string, std::vector<DynamicSymbol>> symbols;
  (void)dynamic_symbols(libraries, &symbols);  // a library nm cannot read has no entries
  for (const std::string& path : libraries) {
    std::vector<std::string> entries;
    bool on_runtime = false;
    for (const DynamicSymbol& s : symbols[path]) {
      if (s.name == kRuntimeStart) on_runtime = true;
      if (compilers_own(s.name, s.version)) entries.push_back(s.name);
    }
    if (on_runtime || entries.empty()) continue;
    std::string shown = path + " (";
    for (std::size_t i = 0; i < entries.size() && i < kShownPerLibrary; ++i) {
      shown += (i == 0 ? "" : " ") + entries[i];
    }
    if (entries.size() > kShownPerLibrary) shown += " ...";
    found.push_back(shown + ")");
  }
  return found;
}

void refuse_program(const std::string& output, const std::vector<std::string>& entries,
                    const std::vector<std::string>& libraries, const char* library_text) {
  if (!entries.empty()) {
    std::cerr << program << ": " << output << " would take these entries from " << library_text
              << " instead of the bridge:";
    for (const std::string& s : entries) std::cerr << " " << s;
    std::cerr << "\n";
  }
  for (const std::string& lib : libraries) {
    std::cerr << program << ": " << output
              << " is linked with a shared library that carries or calls the compiler's own "
                 "input and output, start or stop, which would bypass the run-time: "
              << lib << "\n";
  }
  std::cerr << program << ": the program is not kept\n";
}

}  // namespace nvdriver
