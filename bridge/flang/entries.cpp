// The entry points flang 19's compiled code calls for its I/O, start, stop and run-time
// failures, each translated into the statement layer. A statement is a cookie: Begin... makes
// it, Set... and EnableHandlers fill it, items go to the run-time once it is begun, and the
// end gives the status the compiled code stores and branches on. Entries of statements the
// run-time has no counterpart for are defined too, so that using one gives a report naming it
// and its line rather than flang's own I/O.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "crash.h"
#include "descriptor.h"
#include "intrinsics.h"
#include "items.h"
#include "kept_texts.h"
#include "namelist_entries.h"
#include "names.h"
#include "nvrt.h"
#include "process.h"
#include "refusals.h"
#include "statement.h"

// The helpers stay inside the bridge's namespace: the trace-back leaves its routines out.
namespace nvbridge::fl {
namespace {

enum class Kind : std::uint8_t { kTransfer, kOpen, kClose, kPosition, kInquire };

struct Statement {
  Kind kind = Kind::kTransfer;
  bool begun = false;     // the run-time's begin call is made (transfers)
  bool finished = false;  // the run-time's end call is made; result holds the status
  std::int32_t result = 0;
  std::int32_t iostat = 0;  // IOSTAT=: the compiled code stores the result itself
  std::int64_t size = 0;    // SIZE=
  Transfer t;               // transfers: the description; every kind: position, handlers
  int slot = 0;             // its place in the pool: that of its shape and inquiry too
  Text close_status;
  FilePositioning positioning = FilePositioning::kRewind;
  bool inquired = false;  // an Inquire call has run it
  KeptTexts kept;         // the character specifiers' copies
};

// A statement's items may call functions that make statements of their own.
constexpr int kMaxDepth = 8;
alignas(Statement) unsigned char pool_storage[kMaxDepth][sizeof(Statement)];
int depth = 0;
// Beside the pool, not in each statement, so that making one clears only what every kind uses:
// an internal file's shape until the begin; OPEN's specifiers (and the unit of CLOSE and the
// positioning statements); INQUIRE's unit or file. flang's code reads each result as soon as
// its Inquire call returns, so each call runs the inquiry for its own variable.
Shape shape_pool[kMaxDepth];
OpenSpec open_pool[kMaxDepth];
InquireSpec inquiry_pool[kMaxDepth];

OpenSpec& open_of(Statement* s) {
  return open_pool[s->slot];
}

InquireSpec& inquiry(Statement* s) {
  return inquiry_pool[s->slot];
}

Statement* at(void* cookie) {
  return static_cast<Statement*>(cookie);
}

Position where(const char* file, int line) {
  return Position{line, compiled_source_name(file)};
}

Statement* make(Kind kind, const char* file, int line) {
  Position p = where(file, line);
  if (depth == kMaxDepth) refuse(p, Refusal::kNestedTooDeep);
  auto* s = new (pool_storage[depth]) Statement;
  s->slot = depth++;
  s->kind = kind;
  if (kind == Kind::kInquire) inquiry_pool[s->slot] = InquireSpec{};
  if (kind == Kind::kOpen || kind == Kind::kClose || kind == Kind::kPosition) {
    open_pool[s->slot] = OpenSpec{};
  }
  s->t.where = p;
  s->t.handlers.status = &s->result;
  return s;
}

Statement* make_transfer(Direction direction, std::int32_t unit, const char* format,
                         std::size_t format_length, const void* format_descriptor, const char* file,
                         int line) {
  Statement* s = make(Kind::kTransfer, file, line);
  if (format_descriptor != nullptr) refuse(s->t.where, Refusal::kFormatArray);
  s->t.direction = direction;
  s->t.unit = unit;
  if (format != nullptr) {
    s->t.list_directed = false;
    s->t.format = Text{format, static_cast<std::int64_t>(format_length)};
  }
  return s;
}

Statement* make_internal(Direction direction, const char* data, std::size_t length,
                         std::int64_t records, const char* format, std::size_t format_length,
                         const void* format_descriptor, const char* file, int line) {
  Statement* s = make_transfer(direction, 0, format, format_length, format_descriptor, file, line);
  s->t.internal = true;
  s->t.internal_data = const_cast<char*>(data);  // read, never written, by an input statement
  s->t.internal_record_length = static_cast<std::int64_t>(length);
  s->t.internal_records = records;
  return s;
}

// A character array's shape as the layer walks it, from flang's descriptor.
Shape shape_of(const Descriptor& d) {
  Shape shape;
  shape.rank = d.rank > kMaxRank ? kMaxRank : d.rank;
  for (int i = 0; i < shape.rank; ++i) {
    shape.extent[i] = d.dim[i].extent;
    shape.byte_stride[i] = d.dim[i].byte_stride;
  }
  return shape;
}

Statement* make_internal_array(Direction direction, const Descriptor& d, const char* format,
                               std::size_t format_length, const void* format_descriptor,
                               const char* file, int line) {
  if (d.type != kTypeChar) refuse(where(file, line), Refusal::kWideInternalFile);
  Statement* s = make_internal(direction, static_cast<char*>(d.base_addr), d.elem_len, 1, format,
                               format_length, format_descriptor, file, line);
  shape_pool[s->slot] = shape_of(d);
  s->t.internal_shape = &shape_pool[s->slot];
  return s;
}

// The run-time's begin call waits for the specifiers that follow Begin...: it is made by the
// first item, or by the end of a statement with none.
[[gnu::always_inline]] inline Transfer& begun(Statement* s) {
  if (!s->begun) {
    s->begun = true;
    begin(s->t);
  }
  return s->t;
}

void finish(Statement* s) {
  if (s->finished) return;
  s->finished = true;
  switch (s->kind) {
    case Kind::kTransfer:
      begun(s);
      (void)end(s->t);
      break;
    case Kind::kOpen:
      (void)open(s->t.where, open_of(s), s->t.handlers);
      break;
    case Kind::kClose:
      (void)close(s->t.where, open_of(s).unit, s->close_status, s->t.handlers);
      break;
    case Kind::kPosition:
      (void)position_file(s->t.where, s->positioning, open_of(s).unit, s->t.handlers);
      break;
    case Kind::kInquire:
      // No result asked for: the statement still checks its unit or file for the status.
      if (!s->inquired) (void)inquire(s->t.where, inquiry(s), s->t.handlers);
      break;
  }
}

Statement* make_positioning(FilePositioning statement, int unit, const char* file, int line) {
  Statement* s = make(Kind::kPosition, file, line);
  s->positioning = statement;
  open_of(s).unit = unit;
  return s;
}

// flang names an INQUIRE specifier by a number made of its keyword's letters, read as digits
// of base 26 after a leading 1 (wrapping round beyond 64 bits).
constexpr std::uint64_t keyword_hash(const char* keyword) {
  constexpr std::uint64_t kBase = 26;
  std::uint64_t hash = 1;
  for (; *keyword != '\0'; ++keyword)
    hash = hash * kBase + static_cast<std::uint64_t>(*keyword - 'A');
  return hash;
}
// As flang 19 emits them.
static_assert(keyword_hash("EXIST") == 14119423);
static_assert(keyword_hash("PAD") == 27719);
static_assert(keyword_hash("CARRIAGECONTROL") == 184191210956870627);

struct ValueKeyword {
  const char* keyword;
  Variable InquireSpec::*field;
};
constexpr ValueKeyword kValueKeywords[] = {
    {"EXIST", &InquireSpec::exist}, {"OPENED", &InquireSpec::opened},
    {"NAMED", &InquireSpec::named}, {"NUMBER", &InquireSpec::number},
    {"RECL", &InquireSpec::recl},   {"NEXTREC", &InquireSpec::nextrec},
};

struct TextKeyword {
  const char* keyword;
  TextVariable InquireSpec::*field;
};
constexpr TextKeyword kTextKeywords[] = {
    {"NAME", &InquireSpec::name},
    {"ACCESS", &InquireSpec::access},
    {"SEQUENTIAL", &InquireSpec::sequential},
    {"DIRECT", &InquireSpec::direct},
    {"FORM", &InquireSpec::form},
    {"FORMATTED", &InquireSpec::formatted},
    {"UNFORMATTED", &InquireSpec::unformatted},
    {"BLANK", &InquireSpec::blank},
    {"POSITION", &InquireSpec::position},
    {"ACTION", &InquireSpec::action},
    {"READ", &InquireSpec::read},
    {"WRITE", &InquireSpec::write},
    {"READWRITE", &InquireSpec::readwrite},
    {"DELIM", &InquireSpec::delim},
    {"PAD", &InquireSpec::pad},
};

// Specifiers the run-time does not answer, with the report naming each.
struct RefusedKeyword {
  const char* keyword;
  Refusal refusal;
};
constexpr RefusedKeyword kRefusedKeywords[] = {
    {"POS", Refusal::kInquirePos},
    {"SIZE", Refusal::kInquireSize},
    {"ID", Refusal::kInquireId},
    {"PENDING", Refusal::kInquirePending},
    {"ASYNCHRONOUS", Refusal::kInquireAsynchronous},
    {"DECIMAL", Refusal::kInquireDecimal},
    {"ENCODING", Refusal::kInquireEncoding},
    {"ROUND", Refusal::kInquireRound},
    {"SIGN", Refusal::kInquireSign},
    {"STREAM", Refusal::kInquireStream},
    {"CONVERT", Refusal::kInquireConvert},
    {"CARRIAGECONTROL", Refusal::kInquireCarriage},
};

[[noreturn]] void refuse_keyword(const Statement* s, std::uint64_t hash) {
  for (const RefusedKeyword& k : kRefusedKeywords) {
    if (keyword_hash(k.keyword) == hash) refuse(s->t.where, k.refusal);
  }
  refuse(s->t.where, Refusal::kInquireOther);
}

Statement* inquiry_of(void* cookie) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kInquire) refuse(s->t.where, Refusal::kInquireOutside);
  return s;
}

// The inquiry for one variable; false when the statement failed, as flang's code then skips
// the rest of its specifiers.
template <typename Field, typename Value>
bool inquire_one(Statement* s, Field InquireSpec::*field, Value v) {
  InquireSpec one = inquiry(s);
  one.*field = v;
  s->inquired = true;
  return inquire(s->t.where, one, s->t.handlers) == Outcome::kOk;
}

bool inquire_value(void* cookie, std::uint64_t hash, void* data, std::int32_t kind) {
  Statement* s = inquiry_of(cookie);
  for (const ValueKeyword& k : kValueKeywords) {
    if (keyword_hash(k.keyword) == hash) return inquire_one(s, k.field, Variable{data, kind});
  }
  refuse_keyword(s, hash);
}

// A character specifier, copied: flang may free its temporary once the call returns.
Text kept_text(Statement* s, const char* p, std::size_t n) {
  Text copy;
  if (!keep(s->kept, p, n, &copy)) allocation_error(s->t.where);
  return copy;
}

// A specifier of OPEN, or refused where the statement is another.
bool open_specifier(void* cookie, Text OpenSpec::*field, const char* p, std::size_t n,
                    Refusal what) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kOpen) refuse(s->t.where, what);
  open_of(s).*field = kept_text(s, p, n);
  return true;
}

[[noreturn]] void refuse_at(void* cookie, Refusal what) {
  refuse(at(cookie)->t.where, what);
}

// An item described by a descriptor: its type and kind as the run-time's item calls know them.
bool item_type(const Descriptor& d, ItemType* type, std::int32_t* kind, const Position& p) {
  auto len = static_cast<std::int32_t>(d.elem_len);
  switch (d.type) {
    case kTypeFloat:
    case kTypeDouble:
      *type = ItemType::kReal;
      *kind = len;
      return true;
    case kTypeFloatComplex:
    case kTypeDoubleComplex:
      *type = ItemType::kComplex;
      *kind = len / 2;
      return true;
    case kTypeBool:
    case kTypeLogical2:
    case kTypeLogical4:
    case kTypeLogical8:
      *type = ItemType::kLogical;
      *kind = len;
      return true;
    case kTypeChar:
      *type = ItemType::kCharacter;
      *kind = 1;
      return true;
    case kTypeChar16:
    case kTypeChar32:
      refuse(p, Refusal::kWideCharacters);
    case kTypeStruct:
      refuse(p, Refusal::kDerivedType);
    case kTypeInt128:
    case kTypeIntLeast128:
    case kTypeIntFast128:
      refuse_item(p, ItemType::kInteger, len);
    default:
      if (d.type >= kTypeSignedChar && d.type <= kTypeIntptr) {
        *type = ItemType::kInteger;
        *kind = len;
        return true;
      }
  }
  // REAL(2), REAL(3), REAL(10), REAL(16) and their complex forms, by their kinds.
  static constexpr std::int8_t kFirstReal = 25;
  static constexpr std::int32_t kRealKinds[] = {2, 3, 4, 8, 10, 10, 16};
  std::int32_t at = d.type >= kFirstReal + 7 ? d.type - kFirstReal - 7 : d.type - kFirstReal;
  *type = d.type >= kFirstReal + 7 && d.type < kTypeBool ? ItemType::kComplex : ItemType::kReal;
  refuse_item(p, *type, at >= 0 && at < 7 ? kRealKinds[at] : len);
}

bool descriptor_items(void* cookie, const Descriptor& d) {
  Statement* s = at(cookie);
  Transfer& t = begun(s);
  if (t.items_stopped) return false;
  ItemType type;
  std::int32_t kind;
  item_type(d, &type, &kind, t.where);
  std::int64_t length = type == ItemType::kCharacter ? static_cast<std::int64_t>(d.elem_len) : 0;
  array_items(t, type, kind, static_cast<char*>(d.base_addr), length, shape_of(d));
  return !t.items_stopped;
}

[[gnu::always_inline]] inline bool out(void* cookie, ItemType type, std::int32_t kind,
                                       const void* p, std::int64_t length = 0) {
  Transfer& t = begun(at(cookie));
  write_one(t, type, kind, p, length);
  return !t.items_stopped;
}

[[gnu::always_inline]] inline bool in(void* cookie, ItemType type, std::int32_t kind, void* p,
                                      std::int64_t length = 0) {
  Transfer& t = begun(at(cookie));
  read_one(t, type, kind, p, length);
  return !t.items_stopped;
}

Refusal transfer_specifier(void* cookie) {
  return at(cookie)->t.direction == Direction::kRead ? Refusal::kReadSpecifier
                                                     : Refusal::kWriteSpecifier;
}

}  // namespace

bool namelist_item_type(const Descriptor& d, ItemType* type, std::int32_t* kind,
                        const Position& where) {
  return item_type(d, type, kind, where);
}
}  // namespace nvbridge::fl

using namespace nvbridge;
using namespace nvbridge::fl;

using Cookie = void*;

extern "C" {

// The program's decimal conversions ("legacy", "nearest"), defined by the driver beside the
// main program's name; none linked: the run-time's default.
extern const char nv_flang_decimal[] __attribute__((weak));

// ---- Start and end ---------------------------------------------------------------------------
void _FortranAProgramStart(int argc, const char* argv[], const char* envp[],
                           const EnvironmentDefaultList* defaults) {
  auto** args = const_cast<char**>(argv);
  // The initial argument vector lies above every frame of the program.
  nv_start_hosted(argc, args, args, nv_flang_decimal);
  nv_set_routine_namer(flang_routine_name);
  take_flang_crashes();
  configure_library(argc, argv, envp, defaults);
  hook_process_exit();
}

void _FortranAProgramEndStatement() {
  end_of_program();
}

void _FortranAExit(int code) {
  exit_program(code);
}

// ---- STOP, ERROR STOP ------------------------------------------------------------------------
// STOP and STOP 0 come alike, as do ERROR STOP and ERROR STOP 1: the statement without a code.
void _FortranAStopStatement(int code, bool error, bool quiet) {
  constexpr int kPlainStop = 0;
  constexpr int kPlainErrorStop = 1;
  if (quiet || code == (error ? kPlainErrorStop : kPlainStop)) stop(nullptr, 0, error);
  stop_numeric(code, error);
}

void _FortranAStopStatementText(const char* code, std::size_t length, bool error, bool quiet) {
  stop(code, quiet ? 0 : static_cast<std::int64_t>(length), error);
}

// ---- Failures found by the compiled code ---------------------------------------------------
void _FortranAReportFatalUserError(const char* message, const char* file, int line) {
  Position p = where(file, line);
  if (message != nullptr && std::strstr(message, "subscript") != nullptr) subscript_error(p);
  other_failure(p);
}

}  // extern "C"

extern "C" {

// ---- READ, WRITE, PRINT: beginnings ----------------------------------------------------------
Cookie _FortranAioBeginExternalListOutput(int unit, const char* file, int line) {
  return make_transfer(Direction::kWrite, unit, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginExternalListInput(int unit, const char* file, int line) {
  return make_transfer(Direction::kRead, unit, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginExternalFormattedOutput(const char* format, std::size_t length,
                                               const void* format_descriptor, int unit,
                                               const char* file, int line) {
  return make_transfer(Direction::kWrite, unit, format, length, format_descriptor, file, line);
}
Cookie _FortranAioBeginExternalFormattedInput(const char* format, std::size_t length,
                                              const void* format_descriptor, int unit,
                                              const char* file, int line) {
  return make_transfer(Direction::kRead, unit, format, length, format_descriptor, file, line);
}
Cookie _FortranAioBeginInternalListOutput(char* data, std::size_t length, void**, std::size_t,
                                          const char* file, int line) {
  return make_internal(Direction::kWrite, data, length, 1, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginInternalListInput(const char* data, std::size_t length, void**, std::size_t,
                                         const char* file, int line) {
  return make_internal(Direction::kRead, data, length, 1, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginInternalFormattedOutput(char* data, std::size_t length, const char* format,
                                               std::size_t format_length,
                                               const void* format_descriptor, void**, std::size_t,
                                               const char* file, int line) {
  return make_internal(Direction::kWrite, data, length, 1, format, format_length, format_descriptor,
                       file, line);
}
Cookie _FortranAioBeginInternalFormattedInput(const char* data, std::size_t length,
                                              const char* format, std::size_t format_length,
                                              const void* format_descriptor, void**, std::size_t,
                                              const char* file, int line) {
  return make_internal(Direction::kRead, data, length, 1, format, format_length, format_descriptor,
                       file, line);
}
Cookie _FortranAioBeginInternalArrayListOutput(const Descriptor& d, void**, std::size_t,
                                               const char* file, int line) {
  return make_internal_array(Direction::kWrite, d, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginInternalArrayListInput(const Descriptor& d, void**, std::size_t,
                                              const char* file, int line) {
  return make_internal_array(Direction::kRead, d, nullptr, 0, nullptr, file, line);
}
Cookie _FortranAioBeginInternalArrayFormattedOutput(const Descriptor& d, const char* format,
                                                    std::size_t format_length,
                                                    const void* format_descriptor, void**,
                                                    std::size_t, const char* file, int line) {
  return make_internal_array(Direction::kWrite, d, format, format_length, format_descriptor, file,
                             line);
}
Cookie _FortranAioBeginInternalArrayFormattedInput(const Descriptor& d, const char* format,
                                                   std::size_t format_length,
                                                   const void* format_descriptor, void**,
                                                   std::size_t, const char* file, int line) {
  return make_internal_array(Direction::kRead, d, format, format_length, format_descriptor, file,
                             line);
}

// flang hands every item of an unformatted statement over as a descriptor, scalars as rank 0.
Cookie _FortranAioBeginUnformattedOutput(int unit, const char* file, int line) {
  Statement* s = make_transfer(Direction::kWrite, unit, nullptr, 0, nullptr, file, line);
  s->t.unformatted = true;
  return s;
}
Cookie _FortranAioBeginUnformattedInput(int unit, const char* file, int line) {
  Statement* s = make_transfer(Direction::kRead, unit, nullptr, 0, nullptr, file, line);
  s->t.unformatted = true;
  return s;
}

// ---- OPEN, CLOSE -----------------------------------------------------------------------------
Cookie _FortranAioBeginOpenUnit(int unit, const char* file, int line) {
  Statement* s = make(Kind::kOpen, file, line);
  open_of(s).unit = unit;
  return s;
}
Cookie _FortranAioBeginClose(int unit, const char* file, int line) {
  Statement* s = make(Kind::kClose, file, line);
  open_of(s).unit = unit;
  return s;
}

// ---- REWIND, BACKSPACE, ENDFILE, FLUSH -----------------------------------------------------
Cookie _FortranAioBeginRewind(int unit, const char* file, int line) {
  return make_positioning(FilePositioning::kRewind, unit, file, line);
}
Cookie _FortranAioBeginBackspace(int unit, const char* file, int line) {
  return make_positioning(FilePositioning::kBackspace, unit, file, line);
}
Cookie _FortranAioBeginEndfile(int unit, const char* file, int line) {
  return make_positioning(FilePositioning::kEndfile, unit, file, line);
}
Cookie _FortranAioBeginFlush(int unit, const char* file, int line) {
  return make_positioning(FilePositioning::kFlush, unit, file, line);
}

// ---- INQUIRE ---------------------------------------------------------------------------------
Cookie _FortranAioBeginInquireUnit(int unit, const char* file, int line) {
  Statement* s = make(Kind::kInquire, file, line);
  inquiry(s).unit = unit;
  return s;
}
Cookie _FortranAioBeginInquireFile(const char* name, std::size_t length, const char* file,
                                   int line) {
  Statement* s = make(Kind::kInquire, file, line);
  inquiry(s).by_file = true;
  inquiry(s).file = kept_text(s, name, length);
  return s;
}
bool _FortranAioInquireCharacter(Cookie cookie, std::uint64_t hash, char* p, std::size_t n) {
  Statement* s = inquiry_of(cookie);
  for (const TextKeyword& k : kTextKeywords) {
    if (keyword_hash(k.keyword) == hash) {
      return inquire_one(s, k.field, TextVariable{p, static_cast<std::int64_t>(n)});
    }
  }
  refuse_keyword(s, hash);
}
// flang's code widens the one-byte answer to the variable's kind itself.
bool _FortranAioInquireLogical(Cookie cookie, std::uint64_t hash, bool& v) {
  return inquire_value(cookie, hash, &v, sizeof v);
}
// v is the variable itself, of the kind given.
bool _FortranAioInquireInteger64(Cookie cookie, std::uint64_t hash, std::int64_t& v, int kind) {
  return inquire_value(cookie, hash, &v, kind);
}
bool _FortranAioInquirePendingId(Cookie cookie, int, bool&) {
  refuse_at(cookie, Refusal::kInquirePending);
}

// ---- Specifiers ------------------------------------------------------------------------------
void _FortranAioEnableHandlers(Cookie cookie, bool has_iostat, bool has_err, bool has_end,
                               bool has_eor, bool) {
  Statement* s = at(cookie);
  Handlers& h = s->t.handlers;
  h.err = has_err;
  h.end = has_end;
  h.eor = has_eor;
  if (has_iostat) h.iostat = &s->iostat;
}

bool _FortranAioSetAdvance(Cookie cookie, const char* p, std::size_t n) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kTransfer) refuse(s->t.where, Refusal::kAdvanceOutside);
  s->t.advance = kept_text(s, p, n);
  return true;
}
bool _FortranAioSetRec(Cookie cookie, std::int64_t rec) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kTransfer) refuse(s->t.where, Refusal::kRecOutside);
  s->t.has_rec = true;
  s->t.rec = rec;
  return true;
}
bool _FortranAioSetFile(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::file, p, n, Refusal::kFileOutside);
}
bool _FortranAioSetStatus(Cookie cookie, const char* p, std::size_t n) {
  Statement* s = at(cookie);
  if (s->kind == Kind::kClose) {
    s->close_status = kept_text(s, p, n);
    return true;
  }
  return open_specifier(cookie, &OpenSpec::status, p, n, Refusal::kStatusOutside);
}
bool _FortranAioSetAccess(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::access, p, n, Refusal::kAccessOutside);
}
bool _FortranAioSetForm(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::form, p, n, Refusal::kFormOutside);
}
bool _FortranAioSetAction(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::action, p, n, Refusal::kActionOutside);
}
bool _FortranAioSetPosition(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::position, p, n, Refusal::kPositionOutside);
}
bool _FortranAioSetCarriagecontrol(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::carriage, p, n, Refusal::kCarriageOutside);
}
bool _FortranAioSetBlank(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::blank, p, n, transfer_specifier(cookie));
}
bool _FortranAioSetPad(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::pad, p, n, transfer_specifier(cookie));
}
bool _FortranAioSetDelim(Cookie cookie, const char* p, std::size_t n) {
  return open_specifier(cookie, &OpenSpec::delim, p, n, transfer_specifier(cookie));
}
bool _FortranAioSetRecl(Cookie cookie, std::size_t recl) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kOpen) refuse(s->t.where, Refusal::kReclOutside);
  open_of(s).has_recl = true;
  // A length beyond the signed range is no length: the run-time refuses it as it does 0.
  open_of(s).recl =
      recl > static_cast<std::size_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(recl);
  return true;
}

bool _FortranAioSetDecimal(Cookie cookie, const char*, std::size_t) {
  Statement* s = at(cookie);
  refuse_at(cookie, s->kind == Kind::kOpen ? Refusal::kOpenDecimal : transfer_specifier(cookie));
}
bool _FortranAioSetRound(Cookie cookie, const char*, std::size_t) {
  Statement* s = at(cookie);
  refuse_at(cookie, s->kind == Kind::kOpen ? Refusal::kOpenRound : transfer_specifier(cookie));
}
bool _FortranAioSetSign(Cookie cookie, const char*, std::size_t) {
  Statement* s = at(cookie);
  refuse_at(cookie, s->kind == Kind::kOpen ? Refusal::kOpenSign : transfer_specifier(cookie));
}
bool _FortranAioSetPos(Cookie cookie, std::int64_t) {
  refuse_at(cookie, transfer_specifier(cookie));
}
bool _FortranAioSetConvert(Cookie cookie, const char*, std::size_t) {
  refuse_at(cookie, Refusal::kOpenConvert);
}
bool _FortranAioSetEncoding(Cookie cookie, const char*, std::size_t) {
  refuse_at(cookie, Refusal::kOpenEncoding);
}
bool _FortranAioSetAsynchronous(Cookie cookie, const char*, std::size_t) {
  Statement* s = at(cookie);
  refuse_at(cookie,
            s->kind == Kind::kOpen ? Refusal::kOpenAsynchronous : transfer_specifier(cookie));
}

// ---- Items -----------------------------------------------------------------------------------
bool _FortranAioOutputInteger8(Cookie cookie, std::int8_t v) {
  return out(cookie, ItemType::kInteger, 1, &v);
}
bool _FortranAioOutputInteger16(Cookie cookie, std::int16_t v) {
  return out(cookie, ItemType::kInteger, 2, &v);
}
bool _FortranAioOutputInteger32(Cookie cookie, std::int32_t v) {
  return out(cookie, ItemType::kInteger, 4, &v);
}
bool _FortranAioOutputInteger64(Cookie cookie, std::int64_t v) {
  return out(cookie, ItemType::kInteger, 8, &v);
}
bool _FortranAioOutputInteger128(Cookie cookie, __int128) {
  refuse_item(at(cookie)->t.where, ItemType::kInteger, 16);
}
bool _FortranAioOutputReal32(Cookie cookie, float v) {
  return out(cookie, ItemType::kReal, 4, &v);
}
bool _FortranAioOutputReal64(Cookie cookie, double v) {
  return out(cookie, ItemType::kReal, 8, &v);
}
bool _FortranAioOutputComplex32(Cookie cookie, float re, float im) {
  float v[2] = {re, im};
  return out(cookie, ItemType::kComplex, 4, v);
}
bool _FortranAioOutputComplex64(Cookie cookie, double re, double im) {
  double v[2] = {re, im};
  return out(cookie, ItemType::kComplex, 8, v);
}
bool _FortranAioOutputLogical(Cookie cookie, bool v) {
  std::uint8_t b = v ? 1 : 0;
  return out(cookie, ItemType::kLogical, 1, &b);
}
bool _FortranAioOutputAscii(Cookie cookie, const char* p, std::size_t n) {
  return out(cookie, ItemType::kCharacter, 1, p, static_cast<std::int64_t>(n));
}
bool _FortranAioOutputCharacter(Cookie cookie, const char* p, std::size_t n, int kind) {
  if (kind != 1) refuse_at(cookie, Refusal::kWideCharacters);
  return out(cookie, ItemType::kCharacter, 1, p, static_cast<std::int64_t>(n));
}
bool _FortranAioOutputDescriptor(Cookie cookie, const Descriptor& d) {
  return descriptor_items(cookie, d);
}

bool _FortranAioInputInteger(Cookie cookie, std::int64_t& v, int kind) {
  return in(cookie, ItemType::kInteger, kind, &v);
}
bool _FortranAioInputReal32(Cookie cookie, float& v) {
  return in(cookie, ItemType::kReal, 4, &v);
}
bool _FortranAioInputReal64(Cookie cookie, double& v) {
  return in(cookie, ItemType::kReal, 8, &v);
}
bool _FortranAioInputComplex32(Cookie cookie, float v[2]) {
  return in(cookie, ItemType::kComplex, 4, v);
}
bool _FortranAioInputComplex64(Cookie cookie, double v[2]) {
  return in(cookie, ItemType::kComplex, 8, v);
}
bool _FortranAioInputLogical(Cookie cookie, bool& v) {
  // The variable's first byte, as the run-time's one-byte logical: a null value leaves it as
  // it was, whatever it holds (it is never read here as a bool). flang's code then stores that
  // byte, widened, over the whole variable of its kind.
  return in(cookie, ItemType::kLogical, 1, reinterpret_cast<unsigned char*>(&v));
}
bool _FortranAioInputAscii(Cookie cookie, char* p, std::size_t n) {
  return in(cookie, ItemType::kCharacter, 1, p, static_cast<std::int64_t>(n));
}
bool _FortranAioInputCharacter(Cookie cookie, char* p, std::size_t n, int kind) {
  if (kind != 1) refuse_at(cookie, Refusal::kWideCharacters);
  return in(cookie, ItemType::kCharacter, 1, p, static_cast<std::int64_t>(n));
}
bool _FortranAioInputDescriptor(Cookie cookie, const Descriptor& d) {
  return descriptor_items(cookie, d);
}

// ---- Ends ------------------------------------------------------------------------------------
std::size_t _FortranAioGetSize(Cookie cookie) {
  Statement* s = at(cookie);
  if (s->kind != Kind::kTransfer) return 0;
  if (!s->finished) s->t.size = &s->size;
  finish(s);
  return s->size < 0 ? 0 : static_cast<std::size_t>(s->size);
}

void _FortranAioGetIoMsg(Cookie cookie, char* buffer, std::size_t length) {
  Statement* s = at(cookie);
  if (s->kind == Kind::kInquire && s->inquired) {
    // The inquiry has run, before flang asks for the message: that of the status it gave.
    if (s->result != 0 && length > 0) {
      auto n = length > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX
                                                            : static_cast<std::int32_t>(length);
      nv_iostat_msg_subroutine(&s->result, buffer, n);
    }
  } else if (!s->finished) {
    s->t.handlers.iomsg = buffer;
    s->t.handlers.iomsg_length = static_cast<std::int64_t>(length);
  }
  finish(s);
}

int _FortranAioEndIoStatement(Cookie cookie) {
  Statement* s = at(cookie);
  finish(s);
  int result = s->result;
  // Most statements keep their texts in the statement's own room: nothing to free.
  if (s->kept.blocks != nullptr) release(s->kept);
  s->~Statement();
  --depth;
  return result;
}

// A unit number of a wider integer: the run-time's units are default integers.
int _FortranAioCheckUnitNumberInRange64(std::int64_t unit, bool, char*, std::size_t,
                                        const char* file, int line) {
  if (unit >= INT32_MIN && unit <= INT32_MAX) return 0;
  refuse(where(file, line), Refusal::kUnitRange);
}
int _FortranAioCheckUnitNumberInRange128(__int128 unit, bool, char*, std::size_t, const char* file,
                                         int line) {
  if (unit >= INT32_MIN && unit <= INT32_MAX) return 0;
  refuse(where(file, line), Refusal::kUnitRange);
}

// ---- Refused: statements and items the run-time has no counterpart for ---------------------
Cookie _FortranAioBeginOpenNewUnit(const char* file, int line) {
  refuse(where(file, line), Refusal::kOpenNewunit);
}
bool _FortranAioGetNewUnit(Cookie cookie, int&, int) {
  refuse_at(cookie, Refusal::kOpenNewunit);
}
Cookie _FortranAioBeginInquireIoLength(const char* file, int line) {
  refuse(where(file, line), Refusal::kIolength);
}
Cookie _FortranAioBeginWait(int, int, const char* file, int line) {
  refuse(where(file, line), Refusal::kWait);
}
Cookie _FortranAioBeginWaitAll(int, const char* file, int line) {
  refuse(where(file, line), Refusal::kWait);
}
bool _FortranAioOutputNamelist(Cookie cookie, const void* group) {
  return namelist_items(begun(at(cookie)), group);
}
bool _FortranAioInputNamelist(Cookie cookie, const void* group) {
  return namelist_items(begun(at(cookie)), group);
}
bool _FortranAioOutputDerivedType(Cookie cookie, const void*, const void*) {
  refuse_at(cookie, Refusal::kDerivedType);
}
bool _FortranAioInputDerivedType(Cookie cookie, const void*, const void*) {
  refuse_at(cookie, Refusal::kDerivedType);
}
std::size_t _FortranAioGetIoLength(Cookie cookie) {
  refuse_at(cookie, Refusal::kIolength);
}
int _FortranAioGetAsynchronousId(Cookie cookie) {
  refuse_at(cookie, transfer_specifier(cookie));
}
void _FortranAFailImageStatement() {
  refuse(Position{}, Refusal::kFailImage);
}

}  // extern "C"

// flang's own run-time, when it stops the program for a failure of its own (an assignment or
// allocation it cannot make), first flushes the units: here they are the run-time's. Defined
// here, its call no longer brings flang's unit and statement machinery into the program.
namespace Fortran::runtime {
class Terminator;
namespace io {
void FlushOutputOnCrash(const Terminator&);
void FlushOutputOnCrash(const Terminator&) {
  (void)nv_stop1("", 0);
}
}  // namespace io
}  // namespace Fortran::runtime
