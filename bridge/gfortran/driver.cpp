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
// The same with the run-time's intermediate form, for a program linked with -flto.
constexpr const char* kBuildLibrariesLto = NV_BUILD_LIBRARIES_LTO;
constexpr const char* kLinkFlags = NV_LINK_FLAGS;  // ';'-separated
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
  std::string decimal;
  if (!take_decimal_option(&user, &decimal)) return 1;
  if (user.empty()) {
    std::cerr << "usage: nvgfortran [gfortran options] source.f90 ... [-o program]\n";
    return 1;
  }
  CommandLine line = read_command_line(user);
  if (line.job == Job::kCompilerAlone) {
    if (line.version) std::cout << version_line() << "\n" << std::flush;
    std::vector<std::string> args{kGfortran};
    args.insert(args.end(), user.begin(), user.end());
    int rc = run(args);
    return rc < 0 ? 1 : rc;
  }
  if (!line.refusal.empty()) {
    std::cerr << "nvgfortran: " << line.refusal << "\n";
    return 1;
  }
  if (!known_compiler()) return 1;

  std::vector<std::string> args{kGfortran};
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
  int rc = run(args);
  if (rc != 0) return rc < 0 ? 1 : rc;

  const std::string output = line.output_named ? line.output : "a.out";
  std::vector<std::string> left = gfortran_entries_left(linked);
  std::vector<std::string> shared = foreign_libraries(map);
  if (!left.empty() || !shared.empty()) {
    refuse_program(output, left, shared, "gfortran's own run-time");
    return 1;
  }
  return place_program(linked, output) ? 0 : 1;
}
