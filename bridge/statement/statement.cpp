// The statement layer: each statement as the run-time's calls, in the order and with the
// status handling of a program's hand-made mapping.
#include "statement.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "encoder.h"
#include "format_cache.h"
#include "items.h"
#include "nv_status.h"
#include "nvrt.h"
#include "refusals.h"
#include "unit_number.h"

namespace nvbridge {
namespace {

// Compiled code's failures the run-time has no number of its own for: its generic text.
constexpr std::int32_t kErrorGeneric = 211;
constexpr std::int32_t kExitCodeError = 4;
// Passed to the ADVANCE= entries when the statement has SIZE= or EOR=.
constexpr std::int32_t kSizeOrEorGiven = 0x01;
constexpr char kEmpty[] = "";

// Brings a 64-bit length into the run-time's range: a negative one becomes 0 and 5000000000
// becomes 2147483647.
std::int32_t length32(std::int64_t n) {
  return n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

// Inlined at every optimisation level: the position records its caller's frame for the
// trace-back, which must be the frame of the routine that goes on to report.
[[gnu::always_inline]] inline void register_position(const Position& where) {
  nv_intrin_stat(where.line, where.file);
}

// Room for " at column <n>: <the encoder's reason>" and its NUL.
constexpr std::size_t kDetailRoom = 160;
constexpr char kAtColumn[] = " at column ";
constexpr char kReasonJoin[] = ": ";

// Where a refused format text goes wrong, its first character being column 1, and why.
void format_detail(const nvfmt::Encoded& e, char (&out)[kDetailRoom]) {
  std::size_t at = 0;
  auto put = [&](const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && at + 1 < sizeof out; ++i) out[at++] = s[i];
  };
  put(kAtColumn, sizeof kAtColumn - 1);
  char reversed[24];
  std::size_t n = 0;
  std::size_t column = e.position + 1;
  do {
    reversed[n++] = static_cast<char>('0' + column % 10);
    column /= 10;
  } while (column != 0);
  while (n > 0) put(&reversed[--n], 1);
  put(kReasonJoin, sizeof kReasonJoin - 1);
  put(e.error.data(), e.error.size());
  out[at] = '\0';
}

// IOMSG= with a detail after the message's text, cut to the variable's length.
void append_detail(char* iomsg, std::int64_t length, const char* detail) {
  std::int64_t end = length;
  while (end > 0 && iomsg[end - 1] == ' ') --end;
  if (end == 0) ++detail;  // no message text to follow: the detail starts the variable
  while (end < length && *detail != '\0') iomsg[end++] = *detail++;
}

// A failed statement's status against its specifiers: handled, or reported (no return).
__attribute__((noinline)) Outcome settle_failure(std::int32_t status, const Handlers& h,
                                                 const char* detail) {
  Outcome o = status == nv::kStatusEof   ? Outcome::kEnd
              : status == nv::kStatusEor ? Outcome::kEor
                                         : Outcome::kError;
  bool branch = (o == Outcome::kEnd && h.end) || (o == Outcome::kEor && h.eor) ||
                (o == Outcome::kError && h.err);
  if (!branch && h.iostat == nullptr) {
    if (detail != nullptr) {
      nv_ioerr_detail(status, detail);
    } else {
      nv_ioerr(status);
    }
  }
  if (h.iostat != nullptr) *h.iostat = status;
  if (h.iomsg != nullptr && h.iomsg_length > 0) {
    nv_iostat_msg_subroutine(&status, h.iomsg, length32(h.iomsg_length));
    if (detail != nullptr) append_detail(h.iomsg, length32(h.iomsg_length), detail);
  }
  return o;
}

// The statement's status against its specifiers: handled, or reported (no return). A detail
// follows the message text in the report and in IOMSG=. Success, every statement's common
// case, is settled inline.
[[gnu::always_inline]] inline Outcome settle(std::int32_t status, const Handlers& h,
                                             const char* detail = nullptr) {
  if (h.status != nullptr) *h.status = status;
  if (status == 0) {
    if (h.iostat != nullptr) *h.iostat = 0;  // whatever the compiled code stored before
    return Outcome::kOk;
  }
  return settle_failure(status, h, detail);
}

}  // namespace

// Gives the part after the last slash, so "src/io/main.f90" becomes "main.f90". The result points
// into path and lives only as long as it does; null stays null.
const char* source_name(const char* path) {
  if (path == nullptr) return nullptr;
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

const char* compiled_source_name(const char* path) {
  thread_local const char* last_path = nullptr;
  thread_local const char* last_name = nullptr;
  if (path != last_path) {
    last_name = source_name(path);
    last_path = path;
  }
  return last_name;
}

// ---- OPEN and CLOSE ------------------------------------------------------------------------
Outcome open(const Position& where, const OpenSpec& s, const Handlers& handlers) {
  register_position(where);
  std::int32_t recl = 0;
  if (s.has_recl) {
    // A length beyond 32 bits is no length the run-time has: it refuses it as it does 0.
    recl = s.recl > INT32_MAX || s.recl < INT32_MIN ? 0 : static_cast<std::int32_t>(s.recl);
  }
  std::int32_t status = nv_open(
      runtime_unit(s.unit), s.file.data, length32(s.file.length), s.status.data,
      length32(s.status.length), s.access.data, length32(s.access.length), s.form.data,
      length32(s.form.length), s.has_recl ? &recl : nullptr, s.blank.data, length32(s.blank.length),
      s.carriage.data, length32(s.carriage.length), s.position.data, length32(s.position.length),
      s.pad.data, length32(s.pad.length), s.delim.data, length32(s.delim.length), s.action.data,
      length32(s.action.length), nullptr);
  return settle(status, handlers);
}

Outcome close(const Position& where, std::int32_t unit, Text status, const Handlers& handlers) {
  register_position(where);
  return settle(nv_close(runtime_unit(unit), status.data, length32(status.length)), handlers);
}

// ---- REWIND, BACKSPACE, ENDFILE, FLUSH --------------------------------------------------
Outcome position_file(const Position& where, FilePositioning statement, std::int32_t unit,
                      const Handlers& handlers) {
  register_position(where);
  unit = runtime_unit(unit);
  std::int32_t status = 0;
  switch (statement) {
    case FilePositioning::kRewind:
      status = nv_rewind(unit);
      break;
    case FilePositioning::kBackspace:
      status = nv_backspace(unit);
      break;
    case FilePositioning::kEndfile:
      status = nv_endfile(unit);
      break;
    case FilePositioning::kFlush:
      status = nv_flush(unit);
      break;
  }
  return settle(status, handlers);
}

// ---- INQUIRE ---------------------------------------------------------------------------------
namespace {

// Room for every ACCESS= answer, blank-padded: the layer reads it to know whether NEXTREC= is
// defined.
constexpr std::int32_t kAccessRoom = 16;
// The blank after the word makes the comparison cover the end of the answer as well; without it a
// longer word with the same start would match.
constexpr char kDirect[] = "DIRECT ";

// An absent variable passes whatever its kind, because nothing will be stored in it.
bool known_kind(const Variable& v) {
  return !v.given() || v.kind == 1 || v.kind == 2 || v.kind == 4 || v.kind == 8;
}

// Converts an answer to the variable's own kind and copies it bytewise, so the address needs no
// particular alignment. Narrowing keeps the low bits: 300 stored in a kind 1 variable becomes 44.
// The default case writes eight bytes and depends on known_kind having turned away other kinds.
void store_integer(const Variable& v, std::int64_t value) {
  if (!v.given()) return;
  switch (v.kind) {
    case 1: {
      auto n = static_cast<std::int8_t>(value);
      std::memcpy(v.data, &n, sizeof n);
      break;
    }
    case 2: {
      auto n = static_cast<std::int16_t>(value);
      std::memcpy(v.data, &n, sizeof n);
      break;
    }
    case 4: {
      auto n = static_cast<std::int32_t>(value);
      std::memcpy(v.data, &n, sizeof n);
      break;
    }
    default:
      std::memcpy(v.data, &value, sizeof value);
      break;
  }
}

}  // namespace

Outcome inquire(const Position& where, const InquireSpec& s, const Handlers& handlers) {
  register_position(where);
  for (const Variable* v : {&s.exist, &s.opened, &s.number, &s.named, &s.recl, &s.nextrec}) {
    if (!known_kind(*v)) refuse(where, Refusal::kInquireKind);
  }
  std::int32_t exist = 0, opened = 0, number = 0, named = 0, recl = 0, nextrec = 0;
  char access[kAccessRoom];
  bool want_access = s.access.data != nullptr || s.nextrec.given();
  nv_inquire_t r{};
  r.exist = s.exist.given() ? &exist : nullptr;
  r.opened = s.opened.given() ? &opened : nullptr;
  r.number = s.number.given() ? &number : nullptr;
  r.named = s.named.given() ? &named : nullptr;
  r.recl = s.recl.given() ? &recl : nullptr;
  r.nextrec = s.nextrec.given() ? &nextrec : nullptr;
  auto put = [](char** data, std::int32_t* length, const TextVariable& v) {
    *data = v.data;
    *length = v.data != nullptr ? length32(v.length) : 0;
  };
  put(&r.name, &r.name_len, s.name);
  if (want_access) {
    r.access = access;
    r.access_len = kAccessRoom;
  }
  put(&r.sequential, &r.sequential_len, s.sequential);
  put(&r.direct, &r.direct_len, s.direct);
  put(&r.form, &r.form_len, s.form);
  put(&r.formatted, &r.formatted_len, s.formatted);
  put(&r.unformatted, &r.unformatted_len, s.unformatted);
  put(&r.blank, &r.blank_len, s.blank);
  put(&r.position, &r.position_len, s.position);
  put(&r.action, &r.action_len, s.action);
  put(&r.read, &r.read_len, s.read);
  put(&r.write, &r.write_len, s.write);
  put(&r.readwrite, &r.readwrite_len, s.readwrite);
  put(&r.delim, &r.delim_len, s.delim);
  put(&r.pad, &r.pad_len, s.pad);
  std::int32_t status = s.by_file ? nv_inquire_file(s.file.data, length32(s.file.length), &r)
                                  : nv_inquire_unit(runtime_unit(s.unit), &r);
  if (status == 0) {
    store_integer(s.exist, exist);
    store_integer(s.opened, opened);
    store_integer(s.number, number);
    store_integer(s.named, named);
    store_integer(s.recl, recl);
    if (want_access && std::memcmp(access, kDirect, sizeof kDirect - 1) == 0) {
      store_integer(s.nextrec, nextrec);
    }
    if (s.access.data != nullptr && s.access.length > 0) {
      std::size_t length = static_cast<std::size_t>(s.access.length);
      std::size_t n = length < sizeof access ? length : sizeof access;
      std::memcpy(s.access.data, access, n);
      std::memset(s.access.data + n, ' ', length - n);
    }
  }
  return settle(status, handlers);
}

// ---- READ, WRITE, PRINT --------------------------------------------------------------------
namespace {

void begin_unformatted(Transfer& t) {
  if (t.internal) refuse(t.where, Refusal::kUnformattedInternal);
  if (t.has_rec) {
    t.rec32 = t.rec > INT32_MAX || t.rec < INT32_MIN ? 0 : static_cast<std::int32_t>(t.rec);
  }
  const std::int32_t* rec = t.has_rec ? &t.rec32 : nullptr;
  if (t.direction == Direction::kRead) {
    nv_inunf(t.unit, rec);
  } else {
    nv_otunf(t.unit, rec);
  }
}

// The one walk over an array's elements in array element order: visit(p, n) gets each run of
// n elements that lie one after another (element bytes apart), or else each element alone,
// and returns false to end the walk.
template <typename Visit>
void walk(char* base, const Shape& shape, std::int64_t element, Visit visit) {
  std::int32_t rank = shape.rank < 0 ? 0 : shape.rank > kMaxRank ? kMaxRank : shape.rank;
  if (rank == 0) {
    (void)visit(base, 1);
    return;
  }
  for (std::int32_t d = 0; d < rank; ++d) {
    if (shape.extent[d] <= 0) return;
  }
  bool run = shape.byte_stride[0] == element;
  std::int64_t index[kMaxRank] = {};
  for (;;) {
    char* p = base;
    for (std::int32_t d = 1; d < rank; ++d) p += index[d] * shape.byte_stride[d];
    if (run) {
      if (!visit(p, shape.extent[0])) return;
    } else {
      for (std::int64_t i = 0; i < shape.extent[0]; ++i) {
        if (!visit(p + i * shape.byte_stride[0], 1)) return;
      }
    }
    std::int32_t d = 1;
    while (d < rank && ++index[d] == shape.extent[d]) index[d++] = 0;
    if (d >= rank) return;
  }
}

Shape shape_of(std::int32_t rank, const std::int64_t* extent, const std::int64_t* byte_stride) {
  Shape shape;
  shape.rank = rank < 0 ? 0 : rank > kMaxRank ? kMaxRank : rank;
  for (std::int32_t d = 0; d < shape.rank; ++d) {
    shape.extent[d] = extent[d];
    shape.byte_stride[d] = byte_stride[d];
  }
  return shape;
}

}  // namespace

// An internal file's records gathered from their places: where they go back after the
// statement, and the run itself after this header.
struct GatheredRecords {
  char* base;
  Shape shape;
  std::int64_t record_length;
  char* records() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// A character array as an internal file: its records one after another where they are, or
// gathered into one run for the statement. Out of line, as is return_records: every other
// statement's begin and end then saves fewer registers.
__attribute__((noinline)) void find_records(Transfer& t) {
  const Shape& shape = *t.internal_shape;
  t.internal_shape = nullptr;
  std::int64_t length = t.internal_record_length;
  std::int64_t count = 0;
  if (!contiguous_records(shape.rank, shape.extent, shape.byte_stride, length, &count) &&
      count > 0 && length > 0) {
    if (count > (INT64_MAX - static_cast<std::int64_t>(sizeof(GatheredRecords))) / length) {
      allocation_error(t.where);
    }
    auto* g = static_cast<GatheredRecords*>(
        std::malloc(sizeof(GatheredRecords) + static_cast<std::size_t>(count * length)));
    if (g == nullptr) allocation_error(t.where);
    g->base = t.internal_data;
    g->shape = shape;
    g->record_length = length;
    char* q = g->records();
    walk(t.internal_data, shape, length, [&](const char* p, std::int64_t n) {
      std::memcpy(q, p, static_cast<std::size_t>(n * length));
      q += n * length;
      return true;
    });
    t.gathered = g;
    t.internal_data = g->records();
  }
  t.internal_records = count;
}

// After the statement: an output statement's records back to their places, the run freed.
__attribute__((noinline)) void return_records(Transfer& t) {
  GatheredRecords* g = t.gathered;
  t.gathered = nullptr;
  if (t.direction == Direction::kWrite) {
    const char* q = g->records();
    walk(g->base, g->shape, g->record_length, [&](char* p, std::int64_t n) {
      std::memcpy(p, q, static_cast<std::size_t>(n * g->record_length));
      q += n * g->record_length;
      return true;
    });
  }
  t.internal_data = g->base;
  std::free(g);
}

}  // namespace

void begin(Transfer& t) {
  register_position(t.where);
  t.gathered = nullptr;
  t.unit = runtime_unit(t.unit);
  t.status = 0;
  t.items_stopped = false;
  if (t.unformatted) {
    begin_unformatted(t);
    return;
  }
  const std::uint8_t* fmt = nullptr;
  std::int32_t fmt_len = 0;
  t.format_held = nullptr;
  if (!t.list_directed) {
    // Held to the statement's end: the run-time reads the encoded form while it runs.
    t.format_held = hold_format(t.format.data, t.format.length);
    const nvfmt::Encoded& e = t.format_held->encoded;
    if (!e.ok) {
      // Nothing is begun: the end call reports the status without a unit.
      t.status = nv::kStatusBadFormatText;
      t.items_stopped = true;
      return;
    }
    fmt = nvfmt::data(e);
    fmt_len = nvfmt::size(e);
  }
  if (t.has_rec) {
    // A record number beyond 32 bits is none the run-time can reach: it refuses 0 as invalid.
    t.rec32 = t.rec > INT32_MAX || t.rec < INT32_MIN ? 0 : static_cast<std::int32_t>(t.rec);
  }
  const std::int32_t* rec = t.has_rec ? &t.rec32 : nullptr;
  if (t.internal) {
    if (t.internal_shape != nullptr) find_records(t);
    t.records32 = length32(t.internal_records);
    std::int32_t length = length32(t.internal_record_length);
    if (t.direction == Direction::kRead) {
      nv_dcode(0, fmt, fmt_len, &t.records32, t.internal_data, length);
    } else {
      nv_ncode(0, fmt, fmt_len, &t.records32, t.internal_data, length);
    }
  } else if (t.advance.given()) {
    std::int32_t flags = t.size != nullptr || t.handlers.eor ? kSizeOrEorGiven : 0;
    if (t.direction == Direction::kRead) {
      nv_intzfa(t.unit, flags, t.advance.data, length32(t.advance.length), fmt, fmt_len, rec, 0, 0);
    } else {
      nv_ontzfa(t.unit, flags, t.advance.data, length32(t.advance.length), fmt, fmt_len, rec, 0, 0);
    }
  } else if (t.direction == Direction::kRead) {
    nv_intzf(t.unit, fmt, fmt_len, rec, 0, 0);
  } else {
    nv_ontzf(t.unit, fmt, fmt_len, rec, 0, 0);
  }
}

// "a REAL(10) item": the item a refusal names.
void refuse_item(const Position& where, ItemType type, std::int32_t kind) {
  static constexpr const char* kNames[] = {"INTEGER", "REAL", "COMPLEX", "LOGICAL", "CHARACTER"};
  static char what[48];
  char digits[12];
  std::int32_t n = 0;
  auto v = static_cast<std::uint32_t>(kind);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t at = 0;
  auto put = [&](const char* s) {
    while (*s != '\0' && at + 1 < sizeof what) what[at++] = *s++;
  };
  put("a ");
  put(kNames[static_cast<int>(type)]);
  put("(");
  while (n > 0 && at + 1 < sizeof what) what[at++] = digits[--n];
  put(") item");
  what[at] = '\0';
  refuse_text(where, what);
}

namespace {

// Unlike storage_size it does not check the kind; a bad one is refused by the item call before the
// step is used.
std::int64_t element_size(ItemType type, std::int32_t kind, std::int64_t length) {
  if (type == ItemType::kCharacter) return length;
  return type == ItemType::kComplex ? 2 * std::int64_t{kind} : kind;
}

}  // namespace

// Transfers count adjacent elements. Once an item has failed, this and later calls do nothing, and
// end obtains the status for the whole statement.
void item(Transfer& t, ItemType type, std::int32_t kind, void* data, std::int64_t length,
          std::int64_t count) {
  if (t.items_stopped) return;
  if (t.unformatted) {
    if (unformatted_items(t, type, kind, data, length, count) != 0) t.items_stopped = true;
    return;
  }
  auto* p = static_cast<char*>(data);
  std::int64_t step = element_size(type, kind, length);
  while (count > 0) {
    // The run-time takes a 32-bit count, so a longer run is split and the pointer moved on by the
    // elements already done.
    std::int32_t n = count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
    std::int32_t s = t.direction == Direction::kRead
                         ? read_items(type, kind, p, length, n, t.where)
                         : write_items(type, kind, p, length, n, t.where);
    if (s != 0) {
      t.items_stopped = true;
      return;
    }
    count -= n;
    p += step * n;
  }
}

void array_items(Transfer& t, ItemType type, std::int32_t kind, char* data, std::int64_t length,
                 const Shape& shape) {
  if (shape.rank > kMaxRank) refuse(t.where, Refusal::kRankOver15);
  walk(data, shape, element_size(type, kind, length), [&](char* p, std::int64_t n) {
    item(t, type, kind, p, length, n);
    return !t.items_stopped;
  });
}

// Tells whether the records of an internal file lie end to end, and counts them. With 80-byte
// records and extents 3 and 2, strides of 80 and 240 qualify, as 240 is 3 times 80. If the answer
// is false, the caller can use gather_records and scatter_records.
bool contiguous_records(std::int32_t rank, const std::int64_t* extent,
                        const std::int64_t* byte_stride, std::int64_t record_length,
                        std::int64_t* count) {
  std::int64_t expected = 1;
  std::int64_t n = 1;
  bool together = true;
  for (std::int32_t d = 0; d < rank; ++d) {
    if (extent[d] <= 0) {
      *count = 0;
      // With no records there is nothing to gather, so an empty array counts as contiguous.
      return true;
    }
    // The stride of a dimension with one element is never stepped along, so it is ignored. The
    // loop goes on after a mismatch because the count must still be complete.
    if (extent[d] > 1 && byte_stride[d] != expected * record_length) together = false;
    expected *= extent[d];
    n *= extent[d];
  }
  *count = n;
  return together;
}

char* gather_records(const char* base, std::int32_t rank, const std::int64_t* extent,
                     const std::int64_t* byte_stride, std::int64_t record_length,
                     std::int64_t count) {
  if (count <= 0 || record_length <= 0 || count > INT64_MAX / record_length) return nullptr;
  auto* run = static_cast<char*>(std::malloc(static_cast<std::size_t>(count * record_length)));
  if (run == nullptr) return nullptr;
  char* q = run;
  walk(const_cast<char*>(base), shape_of(rank, extent, byte_stride), record_length,
       [&](const char* p, std::int64_t n) {
         std::memcpy(q, p, static_cast<std::size_t>(n * record_length));
         q += n * record_length;
         return true;
       });
  return run;
}

void scatter_records(char* base, std::int32_t rank, const std::int64_t* extent,
                     const std::int64_t* byte_stride, std::int64_t record_length, const char* run) {
  walk(base, shape_of(rank, extent, byte_stride), record_length, [&](char* p, std::int64_t n) {
    std::memcpy(p, run, static_cast<std::size_t>(n * record_length));
    run += n * record_length;
    return true;
  });
}

namespace {
Outcome end_with_format(Transfer& t, std::int32_t status);
}  // namespace

Outcome end(Transfer& t) {
  std::int32_t status;
  if (t.status != 0) {
    status = t.status;  // nothing was begun
  } else if (t.direction == Direction::kRead) {
    if (t.size != nullptr) {
      std::int32_t size = 0;
      status = nv_indnfa(&size);
      *t.size = size;
    } else {
      status = nv_indnf();
    }
  } else {
    status = nv_otdnf();
  }
  if (t.gathered != nullptr) return_records(t);
  // A list-directed statement that succeeded, the common case, has nothing more to settle.
  if (t.format_held == nullptr && status == 0) return settle(status, t.handlers);
  return end_with_format(t, status);
}

namespace {

// The end of a statement with a format or a failure: a refused format's detail, the format
// released, the status settled.
__attribute__((noinline)) Outcome end_with_format(Transfer& t, std::int32_t status) {
  char detail[kDetailRoom];
  const char* shown = nullptr;
  if (t.format_held != nullptr && !t.format_held->encoded.ok) {
    format_detail(t.format_held->encoded, detail);
    shown = detail;
  }
  // A name not in the group: the report names it.
  if (t.namelist && status == nv::kStatusNmlName) shown = nv_nml_detail();
  release_format(t.format_held);
  t.format_held = nullptr;
  return settle(status, t.handlers, shown);
}

}  // namespace

// ---- Ends, refusals, failures --------------------------------------------------------------
void end_of_program() {
  nv_clear_intrin_stat();
  // nv_stop1 brings buffered output to its files, so it comes before the exit; a failure there is
  // passed to nv_ioerr.
  nv_ioerr(nv_stop1(kEmpty, 0));
  nv_exitdos(0);
  __builtin_unreachable();
}

void exit_program(std::int32_t code) {
  nv_clear_intrin_stat();
  nv_ioerr(nv_stop1(kEmpty, 0));
  nv_exitdos(code);
  __builtin_unreachable();
}

// Ends the program with the given stop text, which may be null. ERROR STOP exits with 4 and plain
// STOP with 0, whatever the text says.
void stop(const char* code, std::int64_t length, bool error) {
  nv_clear_intrin_stat();
  nv_ioerr(nv_stop1(code != nullptr ? code : kEmpty, length32(length)));
  nv_exitdos(error ? kExitCodeError : 0);
  __builtin_unreachable();
}

std::int32_t decimal_text(std::int32_t value, char* out) {
  char reversed[kDecimalTextSize];
  std::int32_t n = 0;
  std::int32_t k = 0;
  auto v = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) out[k++] = '-';
  while (n > 0) out[k++] = reversed[--n];
  out[k] = '\0';
  return k;
}

void stop_numeric(std::int32_t code, bool error) {
  char digits[kDecimalTextSize];
  stop(digits, decimal_text(code, digits), error);
}

__attribute__((noinline)) void refuse_text(const Position& where, const char* what) {
  register_position(where);
  (void)nv_stop1(kEmpty, 0);  // buffered output reaches its files before the report
  nv_emit_message_string_c("Not supported by this run-time: ");
  nv_emit_message_string_c(what);
  nv_emit_message_string_c(".");
  if (where.line != 0) {
    char digits[kDecimalTextSize];
    (void)decimal_text(where.line, digits);
    nv_emit_message_string_c("\r\nError occurred at line ");
    nv_emit_message_string_c(digits);
    nv_emit_message_string_c(" of ");
    nv_emit_message_string_c(where.file != nullptr ? where.file : kEmpty);
  }
  nv_trace_back();
  nv_finish_message();
  nv_exitdos(kExitCodeError);
  __builtin_unreachable();
}

// The position goes to the run-time as arguments here and in the next two functions, so none of
// them registers it first.
__attribute__((noinline)) void subscript_error(const Position& where) {
  nv_refbnda(where.line, where.file);
}

__attribute__((noinline)) void substring_error(const Position& where) {
  nv_subbnda(where.line, where.file);
}

__attribute__((noinline)) void shape_error(const Position& where) {
  nv_shape_error(where.line, where.file);
}

__attribute__((noinline)) void allocation_error(const Position& where) {
  // nv_emit_error takes only a status, so the place must be registered beforehand.
  register_position(where);
  nv_emit_error(nv::kStatusNoStorage);
}

__attribute__((noinline)) void check_failed(const Position& where, std::int32_t error) {
  register_position(where);
  nv_emit_error(error);
}

__attribute__((noinline)) void other_failure(const Position& where) {
  register_position(where);
  nv_emit_error(kErrorGeneric);
}

}  // namespace nvbridge
