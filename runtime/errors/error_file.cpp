// The error file: finding "norva.eer", checking its version, loading the auxiliary texts and
// reading message records. It is read through a private file control block that is never in
// the unit list.
#include <cstring>

#include "errors/errors.h"
#include "os/os.h"
#include "units/units.h"

namespace nv {

std::int32_t nv_error_file_state = kEerNotLookedUp;

namespace {

alignas(Fcb) std::uint8_t g_private_block[sizeof(Fcb) + kPrivateNameRoom + kFcbNameSpare];
std::uint8_t g_record[kRecordSize];

// One buffer per auxiliary record; each holds at most aux_limit characters and the NUL.
constexpr std::int32_t kAuxRecords = kErrorFileRecords - kFirstAuxRecord;
char g_aux[kAuxRecords][64] = {};
bool g_aux_initialised = false;

// The order in which the auxiliary records are read.
constexpr std::int32_t kAuxOrder[] = {kAuxFirstRoutine, kAuxAtLine,           kAuxCalledFrom,
                                      kAuxPosition,     kAuxUnused261,        kAuxBeforeReferences,
                                      kAuxOf,           kAuxAfterReferences0, kAuxAfterReferences1,
                                      kAuxNear,         kAuxEscape13};

constexpr char kDefaultOf[] = " of ";

void init_aux() {
  if (g_aux_initialised) return;
  g_aux_initialised = true;
  std::memcpy(g_aux[kAuxOf - kFirstAuxRecord], kDefaultOf, sizeof kDefaultOf);
}

bool try_open(const char* name, std::size_t length) {
  nv_private_fcb_prepare(g_record, name, length);
  return nv_7_open(0) == 0;
}

// The PATH entries in order: entry + "norva.eer" when it ends with '/', else entry + "/norva.eer".
bool search_path() {
  const char* path = nv_getenv("PATH");
  if (path == nullptr) return false;
  constexpr std::size_t kNameLength = sizeof kErrorFileName - 1;
  char name[kPathEntryLimit + 1 + kNameLength + 1];
  const char* p = path;
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && *end != ':') ++end;
    std::size_t n = static_cast<std::size_t>(end - p);
    if (n != 0 && n <= kPathEntryLimit) {
      std::memcpy(name, p, n);
      std::size_t len = n;
      if (name[len - 1] != '/') name[len++] = '/';
      std::memcpy(name + len, kErrorFileName, kNameLength);
      len += kNameLength;
      name[len] = '\0';
      if (try_open(name, len)) return true;
    }
    p = *end == ':' ? end + 1 : end;
  }
  return false;
}

// The header, then the auxiliary texts; the first failure makes the file incompatible.
void check_and_load() {
  if (!nv_error_file_read(0) ||
      std::memcmp(g_record, kErrorFileHeader, kErrorFileHeaderLength) != 0) {
    nv_error_file_state = kEerIncompatible;
    return;
  }
  for (std::int32_t record : kAuxOrder) {
    if (!nv_error_file_read(record)) {
      nv_error_file_state = kEerIncompatible;
      return;
    }
    std::size_t limit = static_cast<std::size_t>(aux_limit(record));
    char* text = g_aux[record - kFirstAuxRecord];
    std::size_t n = 0;
    while (n < limit && g_record[n] != 0) {
      text[n] = static_cast<char>(g_record[n]);
      ++n;
    }
    text[n] = '\0';
  }
}

}  // namespace

Fcb* nv_private_fcb() {
  return reinterpret_cast<Fcb*>(g_private_block);
}

void nv_private_fcb_prepare(std::uint8_t* buffer, const char* name, std::size_t length) {
  std::memset(g_private_block, 0, sizeof g_private_block);
  Fcb* f = nv_private_fcb();
  f->mode = kModePrivate;
  f->buffer = buffer;
  f->buffer_size = kRecordSize;
  f->fcb_size = sizeof g_private_block;
  if (length > kPrivateNameRoom) length = kPrivateNameRoom;
  std::memcpy(fcb_name(f), name, length);
  fcb_name(f)[length] = '\0';
  f->name_length = static_cast<std::uint16_t>(length);
  nv_curfcb = f;
}

std::int32_t nv_error_file_lookup() {
  init_aux();
  nv_curfcb = nv_private_fcb();
  if (nv_error_file_state != kEerNotLookedUp) return nv_error_file_state;
  bool opened = try_open(kErrorFileName, sizeof kErrorFileName - 1);
  if (!opened) {
    nv_error_file_state = kEerNotFound;
    opened = search_path();
  }
  if (opened) {
    nv_error_file_state = kEerValid;
    check_and_load();
  }
  return nv_error_file_state;
}

bool nv_error_file_read(std::int32_t k) {
  nv_curfcb = nv_private_fcb();
  std::int32_t offset = kRecordSize * k;
  if (nv__lseek(offset, 0) != offset) return false;
  return nv_7_read() == kRecordSize;
}

const std::uint8_t* nv_error_file_record() {
  return g_record;
}

void nv_error_file_reset() {
  Fcb* f = nv_private_fcb();
  if (f->handle != kNoHandle && f->buffer == g_record) {
    Fcb* saved = nv_curfcb;
    nv_curfcb = f;
    nv___close();
    f->handle = kNoHandle;
    nv_curfcb = saved;
  }
  nv_error_file_state = kEerNotLookedUp;
}

const char* nv_aux_text(std::int32_t record) {
  init_aux();
  if (record < kFirstAuxRecord || record >= kErrorFileRecords) return "";
  return g_aux[record - kFirstAuxRecord];
}

}  // namespace nv
