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

#include "arguments.h"
#include "compiler.h"
#include "link_check.h"
#include "tools.h"

namespace nvdriver {
const char* program = "nvflang";
}

namespace nvdriver {
extern const KnownArchive kFlangArchive;  // generated at build time
}

namespace {

using namespace nvdriver;

// flang's informational options beyond those both compilers know.
constexpr std::string_view kFlangInforms[] = {"-help"};
// The flang found when the bridge was built; NVFLANG_FC names another, which must be a flang
// of the major version whose entry points the bridge knows.
const Compiler kFlang{compiler_path("NVFLANG_FC", NV_FLANG), "flang", NV_COMPILER_MAJOR,
                      "the entry points", kFlangInforms};
constexpr const char* kBuildLibraries = NV_BUILD_LIBRARIES;  // ';'-separated
// The same with the run-time's intermediate form, for a program linked with -flto.
constexpr const char* kBuildLibrariesLto = NV_BUILD_LIBRARIES_LTO;
constexpr const char* kLinkFlags = NV_LINK_FLAGS;  // ';'-separated
// Kept for the trace-back, which walks frame pointers and names routines by their calls.
constexpr const char* kCompileFlags[] = {"-fno-omit-frame-pointer"};
// flang's allocate and deallocate entries, taken through the bridge's wrappers for their
// failures, and EXECUTE_COMMAND_LINE, which the bridge's wrapper gives the units written out.
constexpr const char* kWrapped[] = {
    "_FortranAAllocatableAllocate",   "_FortranAAllocatableAllocateSource",
    "_FortranAPointerAllocate",       "_FortranAPointerAllocateSource",
    "_FortranAAllocatableDeallocate", "_FortranAAllocatableDeallocatePolymorphic",
    "_FortranAPointerDeallocate",     "_FortranAPointerDeallocatePolymorphic",
    "_FortranAExecuteCommandLine"};
}  // namespace

// Compiles each source with flang, then links the objects with the C++ compiler that built the
// libraries (so that their sanitizer and profile run-times come with them), the bridge and the
// run-time first, flang's run-time library after them for what is not I/O.
int main(int argc, char** argv) {
  std::vector<std::string> user;
  std::string decimal;
  CommandLine line;
  if (int rc = start(kFlang, argc, argv, &user, &decimal, &line); rc >= 0) return rc;

  std::vector<std::string> compile{kFlang.path};
  for (const char* f : kCompileFlags) compile.emplace_back(f);
  if (line.job == Job::kCompile) {
    std::vector<std::string> words = compiler_words(line);  // --output as flang spells it
    compile.insert(compile.end(), words.begin(), words.end());
    int rc = run(compile);
    return rc < 0 ? 1 : rc;
  }
  // -flto optimises the run-time with the program at the link. flang's own objects would be
  // LLVM's, which the C++ compiler's link cannot read: flang compiles without it.
  bool lto = asks_for_lto(line);
  for (const Argument& a : line.arguments) {
    if (a.kind != ArgumentKind::kOption || a.words[0] == "-fno-lto" ||
        a.words[0].rfind("-flto", 0) == 0) {
      continue;
    }
    compile.insert(compile.end(), a.words.begin(), a.words.end());
  }

  TempDir dir;
  if (!dir.ok()) return 1;
  // Each source compiled to an object, which takes the source's place on the link line; other
  // files keep their -x language.
  std::vector<std::string> link_inputs;
  std::size_t objects = 0;
  for (const Argument& a : line.arguments) {
    if (a.kind == ArgumentKind::kSource) {
      std::string object = dir.file(std::to_string(objects++) + ".o");
      std::vector<std::string> args = compile;
      if (!a.language.empty()) args.insert(args.end(), {"-x", a.language});
      args.insert(args.end(), {"-c", a.words[0], "-o", object});
      int rc = run(args);
      if (rc == 0) {
        // The compiled code's own allocations go through the bridge's check of their result.
        rc = run({"objcopy", "--redefine-sym", "malloc=nv_flang_malloc", object});
      }
      if (rc != 0) return rc < 0 ? 1 : rc;
      link_inputs.push_back(object);
    } else if (a.kind == ArgumentKind::kInput && !a.language.empty()) {
      link_inputs.insert(link_inputs.end(), {"-x", a.language, a.words[0], "-x", "none"});
    } else if (a.kind == ArgumentKind::kInput || a.kind == ArgumentKind::kLinkOption) {
      link_inputs.insert(link_inputs.end(), a.words.begin(), a.words.end());
    }
  }
  // Linked in the temporary directory and put in its place once checked: the output's name
  // reaches no tool, and a refused program never replaces a file.
  std::string linked = dir.file("program");
  std::string map = dir.file("link.map");
  std::vector<std::string> args{NV_CXX};
  if (line.verbose) args.emplace_back("-v");
  args.insert(args.end(), link_inputs.begin(), link_inputs.end());
  // The main program's name for the trace-back.
  if (!name_source(dir.path(), "nv_flang_program_name", main_program(line), &args)) return 1;
  // The decimal conversions asked for, when the program names them.
  if (!decimal.empty() && !name_source(dir.path(), "nv_flang_decimal", decimal, &args)) return 1;
  for (const std::string& lib :
       libraries({"libnvflang_bridge.a", "libnvbridge_statement.a",
                  lto ? "libnvrt_lto.a" : "libnvrt.a", "libnvfmt_encoder.a"},
                 lto ? kBuildLibrariesLto : kBuildLibraries)) {
    args.push_back(lib);
  }
  if (lto) args.emplace_back("-flto=auto");
  for (const char* symbol : kWrapped) args.push_back(std::string("-Wl,--wrap=") + symbol);
  args.push_back("-Wl,-Map=" + map);
  for (const std::string& flag : split(kLinkFlags)) args.push_back(flag);
  args.push_back(std::string("-L") + NV_FLANG_LIBDIR);
  args.insert(args.end(),
              {"-lFortranRuntime", "-lFortranDecimal", "-lstdc++", "-lm", "-o", linked});
  int rc = run_link(args, map);
  if (rc != 0) return rc < 0 ? 1 : rc;

  return finish_link(line, linked, flang_members_left(map, &kFlangArchive), foreign_libraries(map),
                     "flang's own run-time");
}
