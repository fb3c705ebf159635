// The entry points gfortran 12's compiled code calls for its I/O, start, stop and run-time
// checks, each translated into the statement layer. Entries of statements the run-time has
// no counterpart for are defined too, so that using one gives a report naming it and its line
// rather than gfortran's own I/O.
#include <cstdlib>
#include <cstring>
#include <new>

#include "intrinsics.h"
#include "items.h"
#include "layout.h"
#include "namelist_entries.h"
#include "names.h"
#include "nv_status.h"
#include "nvrt.h"
#include "process.h"
#include "refusals.h"
#include "statement.h"

// The helpers stay inside the bridge's namespace: the trace-back leaves its routines out.
namespace nvbridge::gf {
namespace {

Position where(const Common& c) {
  return Position{c.line, compiled_source_name(c.filename)};
}

[[gnu::always_inline]] inline Handlers handlers(const Common& c) {
  Handlers h;
  h.err = (c.flags & kHasErr) != 0;
  h.end = (c.flags & kHasEnd) != 0;
  h.eor = (c.flags & kHasEor) != 0;
  if (c.flags & kHasIostat) h.iostat = c.iostat;
  if (c.flags & kHasIomsg) {
    h.iomsg = c.iomsg;
    h.iomsg_length = static_cast<std::int64_t>(c.iomsg_len);
  }
  return h;
}

// The old return bits are cleared first, so an outcome left from an earlier use of the block
// cannot mix with the new one. Compiled code tests these bits after the call to choose the ERR=,
// END= or EOR= branch. Outcome is not shifted, so its values must fit inside kReturnMask.
void set_outcome(Common& c, Outcome o) {
  c.flags = (c.flags & ~kReturnMask) | static_cast<std::uint32_t>(o);
}

Text text(const char* p, CharLen n) {
  return Text{p, static_cast<std::int64_t>(n)};
}

// A specifier that was not written becomes an empty Text, and its pointer and length in the block
// are not passed on.
Text text_if(std::uint32_t flags, std::uint32_t bit, const char* p, CharLen n) {
  return (flags & bit) != 0 ? text(p, n) : Text{};
}

struct OpenRefusal {
  std::uint32_t bit;
  Refusal refusal;
};

constexpr OpenRefusal kOpenRefusals[] = {
    {kOpenConvert, Refusal::kOpenConvert},   {kOpenDecimal, Refusal::kOpenDecimal},
    {kOpenEncoding, Refusal::kOpenEncoding}, {kOpenRound, Refusal::kOpenRound},
    {kOpenSign, Refusal::kOpenSign},         {kOpenAsynchronous, Refusal::kOpenAsynchronous},
    {kOpenNewunit, Refusal::kOpenNewunit},   {kOpenShare, Refusal::kOpenShare},
};

// The statement's state in the block's private room: the layer's record.
static_assert(sizeof(Transfer) <= kDtPrivateSize && alignof(Transfer) <= 8);

Transfer& transfer_of(Dt* dt) {
  return *std::launder(reinterpret_cast<Transfer*>(dt->private_area));
}

// A descriptor's shape as the statement layer walks it.
Shape shape_of(const Array& a) {
  Shape shape;
  std::int64_t span = a.span > 0 ? a.span : static_cast<std::int64_t>(a.dtype.elem_len);
  shape.rank = a.dtype.rank < 0 ? 0 : a.dtype.rank > kMaxRank ? kMaxRank : a.dtype.rank;
  for (int d = 0; d < shape.rank; ++d) {
    shape.extent[d] = a.dim[d].ubound - a.dim[d].lbound + 1;
    shape.byte_stride[d] = a.dim[d].stride * span;
  }
  return shape;
}

void start_transfer(Dt* dt, Direction direction) {
  Common& c = dt->common;
  Position at = where(c);
  if (c.flags & kDtIolength) refuse(at, Refusal::kIolength);
  if ((c.flags & ~kDtDecExtensions) >= kDtFirstOther) {
    refuse(at, direction == Direction::kRead ? Refusal::kReadSpecifier : Refusal::kWriteSpecifier);
  }
  Transfer* t = new (dt->private_area) Transfer;
  t->direction = direction;
  t->where = at;
  t->handlers = handlers(c);
  t->unit = c.unit;
  t->namelist = (c.flags & kDtNamelistName) != 0;
  t->list_directed = (c.flags & kDtList) != 0 || t->namelist;
  t->unformatted = (c.flags & (kDtList | kDtFormat)) == 0 && !t->namelist;
  if (c.flags & kDtFormat) t->format = text(dt->format, dt->format_len);
  if (c.flags & kDtRec) {
    t->has_rec = true;
    t->rec = dt->rec;
  }
  if (c.flags & kDtAdvance) t->advance = text(dt->advance, dt->advance_len);
  if (c.flags & kDtSize) t->size = dt->size;
  if (c.flags & kDtInternal) {
    t->internal = true;
    t->internal_data = dt->internal_unit;
    t->internal_record_length = static_cast<std::int64_t>(dt->internal_unit_len);
  }
  if ((c.flags & kDtInternal) && dt->internal_unit_desc != nullptr) {
    // Made only here: clearing a shape costs every other statement as much as the rest.
    Shape shape = shape_of(*dt->internal_unit_desc);
    t->internal_data = dt->internal_unit_desc->data;
    t->internal_shape = &shape;
    begin(*t);
  } else {
    begin(*t);
  }
  if (t->namelist) namelist_statement(dt, *t);
}

void finish_transfer(Dt* dt) {
  Transfer& t = transfer_of(dt);
  Outcome o = end(t);
  t.~Transfer();
  set_outcome(dt->common, o);
}

// The length matters only for character items; the other types leave it at 0 and are described by
// their kind.
void scalar_in(Dt* dt, ItemType type, int kind, void* p, CharLen length = 0) {
  read_one(transfer_of(dt), type, kind, p, static_cast<std::int64_t>(length));
}

void scalar_out(Dt* dt, ItemType type, int kind, const void* p, CharLen length = 0) {
  write_one(transfer_of(dt), type, kind, p, static_cast<std::int64_t>(length));
}

ItemType item_type(std::int8_t code, const Position& at) {
  switch (code) {
    case kTypeInteger:
      return ItemType::kInteger;
    case kTypeLogical:
      return ItemType::kLogical;
    case kTypeReal:
      return ItemType::kReal;
    case kTypeComplex:
      return ItemType::kComplex;
    case kTypeCharacter:
      return ItemType::kCharacter;
  }
  refuse(at, Refusal::kArrayItemType);
}

// Each element in array element order.
void array(Dt* dt, Array* a, int kind, CharLen charlen) {
  Transfer& t = transfer_of(dt);
  ItemType type = item_type(a->dtype.type, t.where);
  if (type == ItemType::kCharacter && kind != 1) refuse(t.where, Refusal::kWideCharacters);
  array_items(t, type, kind, a->data, static_cast<std::int64_t>(charlen), shape_of(*a));
}

// The texts of gfortran's checks (-fcheck=bounds, do, recursion, and ALLOCATE's own) that
// the run-time has an error of its own for, found in the message gfortran passes.
constexpr const char* kShapeChecks[] = {
    "Array bound mismatch",  // an array assignment's operands
    "has extent",            // an explicit-shape dummy argument's actual array
    "Incorrect extent in",   // MATMUL's operands
};

struct Check {
  const char* text;
  std::int32_t error;
};

constexpr Check kChecks[] = {
    {"Attempting to allocate already allocated", nv::kStatusAlreadyAllocated},
    {"Attempt to DEALLOCATE unallocated", nv::kStatusNotAllocated},
    {"DO step value is zero", nv::kErrorDoIncrementZero},
    {"Loop variable has been modified", nv::kErrorDoVariableChanged},
    {"Recursive call to nonrecursive procedure", nv::kErrorRecursiveCall},
};

// The statement's position from the texts gfortran passes: "At line 15 of file x.f90" and
// "In file 'x.f90', around line 13". The file name is kept for the report.
Position parse_position(const char* text) {
  // Static, so the name outlasts this call. A later call overwrites it.
  static char file[256];
  Position at;
  if (text == nullptr) return at;
  const char* line = std::strstr(text, "line ");
  if (line != nullptr) at.line = std::atoi(line + 5);
  const char* name = nullptr;
  std::size_t n = 0;
  if (const char* of = std::strstr(text, " of file "); of != nullptr) {
    // Both " of file " and "In file '" are nine characters long. In this form the name runs to the
    // end of the text.
    name = of + 9;
    n = std::strlen(name);
  } else if (const char* in = std::strstr(text, "In file '"); in != nullptr) {
    name = in + 9;
    const char* close = std::strchr(name, '\'');
    // The name stops before the closing quote, or takes the rest of the text if there is none.
    n = close != nullptr ? static_cast<std::size_t>(close - name) : std::strlen(name);
  }
  if (name != nullptr) {
    // A name of 256 or more characters is cut to 255, leaving room for the terminating zero.
    if (n >= sizeof file) n = sizeof file - 1;
    std::memcpy(file, name, n);
    file[n] = '\0';
    at.file = source_name(file);
  }
  return at;
}

}  // namespace
}  // namespace nvbridge::gf

using namespace nvbridge;
using namespace nvbridge::gf;

extern "C" {

// The program's decimal conversions ("legacy", "nearest"), defined by the driver beside the
// main program's name; none linked: the run-time's default.
extern const char nv_gfortran_decimal[] __attribute__((weak));

// ---- Start -----------------------------------------------------------------------------------
void _gfortran_set_args(int argc, char** argv) {
  // The initial argument vector lies above every frame of the program.
  nv_start_hosted(argc, argv, argv, nv_gfortran_decimal);
  nv_set_routine_namer(gfortran_routine_name);
  give_library_arguments(argc, argv);
  // The main program returns to gfortran's main, which returns from the process: its END.
  hook_process_exit();
}

// Accepted and ignored, but it must be defined: compiled main programs call it, and the driver
// rejects a program that still takes it from gfortran's library.
void _gfortran_set_options(int, const int*) {}

// ---- OPEN, CLOSE -----------------------------------------------------------------------------
void _gfortran_st_open(Open* p) {
  Common& c = p->common;
  Position at = where(c);
  for (const OpenRefusal& r : kOpenRefusals) {
    if (c.flags & r.bit) refuse(at, r.refusal);
  }
  if ((c.flags & kOpenReadonly) && p->readonly != 0) refuse(at, Refusal::kOpenReadonly);
  std::uint32_t f = c.flags;
  OpenSpec s;
  s.unit = c.unit;
  s.file = text_if(f, kOpenFile, p->file, p->file_len);
  s.status = text_if(f, kOpenStatus, p->status, p->status_len);
  s.access = text_if(f, kOpenAccess, p->access, p->access_len);
  s.form = text_if(f, kOpenForm, p->form, p->form_len);
  s.blank = text_if(f, kOpenBlank, p->blank, p->blank_len);
  s.carriage = text_if(f, kOpenCc, p->cc, p->cc_len);
  s.position = text_if(f, kOpenPosition, p->position, p->position_len);
  s.pad = text_if(f, kOpenPad, p->pad, p->pad_len);
  s.delim = text_if(f, kOpenDelim, p->delim, p->delim_len);
  s.action = text_if(f, kOpenAction, p->action, p->action_len);
  s.has_recl = (f & kOpenRecl) != 0;
  s.recl = p->recl_in;
  set_outcome(c, open(at, s, handlers(c)));
}

void _gfortran_st_close(Close* p) {
  Common& c = p->common;
  Text status = text_if(c.flags, kCloseStatus, p->status, p->status_len);
  set_outcome(c, close(where(c), c.unit, status, handlers(c)));
}

// ---- READ, WRITE, PRINT ----------------------------------------------------------------------
void _gfortran_st_read(Dt* dt) {
  start_transfer(dt, Direction::kRead);
}
void _gfortran_st_read_done(Dt* dt) {
  finish_transfer(dt);
}
void _gfortran_st_write(Dt* dt) {
  start_transfer(dt, Direction::kWrite);
}
void _gfortran_st_write_done(Dt* dt) {
  finish_transfer(dt);
}

// The transfer entries are called once per item, between the st_read or st_write of the same block
// and its done call, since they use the record kept there.
void _gfortran_transfer_integer(Dt* dt, void* p, int kind) {
  scalar_in(dt, ItemType::kInteger, kind, p);
}
void _gfortran_transfer_integer_write(Dt* dt, const void* p, int kind) {
  scalar_out(dt, ItemType::kInteger, kind, p);
}
void _gfortran_transfer_real(Dt* dt, void* p, int kind) {
  scalar_in(dt, ItemType::kReal, kind, p);
}
void _gfortran_transfer_real_write(Dt* dt, const void* p, int kind) {
  scalar_out(dt, ItemType::kReal, kind, p);
}
void _gfortran_transfer_complex(Dt* dt, void* p, int kind) {
  scalar_in(dt, ItemType::kComplex, kind, p);
}
void _gfortran_transfer_complex_write(Dt* dt, const void* p, int kind) {
  scalar_out(dt, ItemType::kComplex, kind, p);
}
void _gfortran_transfer_logical(Dt* dt, void* p, int kind) {
  scalar_in(dt, ItemType::kLogical, kind, p);
}
void _gfortran_transfer_logical_write(Dt* dt, const void* p, int kind) {
  scalar_out(dt, ItemType::kLogical, kind, p);
}
// Default characters have kind 1, so the entry is given a length in place of a kind.
void _gfortran_transfer_character(Dt* dt, void* p, CharLen length) {
  scalar_in(dt, ItemType::kCharacter, 1, p, length);
}
void _gfortran_transfer_character_write(Dt* dt, const void* p, CharLen length) {
  scalar_out(dt, ItemType::kCharacter, 1, p, length);
}
void _gfortran_transfer_array(Dt* dt, Array* a, int kind, CharLen charlen) {
  array(dt, a, kind, charlen);
}
void _gfortran_transfer_array_write(Dt* dt, Array* a, int kind, CharLen charlen) {
  array(dt, a, kind, charlen);
}

// ---- Refused: entries of statements and items the run-time has no counterpart for ----------
void _gfortran_transfer_character_wide(Dt* dt, void*, CharLen, int) {
  refuse(where(dt->common), Refusal::kWideCharacters);
}
void _gfortran_transfer_character_wide_write(Dt* dt, const void*, CharLen, int) {
  refuse(where(dt->common), Refusal::kWideCharacters);
}
void _gfortran_transfer_real128(Dt* dt, void*, int) {
  refuse_item(where(dt->common), ItemType::kReal, 16);
}
void _gfortran_transfer_real128_write(Dt* dt, const void*, int) {
  refuse_item(where(dt->common), ItemType::kReal, 16);
}
void _gfortran_transfer_complex128(Dt* dt, void*, int) {
  refuse_item(where(dt->common), ItemType::kComplex, 16);
}
void _gfortran_transfer_complex128_write(Dt* dt, const void*, int) {
  refuse_item(where(dt->common), ItemType::kComplex, 16);
}
void _gfortran_transfer_derived(Dt* dt, void*, void*) {
  refuse(where(dt->common), Refusal::kDerivedType);
}
void _gfortran_st_set_nml_dtio_var(Dt* dt, void*, char*, int, CharLen, DType, void*, void*) {
  refuse(where(dt->common), Refusal::kNamelistDerivedIo);
}
void _gfortran_st_iolength(Dt* dt) {
  refuse(where(dt->common), Refusal::kIolength);
}
void _gfortran_st_iolength_done(Dt* dt) {
  refuse(where(dt->common), Refusal::kIolength);
}
void _gfortran_st_wait(Filepos* p) {
  refuse(where(p->common), Refusal::kWait);
}
void _gfortran_st_wait_async(Filepos* p) {
  refuse(where(p->common), Refusal::kWait);
}

// ---- STOP, ERROR STOP ------------------------------------------------------------------------
}  // extern "C"

extern "C" {

// QUIET= passes a length of 0, so no stop text is handed on. The last argument tells STOP from
// ERROR STOP.
void _gfortran_stop_string(const char* code, CharLen length, bool quiet) {
  stop(code, quiet ? 0 : static_cast<std::int64_t>(length), false);
}
void _gfortran_stop_numeric(int code, bool quiet) {
  // A quiet stop goes through the text form with no text, so the numeric form is not reached.
  if (quiet) stop(nullptr, 0, false);
  stop_numeric(code, false);
}
void _gfortran_error_stop_string(const char* code, CharLen length, bool quiet) {
  stop(code, quiet ? 0 : static_cast<std::int64_t>(length), true);
}
void _gfortran_error_stop_numeric(int code, bool quiet) {
  if (quiet) stop(nullptr, 0, true);
  stop_numeric(code, true);
}

// The EXIT intrinsic: its code must survive the main program's end, which is hooked to the
// process's exit.
void _gfortran_exit_i4(const std::int32_t* code) {
  exit_program(code != nullptr ? *code : 0);
}
void _gfortran_exit_i8(const std::int64_t* code) {
  // The code is narrowed to 32 bits, so 4294967297 becomes 1. An EXIT without an argument arrives
  // as null and gives 0.
  exit_program(code != nullptr ? static_cast<std::int32_t>(*code) : 0);
}

// ---- Failures found by the compiled code's checks -------------------------------------------
void _gfortran_runtime_error_at(const char* position, const char* message, ...) {
  Position at = parse_position(position);
  if (message != nullptr) {
    if (std::strstr(message, "Index '") != nullptr) subscript_error(at);
    if (std::strstr(message, "Substring out of bounds") != nullptr) substring_error(at);
    for (const char* shape : kShapeChecks) {
      if (std::strstr(message, shape) != nullptr) shape_error(at);
    }
    for (const Check& c : kChecks) {
      if (std::strstr(message, c.text) != nullptr) check_failed(at, c.error);
    }
  }
  other_failure(at);
}

void _gfortran_runtime_error(const char* message, ...) {
  // An ALLOCATE whose size overflows: the run-time refuses such a size as memory it lacks.
  if (message != nullptr && std::strstr(message, "amount of memory to allocate") != nullptr) {
    // This entry is given no position, so the report gets a default one.
    allocation_error(Position{});
  }
  other_failure(Position{});
}

void _gfortran_os_error_at(const char* position, const char*, ...) {
  // The message is not looked at: whatever arrives here is reported as a failed allocation.
  allocation_error(parse_position(position));
}

}  // extern "C"
