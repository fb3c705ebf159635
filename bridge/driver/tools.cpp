#include "tools.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

extern char** environ;

namespace nvdriver {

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

int run(const std::vector<std::string>& args, std::string* output) {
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
    std::cerr << program << ": cannot run " << args[0] << ": " << std::strerror(rc) << "\n";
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

std::vector<std::string> libraries(const std::vector<std::string>& installed_names,
                                   const char* build_list) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    std::string lib = dir.substr(0, dir.rfind('/')) + "/" + NV_INSTALL_LIBDIR + "/";
    std::vector<std::string> out;
    bool all = true;
    for (const std::string& name : installed_names) {
      out.push_back(lib + name);
      all = all && exists(out.back());
    }
    if (all) return out;
  }
  return split(build_list);
}

bool is_fortran_source(std::string_view arg) {
  static constexpr std::string_view kSuffixes[] = {".f90", ".f95", ".f03", ".f08", ".f", ".for",
                                                   ".F90", ".F95", ".F03", ".F08", ".F", ".FOR"};
  for (std::string_view s : kSuffixes) {
    if (arg.size() > s.size() && arg.substr(arg.size() - s.size()) == s) return true;
  }
  return false;
}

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

bool name_object(const std::string& compiler, const std::string& dir, const std::string& symbol,
                 const std::string& value, std::string* object) {
  std::string source = dir + "/" + symbol + ".s";
  *object = dir + "/" + symbol + ".o";
  {
    std::ofstream s(source);
    s << "\t.section .rodata\n\t.globl " << symbol << "\n"
      << symbol << ":\n\t.asciz \"" << value << "\"\n\t.section .note.GNU-stack,\"\",@progbits\n";
  }
  return run({compiler, "-c", "-x", "assembler", source, "-o", *object}) == 0;
}

bool decimal_option(const std::string& arg, std::string* setting) {
  constexpr std::string_view kPrefix = "-fdecimal=";
  if (arg.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  const std::string value = arg.substr(kPrefix.size());
  *setting = value == "legacy" || value == "nearest" ? value : "";
  return true;
}

TempDir::TempDir() {
  std::string name = std::string("/tmp/") + program + ".XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) {
    path_ = buffer.data();
  } else {
    std::cerr << program << ": cannot make a temporary directory: " << std::strerror(errno) << "\n";
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  if (DIR* d = opendir(path_.c_str()); d != nullptr) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") unlink((path_ + "/" + n).c_str());
    }
    closedir(d);
  }
  rmdir(path_.c_str());
}

}  // namespace nvdriver
