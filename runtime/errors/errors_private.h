// Run-time errors inside their folder: the error file, the report text and the trace-back.
// Other folders include errors/errors.h only.
#ifndef NV_ERRORS_ERRORS_PRIVATE_H
#define NV_ERRORS_ERRORS_PRIVATE_H

#include <cstddef>
#include <cstdint>

#include "errors/errors.h"
#include "nvrt.h"

namespace nv {

struct Fcb;

// ---- Message lines ------------------------------------------------------------------------
extern std::int32_t nv_message_width;
// The caller's detail for the report being made (nv_ioerr_detail), or null.
extern const char* nv_report_detail;

constexpr std::int32_t kMessageWidth = 79;

// ---- The error file ------------------------------------------------------------------------
constexpr char kErrorFileName[] = "norva.eer";
constexpr char kErrorFileNameUpper[] = "NORVA.EER";
constexpr char kErrorFileHeader[] = "#norva 3.00";
constexpr std::size_t kErrorFileHeaderLength = sizeof(kErrorFileHeader) - 1;
constexpr std::int32_t kRecordSize = 152;
constexpr std::int32_t kMessageBytes = 147;  // text and its NUL
constexpr std::int32_t kClassByte = 147;
constexpr std::int32_t kReferenceBytes = 148;
constexpr std::int32_t kReferenceCount = 4;
constexpr std::int32_t kFirstAuxRecord = 256;
constexpr std::int32_t kErrorFileRecords = 269;
constexpr std::size_t kPathEntryLimit = 1014;
// Room for the longest name the private block holds: a PATH entry, "/" and the file name, or
// the executable's own path.
constexpr std::uint32_t kPrivateNameRoom = 1040;
constexpr std::uint32_t kModuleNameSize = 1024;

enum ErrorFileState : std::int32_t {
  kEerNotLookedUp = 0,
  kEerValid = 1,
  kEerNotFound = 2,
  kEerIncompatible = 3,
};

// Auxiliary texts by record number.
constexpr std::int32_t kAuxOf = 256;
constexpr std::int32_t kAuxAtLine = 257;
constexpr std::int32_t kAuxCalledFrom = 258;
constexpr std::int32_t kAuxFirstRoutine = 259;
constexpr std::int32_t kAuxPosition = 260;
constexpr std::int32_t kAuxUnused261 = 261;
constexpr std::int32_t kAuxBeforeReferences = 262;
constexpr std::int32_t kAuxAfterReferences0 = 264;
constexpr std::int32_t kAuxAfterReferences1 = 265;
constexpr std::int32_t kAuxEscape13 = 267;
constexpr std::int32_t kAuxNear = 268;

// The largest text kept for an auxiliary record (0: a record that is never read).
constexpr std::int32_t aux_limit(std::int32_t record) {
  switch (record) {
    case kAuxOf:
    case kAuxFirstRoutine:
    case kAuxPosition:
    case kAuxEscape13:
    case kAuxNear:
      return 15;
    case kAuxAtLine:
    case kAuxBeforeReferences:
      return 31;
    case kAuxCalledFrom:
    case kAuxUnused261:
    case kAuxAfterReferences0:
    case kAuxAfterReferences1:
      return 63;
    default:
      return 0;
  }
}

extern std::int32_t nv_error_file_state;
// After the current directory and the PATH, the file is looked for beside the running program
// (when this is nonzero) and in this installed share directory (when not null).
extern std::int32_t nv_error_file_beside_program;
extern const char* nv_error_file_share_dir;

// The private block (never in the unit list) shared by the error file and the trace-back.
Fcb* private_fcb();
// Clears the private block, points it at buffer (kRecordSize bytes) with mode 'R', names it
// and makes it current.
void private_fcb_prepare(std::uint8_t* buffer, const char* name, std::size_t length);
// Makes the private block current; looks the error file up when it has not been.
std::int32_t error_file_lookup();
// Reads record k into the error file's buffer; true when all kRecordSize bytes arrived.
bool error_file_read(std::int32_t k);
const std::uint8_t* error_file_record();
// Closes the error file, if open, and forgets the look-up (the auxiliary texts stay).
void error_file_reset();
const char* aux_text(std::int32_t record);
// One line on standard error, never in the console output: where the file was looked for
// and how to install it.
void error_file_note_missing();

// ---- Report text ---------------------------------------------------------------------------
constexpr std::int32_t kMessageBufferSize = 256;
constexpr std::size_t kLineBufferSize = 2048;  // well above the widest line (999)

// Appends through the line buffer, with the escapes and the line breaking.
void line_append(const char* text, std::size_t length);
void line_append_c(const char* text);
void line_flush();
// Whether the report's text so far ends in c.
bool message_ends_with(char c);
// Decimal text of an unsigned number, without leading zeros, NUL-terminated in an area of
// kDecimalDigitsMax + 1 characters; returns its length.
constexpr std::size_t kDecimalDigitsMax = 20;
std::size_t format_unsigned(std::uint64_t value, char* out);

// Fallback lines, written directly to the message buffer.
constexpr char kTextCannotOpen[] = "Cannot open error file \"NORVA.EER\", error # ";
constexpr char kTextIncompatible[] = "Incompatible error file \"NORVA.EER\", error # ";
constexpr char kTextMissing[] = "Missing error text, error # ";

// ---- Trace-back ----------------------------------------------------------------------------
extern const void** nv_module_handles;
extern std::uintptr_t* nv_module_code_starts;
extern std::int32_t nv_module_count;
extern std::int32_t nv_module_capacity;
constexpr std::int32_t kModuleGrowth = 16;
extern std::uintptr_t nv_codestart;
extern std::uintptr_t nv_codeend;
void free_module_tables();

constexpr char kTextMapHint[] = "Try locating a routine in the .MAP file for ";
constexpr char kTextMapAddress[] = " which contains address ";
constexpr char kMainRoutine[] = "_nv_main";
constexpr std::size_t kSymbolNameSize = 255;

// Public symbols of an executable, read through the private block.
struct SymbolFile {
  std::uint64_t symtab_offset;
  std::uint64_t symtab_count;
  std::uint64_t strtab_offset;
  std::uint64_t strtab_size;
};
// Opens the file (named in the private block, already current) and finds its symbol table.
// Whether local function symbols name routines too: set while a host compiler's namer is in
// place, whose main program and optimised routines have only local symbols.
extern bool nv_symbols_with_local;
bool symbols_open(const char* path, SymbolFile* out);
// The public code symbol at value (exact) or the nearest below it within [lo, hi); the name
// goes to name (kSymbolNameSize + 1 bytes) with a leading underscore. 0 none, 1 near, 2 exact.
std::int32_t symbols_find(const SymbolFile& file, std::uint64_t value, std::uint64_t lo,
                          std::uint64_t hi, char* name);
void symbols_close();

}  // namespace nv

#endif
