/*
 * Process, file and temporary-directory helpers for the drivers. run() starts a command and can
 * collect its standard output, while the other functions find the bridge's libraries, read a
 * program's name from its source and prepare extra input for the link. place_program() moves a
 * finished program out of the temporary directory, copying it when a rename cannot cross file
 * systems. Failures are mostly reported on standard error here, so callers need only the result.
 */
#include "tools.h"

#include <dirent.h>
#include <fcntl.h>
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

// Empty items are dropped: "a;;b;" gives "a" and "b", and an empty list gives no items.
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

// Returns the command's exit status, or -1 when it could not be started or did not exit by itself,
// for example when a signal ended it. args must hold at least the command's name, and argv points
// into its strings. Output is appended to what the caller's string already holds.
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
    // The parent's copy of the write end has to go before reading: while it is open, read() would
    // wait forever instead of reporting the end. The pipe is drained before waitpid(), as a child
    // blocked on a full pipe would not exit.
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
  // readlink() writes no terminating zero, hence the byte kept free above.
  if (n > 0) {
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    // For a driver at /opt/nv/bin/x, dir is /opt/nv/bin and the libraries are looked for in
    // /opt/nv/ plus NV_INSTALL_LIBDIR.
    std::string lib = dir.substr(0, dir.rfind('/')) + "/" + NV_INSTALL_LIBDIR + "/";
    std::vector<std::string> out;
    bool all = true;
    for (const std::string& name : installed_names) {
      out.push_back(lib + name);
      all = all && exists(out.back());
    }
    // All or nothing: a single absent library sends the whole list back to the build's paths, so
    // installed and built libraries are not mixed.
    if (all) return out;
  }
  return split(build_list);
}

// Reads line by line and returns the first name found, in lower case: "  PROGRAM Heat_2d" gives
// "heat_2d". Blank lines and lines starting with '!' are skipped; an unreadable file gives an
// empty name.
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
    // A blank must follow the keyword, so "programs = 1" and "program=1" are passed over.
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

bool name_source(const std::string& dir, const std::string& symbol, const std::string& value,
                 std::vector<std::string>* words) {
  std::string source = dir + "/" + symbol + ".s";
  std::ofstream s(source);
  // The string becomes a zero-terminated read-only global named symbol. The empty .note.GNU-stack
  // section tells the linker that this object needs no executable stack.
  s << "\t.section .rodata\n\t.globl " << symbol << "\n"
    << symbol << ":\n\t.asciz \"" << value << "\"\n\t.section .note.GNU-stack,\"\",@progbits\n";
  s.close();
  // Tested after close(), so that an error in the final flush is seen too.
  if (!s) {
    std::cerr << program << ": cannot write " << source << "\n";
    return false;
  }
  // "-x none" ends the assembler setting; without it the files that follow would be taken for
  // assembler as well.
  words->insert(words->end(), {"-x", "assembler", source, "-x", "none"});
  return true;
}

namespace {

bool copy_bytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept fewer bytes than asked, so the rest is offered again from done.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer + done, n - done);
      if (w < 0 && errno != EINTR) return false;
      if (w > 0) done += w;
    }
  }
}

// A copy of from in a new file beside to, renamed to to; errno says why not.
bool copy_beside(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Being in the same directory as the target keeps the later rename() within one file system, so
  // the old program is replaced in one step and a failed copy leaves it untouched.
  std::string pattern = to + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int out = mkstemp(temp.data());
  bool ok = out >= 0;
  if (ok) {
    // The mode the linker gives a program it writes.
    mode_t mask = umask(0);
    // umask() can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 the program gets mode 0755, where mkstemp() alone would leave 0600.
    umask(mask);
    ok = fchmod(out, 0777 & ~mask) == 0 && copy_bytes(in, out);
    // close() stands first so that it runs even when the copy has failed.
    ok = close(out) == 0 && ok;
    ok = ok && rename(temp.data(), to.c_str()) == 0;
    if (!ok) {
      // unlink() and close() may overwrite errno, which place_program() prints, so the first
      // reason is saved around both.
      int reason = errno;
      unlink(temp.data());
      errno = reason;
    }
  }
  int reason = errno;
  close(in);
  errno = reason;
  return ok;
}

}  // namespace

bool place_program(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  // EXDEV means the two paths are on different file systems, as when /tmp is a separate mount;
  // other rename errors are reported directly.
  if (errno == EXDEV && copy_beside(from, to)) return true;
  std::cerr << program << ": cannot write " << to << ": " << std::strerror(errno) << "\n";
  return false;
}

// Removes each -fdecimal= option from args and keeps the order of the rest. The last one given
// wins, and setting is left alone when there is none. A bad value stops at once with false, the
// options before it already removed.
bool take_decimal_option(std::vector<std::string>* args, std::string* setting) {
  constexpr std::string_view kPrefix = "-fdecimal=";
  for (auto a = args->begin(); a != args->end();) {
    if (a->compare(0, kPrefix.size(), kPrefix) != 0) {
      ++a;
      continue;
    }
    const std::string value = a->substr(kPrefix.size());
    if (value != "legacy" && value != "nearest") {
      std::cerr << program << ": -fdecimal= takes legacy or nearest, not " << *a << "\n";
      return false;
    }
    *setting = value;
    a = args->erase(a);
  }
  return true;
}

// On failure path_ stays empty, which is how the destructor knows there is nothing to remove.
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
      // rmdir() below works only on an empty directory, so the files directly inside are unlinked
      // first.
      if (n != "." && n != "..") unlink((path_ + "/" + n).c_str());
    }
    closedir(d);
  }
  rmdir(path_.c_str());
}

}  // namespace nvdriver
