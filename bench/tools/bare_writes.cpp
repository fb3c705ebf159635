// The system calls alone of pairtab's job for N values when standard output is not a
// terminal: the console records and the output file's bytes, each in 8192-byte windows. No
// conversion: the time it takes is what the writes alone cost on this machine.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kConsoleRecord = 39;  // CR LF, a 12-column integer, a 25-column real
constexpr int kFileRecord = 53;     // two 25-column reals after a blank, CR LF
constexpr int kWindow = 8192;

// N from the first line of trial_in.dat, as pairtab takes it.
long count_of_values() {
  const int fd = open("trial_in.dat", O_RDONLY);
  if (fd < 0) return 0;
  char line[32] = {};
  const ssize_t got = read(fd, line, sizeof line - 1);
  close(fd);
  return got > 0 ? std::strtol(line, nullptr, 10) : 0;
}

}  // namespace

int main() {
  const long n = count_of_values();
  static char window[kWindow];
  std::memset(window, ' ', sizeof window);
  for (long left = n * kConsoleRecord; left > 0; left -= kWindow) {
    const long chunk = left < kWindow ? left : kWindow;
    if (write(1, window, static_cast<std::size_t>(chunk)) != chunk) return 1;
  }
  const int fd = open("bare_out.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  for (long left = n * kFileRecord; left > 0; left -= kWindow) {
    const long chunk = left < kWindow ? left : kWindow;
    if (write(fd, window, static_cast<std::size_t>(chunk)) != chunk) return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
