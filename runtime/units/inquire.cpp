// The INQUIRE statement, by unit and by file: what the unit table knows of a connection, and
// whether the file exists.
#include <cstring>
#include <string_view>

#include "units/units.h"

namespace nv {

namespace {

constexpr std::string_view kYes = "YES";
constexpr std::string_view kNo = "NO";
constexpr std::string_view kUnknown = "UNKNOWN";
constexpr std::string_view kUndefined = "UNDEFINED";

constexpr std::int32_t kTrue = 1;  // LOGICAL*4 as the run-time stores it
constexpr std::int32_t kFalse = 0;
constexpr std::int32_t kNoUnit = -1;      // NUMBER= of a file no unit is connected to
constexpr std::int32_t kReclNone = -1;    // RECL= without a connection
constexpr std::int32_t kReclStream = -2;  // RECL= of an unformatted sequential byte stream

// Unformatted sequential files begin with their marker byte; the data follows it.
constexpr std::int32_t kUnformattedDataStart = 1;

// RECL= of a formatted sequential unit that OPEN gave none: the longest record a 32-bit
// length names, its CR LF within that range.
constexpr std::int32_t kLongestSequentialRecord = INT32_MAX - 2;

// The Ctrl-Z bytes after a text position are read in steps of this many.
constexpr std::uint32_t kCtrlZProbe = 256;

struct Answers {
  bool exist = false;
  bool opened = false;
  bool named = false;
  std::int32_t number = kNoUnit;
  std::int32_t recl = kReclNone;
  bool nextrec_defined = false;
  std::int32_t nextrec = 0;
  std::string_view name;
  std::string_view access = kUndefined;
  std::string_view sequential = kUnknown;
  std::string_view direct = kUnknown;
  std::string_view form = kUndefined;
  std::string_view formatted = kUnknown;
  std::string_view unformatted = kUnknown;
  std::string_view blank = kUndefined;
  std::string_view position = kUndefined;
  std::string_view action = kUndefined;
  std::string_view read = kUnknown;
  std::string_view write = kUnknown;
  std::string_view readwrite = kUnknown;
  std::string_view delim = kUndefined;
  std::string_view pad = kYes;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The name as OPEN stores it: without surrounding white space and trailing NULs.
std::string_view trimmed(const char* text, std::int32_t length) {
  if (text == nullptr || length <= 0) return {};
  const char* first = text;
  const char* last = text + length;
  while (first < last && is_space(*first)) ++first;
  while (last > first && (is_space(last[-1]) || last[-1] == '\0')) --last;
  return {first, static_cast<std::size_t>(last - first)};
}

std::string_view yes_no(bool yes) {
  return yes ? kYes : kNo;
}

// Whether the file holds only Ctrl-Z bytes from at to size: the end of its text, as APPEND
// places a unit (a unit that cannot read its file cannot tell, and says no).
bool only_ctrl_z_after(const Fcb* f, std::int64_t at, std::int64_t size) {
  if (os_set_file_pointer(f->handle, at, kFileBegin) < 0) return false;
  std::uint8_t probe[kCtrlZProbe];
  while (at < size) {
    std::uint32_t got = 0;
    if (!os_read(f->handle, probe, kCtrlZProbe, &got) || got == 0) return false;
    for (std::uint32_t i = 0; i < got && at < size; ++i, ++at) {
      if (probe[i] != kCtrlZ) return false;
    }
  }
  return true;
}

// POSITION= of a sequential disk file: at the data's start, at its end, or between. A text
// file's trailing Ctrl-Z bytes are no data: a unit before them is at the end.
std::string_view position_of(const Fcb* f) {
  if (f->device_flags != 0) return "ASIS";
  std::int64_t at = f->buffer_base + f->buffer_pos;
  std::int64_t start = f->unformatted_flag != 0 ? kUnformattedDataStart : 0;
  std::int64_t size = nv__lsize();
  std::int64_t window_end = f->buffer_base + f->buffer_end;
  if (window_end > size) size = window_end;
  if (at <= start) return "REWIND";
  if (at >= size) return "APPEND";
  // The window holds text only: the Ctrl-Z bytes, if any, lie beyond it.
  bool text = f->unformatted_flag == 0 && (f->form_flags & kFormFormatted) != 0;
  if (text && at >= window_end && only_ctrl_z_after(f, at, size)) return "APPEND";
  return "ASIS";
}

// The answers of a connected unit; its fcb is the current one.
void describe(const Fcb* f, Answers* a) {
  a->opened = true;
  a->exist = true;
  a->named = f->name_length != 0 && f->scratch_flag == 0;
  // A device's colon was cut by a NUL that name_length still counts.
  if (a->named) a->name = {fcb_name(f), strnlen(fcb_name(f), f->name_length)};
  bool device = f->device_flags != 0;
  bool direct = f->direct_flag != 0;
  a->access = direct ? "DIRECT" : "SEQUENTIAL";
  // The other access or form: a device has neither; a disk file may, if opened so.
  std::string_view other = device ? kNo : kUnknown;
  a->sequential = direct ? other : kYes;
  a->direct = direct ? kYes : other;
  bool formatted = f->unformatted_flag == 0 && (f->form_flags & kFormFormatted) != 0;
  bool unformatted = f->unformatted_flag != 0 || f->transparent_flag != 0;
  a->form = formatted ? "FORMATTED" : "UNFORMATTED";
  a->formatted = formatted ? kYes : other;
  a->unformatted = unformatted ? kYes : other;
  if (formatted) {
    a->blank = f->blank_zero_flag != 0 ? "ZERO" : "NULL";
    a->delim = (f->form_flags & kFormDelimApostrophe) != 0 ? "APOSTROPHE"
               : (f->form_flags & kFormDelimQuote) != 0    ? "QUOTE"
                                                           : "NONE";
    a->pad = (f->form_flags & kFormPadNo) != 0 ? kNo : kYes;
  }
  if (direct) {
    a->recl = f->record_length;
    if (f->transparent_flag == 0) {
      a->nextrec_defined = true;
      a->nextrec = add32(f->record_number, 1);
    } else if (f->byte_position < INT32_MAX) {
      // A transparent unit's next byte; one past the 32-bit NEXTREC= is left undefined.
      a->nextrec_defined = true;
      a->nextrec = static_cast<std::int32_t>(f->byte_position + 1);
    }
  } else if (formatted) {
    a->recl = f->recl_given != 0 ? f->line_width : kLongestSequentialRecord;
    a->position = position_of(f);
  } else {
    a->recl = kReclStream;
    a->position = position_of(f);
  }
  bool reads = true;
  bool writes = true;
  if (nv_is_console_unit(f)) {
    reads = f->unit == static_cast<std::int16_t>(kUnitStdin);
    writes = !reads;
  } else if ((f->action_flags & (kActionRead | kActionWrite)) != 0) {
    reads = (f->action_flags & kActionRead) != 0;
    writes = (f->action_flags & kActionWrite) != 0;
  }
  a->action = reads && writes ? "READWRITE" : reads ? "READ" : "WRITE";
  a->read = yes_no(reads);
  a->write = yes_no(writes);
  a->readwrite = yes_no(reads && writes);
}

void put_text(char* to, std::int32_t length, std::string_view text) {
  if (to == nullptr || length <= 0) return;
  std::size_t room = static_cast<std::size_t>(length);
  std::size_t n = text.size() < room ? text.size() : room;
  if (n != 0) std::memmove(to, text.data(), n);
  std::memset(to + n, ' ', room - n);
}

void put_number(std::int32_t* to, std::int32_t value) {
  if (to != nullptr) *to = value;
}

void put_logical(std::int32_t* to, bool value) {
  if (to != nullptr) *to = value ? kTrue : kFalse;
}

void store(const nv_inquire_t* r, const Answers& a) {
  if (r == nullptr) return;
  put_logical(r->exist, a.exist);
  put_logical(r->opened, a.opened);
  put_number(r->number, a.number);
  put_logical(r->named, a.named);
  put_text(r->name, r->name_len, a.name);
  put_text(r->access, r->access_len, a.access);
  put_text(r->sequential, r->sequential_len, a.sequential);
  put_text(r->direct, r->direct_len, a.direct);
  put_text(r->form, r->form_len, a.form);
  put_text(r->formatted, r->formatted_len, a.formatted);
  put_text(r->unformatted, r->unformatted_len, a.unformatted);
  put_number(r->recl, a.recl);
  // Without direct access the next record is undefined: the variable keeps its value.
  if (a.nextrec_defined) put_number(r->nextrec, a.nextrec);
  put_text(r->blank, r->blank_len, a.blank);
  put_text(r->position, r->position_len, a.position);
  put_text(r->action, r->action_len, a.action);
  put_text(r->read, r->read_len, a.read);
  put_text(r->write, r->write_len, a.write);
  put_text(r->readwrite, r->readwrite_len, a.readwrite);
  put_text(r->delim, r->delim_len, a.delim);
  put_text(r->pad, r->pad_len, a.pad);
}

// Whether the file system has a file of that name; a name holding a NUL names none.
bool file_exists(std::string_view name) {
  if (name.empty() || std::memchr(name.data(), '\0', name.size()) != nullptr) return false;
  char* path = static_cast<char*>(nv_malloc(static_cast<std::uint32_t>(name.size() + 1)));
  if (path == nullptr) {
    nv_set_iostat(kStatusNoMemory);
    return false;
  }
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';
  bool exists = os_path_type(path) != kFileTypeUnknown;
  nv_free(path);
  return exists;
}

}  // namespace

}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_inquire_unit(std::int32_t unit, const nv_inquire_t* results) {
  nv_set_iostat(nv_check_for_io());
  Answers a;
  bool valid = true;
  if (nv_iostat == 0) {
    // A number no unit can have is asked about, not refused: that unit does not exist.
    nv_unit_check(unit);
    if (nv_iostat == kStatusBadUnit) {
      nv_iostat = 0;
      valid = false;
    }
  }
  if (valid) {
    nv_fndunit(unit);
    nv_ensure_tty(unit);
    a.exist = true;
    if (nv_iostat == 0 && nv_curfcb != nullptr) {
      describe(nv_curfcb, &a);
      a.number = unit;
    }
  }
  if (nv_iostat == 0) store(results, a);
  nv_release_fcb();
  return nv_iostat;
}

std::int32_t nv_inquire_file(const char* file, std::int32_t file_len, const nv_inquire_t* results) {
  nv_set_iostat(nv_check_for_io());
  Answers a;
  std::string_view name = trimmed(file, file_len);
  if (nv_iostat == 0 && !name.empty()) {
    NameDesc wanted = {name.data(), static_cast<std::int32_t>(name.size())};
    if (Fcb* f = nv_fndname(&wanted)) {
      describe(f, &a);
      a.number = f->unit;
    }
    a.exist = file_exists(name) || a.opened;
    // The file's name is the one asked about, connected or not.
    a.named = true;
    a.name = name;
  }
  if (nv_iostat == 0) store(results, a);
  nv_release_fcb();
  return nv_iostat;
}

}  // extern "C"
