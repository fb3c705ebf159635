/*
 * Builds error-file images in memory and runs test bodies in forked children, so that code which
 * ends the process can be checked by its exit code and output. A test writes an image from
 * eer_image, often based on plain_aux, into a directory and gives that directory to run_child. The
 * child starts its own runtime; the parent waits, then reads back what was written.
 */
#include "errors_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "errors/errors_private.h"
#include "runtime.h"
#include "support.h"

namespace errtest {

const char kPause[] = "\nProgram completed\nPress Enter to Continue.";

// Records 263 and 266 are left out, so they stay all NUL in an image.
std::map<int, Record> plain_aux() {
  return {{256, {" of "}},  {257, {"Line "}}, {258, {"Called from "}}, {259, {"In "}},
          {260, {" pos "}}, {261, {"x"}},     {262, {" ["}},           {264, {"]"}},
          {265, {"}"}},     {267, {"X267"}},  {268, {"near "}}};
}

// Record k starts at byte 152 * k, so record 93 is at 14136; the header lies in record 0.
std::string eer_image(const std::map<int, Record>& records, int count, const std::string& header) {
  constexpr std::size_t kSize = 152;
  std::string image(kSize * static_cast<std::size_t>(count), '\0');
  image.replace(0, header.size(), header);
  for (const auto& [k, r] : records) {
    // With count 268, record 268 would otherwise be appended and make the file 269 records long.
    if (k <= 0 || k >= count) continue;
    std::string rec(kSize, '\0');
    if (!r.raw.empty()) {
      rec = r.raw.substr(0, kSize);
      rec.resize(kSize, '\0');
    } else {
      rec.replace(0, r.text.size(), r.text);
      // Only these records carry a class and up to four references, in bytes 147 to 151.
      if (k < 256) {
        rec[147] = static_cast<char>(r.cls);
        for (std::size_t i = 0; i < r.refs.size() && i < 4; ++i)
          rec[148 + i] = static_cast<char>(r.refs[i]);
      }
    }
    image.replace(kSize * static_cast<std::size_t>(k), kSize, rec);
  }
  return image;
}

void search_legacy_places_only() {
  nv::nv_error_file_beside_program = 0;
  nv::nv_error_file_share_dir = nullptr;
}

ChildResult run_child(const std::string& dir, const std::optional<std::string>& path,
                      const std::function<void()>& body) {
  ChildResult result;
  std::string out_path = dir + "/.child_out";
  std::string err_path = dir + "/.child_err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(121);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    if (path)
      setenv("PATH", path->c_str(), 1);
    else
      unsetenv("PATH");
    nvtest::start_runtime();
    // Set before body, which may then choose its own share directory.
    search_legacy_places_only();
    body();
    // Reached only if body returns, so 99 means nothing in it ended the process.
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = nvtest::read_file(out_path).value_or("");
  result.err = nvtest::read_file(err_path).value_or("");
  return result;
}

nv::Fcb* make_fcb(std::int16_t unit, const std::string& name) {
  constexpr std::size_t kRoom = 400;
  // Static storage: a second call wipes the block returned by the first.
  alignas(nv::Fcb) static std::uint8_t storage[sizeof(nv::Fcb) + kRoom + 1];
  std::memset(storage, 0, sizeof storage);
  auto* f = reinterpret_cast<nv::Fcb*>(storage);
  f->unit = unit;
  f->fcb_size = sizeof storage;
  std::memcpy(nv::fcb_name(f), name.data(), name.size() < kRoom ? name.size() : kRoom);
  f->name_length = static_cast<std::uint16_t>(name.size());
  return f;
}

}  // namespace errtest
