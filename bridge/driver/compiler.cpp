/*
 * Carries a driver run from its command line to the finished program. start() strips the driver's
 * own option, reads the rest and either ends the run with an exit code or returns -1 to let the
 * caller go on. run_link() then leaves a map, which link_check.h's checks read, and finish_link()
 * turns their two lists into a program moved into place or a refusal.
 */
#include "compiler.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "link_check.h"
#include "tools.h"

namespace nvdriver {

const char* compiler_path(const char* variable, const char* built) {
  const char* fc = std::getenv(variable);
  return fc != nullptr && *fc != '\0' ? fc : built;
}

bool known_compiler(const Compiler& compiler) {
  std::string version;
  if (run({compiler.path, "-dumpversion"}, &version) != 0) return false;
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) {
    version.pop_back();
  }
  // "13.2.0" gives "13"; a bare "13" has no dot, so find() returns npos and substr() keeps the
  // whole text.
  std::string_view major = std::string_view(version).substr(0, version.find('.'));
  if (major == compiler.major) return true;
  std::cerr << program << ": " << compiler.path << " is " << compiler.family << " " << version
            << "; the bridge knows " << compiler.knows << " of " << compiler.family << " "
            << compiler.major << " only\n";
  return false;
}

int start(const Compiler& compiler, int argc, char** argv, std::vector<std::string>* user,
          std::string* decimal, CommandLine* line) {
  user->assign(argv + 1, argv + argc);
  // Taken out before anything else reads the arguments, so neither read_command_line() nor the
  // compiler sees it. A command holding nothing else is then empty and gets the usage text.
  if (!take_decimal_option(user, decimal)) return 1;
  if (user->empty()) {
    std::cerr << "usage: " << program << " [" << compiler.family
              << " options] source.f90 ... [-o program]\n";
    return 1;
  }
  *line = read_command_line(*user, compiler.informs);
  if (line->job == Job::kCompilerAlone) {
    if (line->version) std::cout << version_line() << "\n" << std::flush;
    std::vector<std::string> args{compiler.path};
    args.insert(args.end(), user->begin(), user->end());
    int rc = run(args);
    // run()'s -1 must not pass through, since the caller would take it for "go on".
    return rc < 0 ? 1 : rc;
  }
  if (!line->refusal.empty()) {
    std::cerr << program << ": " << line->refusal << "\n";
    return 1;
  }
  // Checked last, so that --version and the like work with a compiler of any version.
  if (!known_compiler(compiler)) return 1;
  return -1;
}

int run_link(std::vector<std::string> args, const std::string& map) {
#ifndef NV_LINK_WITH_GOLD
  (void)map;
  return run(args);
#else
  // Before the user's options, so that a -fuse-ld= of theirs wins.
  args.insert(args.begin() + 1, "-fuse-ld=gold");
  args.emplace_back("-Wl,--trace");
  std::string printed;
  int rc = run(args, &printed);
  // Appended after the link has ended, because the linker writes its own map to the same file.
  std::ofstream loads(map, std::ios::app);
  std::istringstream lines(printed);
  std::string line;
  // Gold prints nothing else to standard output: each line names an input file (an archive
  // member as "archive(member)", a compiler's temporary object already removed).
  while (std::getline(lines, line)) {
    if (!line.empty() && access(line.c_str(), F_OK) == 0) loads << "LOAD " << line << "\n";
  }
  return rc;
#endif
}

int finish_link(const CommandLine& line, const std::string& linked,
                const std::vector<std::string>& left, const std::vector<std::string>& shared,
                const char* library_text) {
  const std::string output = line.output_named ? line.output : "a.out";
  if (!left.empty() || !shared.empty()) {
    refuse_program(output, left, shared, library_text);
    return 1;
  }
  return place_program(linked, output) ? 0 : 1;
}

}  // namespace nvdriver
