// nvgfortran: used like gfortran. It compiles with gfortran and links the program with the
// bridge and the run-time instead of gfortran's own I/O library, then checks that no I/O entry
// of gfortran's library is left for the program to call. Every command runs from an argument
// vector; nothing passes through a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "link_check.h"
#include "tools.h"

namespace nvdriver {
const char* program = "nvgfortran";
}

namespace {

using namespace nvdriver;

// The gfortran found when the bridge was built; NVGFORTRAN_FC names another, which must be a
// gfortran whose parameter blocks the bridge knows.
const char* const kGfortran = [] {
  const char* fc = std::getenv("NVGFORTRAN_FC");
  return fc != nullptr && *fc != '\0' ? fc : NV_GFORTRAN;
}();
constexpr std::string_view kKnownMajor = "12";
constexpr const char* kBuildLibraries = NV_BUILD_LIBRARIES;  // ';'-separated
constexpr const char* kLinkFlags = NV_LINK_FLAGS;            // ';'-separated
// Kept for the trace-back, which walks frame pointers and names routines by their calls.
constexpr const char* kCompileFlags[] = {"-fno-omit-frame-pointer", "-mno-omit-leaf-frame-pointer",
                                         "-fno-optimize-sibling-calls"};
bool known_compiler() {
  std::string version;
  if (run({kGfortran, "-dumpversion"}, &version) != 0) return false;
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) {
    version.pop_back();
  }
  std::string_view major = std::string_view(version).substr(0, version.find('.'));
  if (major == kKnownMajor) return true;
  std::cerr << "nvgfortran: " << kGfortran << " is gfortran " << version
            << "; the bridge knows the parameter blocks of gfortran " << kKnownMajor << " only\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> user(argv + 1, argv + argc);
  bool link = true;
  std::string output = "a.out";
  std::string main_program;
  for (std::size_t i = 0; i < user.size(); ++i) {
    const std::string& a = user[i];
    if (a == "-c" || a == "-S" || a == "-E" || a == "-fsyntax-only" || a == "-M" || a == "-MM" ||
        a == "--version" || a == "-v" || a == "-dumpversion") {
      link = false;
    } else if (a == "-o" && i + 1 < user.size()) {
      output = user[++i];  // the program's name, never a source to scan
    } else if (a.size() > 2 && a.compare(0, 2, "-o") == 0) {
      output = a.substr(2);
    } else if (a[0] != '-' && main_program.empty() && is_fortran_source(a)) {
      main_program = program_name(a);
    }
  }
  if (user.empty()) {
    std::cerr << "usage: nvgfortran [gfortran options] source.f90 ... [-o program]\n";
    return 1;
  }
  if (!known_compiler()) return 1;

  std::vector<std::string> args{kGfortran};
  for (const char* f : kCompileFlags) args.emplace_back(f);
  args.insert(args.end(), user.begin(), user.end());
  if (!link) return run(args);

  // The main program's name for the trace-back, as a small object of its own.
  int rc = 1;
  TempDir dir;
  if (!dir.ok()) return 1;
  std::string map = dir.file("link.map");  // the link's inputs, for the check of its libraries
  {
    std::string name_obj;
    if (name_object(kGfortran, dir.path(), "nv_gfortran_program_name", main_program, &name_obj)) {
      args.push_back(name_obj);
      for (const std::string& lib : libraries(
               {"libnvgfortran_bridge.a", "libnvrt.a", "libnvfmt_encoder.a"}, kBuildLibraries)) {
        args.push_back(lib);
      }
      for (const std::string& flag : split(kLinkFlags)) args.push_back(flag);
      args.emplace_back("-lstdc++");
      args.emplace_back("-lm");
      args.push_back("-Wl,-Map=" + map);
      rc = run(args);
    }
  }
  if (rc != 0) return rc < 0 ? 1 : rc;

  std::vector<std::string> left = gfortran_entries_left(output);
  std::vector<std::string> libraries = foreign_libraries(map);
  if (!left.empty() || !libraries.empty()) {
    refuse_program(output, left, libraries, "gfortran's own run-time");
    return 1;
  }
  return 0;
}
