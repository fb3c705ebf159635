// The checks after a link through a driver: what the program would still take from gfortran's
// or flang's own libraries, judged by the tables of every entry those libraries export (each
// bridge's exports.txt) and by the libraries' own symbol tables.
#ifndef NV_BRIDGE_DRIVER_LINK_CHECK_H
#define NV_BRIDGE_DRIVER_LINK_CHECK_H

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nvdriver {

constexpr char kEntryDefined = 'd';   // the bridge defines it
constexpr char kEntryRefused = 'r';   // never taken from the compiler's library
constexpr char kEntryHarmless = 'h';  // taken from the compiler's library

struct TableEntry {
  const char* name;
  char entry_class;
};

extern const std::span<const TableEntry> kGfortranEntries;  // libgfortran.so.5
extern const std::span<const TableEntry> kFlangEntries;     // libFortranRuntime.a

// The class of a listed entry, or 0.
char entry_class(std::span<const TableEntry> table, std::string_view name);

// nvgfortran: the entries the linked program takes from gfortran's library that are not
// harmless (or not listed at all).
std::vector<std::string> gfortran_entries_left(const std::string& program);

// An archive's members that hold an I/O, start or stop entry, an entry not listed, or flang's
// unit machinery, found when the driver was built; the file then is known by its path, size
// and time of change.
struct KnownArchive {
  const char* path;
  long long size;
  long long mtime_seconds;
  long long mtime_nanoseconds;
  std::span<const char* const> members;
};

// Whether the file at path is still the archive known.
bool same_archive(const KnownArchive& known, const std::string& path);

// Those members of the archive at lib, from its symbol table; false when it cannot be read.
bool guarded_members(const std::string& lib, std::set<std::string>* members);

// nvflang: the members of flang's library (libFortranRuntime.a, wherever the link found it)
// that the link (its map) took in and that are guarded as above (known: the archive's members
// found at build time, used while it is the same file); each as "member (the symbol that
// brought it in)".
std::vector<std::string> flang_members_left(const std::string& map,
                                            const KnownArchive* known = nullptr);

// Both drivers: the shared libraries the link (its map) used that carry or call gfortran's or
// flang's own I/O, start or stop; each as "library (entries)".
std::vector<std::string> foreign_libraries(const std::string& map);

// The report of what the checks found, on standard error: the program is not put in its place.
void refuse_program(const std::string& output, const std::vector<std::string>& entries,
                    const std::vector<std::string>& libraries, const char* library_text);

}  // namespace nvdriver

#endif
