// Fault injection for the test build of the program, set up before start-up runs.
//   NV_FAULT=kind:n[,kind:n...]  the n-th call of that kind fails; "kind:n+" fails the n-th
//                                call and every later one of that kind
//   NV_FAULT_LOG=1               one line per platform call on standard error:
//                                "call KIND N ok|FAIL line=L unit=U fd=F count=C name=NAME"
// Kinds: heap open read write short seek truncate close delete. The program's own bytes on
// standard output and in its files are those of the shipped program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "os/os.h"
#include "units/units.h"

namespace {

using nv::Fault;

constexpr int kKinds = static_cast<int>(Fault::kCount);
constexpr const char* kKindNames[kKinds] = {"heap", "open",     "read",  "write", "short",
                                            "seek", "truncate", "close", "delete"};

bool g_log = false;
std::uint32_t g_fail_from[kKinds];  // 0: none; else every call from this one on fails
// Further single failures of a kind that already has one armed in the platform layer.
constexpr int kMaxExtra = 8;
struct Extra {
  int kind;
  std::uint32_t n;
};
Extra g_extra[kMaxExtra];
int g_extra_count = 0;
bool g_armed[kKinds];
// The descriptor and count of the write in progress, for the log.
int g_write_fd = -1;
std::uint32_t g_write_count = 0;

int kind_of(const char* name, std::size_t length) {
  for (int k = 0; k < kKinds; ++k) {
    if (std::strlen(kKindNames[k]) == length && std::strncmp(kKindNames[k], name, length) == 0) {
      return k;
    }
  }
  return -1;
}

void say(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = ::write(2, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// "kind:n" or "kind:n+", separated by commas; a malformed entry stops the program at once,
// so that a test never runs believing a fault is armed.
void arm(const char* request) {
  while (*request != '\0') {
    const char* colon = std::strchr(request, ':');
    int kind = colon == nullptr ? -1 : kind_of(request, static_cast<std::size_t>(colon - request));
    char* end = nullptr;
    unsigned long n = kind < 0 ? 0 : std::strtoul(colon + 1, &end, 10);
    if (kind < 0 || n == 0 || n > 0xFFFFFFFFul) {
      say("fault_env: bad NV_FAULT\n");
      std::_Exit(99);
    }
    if (*end == '+') {
      g_fail_from[kind] = static_cast<std::uint32_t>(n);
      ++end;
    } else if (!g_armed[kind]) {
      nv::os_fail_nth(static_cast<Fault>(kind), static_cast<std::uint32_t>(n));
      g_armed[kind] = true;
    } else if (g_extra_count < kMaxExtra) {
      g_extra[g_extra_count++] = Extra{kind, static_cast<std::uint32_t>(n)};
    } else {
      say("fault_env: too many faults\n");
      std::_Exit(99);
    }
    if (*end == ',')
      ++end;
    else if (*end != '\0') {
      say("fault_env: bad NV_FAULT\n");
      std::_Exit(99);
    }
    request = end;
  }
}

void log_call(int kind, std::uint32_t n, bool fails) {
  const nv::Fcb* f = nv::nv_curfcb;
  bool write_kind =
      kind == static_cast<int>(Fault::kWrite) || kind == static_cast<int>(Fault::kShortWrite);
  char line[512];
  std::snprintf(line, sizeof line, "call %s %u %s line=%d unit=%d fd=%d count=%u name=%s\n",
                kKindNames[kind], n, fails ? "FAIL" : "ok", nv::nv_line_of_error,
                f != nullptr ? f->unit : 0, write_kind ? g_write_fd : -1,
                write_kind ? g_write_count : 0, f != nullptr ? nv::fcb_name(f) : "-");
  say(line);
}

struct Setup {
  Setup() {
    const char* log = std::getenv("NV_FAULT_LOG");
    g_log = log != nullptr && log[0] != '\0' && log[0] != '0';
    if (const char* request = std::getenv("NV_FAULT")) arm(request);
  }
};
const Setup g_setup;

}  // namespace

// The link routes the run-time's calls of these through the wrappers below.
extern "C" {
bool __real__ZN2nv12os_fault_hitENS_5FaultE(Fault kind);
bool __real__ZN2nv8os_writeElPKvjPj(nv::Handle h, const void* data, std::uint32_t count,
                                    std::uint32_t* done);
[[noreturn]] void __real__ZN2nv15os_exit_processEi(std::int32_t code);
}

extern "C" bool __wrap__ZN2nv12os_fault_hitENS_5FaultE(Fault kind) {
  bool fails = __real__ZN2nv12os_fault_hitENS_5FaultE(kind);
  int k = static_cast<int>(kind);
  std::uint32_t n = nv::os_call_count(kind);
  if (g_fail_from[k] != 0 && n >= g_fail_from[k]) fails = true;
  for (int i = 0; i < g_extra_count; ++i) {
    if (g_extra[i].kind == k && g_extra[i].n == n) fails = true;
  }
  if (g_log) log_call(k, n, fails);
  return fails;
}

extern "C" bool __wrap__ZN2nv8os_writeElPKvjPj(nv::Handle h, const void* data, std::uint32_t count,
                                               std::uint32_t* done) {
  g_write_fd = nv::os_fd_of(h);
  g_write_count = count;
  return __real__ZN2nv8os_writeElPKvjPj(h, data, count, done);
}

extern "C" [[noreturn]] void __wrap__ZN2nv15os_exit_processEi(std::int32_t code) {
  if (g_log) {
    char line[64];
    std::snprintf(line, sizeof line, "exit %d\n", code);
    say(line);
  }
  __real__ZN2nv15os_exit_processEi(code);
}
