// nvflang: used like flang-new-19. It compiles with flang and links the program with the
// bridge and the run-time ahead of flang's own run-time library, whose I/O, start and stop
// entries the bridge replaces; the link map then shows that no member of flang's library came
// in for one of them. Every command runs from an argument vector; nothing passes through a
// shell.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "link_check.h"
#include "tools.h"

namespace nvdriver {
const char* program = "nvflang";
}

namespace {

using namespace nvdriver;

// The flang found when the bridge was built; NVFLANG_FC names another, which must be a flang
// of the major version whose entry points the bridge knows.
const char* const kFlang = [] {
  const char* fc = std::getenv("NVFLANG_FC");
  return fc != nullptr && *fc != '\0' ? fc : NV_FLANG;
}();
constexpr std::string_view kKnownMajor = "19";
constexpr const char* kBuildLibraries = NV_BUILD_LIBRARIES;  // ';'-separated
constexpr const char* kLinkFlags = NV_LINK_FLAGS;            // ';'-separated
// Kept for the trace-back, which walks frame pointers and names routines by their calls.
constexpr const char* kCompileFlags[] = {"-fno-omit-frame-pointer"};
// flang's allocate entries, taken through the bridge's wrappers for their failures, and
// EXECUTE_COMMAND_LINE, which the bridge's wrapper gives the units written out.
constexpr const char* kWrapped[] = {
    "_FortranAAllocatableAllocate", "_FortranAAllocatableAllocateSource",
    "_FortranAPointerAllocate", "_FortranAPointerAllocateSource", "_FortranAExecuteCommandLine"};

bool known_compiler() {
  std::string version;
  if (run({kFlang, "-dumpversion"}, &version) != 0) return false;
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) {
    version.pop_back();
  }
  std::string_view major = std::string_view(version).substr(0, version.find('.'));
  if (major == kKnownMajor) return true;
  std::cerr << "nvflang: " << kFlang << " is flang " << version
            << "; the bridge knows the entry points of flang " << kKnownMajor << " only\n";
  return false;
}

// Options whose value is the next argument, for the compiling step.
bool takes_value(const std::string& a) {
  return a == "-I" || a == "-J" || a == "-module-dir" || a == "-D" || a == "-U" || a == "-x";
}

// Options the linking step takes as they are.
bool is_link_option(const std::string& a) {
  return a.rfind("-l", 0) == 0 || a.rfind("-L", 0) == 0 || a.rfind("-Wl,", 0) == 0 ||
         a == "-static" || a == "-pie" || a == "-no-pie" || a == "-rdynamic";
}

}  // namespace

// Compiles each source with flang, then links the objects with the C++ compiler that built the
// libraries (so that their sanitizer and profile run-times come with them), the bridge and the
// run-time first, flang's run-time library after them for what is not I/O.
int main(int argc, char** argv) {
  std::vector<std::string> user(argv + 1, argv + argc);
  if (user.empty()) {
    std::cerr << "usage: nvflang [flang options] source.f90 ... [-o program]\n";
    return 1;
  }
  bool link = true;
  std::string output = "a.out";
  std::string main_program;
  std::vector<std::string> compile_options;
  std::vector<std::string> link_inputs;  // objects, archives, link options, in their order
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < user.size(); ++i) {
    const std::string& a = user[i];
    if (a == "-c" || a == "-S" || a == "-E" || a == "-fsyntax-only" || a == "-M" || a == "-MM" ||
        a == "--version" || a == "-v" || a == "-dumpversion" || a == "-emit-llvm") {
      link = false;
    } else if (a == "-o" && i + 1 < user.size()) {
      output = user[++i];
    } else if (a.size() > 2 && a.compare(0, 2, "-o") == 0) {
      output = a.substr(2);
    } else if (takes_value(a) && i + 1 < user.size()) {
      compile_options.push_back(a);
      compile_options.push_back(user[++i]);
    } else if (is_link_option(a)) {
      link_inputs.push_back(a);
    } else if (!a.empty() && a[0] == '-') {
      compile_options.push_back(a);
    } else if (is_fortran_source(a)) {
      if (main_program.empty()) main_program = program_name(a);
      sources.push_back(a);
      link_inputs.push_back("");  // the source's object, in its place
    } else {
      link_inputs.push_back(a);
    }
  }
  if (!known_compiler()) return 1;

  if (!link) {
    std::vector<std::string> args{kFlang};
    for (const char* f : kCompileFlags) args.emplace_back(f);
    args.insert(args.end(), user.begin(), user.end());
    return run(args);
  }

  TempDir dir;
  if (!dir.ok()) return 1;
  std::vector<std::string> args{NV_CXX};
  std::size_t next_source = 0;
  for (std::string& input : link_inputs) {
    if (!input.empty()) continue;
    std::string object = dir.file(std::to_string(next_source) + ".o");
    std::vector<std::string> compile{kFlang};
    for (const char* f : kCompileFlags) compile.emplace_back(f);
    compile.insert(compile.end(), compile_options.begin(), compile_options.end());
    compile.insert(compile.end(), {"-c", sources[next_source], "-o", object});
    int rc = run(compile);
    if (rc == 0) {
      // The compiled code's own allocations go through the bridge's check of their result.
      rc = run({"objcopy", "--redefine-sym", "malloc=nv_flang_malloc", object});
    }
    if (rc != 0) return rc < 0 ? 1 : rc;
    input = object;
    ++next_source;
  }
  // The main program's name for the trace-back, as a small object of its own.
  std::string name_obj;
  if (!name_object(NV_CXX, dir.path(), "nv_flang_program_name", main_program, &name_obj)) {
    return 1;
  }
  std::string map = dir.file("link.map");
  args.insert(args.end(), link_inputs.begin(), link_inputs.end());
  args.push_back(name_obj);
  for (const std::string& lib :
       libraries({"libnvflang_bridge.a", "libnvrt.a", "libnvfmt_encoder.a"}, kBuildLibraries)) {
    args.push_back(lib);
  }
  for (const char* symbol : kWrapped) args.push_back(std::string("-Wl,--wrap=") + symbol);
  args.push_back("-Wl,-Map=" + map);
  for (const std::string& flag : split(kLinkFlags)) args.push_back(flag);
  args.push_back(std::string("-L") + NV_FLANG_LIBDIR);
  args.insert(args.end(),
              {"-lFortranRuntime", "-lFortranDecimal", "-lstdc++", "-lm", "-o", output});
  int rc = run(args);
  if (rc != 0) return rc < 0 ? 1 : rc;

  std::vector<std::string> left = flang_members_left(map);
  std::vector<std::string> libraries = foreign_libraries(map);
  if (!left.empty() || !libraries.empty()) {
    refuse_program(output, left, libraries, "flang's own run-time");
    return 1;
  }
  return 0;
}
