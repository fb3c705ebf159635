/*
 * Prepares the process once and checks after an input that the run-time holds no more than it did
 * then. init enters a new scratch directory, starts the run-time and records the heap's used-block
 * count; end_input closes the units and compares the count with that record, so init has to come
 * first. Input turns raw fuzz bytes into values, and a broken check ends in fail, which aborts.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "errors/errors.h"
#include "os/os.h"
#include "runtime.h"
#include "storage/storage.h"
#include "transfer/fields.h"
#include "transfer/transfer_private.h"
#include "units/units.h"

namespace nvfuzz {
namespace {

std::string g_dir;
std::uint32_t g_used_blocks = 0;

std::uint32_t used_blocks() {
  return nv::heap_list(true, nullptr, 0);
}

}  // namespace

void fail(const char* what, long long detail) {
  std::fprintf(stderr, "fuzz check failed: %s (%lld, 0x%llx)\n", what, detail,
               static_cast<unsigned long long>(detail));
  // abort runs no atexit hooks, so after a failed check the scratch directory stays on disk.
  std::abort();
}

void remove_scratch() {
  // An empty path means there is nothing to remove, so the exit hook does nothing after an earlier
  // direct call.
  if (g_dir.empty()) return;
  std::string command = "rm -rf '" + g_dir + "'";
  if (std::system(command.c_str()) != 0) std::fputs("scratch directory left behind\n", stderr);
  g_dir.clear();
}

void init() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* tmp = std::getenv("TMPDIR");
  std::string base =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : P_tmpdir) + "/nvfuzz.XXXXXX";
  // mkdtemp replaces the X's in place, so g_dir can take the name only afterwards.
  require(mkdtemp(base.data()) != nullptr, "mkdtemp");
  g_dir = base;
  require(chdir(g_dir.c_str()) == 0, "chdir to the scratch directory");
  std::atexit([] { remove_scratch(); });
  nvtest::start_runtime();
  // Counted after start-up, so blocks it still holds are not taken for leftovers of an input.
  g_used_blocks = used_blocks();
}

std::string scratch_file(const char* name) {
  return g_dir + "/" + name;
}

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  require(fd >= 0, "open a scratch file");
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0, "write a scratch file");
    // write may take fewer bytes than asked; the next round goes on from there.
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void write_bytes(const std::string& path, const std::string& bytes) {
  write_bytes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// 0, -1, -2 and every status of the catalogue the status word can hold.
bool known_status(std::int32_t status) {
  if (status == nv::kStatusOk || status == nv::kStatusEof || status == nv::kStatusEor) return true;
  for (const nv::StatusEntry& k : nv::kStatusCatalogue) {
    if (k.in_status_word && k.status == status) return true;
  }
  return false;
}

void end_input() {
  std::int32_t stop = nv_stop1("", 0);
  require(stop == 0, "closing every unit failed", stop);
  require(nv::nv_fcb_list == nullptr, "units left in the table after the stop");
  require(nv::nv_curfcb == nullptr, "a statement still active after the stop");
  // After a failed statement the stop keeps that unit's block, out of the table, for the
  // report that would end the process; no report comes here, so it is freed as one would.
  if (nv::nv_err_fcb != nullptr) {
    // Freed before the count below, which would otherwise include this block.
    nv_free(nv::nv_err_fcb);
    nv::nv_err_fcb = nullptr;
  }
  nv::nv_iostat = 0;
  std::uint32_t used = used_blocks();
  require(used == g_used_blocks, "heap blocks still in use after the input", used);
}

Guarded::Guarded(std::size_t size, std::uint8_t fill)
    : size_(size), bytes_(size + 2 * kGuard, kGuardByte) {
  std::memset(data(), fill, size);
}

bool Guarded::guards_intact() const {
  for (std::size_t i = 0; i < kGuard; ++i) {
    if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) return false;
  }
  return true;
}

std::uint64_t Input::bytes(std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n && i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
  return v;
}

std::string Input::rest() {
  std::string out;
  if (pos_ < size_) out.assign(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
  pos_ = size_;
  return out;
}

std::string Input::until(std::uint8_t stop, std::size_t limit) {
  std::string out;
  // At the limit the loop ends before the next byte is looked at, so a stop byte there stays
  // unread for the next call.
  while (pos_ < size_ && out.size() < limit) {
    std::uint8_t c = data_[pos_++];
    if (c == stop) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace nvfuzz
