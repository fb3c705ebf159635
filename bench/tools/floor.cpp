// The practical floor for pairtab's job: parse with fast_float, print with double-conversion,
// the console lines and the output file written in 8 KiB blocks, as pairtab writes them when
// standard output is not a terminal (one write per line at a terminal).
#include <double-conversion/double-conversion.h>
#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string read_all(const char* path) {
  std::string s;
  int fd = open(path, O_RDONLY);
  if (fd < 0) return s;
  char buf[1 << 16];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  return s;
}

const double_conversion::DoubleToStringConverter kConv(
    double_conversion::DoubleToStringConverter::NO_FLAGS, "Infinity", "NaN", 'D', -1, 16, 0, 0);

// Appends v right-aligned in 25 columns. The longest number has a sign, 15 digits, a point and an
// exponent such as D-308, 22 characters in all, so there is at least some padding.
void put_double(std::string& out, double v) {
  char buf[64];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  kConv.ToPrecision(v, 15, &sb);
  std::string s = sb.Finalize();
  if (s.size() < 25) out.append(25 - s.size(), ' ');
  out += s;
}

}  // namespace

int main() {
  std::string in = read_all("trial_in.dat");
  const char* p = in.data();
  const char* end = p + in.size();
  long n = std::strtol(p, nullptr, 10);
  // Moves past the line feed of the count's line, so p stands on the first value.
  p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))) + 1;
  std::vector<double> values(static_cast<size_t>(n));
  std::string line, console;
  const bool terminal = isatty(1) == 1;
  for (long i = 0; i < n; ++i) {
    auto r = fast_float::from_chars(p, end, values[static_cast<size_t>(i)],
                                    fast_float::chars_format::general);
    // The search starts where the number ended and so skips the CR as well. from_chars takes no
    // leading blanks, so p must land exactly on the next number.
    p = static_cast<const char*>(std::memchr(r.ptr, '\n', static_cast<size_t>(end - r.ptr))) + 1;
    // The line break leads the record: 2 bytes, 12 columns for the index and 25 for the value make
    // 39.
    line.assign("\r\n");
    std::string num = std::to_string(i + 1);
    line.append(12 - num.size(), ' ');
    line += num;
    put_double(line, values[static_cast<size_t>(i)]);
    if (terminal) {
      if (write(1, line.data(), line.size()) < 0) return 1;
      continue;
    }
    console += line;
    // Blocks are cut at 8192 bytes without regard to lines: 211 lines make 8229 bytes, and the
    // last 37 stay for the next block.
    if (console.size() >= 8192) {
      if (write(1, console.data(), 8192) < 0) return 1;
      console.erase(0, 8192);
    }
  }
  if (!console.empty() && write(1, console.data(), console.size()) < 0) return 1;
  int fd = open("trial_out.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string out, block;
  out.reserve(1 << 13);
  for (long i = 0; i < n; ++i) {
    double v = values[static_cast<size_t>(i)];
    put_double(out, v);
    put_double(out, v * 2.0);
    out += "\r\n";
    if (out.size() >= 8192) {
      if (write(fd, out.data(), 8192) < 0) return 1;
      out.erase(0, 8192);
    }
  }
  if (write(fd, out.data(), out.size()) < 0) return 1;
  close(fd);
  return 0;
}
