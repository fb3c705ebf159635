// A hand-made current fcb for the tests of the routines on the current fcb's file.
#ifndef NV_TESTS_UNITS_CURRENT_FCB_H
#define NV_TESTS_UNITS_CURRENT_FCB_H

#include <cstdlib>
#include <cstring>
#include <string>

#include "units/units.h"

namespace nvtest {

// Builds an fcb by hand, with no OPEN, and makes it current, so that a test can call the routines
// that work through nv_curfcb directly. The test fills in the handle and flags it needs through
// operator->, and the destructor closes a handle still held there.
constexpr std::uint32_t kTestNameRoom = 600;

// Owns a zeroed fcb with a buffer and makes it current.
class CurrentFcb {
 public:
  explicit CurrentFcb(const std::string& name = "", std::uint16_t buffer_size = 64) {
    // One zeroed block holds the struct and the room for its name, so the copied name needs no
    // terminator of its own. A name must fit in kTestNameRoom.
    std::uint32_t size = sizeof(nv::Fcb) + kTestNameRoom + 1 + nv::kFcbNameSpare;
    fcb_ = static_cast<nv::Fcb*>(std::calloc(1, size));
    fcb_->fcb_size = size;
    fcb_->buffer_size = buffer_size;
    buffer_ = static_cast<std::uint8_t*>(std::calloc(1, buffer_size));
    fcb_->buffer = buffer_;
    if (!name.empty()) {
      std::memcpy(nv::fcb_name(fcb_), name.data(), name.size());
      fcb_->name_length = static_cast<std::uint16_t>(name.size());
    }
    nv::nv_curfcb = fcb_;
    nv::nv_iostat = 0;
  }
  ~CurrentFcb() {
    // A handle never set is still 0 from calloc and is skipped.
    if (fcb_->handle > 0) nv::os_close(fcb_->handle);
    nv::nv_curfcb = nullptr;
    std::free(buffer_);
    std::free(fcb_);
  }
  // A copy would free both blocks twice.
  CurrentFcb(const CurrentFcb&) = delete;
  CurrentFcb& operator=(const CurrentFcb&) = delete;
  nv::Fcb* operator->() const { return fcb_; }
  nv::Fcb* get() const { return fcb_; }
  std::string name() const { return nv::fcb_name(fcb_); }
  std::string data(std::int32_t count) const {
    return std::string(reinterpret_cast<const char*>(buffer_), static_cast<std::size_t>(count));
  }

 private:
  nv::Fcb* fcb_;
  std::uint8_t* buffer_;
};

}  // namespace nvtest

#endif
