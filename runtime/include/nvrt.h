// The run-time's public entry points: what compiled programs call.
// Integers are 32-bit; character data comes as an address and a length (no NUL); a character
// specifier left out is a null address with length 0.
//
// A program supplies nv_main (its main program unit) and the option array _FLG2RT_ARRAY, and is
// linked with the entry library (nvrt::entry), whose main starts the run-time and calls nv_main.
// Each statement is a series of calls: nv_intrin_stat registers its source line for reports;
// its last call returns the status word (0 success, -1 end of file, -2 end of record, anything
// else an error number in the low 8 bits with flags above, see nv_status.h), which goes to
// nv_ioerr unless the statement branches on it itself (IOSTAT=, END=, ERR=). A READ or WRITE
// is a begin call, one call per item (a nonzero result skips the remaining items) and an end
// call, always made. app/main.cpp is a whole program in this style; the two statements
//
//     READ(3,*) X             ! line 15 of prog.f90; X is REAL*8
//     WRITE(*,'(I5,F8.2)') N, X
//
// are, with fmt holding the encoded format (nvfmt::encode("(I5,F8.2)"), encoder.h):
//
//     nv_intrin_stat(15, "prog.f90");
//     nv_intzf(3, nullptr, 0, nullptr, 0, 0);  // no format: list-directed
//     nv_inrel8(&X, 1);
//     nv_ioerr(nv_indnf());
//     nv_intrin_stat(16, "prog.f90");
//     if (nv_ontzf(-32762, nvfmt::data(fmt), nvfmt::size(fmt), nullptr, 0, 0) == 0 &&
//         nv_otint4(&N, 1) == 0) {
//       nv_otrel8(&X, 1);
//     }
//     nv_ioerr(nv_otdnf());
//
// The program ends with nv_ioerr(nv_stop1("", 0)) and nv_exitdos(0).
#ifndef NVRT_H
#define NVRT_H

#include <cstdint>

extern "C" {

// ---- Array descriptors -------------------------------------------------------------------
// An array of run-time bounds: element (i1, ..., ik) lies at _DATA + _CORRECTION +
// sum of _DIMS[j]._MULTIPLIER * ij bytes. The program fills _RANK, _DIMS, _SIZE and
// _CORRECTION before ALLOCATE, and sets _DATA and _THREAD to null before first use.
struct _DIM_T {
  std::int32_t _FROM;        // lower bound
  std::int32_t _TO;          // upper bound
  std::int32_t _MULTIPLIER;  // bytes from one subscript value to the next
};

struct _ARRAY_DESCRIPTOR {
  char* _DATA;                 // null: not allocated; (char*)-2: allocated with zero size
  _ARRAY_DESCRIPTOR* _THREAD;  // association ring; null: in no ring
  std::int32_t _RANK;          // dimensions in use, 1 to 7
  std::int32_t _CORRECTION;    // bytes added so that the lower bounds address _DATA
  std::int32_t _SIZE;          // bytes of storage ALLOCATE asks for
  _DIM_T _DIMS[7];
};

// ---- Application -------------------------------------------------------------------------
// The main program unit, defined by the program; it ends the process and never returns.
void nv_main(void);
// The program's settings, defined by the program and read once at start-up: [0] direct files
// without a header record (0 off), [1] default unit buffer size (8192), [2..5] floating-point
// trap mask bits (1, 4, 8, 0), [7] pointer association rings, [8] conformance checks,
// [9] trace-back in reports (1 on), [10] pause at the end of the run (1 on), [11] decimal
// conversions (kNvDecimalLegacy or kNvDecimalNearest, below); the rest 0.
extern std::int32_t _FLG2RT_ARRAY[16];
// Decimal conversions of REAL*4 and REAL*8 values, text to binary and back: the legacy's
// digits and bits (0, the default), or correctly rounded ones (round to nearest, ties to even).
// The environment variable NV_DECIMAL (legacy or nearest, any letter case) overrides the
// program's choice at start-up.
enum : std::int32_t {
  kNvOptionDecimal = 11,  // the slot of _FLG2RT_ARRAY
  kNvDecimalLegacy = 0,
  kNvDecimalNearest = 1,
};

// ---- Start-up, stop and exit -------------------------------------------------------------
// Routine entry with `size` bytes of locals: touches the stack pages below, in order.
void nv_check_stack(std::uint32_t size);
// STOP 'code' and the end of the main program: shows the code, closes every unit; a status.
std::int32_t nv_stop1(const char* code, std::int32_t length);
// STOP without a code: nv_stop1("", 0).
std::int32_t nv_stop(void);
// Ends the process with `code`, after the pause when option [10] is on. Returns only while a
// host's shutdown is closing the run-time (nv_atexit_f_shutdown).
void nv_exitdos(std::int32_t code);
// PAUSE 'text': shows the text and "Press Enter to Continue.", waits for a line; a status.
std::int32_t nv_pause1(const char* text, std::int32_t length);
// Shows up to 79 characters of a text as a message (on the console: standard output).
void nv_display(const char* text, std::int32_t length);
// Writes a prompt to the console as it is, without a line end.
void nv_show_prompt(const char* text, std::int32_t length);
// The hook a host program's exit runs: closes the run-time as CALL EXIT(0) would.
void nv_atexit_f_shutdown(void);
// CALL EXIT(code): closes every unit, reports a failure to close, ends with *code.
void nv_exit(const std::int32_t* code);

// ---- Heap --------------------------------------------------------------------------------
// The run-time's own heap; a null result is the only failure.
void* nv_malloc(std::uint32_t n);
void* nv_calloc(std::int32_t count, std::int32_t size);
void* nv_realloc(void* p, std::uint32_t n);
void nv_free(void* p);
// Kept for programs that call it: the heap needs no preparation.
void nv_initialize_heap_manager(void);

// ---- ALLOCATE, DEALLOCATE, pointers ------------------------------------------------------
// ALLOCATE: nv_agetmem(n, {descriptor*, int32 size, int32 check, int32 zero_fill, int32 kind}
// x n/5), kind 1 for storage owned by the descriptor; 0, 165 (already allocated) or 168 (no
// storage).
std::int32_t nv_agetmem(std::int32_t n, ...);
// DEALLOCATE: nv_afremem(n, {descriptor*, int32 kind} x n/2); 0 or 166 (not allocated).
std::int32_t nv_afremem(std::int32_t n, ...);
// Pointer assignment p => t; with `copy` also t's rank, bounds, size and correction.
void nv_ptr_asgn(_ARRAY_DESCRIPTOR* p, _ARRAY_DESCRIPTOR* t, std::int32_t copy);
// Disassociates every pointer in d's association ring.
void nv_nullify_targets(_ARRAY_DESCRIPTOR* d);
// The status of a failed allocation the program reports itself: 167.
std::int32_t nv_alocerr(void);

// ---- OPEN, CLOSE, unit services ----------------------------------------------------------
// OPEN(unit, FILE=, STATUS=, ACCESS=, FORM=, RECL=, BLANK=, carriage control, POSITION=, PAD=,
// DELIM=, ACTION=, buffer size): each specifier an address and length (RECL= and the buffer
// size the address of an integer), null when left out; a status.
std::int32_t nv_open(std::int32_t unit, const char* file, std::int32_t file_len, const char* status,
                     std::int32_t status_len, const char* access, std::int32_t access_len,
                     const char* form, std::int32_t form_len, const std::int32_t* recl,
                     const char* blank, std::int32_t blank_len, const char* carriage,
                     std::int32_t carriage_len, const char* position, std::int32_t position_len,
                     const char* pad, std::int32_t pad_len, const char* delim,
                     std::int32_t delim_len, const char* action, std::int32_t action_len,
                     const std::int32_t* buffer_size);
// CLOSE(unit, STATUS='KEEP' or 'DELETE'); a status.
std::int32_t nv_close(std::int32_t unit, const char* status, std::int32_t status_len);
// FLUSH(unit): writes out the unit's buffer; a status.
std::int32_t nv_flush_unit(std::int32_t unit);
// Writes out every unit's buffer (the console's open line ended), as before a child process.
std::int32_t nv_flush_units(void);
// REWIND(unit): what was written goes out, the unit goes to its file's start; a status.
std::int32_t nv_rewind(std::int32_t unit);
// BACKSPACE(unit): to the previous record's start (the current one's inside it); a status.
std::int32_t nv_backspace(std::int32_t unit);
// ENDFILE(unit): the file is cut at the position, the unit stands after its end; a status.
std::int32_t nv_endfile(std::int32_t unit);
// FLUSH(unit) named like the other statements' entries: nv_flush_unit.
std::int32_t nv_flush(std::int32_t unit);
// INQUIRE's results: an address per specifier (and a length for each text), null where the
// statement does not ask. Texts are blank-padded; logicals are LOGICAL*4 (1 true, 0 false).
struct nv_inquire_t {
  std::int32_t* exist;
  std::int32_t* opened;
  std::int32_t* number;
  std::int32_t* named;
  char* name;
  std::int32_t name_len;
  char* access;
  std::int32_t access_len;
  char* sequential;
  std::int32_t sequential_len;
  char* direct;
  std::int32_t direct_len;
  char* form;
  std::int32_t form_len;
  char* formatted;
  std::int32_t formatted_len;
  char* unformatted;
  std::int32_t unformatted_len;
  std::int32_t* recl;
  std::int32_t* nextrec;
  char* blank;
  std::int32_t blank_len;
  char* position;
  std::int32_t position_len;
  char* action;
  std::int32_t action_len;
  char* read;
  std::int32_t read_len;
  char* write;
  std::int32_t write_len;
  char* readwrite;
  std::int32_t readwrite_len;
  char* delim;
  std::int32_t delim_len;
  char* pad;
  std::int32_t pad_len;
};
// INQUIRE by unit; the results are stored only when the status is 0.
std::int32_t nv_inquire_unit(std::int32_t unit, const nv_inquire_t* results);
// INQUIRE by file name: the unit connected to it, and whether it exists.
std::int32_t nv_inquire_file(const char* file, std::int32_t file_len, const nv_inquire_t* results);
// Makes a connected unit unbuffered: every record is written as it ends; a status.
std::int32_t nv_set_device(std::int32_t unit);
std::int32_t nv_set_unbuffered(std::int32_t unit);
// A connected unit's buffers go through the two routines instead of the file.
typedef std::int32_t (*nv_write_proc_t)(std::int32_t unit, const void* buffer, std::int32_t count);
typedef std::int32_t (*nv_read_proc_t)(std::int32_t unit, void* buffer, std::int32_t size);
void nv_set_io_callback(std::int32_t unit, nv_read_proc_t read_proc, nv_write_proc_t write_proc);
// A console connection of another kind for a unit, its end, and the current unit (or -1).
std::int32_t nv_tidewell_open(std::int32_t unit, const char* name, std::int32_t name_len,
                              std::int32_t choice, std::int32_t width);
std::int32_t nv_tidewell_close(std::int32_t unit);
std::int32_t nv_tidewell_unit(void);

// ---- READ and WRITE ----------------------------------------------------------------------
// Begin calls; each returns a status. `fmt` is an encoded format (encoder.h), or null with
// length 0 for list-directed transfer; `rec` the REC= value of a direct-access unit, or null.
// Unit -32763 is READ(*), -32762 WRITE(*).
// READ(unit, fmt, REC=rec)
std::int32_t nv_intzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
// READ with ADVANCE=: flags bit 0 when SIZE= or EOR= is given.
std::int32_t nv_intzfa(std::int32_t unit, std::int32_t flags, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
// WRITE(unit, fmt, REC=rec)
std::int32_t nv_ontzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
// WRITE with ADVANCE=.
std::int32_t nv_ontzfa(std::int32_t unit, std::int32_t ignored, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
// READ from an internal file: *records records of record_length characters at storage.
std::int32_t nv_dcode(std::int32_t reserved, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* records, char* storage, std::int32_t record_length);
// WRITE to an internal file, likewise; unwritten characters of a record become blanks.
std::int32_t nv_ncode(std::int32_t reserved, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* records, char* storage, std::int32_t record_length);
// End calls: the statement's status (its IOSTAT= value). nv_indnfa also stores the
// characters read (SIZE=) where size is not null. nv_indnf and nv_otdnf end unformatted
// statements too.
std::int32_t nv_indnf(void);
std::int32_t nv_indnfa(std::int32_t* size);
std::int32_t nv_otdnf(void);

// Unformatted READ(unit, REC=rec) and WRITE(unit, REC=rec), rec null without REC=: items are
// moved as their storage bytes. Direct units: one record of RECL bytes, zero-filled when
// written; sequential units: a byte stream after the file's marker. Each returns a status.
std::int32_t nv_inunf(std::int32_t unit, const std::int32_t* rec);
std::int32_t nv_otunf(std::int32_t unit, const std::int32_t* rec);
// An item of an unformatted statement: count bytes of storage from p on, whatever its type.
std::int32_t nv_inbytes(void* p, std::int32_t count);
std::int32_t nv_otbytes(const void* p, std::int32_t count);

// Input items: `count` elements from p on (an array is one item); each returns the status.
// INTEGER*1, *2, *4, *8, REAL*4, *8, LOGICAL*1, *4, COMPLEX*8, *16, CHARACTER*length.
std::int32_t nv_inint1(std::int8_t* p, std::int32_t count);
std::int32_t nv_inint2(std::int16_t* p, std::int32_t count);
std::int32_t nv_inint4(std::int32_t* p, std::int32_t count);
std::int32_t nv_inint8(std::int64_t* p, std::int32_t count);
std::int32_t nv_inrel4(float* p, std::int32_t count);
std::int32_t nv_inrel8(double* p, std::int32_t count);
std::int32_t nv_inlog1(std::uint8_t* p, std::int32_t count);
std::int32_t nv_inlog4(std::int32_t* p, std::int32_t count);
std::int32_t nv_incmx8(float* p, std::int32_t count);
std::int32_t nv_incmx16(double* p, std::int32_t count);
std::int32_t nv_inchr(char* p, std::int32_t length, std::int32_t count);

// Output items, the same types; each returns the status.
std::int32_t nv_otint1(const std::int8_t* p, std::int32_t count);
std::int32_t nv_otint2(const std::int16_t* p, std::int32_t count);
std::int32_t nv_otint4(const std::int32_t* p, std::int32_t count);
std::int32_t nv_otint8(const std::int64_t* p, std::int32_t count);
std::int32_t nv_otrel4(const float* p, std::int32_t count);
std::int32_t nv_otrel8(const double* p, std::int32_t count);
std::int32_t nv_otcmx8(const float* p, std::int32_t count);
std::int32_t nv_otcmx16(const double* p, std::int32_t count);
std::int32_t nv_otlog1(const std::uint8_t* p, std::int32_t count);
std::int32_t nv_otlog4(const std::int32_t* p, std::int32_t count);
std::int32_t nv_otchr(const char* p, std::int32_t length, std::int32_t count);

// ---- NAMELIST ----------------------------------------------------------------------------
// A group: its name and its objects in the group's order. WRITE(u, NML=g) is a list-directed
// begin call (nv_ontzf, or nv_ncode for an internal file, without a format), nv_nml_write(&g)
// and nv_otdnf; READ(u, NML=g) is nv_intzf (or nv_dcode), nv_nml_read(&g) and nv_indnf. The
// end call's result is the statement's status, as for any READ or WRITE.
enum : std::int32_t {
  kNvNmlInteger = 1,  // kinds 1, 2, 4, 8
  kNvNmlReal = 2,     // 4, 8
  kNvNmlComplex = 3,  // 4, 8 (the kind of one part)
  kNvNmlLogical = 4,  // 1, 2, 4
  kNvNmlCharacter = 5,
  kNvNmlMaxRank = 15,
};
struct nv_nml_dim_t {
  std::int64_t lower;   // lower bound
  std::int64_t extent;  // subscript values; 0: the array has no elements
  std::int64_t stride;  // bytes from one subscript value to the next
};
struct nv_nml_object_t {
  const char* name;  // as the program spells it; matched without regard to letter case
  std::int32_t name_len;
  std::int32_t type;    // kNvNmlInteger, ...
  std::int32_t kind;    // bytes of an element (of one part for COMPLEX); 1 for CHARACTER
  std::int64_t length;  // CHARACTER: the length of an element
  void* data;           // the element whose subscripts are all at their lower bounds
  // 0 with count 0 or 1: a scalar; 0 with count > 1: count elements one after another, the
  // lower bound 1; 1 to kNvNmlMaxRank: the array dims describes.
  std::int32_t rank;
  std::int64_t count;
  nv_nml_dim_t dims[kNvNmlMaxRank];
};
struct nv_nml_group_t {
  const char* name;
  std::int32_t name_len;
  std::int32_t count;  // objects
  const nv_nml_object_t* objects;
};
// "&GROUP", each object as NAME= and its values in list-directed forms (array element order,
// one record per object, split at the line width; character values between the unit's DELIM=
// delimiters, apostrophes when it sets none), then "/". Returns the status.
std::int32_t nv_nml_write(const nv_nml_group_t* group);
// Skips records up to "&group" (or "$group"), then reads name=value pairs up to "/" or
// "&END". End of file before the group is -1. Returns the status.
std::int32_t nv_nml_read(const nv_nml_group_t* group);
// What the last failed nv_nml_read names (": NAME" for a name not in the group), for
// nv_ioerr_detail; null when it names nothing.
const char* nv_nml_detail(void);

// ---- Source position, errors and traps ---------------------------------------------------
// Every statement that can fail: registers its line and source file (a NUL-terminated name
// that lives as long as the program) for the report.
void nv_intrin_stat(std::int32_t line, const char* file);
// After a statement: no line is registered any more.
void nv_clear_intrin_stat(void);
// Registers the caller as the place of the next failure, without a line.
void nv_error_intrin(void);
// Returns when status is 0; otherwise reports it (an end of file as error 93, an end of
// record as 92) and ends the process with exit code 4.
void nv_ioerr(std::int32_t status);
// nv_ioerr with a detail only the caller knows (what is wrong in a format text, and where):
// the report shows the NUL-terminated text right after the message. Null: none.
void nv_ioerr_detail(std::int32_t status, const char* detail);
// Traps compiled checks call; each reports its error at `line` of `file` and ends with exit
// code 4: alternate return out of range (13), substring bounds (14), array subscript out of
// range (15), DO increment 0 (18), negative dimension (19), pointer and target lengths (205),
// arrays of different shape (209), assigned GO TO label (210).
[[noreturn]] void nv_altreta(std::int32_t line, const char* file);
[[noreturn]] void nv_subbnda(std::int32_t line, const char* file);
[[noreturn]] void nv_refbnda(std::int32_t line, const char* file);
[[noreturn]] void nv_doinc0a(std::int32_t line, const char* file);
[[noreturn]] void nv_negdima(std::int32_t line, const char* file);
[[noreturn]] void nv_ptr_asgn_len_error(std::int32_t line, const char* file);
[[noreturn]] void nv_shape_error(std::int32_t line, const char* file);
[[noreturn]] void nv_assign_goto_error(std::int32_t line, const char* file);
// Report `status` at the registered place and end with exit code 4.
[[noreturn]] void nv_emit_error(std::int32_t status);
[[noreturn]] void nv_absolute_error(std::int32_t status);
[[noreturn]] void nv_intrin_error(std::int32_t status);
// The same, naming the given call site and frame as the place.
[[noreturn]] void nv_exception(std::int32_t status, const void* call_site, const void* frame);
// nv_ioerr's report at the given place. Returns only for a status whose low 16 bits are 0
// (nothing to report).
void nv_rt_io_error(std::int32_t status, const void* call_site, const void* frame);
// Reports a nonzero status (low 16 bits) and ends; returns 0 for a zero one.
std::int32_t nv_io_emit_err(std::int32_t status);
// Traps: stack overflow, no memory for the run-time's work area (16), vector lengths that
// differ, and the math library's domain errors below; each reports and ends with exit code 4.
[[noreturn]] void nv_stack_error(const void* call_site, const void* frame);
[[noreturn]] void nv_fmalloc_error(void);
[[noreturn]] void nv_vect_len_error(void);
[[noreturn]] void nv_vect_len_error_193(void);
[[noreturn]] void nv_vect_len_error_194(void);
[[noreturn]] void nvcabs_error(void);
[[noreturn]] void nvsqrt_error(void);
[[noreturn]] void nvcsqrt_error(void);
[[noreturn]] void nvlog_error(void);
[[noreturn]] void nvclog_error(void);
[[noreturn]] void nvlog10_error(void);
[[noreturn]] void nvcexp_error(void);
[[noreturn]] void nvexp_error(void);
[[noreturn]] void nvpower_error(void);
[[noreturn]] void nvcsin_error(void);
[[noreturn]] void nvccos_error(void);
[[noreturn]] void nvcosh_error(void);
[[noreturn]] void nvsinh_error(void);
[[noreturn]] void nvasin_error(void);
[[noreturn]] void nvacos_error(void);
[[noreturn]] void nvc_div_c_error(void);
[[noreturn]] void nvz_div_z_error(void);
[[noreturn]] void nvrc_div_error(void);
[[noreturn]] void nvdz_div_error(void);
// An exponent error the run-time lets pass: returns without a report.
void nvno_exp_error(void);
// The message text of *status from the error file, blank-padded into buffer (IOMSG=).
void nv_iostat_msg_subroutine(const std::int32_t* status, char* buffer, std::int32_t length);
// A report of one's own: append a NUL-terminated text or n characters to the message (at
// most 256 characters in all), then write it out.
void nv_emit_message_string_c(const char* text);
void nv_emit_message_string_f(const char* text, std::int32_t n);
void nv_finish_message(void);
// A message box; a console program writes the text to standard output. Returns 0.
std::int32_t nv_MessageBox(void* owner, const char* text, const char* caption, std::uint32_t style);
// Registers a module whose routines the trace-back names (the entry registers the program).
void nv_newmodule(const void* module, const void* code_start);
// Appends the chain of calling routines to the report and writes it out.
void nv_trace_back(void);

// ---- Programs whose process entry is another compiler's ----------------------------------
// Start-up as the process entry makes it (standard option array, command tail, console,
// the executable registered for the trace-back), without calling nv_main. stack_top lies
// above every frame of the program's routines (the initial argv does). decimal is the
// program's decimal conversions as its driver recorded them ("legacy" or "nearest"; null or
// empty: legacy), which NV_DECIMAL overrides.
void nv_start_hosted(std::int32_t argc, char** argv, const void* stack_top, const char* decimal);
// How the trace-back shows another compiler's routines. The namer gets a symbol's name and
// writes the name to show (NUL-terminated, at most size bytes with the NUL).
enum : std::int32_t {
  kNvRoutineDefault = 0,  // the run-time's own rules
  kNvRoutineShown = 1,    // shown as written
  kNvRoutineMain = 2,     // shown as written; the main program: the walk ends there
  kNvRoutineHidden = 3,   // left out
};
typedef std::int32_t (*nv_routine_namer_t)(const char* symbol, char* shown, std::int32_t size);
void nv_set_routine_namer(nv_routine_namer_t namer);

// ---- Tools that make the run-time's calls from a main of their own -------------------------
// Start-up as the process entry makes it, with the settings of options (16 words, as
// _FLG2RT_ARRAY), without a program module or nv_main. Once per process: later calls do
// nothing.
void nv_start_tool(const std::int32_t* options);
// The records the last statement on an internal file began (one past the last when it ran out
// of records); 0 before any.
std::int32_t nv_internal_records(void);

}  // extern "C"

#endif
