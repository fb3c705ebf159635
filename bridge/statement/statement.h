// The compiler-neutral statement layer: a statement's description (kind, unit, format text,
// specifiers, items, error branches) turned into the run-time's begin, item and end calls,
// as a program's hand-made mapping makes them. A compiler's adapter only fills these records
// from its own calls.
#ifndef NV_BRIDGE_STATEMENT_STATEMENT_H
#define NV_BRIDGE_STATEMENT_STATEMENT_H

#include <cstddef>
#include <cstdint>

namespace nvbridge {

// A character specifier: address and length; no address means not given.
struct Text {
  const char* data = nullptr;
  std::int64_t length = 0;
  bool given() const { return data != nullptr; }
};

// Where a statement stands in the source: its line and the file's name as reports show it.
struct Position {
  std::int32_t line = 0;
  const char* file = nullptr;
};

// What the statement does with a failure instead of a report.
struct Handlers {
  bool err = false;  // ERR=
  bool end = false;  // END=
  bool eor = false;  // EOR=
  std::int32_t* iostat = nullptr;
  // The statement's status, whatever the branches: for compilers that take it as the result.
  std::int32_t* status = nullptr;
  char* iomsg = nullptr;
  std::int64_t iomsg_length = 0;
};

// How a statement ended, for the compiled code's branches.
enum class Outcome : std::int32_t { kOk, kError, kEnd, kEor };

// The file name a report shows for a source path: the name after its last directory.
const char* source_name(const char* path);
// The same for a path compiled code passes with each statement: a literal, whose text never
// changes, so the last one's name is kept for the next statement.
const char* compiled_source_name(const char* path);

// ---- OPEN and CLOSE ------------------------------------------------------------------------
struct OpenSpec {
  std::int32_t unit = 0;
  Text file, status, access, form, blank, carriage, position, pad, delim, action;
  bool has_recl = false;
  std::int64_t recl = 0;
};

Outcome open(const Position& where, const OpenSpec& request, const Handlers& handlers);
Outcome close(const Position& where, std::int32_t unit, Text status, const Handlers& handlers);

// ---- REWIND, BACKSPACE, ENDFILE, FLUSH --------------------------------------------------
enum class FilePositioning : std::uint8_t { kRewind, kBackspace, kEndfile, kFlush };

Outcome position_file(const Position& where, FilePositioning statement, std::int32_t unit,
                      const Handlers& handlers);

// ---- INQUIRE ---------------------------------------------------------------------------------
// A variable an INQUIRE specifier defines: its address and kind (bytes: 1, 2, 4 or 8); a
// logical is stored as 1 or 0 in its kind. No address: not asked.
struct Variable {
  void* data = nullptr;
  std::int32_t kind = 0;
  bool given() const { return data != nullptr; }
};
// A character variable an INQUIRE specifier defines, blank-padded to its length.
struct TextVariable {
  char* data = nullptr;
  std::int64_t length = 0;
};

struct InquireSpec {
  bool by_file = false;  // FILE= rather than UNIT=
  std::int32_t unit = 0;
  Text file;
  Variable exist, opened, number, named, recl, nextrec;
  TextVariable name, access, sequential, direct, form, formatted, unformatted, blank, position,
      action, read, write, readwrite, delim, pad;
};

// The variables are defined only when the statement succeeds; NEXTREC= only on a unit
// connected for direct access, as the value is undefined otherwise.
Outcome inquire(const Position& where, const InquireSpec& request, const Handlers& handlers);

// ---- READ, WRITE, PRINT --------------------------------------------------------------------
enum class Direction : std::uint8_t { kRead, kWrite };

enum class ItemType : std::uint8_t { kInteger, kReal, kComplex, kLogical, kCharacter };

// An array or section as the layer walks it: per dimension, first to last, the extent and the
// byte stride (either may be negative or zero); rank 0 is one element.
constexpr std::int32_t kMaxRank = 15;
struct Shape {
  std::int32_t rank = 0;
  std::int64_t extent[kMaxRank] = {};
  std::int64_t byte_stride[kMaxRank] = {};
};

struct CachedFormat;
struct GatheredRecords;

struct Transfer {
  // The description, filled by the adapter before begin().
  Direction direction = Direction::kWrite;
  std::int32_t unit = 0;
  // An internal file: the first character of its first record and the records' length. A
  // scalar is one record; a character array gives its shape, read by begin() alone, which
  // finds its records (one after another, or gathered from their places into one run for the
  // statement and, after an output statement, written back to them).
  bool internal = false;
  char* internal_data = nullptr;
  std::int64_t internal_record_length = 0;
  std::int64_t internal_records = 1;
  const Shape* internal_shape = nullptr;
  bool list_directed = true;
  Text format;  // format text as written, when not list-directed
  // No format at all: items move as their storage bytes (external units only).
  bool unformatted = false;
  bool namelist = false;  // NML=: the group goes through namelist_transfer (namelist.h)
  bool has_rec = false;
  std::int64_t rec = 0;
  Text advance;
  std::int64_t* size = nullptr;  // SIZE=
  Handlers handlers;
  Position where;

  // The statement's state, kept by the layer.
  std::int32_t status = 0;
  bool items_stopped = false;  // an item failed: the rest are skipped
  std::int32_t rec32 = 0;
  std::int32_t records32 = 0;
  CachedFormat* format_held = nullptr;  // from begin() to end()
  GatheredRecords* gathered = nullptr;  // from begin() to end()
};

void begin(Transfer& t);
// One item, or count elements stored one after another (size bytes apart for characters:
// length). kind is the item's byte size (complex: of one part). In an unformatted statement
// the elements' bytes are moved, for the same types and kinds as a formatted one takes.
void item(Transfer& t, ItemType type, std::int32_t kind, void* data, std::int64_t length,
          std::int64_t count);
// A format text the encoder refuses is the statement's status 0x81 (error 129); its report
// and IOMSG= say what is wrong and at which column.
Outcome end(Transfer& t);

// A whole array or section: each element in array element order, runs of adjacent elements
// in one item call.
void array_items(Transfer& t, ItemType type, std::int32_t kind, char* data, std::int64_t length,
                 const Shape& shape);
// An internal file that is a character array must hold its records one after another, as
// the run-time's internal files do: false when it has gaps; count gets its records either way.
bool contiguous_records(std::int32_t rank, const std::int64_t* extent,
                        const std::int64_t* byte_stride, std::int64_t record_length,
                        std::int64_t* count);
// Such a file with gaps: its count records gathered into one run for the statement (null
// when no storage can be had), and the run's records written back to their places after an
// output statement.
char* gather_records(const char* base, std::int32_t rank, const std::int64_t* extent,
                     const std::int64_t* byte_stride, std::int64_t record_length,
                     std::int64_t count);
void scatter_records(char* base, std::int32_t rank, const std::int64_t* extent,
                     const std::int64_t* byte_stride, std::int64_t record_length, const char* run);

// ---- Ends, refusals, failures of compiled code --------------------------------------------
// (Refusals by name: refusals.h.)
// The main program's end: every unit closed, the pause, exit code 0.
[[noreturn]] void end_of_program();
// The EXIT intrinsic: as the main program's end, with the program's exit code.
[[noreturn]] void exit_program(std::int32_t code);
// STOP or ERROR STOP with the code's text (none: length 0).
[[noreturn]] void stop(const char* code, std::int64_t length, bool error);
// The decimal text of value, with its minus sign and a NUL, in out (kDecimalTextSize
// characters); its length.
constexpr std::size_t kDecimalTextSize = 12;
std::int32_t decimal_text(std::int32_t value, char* out);
// STOP or ERROR STOP with a number: its decimal digits are the code's text.
[[noreturn]] void stop_numeric(std::int32_t code, bool error);
// A statement or item outside what the bridge maps: a report naming it (what follows "Not
// supported by this run-time: ") and, when there is one, its line; exit code 4. The texts are
// refusals.h's table; only the layer composes others.
[[noreturn]] void refuse_text(const Position& where, const char* what);
// An item of a type and kind the run-time has no item call for.
[[noreturn]] void refuse_item(const Position& where, ItemType type, std::int32_t kind);
// Failures found by the compiled code's own checks.
[[noreturn]] void subscript_error(const Position& where);
[[noreturn]] void substring_error(const Position& where);
[[noreturn]] void shape_error(const Position& where);
[[noreturn]] void allocation_error(const Position& where);
// Any other check the run-time has an error number for (ALLOCATE of an allocated array, a DO
// step of zero, ...): that error's report at the statement's line.
[[noreturn]] void check_failed(const Position& where, std::int32_t error);
[[noreturn]] void other_failure(const Position& where);

}  // namespace nvbridge

#endif
