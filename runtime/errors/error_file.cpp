// The error file: finding "norva.eer", checking its version, loading the auxiliary texts and
// reading message records. It is read through a private file control block that is never in
// the unit list.
#include <cstring>

#include "errors/errors_private.h"
#include "os/os.h"
#include "units/units.h"

namespace nv {

std::int32_t nv_error_file_state = kEerNotLookedUp;
std::int32_t nv_error_file_beside_program = 1;
#ifdef NV_INSTALL_DATADIR
const char* nv_error_file_share_dir = NV_INSTALL_DATADIR;
#else
const char* nv_error_file_share_dir = nullptr;
#endif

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

constexpr std::size_t kNoteSize = 4096;
constexpr char kNoteLead[] = "The error messages need the file norva.eer; it was looked for in ";
constexpr char kNoteJoin[] = ", ";
constexpr char kNoteCurrentDirectory[] = "the current directory";
constexpr char kNoteInstall[] =
    ". Install it by copying norva.eer (or NORVA.EER) into one of these directories.";

// The name in both letter cases: files copied from an older installation keep upper case.
constexpr const char* kErrorFileNames[] = {kErrorFileName, kErrorFileNameUpper};
constexpr std::size_t kNameLength = sizeof kErrorFileName - 1;
static_assert(sizeof kErrorFileName == sizeof kErrorFileNameUpper);

// Only a regular file is taken, and the open never blocks: a FIFO, a device or a directory of
// that name is passed over as if absent.
bool try_open(const char* name, std::size_t length) {
  private_fcb_prepare(g_record, name, length);
  Fcb* f = private_fcb();
  Handle h = os_open_regular_file(fcb_name(f));
  f->handle = h == kInvalidHandle ? kNoHandle : h;
  return f->handle != kNoHandle;
}

// Tries the file in dir (length n; 0: the current directory), in either letter case.
bool try_directory(const char* dir, std::size_t n) {
  char name[kPrivateNameRoom + 1];
  if (n + 1 + kNameLength > kPrivateNameRoom) return false;
  std::memcpy(name, dir, n);
  std::size_t len = n;
  if (len != 0 && name[len - 1] != '/') name[len++] = '/';
  for (const char* file : kErrorFileNames) {
    std::memcpy(name + len, file, kNameLength);
    name[len + kNameLength] = '\0';
    if (try_open(name, len + kNameLength)) return true;
  }
  return false;
}

// The directory of the running program, without its last '/'; 0 when it has none.
std::size_t program_directory(char* out, std::size_t size) {
  std::uint32_t n = os_module_file_name(out, static_cast<std::uint32_t>(size));
  if (n == 0 || n >= size) return 0;  // none, or cut short
  std::size_t len = n;
  while (len > 0 && out[len - 1] != '/') --len;
  if (len > 1) --len;  // keep "/" for a program in the root
  out[len] = '\0';
  return len;
}

// Every place searched, in order, each given to visit(dir, length) until it returns true: the
// current directory (length 0), the PATH entries, then the program's own directory and the
// installed share directory. True when a visit returned true.
template <typename Visit>
bool for_each_place(Visit visit) {
  if (visit("", 0)) return true;
  if (const char* path = nv_getenv("PATH")) {
    for (const char* p = path; *p != '\0';) {
      const char* end = p;
      while (*end != '\0' && *end != ':') ++end;
      std::size_t n = static_cast<std::size_t>(end - p);
      if (n != 0 && n <= kPathEntryLimit && visit(p, n)) return true;
      p = *end == ':' ? end + 1 : end;
    }
  }
  if (nv_error_file_beside_program != 0) {
    char dir[kModuleNameSize + 1];
    std::size_t n = program_directory(dir, sizeof dir);
    if (n != 0 && visit(dir, n)) return true;
  }
  if (const char* share = nv_error_file_share_dir) {
    std::size_t n = std::strlen(share);
    if (n != 0 && n <= kPathEntryLimit && visit(share, n)) return true;
  }
  return false;
}

// The header, then the auxiliary texts; the first failure makes the file incompatible.
void check_and_load() {
  if (!error_file_read(0) || std::memcmp(g_record, kErrorFileHeader, kErrorFileHeaderLength) != 0) {
    nv_error_file_state = kEerIncompatible;
    return;
  }
  for (std::int32_t record : kAuxOrder) {
    if (!error_file_read(record)) {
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

Fcb* private_fcb() {
  return reinterpret_cast<Fcb*>(g_private_block);
}

void private_fcb_prepare(std::uint8_t* buffer, const char* name, std::size_t length) {
  std::memset(g_private_block, 0, sizeof g_private_block);
  Fcb* f = private_fcb();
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

std::int32_t error_file_lookup() {
  init_aux();
  nv_curfcb = private_fcb();
  if (nv_error_file_state != kEerNotLookedUp) return nv_error_file_state;
  nv_error_file_state = kEerNotFound;
  if (for_each_place([](const char* dir, std::size_t n) { return try_directory(dir, n); })) {
    nv_error_file_state = kEerValid;
    check_and_load();
  }
  return nv_error_file_state;
}

bool error_file_read(std::int32_t k) {
  nv_curfcb = private_fcb();
  std::int32_t offset = kRecordSize * k;
  if (nv__lseek(offset, 0) != offset) return false;
  return nv_7_read() == kRecordSize;
}

const std::uint8_t* error_file_record() {
  return g_record;
}

void error_file_reset() {
  Fcb* f = private_fcb();
  if (f->handle != kNoHandle && f->buffer == g_record) {
    Fcb* saved = nv_curfcb;
    nv_curfcb = f;
    nv___close();
    f->handle = kNoHandle;
    nv_curfcb = saved;
  }
  nv_error_file_state = kEerNotLookedUp;
}

void error_file_note_missing() {
  static char note[kNoteSize];
  std::size_t used = 0;
  auto put = [&](const char* text, std::size_t n) {
    if (n > sizeof note - used) n = sizeof note - used;
    std::memcpy(note + used, text, n);
    used += n;
  };
  auto put_c = [&](const char* text) { put(text, std::strlen(text)); };
  put_c(kNoteLead);
  bool first = true;
  for_each_place([&](const char* dir, std::size_t n) {
    if (!first) put_c(kNoteJoin);
    first = false;
    if (n != 0) {
      put(dir, n);
      return false;
    }
    put_c(kNoteCurrentDirectory);
    char cwd[kNoteSize];
    std::uint32_t length = os_current_directory(sizeof cwd, cwd);
    if (length != 0 && length < sizeof cwd) {
      put_c(" (");
      put(cwd, length);
      put_c(")");
    }
    return false;
  });
  put_c(kNoteInstall);
  // The line end always gets out, even when the places fill the note.
  if (used == sizeof note) --used;
  note[used++] = '\n';
  std::uint32_t done = 0;
  os_write(os_std_handle(kStdErrorHandle), note, static_cast<std::uint32_t>(used), &done);
}

const char* aux_text(std::int32_t record) {
  init_aux();
  if (record < kFirstAuxRecord || record >= kErrorFileRecords) return "";
  return g_aux[record - kFirstAuxRecord];
}

}  // namespace nv
