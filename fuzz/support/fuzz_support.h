// What every fuzz target shares: a run-time in start-up's state inside a scratch directory,
// the statuses the run-time can give, guarded item storage, and the checks that an input
// left no unit open and no heap block in use.
#ifndef NV_FUZZ_SUPPORT_H
#define NV_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nvfuzz {

// Prints what broke and aborts: the fuzzer keeps the input, a replay test fails.
[[noreturn]] void fail(const char* what, long long detail = 0);
inline void require(bool ok, const char* what, long long detail = 0) {
  if (!ok) fail(what, detail);
}

// Once per process: start-up's state, a fresh working directory, the heap's baseline.
void init();
// Removes the scratch directory now (a process that ends with _exit skips the exit hooks).
void remove_scratch();
// The scratch directory's path of a file name.
std::string scratch_file(const char* name);
void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size);
void write_bytes(const std::string& path, const std::string& bytes);

// True for 0, end of file, end of record and every status the run-time's headers name.
bool known_status(std::int32_t status);
inline void require_status(std::int32_t status, const char* where) {
  require(known_status(status), where, status);
}

// Closes every unit as a stop does and checks the run-time is back where it started: an
// empty unit table, no statement active, the used list of the heap at its first length.
void end_input();

// Item storage with guard bytes on both sides that nothing may touch.
class Guarded {
 public:
  static constexpr std::size_t kGuard = 16;
  static constexpr std::uint8_t kGuardByte = 0xA5;
  Guarded(std::size_t size, std::uint8_t fill);
  std::uint8_t* data() { return bytes_.data() + kGuard; }
  const std::uint8_t* data() const { return bytes_.data() + kGuard; }
  std::size_t size() const { return size_; }
  bool guards_intact() const;

 private:
  std::size_t size_;
  std::vector<std::uint8_t> bytes_;
};

// Reads the fuzz input front to back; past the end every read gives 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint64_t bytes(std::size_t n);  // n <= 8, little-endian
  // The rest of the input, consumed.
  std::string rest();
  // Up to the next occurrence of stop (consumed, not returned), or the rest.
  std::string until(std::uint8_t stop, std::size_t limit);
  bool empty() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace nvfuzz

#endif
