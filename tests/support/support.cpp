/*
 * Gives tests scratch directories, whole-file reading and writing, and child processes with
 * captured output. At the centre, run() forks, wires the standard streams as RunOptions asks,
 * executes the words from command_line(), which can put an emulator in front, and drains both
 * outputs until they close or time runs out. Failures of mkdtemp, chdir and file writing are
 * recorded with ADD_FAILURE and execution goes on, while run() reports through its RunResult.
 */
#include "support.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nvtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/nvtest.XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
  }
  path_ = buf.data();
  // Unprivileged children must be able to work here.
  chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw on file system errors, which matters in a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  // The saved path is absolute, so the way back works even when dir is relative.
  old_ = std::filesystem::current_path().string();
  if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
}

ScopedChdir::~ScopedChdir() {
  if (chdir(old_.c_str()) != 0) ADD_FAILURE() << "chdir back " << old_;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) ADD_FAILURE() << "cannot write " << path;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  // An empty file inserts nothing and sets failbit on s, but str() still gives "", distinct from
  // the nullopt of a file that cannot be opened.
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links: a dangling link counts as missing, a directory as existing.
  return ::stat(path.c_str(), &st) == 0;
}

std::string escape(const std::string& bytes) {
  std::string out;
  // Unsigned matters: byte 0xE9 as a negative char would print as \xFFFFFFE9 instead of \xE9.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02X", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

#ifdef NV_TEST_EMULATOR
namespace {
// The machine an ELF executable is for; 0 for anything else.
unsigned elf_machine(const char* path) {
  constexpr std::size_t kMachineOffset = 18;  // e_machine in the ELF header
  unsigned char header[kMachineOffset + 2] = {};
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  const bool read_all = read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
  close(fd);
  if (!read_all || std::memcmp(header, ELFMAG, SELFMAG) != 0) return 0;
  // The low byte comes first: B7 00 gives 0xB7.
  return header[kMachineOffset] | (header[kMachineOffset + 1] << 8);
}

// A program built for the machine of the tests (not the host's shell or tools).
bool is_target_program(const std::string& path) {
  const unsigned machine = elf_machine(path.c_str());
  // The zero check keeps two unreadable files from counting as the same machine.
  return machine != 0 && machine == elf_machine("/proc/self/exe");
}
}  // namespace
#endif

std::vector<std::string> command_line(const std::vector<std::string>& argv) {
  std::vector<std::string> words;
#ifdef NV_TEST_EMULATOR
  if (!argv.empty() && is_target_program(argv[0])) {
    std::istringstream emulator(NV_TEST_EMULATOR);
    // The setting is split at white space only; quotes have no effect.
    for (std::string w; emulator >> w;) words.push_back(w);
  }
#endif
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  if (options.stdin_bytes && pipe(in_pipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    // Exit code 127 stands for a failed set-up step or exec, 126 for a failed drop of privileges.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    if (options.close_stdin) {
      close(0);
    } else if (options.stdin_bytes) {
      dup2(in_pipe[0], 0);
    } else {
      int fd = open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0) _exit(127);
      dup2(fd, 0);
      close(fd);
    }
    if (options.stdout_path.empty()) {
      dup2(out_pipe[1], 1);
    } else {
      int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) _exit(127);
      dup2(fd, 1);
      close(fd);
    }
    dup2(err_pipe[1], 2);
    // This also closes the child's copies of the pipe ends. If it kept the write end of its own
    // stdin pipe, it would not see end of file there.
    for (int fd = 3; fd < 256; ++fd) close(fd);
    for (const auto& [name, value] : options.env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    if (options.unprivileged) {
      // The group goes first, because after setuid the process may no longer change it.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    // Built after the chdir, so a relative argv[0] is looked up from options.cwd. words must
    // outlive args, which points into its strings.
    const std::vector<std::string> words = command_line(argv);
    std::vector<char*> args;
    for (const auto& a : words) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
#ifdef NV_TEST_EMULATOR
    // execvp searches PATH, so the emulator may be given by bare name.
    execvp(args[0], args.data());
#else
    execv(args[0], args.data());
#endif
    _exit(127);
  }
  // While the parent holds a write end, reading that pipe does not reach end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (options.stdin_bytes) {
    close(in_pipe[0]);
    // A child that exits without reading its input then makes write fail, ending the loop, instead
    // of killing the test program. The setting stays in force afterwards.
    signal(SIGPIPE, SIG_IGN);
    const std::string& data = *options.stdin_bytes;
    size_t off = 0;
    while (off < data.size()) {
      ssize_t n = write(in_pipe[1], data.data() + off, data.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    close(in_pipe[1]);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  bool timed_out = false;
  while (open_fds > 0) {
    // Recomputed on each pass, so output arriving in small pieces or an interrupted poll does not
    // extend the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    int r = poll(fds, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      timed_out = r == 0;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP; it must still be read so that the 0 result closes
      // it and lowers open_fds.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the array keeps its two fixed places.
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  // The kill comes before waitpid, which would otherwise wait for a child that is still running.
  if (timed_out) kill(pid, SIGKILL);
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // After a timeout or a signal exit_code keeps its initial value; a child killed here shows
  // SIGKILL in signal.
  if (!timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

int run_unprivileged(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    // An exit status carries one byte: 256 comes back as 0 and -1 as 255. _exit skips the exit
    // handlers and stream buffers inherited from the test program.
    _exit(fn() & 0xFF);
  }
  int status = 0;
  // -1 means no normal exit, and fn cannot produce it.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string bin_path(const std::string& name) {
  return std::string(NV_BIN_DIR) + "/" + name;
}

std::string source_path(const std::string& relative) {
  return std::string(NV_SOURCE_DIR) + "/" + relative;
}

std::string program_under_test() {
  const char* p = std::getenv("NV_E2E_PROGRAM");
  // A variable set to the empty string counts as unset.
  return p != nullptr && *p != '\0' ? std::string(p) : bin_path("pairtab");
}

std::string main_routine_name() {
  const char* p = std::getenv("NV_E2E_MAIN_ROUTINE");
  return p != nullptr && *p != '\0' ? std::string(p) : "_nv_main";
}

}  // namespace nvtest
