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

#include "arguments.h"
#include "compiler.h"
#include "link_check.h"
#include "tools.h"

namespace nvdriver {
const char* program = "nvgfortran";
}

namespace {

using namespace nvdriver;

// The gfortran found when the bridge was built; NVGFORTRAN_FC names another, which must be a
// gfortran whose parameter blocks the bridge knows.
const Compiler kGfortran{compiler_path("NVGFORTRAN_FC", NV_GFORTRAN), "gfortran", NV_COMPILER_MAJOR,
                         "the parameter blocks"};
constexpr const char* kBuildLibraries = NV_BUILD_LIBRARIES;  // ';'-separated
// The same with the run-time's intermediate form, for a program linked with -flto.
constexpr const char* kBuildLibrariesLto = NV_BUILD_LIBRARIES_LTO;
constexpr const char* kLinkFlags = NV_LINK_FLAGS;  // ';'-separated
// Kept for the trace-back, which walks frame pointers and names routines by their calls.
constexpr const char* kCompileFlags[] = {"-fno-omit-frame-pointer", "-mno-omit-leaf-frame-pointer",
                                         "-fno-optimize-sibling-calls"};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> user;
  std::string decimal;
  CommandLine line;
  if (int rc = start(kGfortran, argc, argv, &user, &decimal, &line); rc >= 0) return rc;

  std::vector<std::string> args{kGfortran.path};
  for (const char* f : kCompileFlags) args.emplace_back(f);
  if (line.job == Job::kCompile) {
    args.insert(args.end(), user.begin(), user.end());
    int rc = run(args);
    return rc < 0 ? 1 : rc;
  }

  // The program is linked in the temporary directory and put in its place once checked: the
  // output's name reaches no tool, and a refused program never replaces a file.
  TempDir dir;
  if (!dir.ok()) return 1;
  std::string linked = dir.file("program");
  std::string map = dir.file("link.map");  // the link's inputs, for the check of its libraries
  for (const Argument& a : line.arguments) {
    // gfortran puts its own library where -lm is named, ahead of the bridge's: the linker sees
    // the user's libraries where they stand, and gfortran's comes after the bridge's.
    if (a.kind == ArgumentKind::kLinkOption && a.words[0].rfind("-l", 0) == 0) {
      args.push_back("-Wl," + (a.words.size() == 2 ? "-l" + a.words[1] : a.words[0]));
    } else {
      args.insert(args.end(), a.words.begin(), a.words.end());
    }
  }
  args.insert(args.end(), {"-o", linked});
  // The main program's name for the trace-back.
  if (!name_source(dir.path(), "nv_gfortran_program_name", main_program(line), &args)) return 1;
  // The decimal conversions asked for, when the program names them.
  if (!decimal.empty() && !name_source(dir.path(), "nv_gfortran_decimal", decimal, &args)) return 1;
  // With -flto the run-time is optimised with the program, at the cost of a slow link.
  bool lto = asks_for_lto(line);
  for (const std::string& lib :
       libraries({"libnvgfortran_bridge.a", "libnvbridge_statement.a",
                  lto ? "libnvrt_lto.a" : "libnvrt.a", "libnvfmt_encoder.a"},
                 lto ? kBuildLibrariesLto : kBuildLibraries)) {
    args.push_back(lib);
  }
  for (const std::string& flag : split(kLinkFlags)) args.push_back(flag);
  args.emplace_back("-lstdc++");
  args.emplace_back("-lm");
  args.push_back("-Wl,-Map=" + map);
  int rc = run_link(args, map);
  if (rc != 0) return rc < 0 ? 1 : rc;

  return finish_link(line, linked, gfortran_entries_left(linked), foreign_libraries(map),
                     "gfortran's own run-time");
}
