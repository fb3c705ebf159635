// Scratch files: "<dir>/TMPssmmm.$$$" in the TMP, TEMP or current directory, the digits
// from the clock, retried while the name is taken.
#include <cstring>

#include "units/units.h"

namespace nv {

std::int32_t nv_findtemppath(char* area) {
  std::uint32_t len = os_getenv("tmp", area, kTempPathSize);
  if (len == 0) len = os_getenv("temp", area, kTempPathSize);
  if (len == 0) len = os_current_directory(kTempPathSize, area);
  // A directory that does not fit was not delivered: there is none to use.
  if (len >= static_cast<std::uint32_t>(kTempPathSize)) {
    area[0] = '\0';
    return 0;
  }
  return static_cast<std::int32_t>(len);
}

Handle nv_maketempfile(const char* directory) {
  std::size_t dir_len = std::strlen(directory);
  // The directory, the template and the NUL must fit in the path area.
  if (dir_len + kScratchTemplateLength + 1 > static_cast<std::size_t>(kTempPathSize)) {
    return kInvalidHandle;
  }
  char path[kTempPathSize];
  std::memcpy(path, directory, dir_len);
  std::memcpy(path + dir_len, kScratchTemplate, kScratchTemplateLength + 1);
  char* digits = path + dir_len + kScratchDigitsAt;
  const std::int32_t path_len = static_cast<std::int32_t>(dir_len) + kScratchTemplateLength;
  Handle h = kInvalidHandle;
  for (int attempt = 0; attempt < kScratchTries && h == kInvalidHandle; ++attempt) {
    std::int32_t s, ms;
    os_system_time(&s, &ms);
    digits[0] = static_cast<char>('0' + s / 10);
    digits[1] = static_cast<char>('0' + s % 10);
    digits[2] = static_cast<char>('0' + ms / 100);
    digits[3] = static_cast<char>('0' + ms / 10 % 10);
    digits[4] = static_cast<char>('0' + ms % 10);
    nv_set_name(NameDesc{path, path_len});  // may move the fcb
    if (nv_iostat != 0) break;              // the name could not be stored
    std::uint32_t error = 0;
    h = os_create_file(fcb_name(nv_curfcb), kGenericRead | kGenericWrite, kShareRead, kCreateNew,
                       kAttributeTemporary, &error);
    // The next name comes from the clock: when this one is taken, let the clock move on,
    // or every attempt falls in the same millisecond and gets the same name.
    if (h == kInvalidHandle && error == kErrorFileExists) os_wait_for_clock(s, ms);
  }
  return h;
}

void nv_create_scratch_file(std::int32_t ignored) {
  (void)ignored;
  char dir[kTempPathSize];
  Handle h = kInvalidHandle;
  if (nv_findtemppath(dir) != 0) h = nv_maketempfile(dir);
  if (h == kInvalidHandle) {
    nv_set_iostat(kStatusCannotOpen);
    nv_curfcb->handle = kNoHandle;
    return;
  }
  nv_curfcb->handle = h;
}

}  // namespace nv
