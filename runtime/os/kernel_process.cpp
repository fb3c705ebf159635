// Process services: environment, working directory, clock, version, heap token, console,
// module name, command line, exit.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "os/os.h"

extern char** environ;

namespace nv {
namespace {

char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of "name=value" when the entry's name equals name (exactly, or ignoring case).
const char* value_of(const char* entry, const char* name, bool ignore_case) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    char a = entry[i], b = name[i];
    if (a == '\0' || a == '=') return nullptr;
    if (ignore_case ? fold(a) != fold(b) : a != b) return nullptr;
  }
  return entry[i] == '=' ? entry + i + 1 : nullptr;
}

const char* find_variable(const char* name) {
  if (environ == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, '=')) {
    return nullptr;
  }
  // An exact match wins; otherwise the first that differs only in letter case.
  for (char** e = environ; *e != nullptr; ++e) {
    if (const char* v = value_of(*e, name, false)) return v;
  }
  for (char** e = environ; *e != nullptr; ++e) {
    if (const char* v = value_of(*e, name, true)) return v;
  }
  return nullptr;
}

// Copies text when it fits with its NUL: its length; else the size it needs.
std::uint32_t deliver(const char* text, std::size_t len, char* area, std::uint32_t size) {
  if (len >= UINT32_MAX) return 0;
  if (area == nullptr || len + 1 > size) return static_cast<std::uint32_t>(len + 1);
  std::memcpy(area, text, len);
  area[len] = '\0';
  return static_cast<std::uint32_t>(len);
}

int g_heap_token;

constexpr long kClockPollNs = 100000;  // 0.1 ms
constexpr int kClockPolls = 50;        // the clock moves within 1 ms; give up after 5

// A whole small file into a malloc'd block (NUL added); null on failure.
char* slurp(const char* path, std::size_t* length) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::size_t cap = 4096, len = 0;
  char* buf = static_cast<char*>(std::malloc(cap));
  while (buf != nullptr) {
    if (len + 1 >= cap) {
      char* bigger = static_cast<char*>(std::realloc(buf, cap * 2));
      if (bigger == nullptr) {
        std::free(buf);
        buf = nullptr;
        break;
      }
      buf = bigger;
      cap *= 2;
    }
    ssize_t n = ::read(fd, buf + len, cap - 1 - len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    len += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (buf != nullptr) buf[len] = '\0';
  *length = len;
  return buf;
}

}  // namespace

std::uint32_t os_getenv(const char* name, char* area, std::uint32_t size) {
  const char* v = find_variable(name);
  if (v == nullptr) return 0;
  std::size_t len = std::strlen(v);
  if (len == 0) {
    if (area != nullptr && size > 0) area[0] = '\0';
    return 0;
  }
  return deliver(v, len, area, size);
}

std::uint32_t os_current_directory(std::uint32_t size, char* area) {
  char dir[PATH_MAX + 1];
  if (::getcwd(dir, sizeof dir) == nullptr) return 0;
  return deliver(dir, std::strlen(dir), area, size);
}

void os_system_time(std::int32_t* seconds, std::int32_t* milliseconds) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  *seconds = static_cast<std::int32_t>(ts.tv_sec % 60);
  *milliseconds = static_cast<std::int32_t>(ts.tv_nsec / 1000000);
}

void os_wait_for_clock(std::int32_t seconds, std::int32_t milliseconds) {
  for (int i = 0; i < kClockPolls; ++i) {
    std::int32_t s2, ms2;
    os_system_time(&s2, &ms2);
    if (s2 != seconds || ms2 != milliseconds) return;
    timespec pause{0, kClockPollNs};
    nanosleep(&pause, nullptr);
  }
}

std::uint32_t os_version() {
  return kVersionWord;
}

Handle os_process_heap() {
  return reinterpret_cast<Handle>(&g_heap_token);
}

// A console program has its console from the start, so a new one is never made.
bool os_alloc_console() {
  return false;
}

void os_message_box(const char* text, const char* caption, std::uint32_t style) {
  (void)caption;
  (void)style;
  // Only the restricted platform shows one; here the text goes to the error descriptor.
  if (text == nullptr) return;
  Handle err = os_std_handle(kStdErrorHandle);
  std::uint32_t done;
  os_write(err, text, static_cast<std::uint32_t>(std::strlen(text)), &done);
  os_write(err, "\n", 1, &done);
}

std::uint32_t os_module_file_name(char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  char path[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return 0;
  std::uint32_t len = static_cast<std::uint32_t>(n);
  if (len >= size) {  // cut to fit, NUL included; the result then equals the size
    std::memcpy(buffer, path, size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, path, len);
  buffer[len] = '\0';
  return len;
}

const char* os_command_line() {
  static char* line = nullptr;
  if (line != nullptr) return line;
  std::size_t len = 0;
  char* args = slurp("/proc/self/cmdline", &len);
  if (args == nullptr) return "";
  // Arguments are NUL-separated; the program name may need quotes, and two more bytes.
  line = static_cast<char*>(std::malloc(len + 3));
  if (line == nullptr) {
    std::free(args);
    return "";
  }
  std::size_t out = 0, at = 0;
  bool first = true;
  while (at < len) {
    std::size_t arg_len = std::strlen(args + at);
    bool quote = first && std::memchr(args + at, ' ', arg_len) != nullptr;
    if (!first) line[out++] = ' ';
    if (quote) line[out++] = '"';
    std::memcpy(line + out, args + at, arg_len);
    out += arg_len;
    if (quote) line[out++] = '"';
    at += arg_len + 1;
    first = false;
  }
  line[out] = '\0';
  std::free(args);
  return line;
}

void os_exit_process(std::int32_t code) {
  (void)os_write_out_held();
  ::_exit(code);
}

void os_ignore_broken_pipe() {
  // A write to a pipe nobody reads then fails as a write, and the run ends as a failed
  // write does, with its report, instead of being killed.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace nv
