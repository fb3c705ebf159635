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

extern char** environ;

namespace {

// The gfortran found when the bridge was built; NVGFORTRAN_FC names another, which must be a
// gfortran whose parameter blocks the bridge knows.
const char* const kGfortran = [] {
  const char* fc = std::getenv("NVGFORTRAN_FC");
  return fc != nullptr && *fc != '\0' ? fc : NV_GFORTRAN;
}();
constexpr std::string_view kKnownMajor = "12";
constexpr const char* kBuildLibraries = NV_BUILD_LIBRARIES;  // ';'-separated
constexpr const char* kInstalledLibraries[] = {"libnvgfortran_bridge.a", "libnvrt.a",
                                               "libnvfmt_encoder.a"};
constexpr const char* kLinkFlags = NV_LINK_FLAGS;  // ';'-separated
// Kept for the trace-back, which walks frame pointers and names routines by their calls.
constexpr const char* kCompileFlags[] = {"-fno-omit-frame-pointer", "-mno-omit-leaf-frame-pointer",
                                         "-fno-optimize-sibling-calls"};
// Entries of gfortran's library that write or read on its own terms: a program left calling
// one would bypass the run-time.
constexpr std::string_view kGuardedPrefixes[] = {
    "_gfortran_st_",      "_gfortran_transfer_",      "_gfortran_data_transfer",
    "_gfortran_iolength", "_gfortran_stop_",          "_gfortran_error_stop_",
    "_gfortran_set_args", "_gfortran_set_options",    "_gfortran_runtime_error",
    "_gfortran_os_error", "_gfortran_generate_error", "_gfortran_flush",
    "_gfortran_fget",     "_gfortran_fput",           "_gfortran_fseek",
    "_gfortran_ftell",    "_gfortran_ttynam",         "_gfortran_isatty",
    "_gfortran_exit_i",
};

std::vector<std::string> split(const char* list) {
  std::vector<std::string> out;
  std::string item;
  for (const char* p = list;; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!item.empty()) out.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item += *p;
    }
  }
  return out;
}

// Runs argv; with output, its standard output is captured there. Returns the exit status, or
// -1 when it could not run or ended by a signal.
int run(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    if (pipe(pipe_fds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  }
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    close(pipe_fds[1]);
    if (rc == 0) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) output->append(buffer, n);
    }
    close(pipe_fds[0]);
  }
  if (rc != 0) {
    std::cerr << "nvgfortran: cannot run " << args[0] << ": " << std::strerror(rc) << "\n";
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The libraries beside an installed driver (bin/../lib), else those of the build tree.
std::vector<std::string> libraries() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    std::string lib = dir.substr(0, dir.rfind('/')) + "/lib/";
    std::vector<std::string> out;
    for (const char* name : kInstalledLibraries) out.push_back(lib + name);
    bool all = true;
    for (const std::string& p : out) all = all && exists(p);
    if (all) return out;
  }
  return split(kBuildLibraries);
}

bool is_fortran_source(std::string_view arg) {
  static constexpr std::string_view kSuffixes[] = {".f90", ".f95", ".f03", ".f08", ".f", ".for",
                                                   ".F90", ".F95", ".F03", ".F08", ".F", ".FOR"};
  for (std::string_view s : kSuffixes) {
    if (arg.size() > s.size() && arg.substr(arg.size() - s.size()) == s) return true;
  }
  return false;
}

// The name of the first PROGRAM statement of a source file, in lower case as gfortran
// folds it; empty when there is none.
std::string program_name(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '!') continue;
    std::string word;
    while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++])));
    }
    if (word != "program" || i >= line.size() || (line[i] != ' ' && line[i] != '\t')) continue;
    i = line.find_first_not_of(" \t", i);
    std::string name;
    while (i != std::string::npos && i < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++])));
    }
    if (!name.empty()) return name;
  }
  return "";
}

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

// The gfortran I/O entries the linked program still takes from gfortran's library.
std::vector<std::string> unbridged_entries(const std::string& program) {
  std::string symbols;
  std::vector<std::string> found;
  if (run({"nm", "-D", "--undefined-only", "--format=just-symbols", program}, &symbols) != 0) {
    found.push_back("(nm could not list the program's symbols)");
    return found;
  }
  std::istringstream lines(symbols);
  std::string s;
  while (std::getline(lines, s)) {
    std::string_view name = std::string_view(s).substr(0, s.find('@'));
    for (std::string_view prefix : kGuardedPrefixes) {
      if (name.substr(0, prefix.size()) == prefix) {
        found.emplace_back(name);
        break;
      }
    }
  }
  return found;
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
  char dir_template[] = "/tmp/nvgfortran.XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) {
    std::cerr << "nvgfortran: cannot make a temporary directory: " << std::strerror(errno) << "\n";
    return 1;
  }
  std::string name_source = std::string(dir) + "/program_name.s";
  std::string name_object = std::string(dir) + "/program_name.o";
  {
    std::ofstream s(name_source);
    s << "\t.section .rodata\n\t.globl nv_gfortran_program_name\n"
         "nv_gfortran_program_name:\n\t.asciz \""
      << main_program << "\"\n\t.section .note.GNU-stack,\"\",@progbits\n";
  }
  int rc = run({kGfortran, "-c", "-x", "assembler", name_source, "-o", name_object});
  if (rc == 0) {
    args.push_back(name_object);
    for (const std::string& lib : libraries()) args.push_back(lib);
    for (const std::string& flag : split(kLinkFlags)) args.push_back(flag);
    args.emplace_back("-lstdc++");
    args.emplace_back("-lm");
    rc = run(args);
  }
  unlink(name_source.c_str());
  unlink(name_object.c_str());
  rmdir(dir);
  if (rc != 0) return rc < 0 ? 1 : rc;

  std::vector<std::string> left = unbridged_entries(output);
  if (!left.empty()) {
    std::cerr << "nvgfortran: " << output
              << " would call gfortran's own run-time for entries the bridge does not "
                 "provide:";
    for (const std::string& s : left) std::cerr << " " << s;
    std::cerr << "\nnvgfortran: the program is not kept (" << output << " removed)\n";
    unlink(output.c_str());
    return 1;
  }
  return 0;
}
