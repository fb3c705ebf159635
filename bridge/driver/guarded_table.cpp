// At build time: the members of flang's run-time archive that a program may not take in, as a
// source for nvflang, so that its links need not read the archive's symbol table.
// usage: nvbridge_guarded_table <archive> <output.cpp>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "link_check.h"

namespace nvdriver {
const char* program = "nvbridge_guarded_table";
}

namespace {

// A C++ string literal of any text.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: nvbridge_guarded_table archive output.cpp\n";
    return 1;
  }
  char real[PATH_MAX];
  struct stat st {};
  if (realpath(argv[1], real) == nullptr || stat(real, &st) != 0) {
    std::cerr << "nvbridge_guarded_table: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::set<std::string> members;
  if (!nvdriver::guarded_members(real, &members)) {
    std::cerr << "nvbridge_guarded_table: nm could not list " << real << "\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// Generated from " << real << " by nvbridge_guarded_table.\n"
      << "#include \"link_check.h\"\n\nnamespace nvdriver {\nnamespace {\n"
      << "const char* const rows[] = {\n";
  for (const std::string& m : members) out << "    " << literal(m) << ",\n";
  out << "    nullptr};\n}  // namespace\n"
      << "extern const KnownArchive kFlangArchive;\n"
      << "const KnownArchive kFlangArchive{" << literal(real) << ", " << st.st_size << ", "
      << st.st_mtim.tv_sec << ", " << st.st_mtim.tv_nsec << ", std::span(rows, " << members.size()
      << ")};\n}  // namespace nvdriver\n";
  out.close();
  if (!out) {
    std::cerr << "nvbridge_guarded_table: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
