// Writing through real units for the output tests: a file unit whose bytes are read back,
// and a child process whose standard output (the console unit) goes to a file.
#ifndef NV_TESTS_TRANSFER_OUTPUT_CAPTURE_H
#define NV_TESTS_TRANSFER_OUTPUT_CAPTURE_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nvrt.h"
#include "open.h"
#include "runtime.h"
#include "support.h"
#include "transfer/transfer_private.h"

namespace nvtest {

constexpr std::int32_t kFileUnit = 7;

inline std::int32_t open_unit(std::int32_t unit, const std::string& path,
                              const char* delim = nullptr) {
  return open_with({.unit = unit, .file = path, .status = "REPLACE", .delim = delim ? delim : ""});
}

// A failed statement may still end its record: what matters is that no field was written.
inline std::string without_line_ends(std::string bytes) {
  std::string out;
  for (char c : bytes) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

inline std::int32_t begin_list_write(std::int32_t unit) {
  return nv_ontzf(unit, nullptr, 0, nullptr, 0, 0);
}

// A file unit opened in a fresh directory; bytes() closes it and returns what it holds.
class FileUnit {
 public:
  explicit FileUnit(const char* delim = nullptr) : path_(dir_.file("out.dat")) {
    start_runtime();
    status_ = open_unit(kFileUnit, path_, delim);
  }
  std::int32_t open_status() const { return status_; }
  std::string bytes() {
    nv_close(kFileUnit, nullptr, 0);
    return read_file(path_).value_or("<no file>");
  }
  // The records of the file, each without its CR LF.
  std::vector<std::string> records() {
    std::vector<std::string> out;
    const std::string all = bytes();
    std::size_t start = 0;
    for (std::size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2) {
      out.push_back(all.substr(start, at - start));
    }
    if (start != all.size()) out.push_back("<unterminated>" + all.substr(start));
    return out;
  }

 private:
  TempDir dir_;
  std::string path_;
  std::int32_t status_ = -1;
};

// Runs body in a child whose standard output is a file, closes the units as a stop does, and
// returns the bytes the console unit wrote.
inline std::string console_bytes(const std::function<void()>& body) {
  TempDir dir;
  const std::string path = dir.file("console.out");
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(3);
    start_runtime();
    body();
    const std::int32_t status = nv_stop1("", 0);
    _exit(status == 0 ? 0 : 2);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return "<child failed>";
  return read_file(path).value_or("<no output>");
}

}  // namespace nvtest

#endif
