// Units on streams: standard input through a pipe or a terminal, pipes and FIFOs opened by
// name. A stream cannot be read again, so a step back is served from what the window kept,
// a pipe is held only for the direction asked, and a terminal line ends a record.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "open_call.h"

namespace nvtest {
namespace {

constexpr unsigned kChildSeconds = 20;  // a child still blocked then has hung

// Runs fn in a child whose standard input is the read end of a pipe that receives bytes and is
// then closed. Returns fn's result, or -1 when the child died (a hang ends by the alarm).
int with_piped_stdin(const std::string& bytes, const std::function<int()>& fn) {
  int p[2];
  if (pipe(p) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kChildSeconds);
    close(p[1]);
    dup2(p[0], 0);
    close(p[0]);
    start_runtime();
    _exit(fn());
  }
  close(p[0]);
  signal(SIGPIPE, SIG_IGN);
  // In pieces of odd sizes, so the reader meets many different read boundaries.
  std::size_t at = 0, piece = 1;
  while (at < bytes.size()) {
    std::size_t n = std::min(bytes.size() - at, piece);
    if (write(p[1], bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
    at += n;
    piece = piece * 7 % 4099 + 1;
  }
  close(p[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One list-directed READ of count integers from unit.
std::int32_t read_integers(std::int32_t unit, std::int32_t* values, std::int32_t count) {
  std::int32_t status = nv_intzf(unit, nullptr, 0, nullptr, 0, 0);
  if (status == 0) status = nv_inint4(values, count);
  std::int32_t end = nv_indnf();
  return status != 0 ? status : end;
}

constexpr int kValueCount = 5000;

// Values of every length from 1 to 9 digits, some negative, several to a line.
std::string numbers_text(const std::string& line_end, std::vector<std::int32_t>* values) {
  std::string text;
  std::uint32_t x = 12345;
  for (int i = 0; i < kValueCount; ++i) {
    x = x * 1103515245u + 12345u;
    std::int32_t digits = static_cast<std::int32_t>(x >> 16) % 9 + 1;
    std::int32_t v = static_cast<std::int32_t>((x >> 3) % 1000000000u);
    for (std::int32_t d = digits; d < 9; ++d) v /= 10;
    if (i % 5 == 0) v = -v;
    values->push_back(v);
    text += std::to_string(v);
    text += i % 7 == 6 ? line_end : (i % 3 == 0 ? ", " : " ");
  }
  return text + line_end;
}

class Streams : public UnitsFixture {};

// Every value arrives whole, wherever the pipe's reads and the window's refills cut it.
TEST_F(Streams, ManyNumbersThroughPipedStandardInput) {
  for (const char* line_end : {"\r\n", "\n"}) {
    SCOPED_TRACE(escape(line_end));
    std::vector<std::int32_t> expected;
    std::string text = numbers_text(line_end, &expected);
    int r = with_piped_stdin(text, [&] {
      std::vector<std::int32_t> got(kValueCount, 0);
      if (read_integers(5, got.data(), kValueCount) != 0) return 1;
      for (int i = 0; i < kValueCount; ++i) {
        if (got[i] != expected[i]) return 2;
      }
      std::int32_t one = 0;
      return read_integers(5, &one, 1) == nv::kStatusEof ? 0 : 3;
    });
    EXPECT_EQ(0, r) << "1: READ failed, 2: a value read wrong, 3: no end of file";
  }
}

// A value that straddles a window's end on standard input reads as from a file by name.
TEST_F(Streams, ValueAcrossTheWindowEndOfStandardInput) {
  for (std::size_t filler : {8185u, 8188u, 8190u, 8191u, 4092u}) {
    SCOPED_TRACE(filler);
    std::string text = std::string(filler, ' ') + "7\r\n123456 -98765\r\n";
    write_file(path("same.txt"), text);
    int r = with_piped_stdin(text, [&] {
      std::int32_t first = 0, pair[2] = {};
      if (read_integers(5, &first, 1) != 0 || first != 7) return 1;
      if (read_integers(5, pair, 2) != 0 || pair[0] != 123456 || pair[1] != -98765) return 2;
      OpenRequest req;
      req.file = "same.txt";
      if (open_with(req) != 0) return 3;
      if (read_integers(3, &first, 1) != 0 || first != 7) return 4;
      if (read_integers(3, pair, 2) != 0 || pair[0] != 123456 || pair[1] != -98765) return 5;
      return 0;
    });
    EXPECT_EQ(0, r);
  }
}

// /dev/stdin on a pipe, opened by name: held for reading only, so the end of the data is
// reached instead of waiting for a writer that is the unit itself.
TEST_F(Streams, StandardInputOpenedByNameReachesTheEnd) {
  int r = with_piped_stdin("5\r\n", [] {
    OpenRequest req;
    req.file = "/dev/stdin";
    if (open_with(req) != 0) return 1;
    std::int32_t v = 0;
    if (read_integers(3, &v, 1) != 0 || v != 5) return 2;
    if (read_integers(3, &v, 1) != nv::kStatusEof) return 3;
    return close_with(3) == 0 ? 0 : 4;
  });
  EXPECT_EQ(0, r) << "-1: hung or died";
}

// Each line's first value, whatever ends the lines, on standard input (unit 5) and on the same
// pipe opened by name, which reads its bytes as they come.
TEST_F(Streams, EachLineEndEndsARecordOnAPipe) {
  for (bool by_name : {false, true}) {
    SCOPED_TRACE(by_name ? "/dev/stdin by name" : "unit 5");
    int r = with_piped_stdin("5 6\n7\r\n\n8 9\r10\n", [by_name] {
      std::int32_t unit = 5;
      if (by_name) {
        OpenRequest req;
        req.file = "/dev/stdin";
        if (open_with(req) != 0) return 1;
        unit = 3;
      }
      for (std::int32_t expected : {5, 7, 8, 10}) {
        std::int32_t v = 0;
        if (read_integers(unit, &v, 1) != 0 || v != expected) return 2;
      }
      std::int32_t v = 0;
      return read_integers(unit, &v, 1) == nv::kStatusEof ? 0 : 3;
    });
    EXPECT_EQ(0, r) << "1: OPEN failed, 2: a value read wrong, 3: no end of file";
  }
}

// Runs fn in a child with an alarm; its result, or -1 when it died.
int in_child(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kChildSeconds);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A FIFO is never positioned or cut: what is written reaches its reader, and CLOSE succeeds.
TEST_F(Streams, WritingToAFifoLosesNothing) {
  std::string fifo = path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // The reader is there first, so the unit's open does not wait for one.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int r = in_child([&] {
    OpenRequest req;
    req.file = "fifo";
    req.action = "WRITE";
    if (open_with(req) != 0) return 1;
    if (nv_ontzf(3, nullptr, 0, nullptr, 0, 0) != 0 || nv_otchr("one", 3, 1) != 0 ||
        nv_otdnf() != 0) {
      return 2;
    }
    if (nv_ontzf(3, nullptr, 0, nullptr, 0, 0) != 0 || nv_otchr("two", 3, 1) != 0 ||
        nv_otdnf() != 0) {
      return 3;
    }
    return close_with(3) == 0 ? 0 : 4;
  });
  EXPECT_EQ(0, r);
  char got[64] = {};
  ssize_t n = ::read(reader, got, sizeof got);
  ::close(reader);
  EXPECT_BYTES_EQ("one\r\ntwo\r\n", std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0));
}

// An existing FIFO opened without ACTION= is read: the writer's end is the end of file.
TEST_F(Streams, ReadingAFifoWithoutActionReachesTheEnd) {
  std::string fifo = path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  pid_t writer = fork();
  if (writer == 0) {
    alarm(kChildSeconds);
    int fd = ::open(fifo.c_str(), O_WRONLY);
    const char kData[] = "11 22\r\n";
    bool ok = fd >= 0 && ::write(fd, kData, sizeof kData - 1) == sizeof kData - 1;
    _exit(ok ? 0 : 1);
  }
  int r = in_child([] {
    OpenRequest req;
    req.file = "fifo";
    if (open_with(req) != 0) return 1;
    std::int32_t v[2] = {};
    if (read_integers(3, v, 2) != 0 || v[0] != 11 || v[1] != 22) return 2;
    if (read_integers(3, v, 1) != nv::kStatusEof) return 3;
    return close_with(3) == 0 ? 0 : 4;
  });
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(0, r) << "-1: hung or died";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// READ(*,*) typed at a terminal: the Enter key ends the line (the terminal hands over a bare
// LF), so the READ takes the value without waiting for the end of input.
TEST_F(Streams, ATerminalLineEndsAConsoleRead) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kChildSeconds);
    close(master);
    dup2(slave, 0);
    close(slave);
    start_runtime();
    std::int32_t first = 0, second[2] = {};
    if (read_integers(5, &first, 1) != 0 || first != 42) _exit(1);
    if (read_integers(5, second, 2) != 0 || second[0] != -7 || second[1] != 8) _exit(2);
    _exit(0);
  }
  close(slave);
  // Typed one line at a time, each ended by the Enter key (CR, which the terminal makes LF).
  for (const char* line : {"42\r", "-7 8\r"}) {
    ASSERT_GT(::write(master, line, std::strlen(line)), 0);
    usleep(20000);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "hung: the line never ended the READ";
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
}  // namespace nvtest
