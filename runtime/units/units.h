// Units and files: the file control block, the unit table, OPEN and CLOSE, unit buffers.
#ifndef NV_UNITS_UNITS_H
#define NV_UNITS_UNITS_H

#include <climits>
#include <cstdint>
#include <string_view>

#include "nv_status.h"
#include "nvrt.h"
#include "os/os.h"

namespace nv {

// ---- The file control block --------------------------------------------------------------
// One heap block: these fields, then the NUL-terminated name (fcb_name).
//
// The window: buffer holds buffer_size bytes of the file, from file offset buffer_base on.
//
//   file offset:  buffer_base                              buffer_base + buffer_size
//                 v                                        v
//   buffer:       [ valid bytes ................ | room .... ]
//                 0           ^                  ^           buffer_size
//                             buffer_pos         buffer_end
//
//   record:       columns 1 .. record_length, record_pos of them taken or given so far;
//                 tab_origin is the column that T and TL editing count from.
//
// buffer_pos is the next byte to take or give, buffer_end the end of the valid bytes. On
// input, a refill moves buffer_base past the bytes used and reads up to buffer_size; a unit
// that cannot seek keeps the last half of its window first. On output, dirty_flag says the
// valid bytes must go to the file, at buffer_base, before the window moves. eor_state marks
// the record's end as met, eof_state the file's. Checked at the buffer entry points of the
// sanitizer build (NV_CHECK_WINDOW):
//   - buffer_end <= buffer_size and buffer_pos <= buffer_size;
//   - valid bytes or a dirty window have a buffer;
//   - buffer_base >= -1 (-1: no window loaded yet, or a failed positioning);
//   - eor_state holds only kEorPassed and kEorAtEof, eof_state is 0, kEofPending or
//     kEofReached.
// buffer_pos may pass buffer_end: a unit that cannot seek keeps bytes before an empty
// refill, and a direct-access window is positioned before it is filled.
// A window's counts: 16-bit for a file's window (kMaxBufferSize), as OPEN sizes it; an
// internal file's window is the character variable's whole record, of any length.
using WindowCount = std::int32_t;

struct Fcb {
  Fcb* next;                          // the next block of the unit table, older
  std::uint8_t cc_flag;               // carriage control: a record's first byte is its
                                      // line control (nv_record_start)
  std::uint8_t scratch_flag;          // the file is deleted when the unit is closed
  std::uint8_t direct_flag;           // kDirectAccess, with kDirectNoHeader when the file
                                      // has no header record
  std::uint8_t sequential_flag;       // sequential access: records end at CR LF
  std::uint8_t transparent_flag;      // transparent access: the file as bytes, record n at
                                      // offset n - 1
  std::uint8_t internal_flag;         // the internal-file pseudo-unit: buffer is the
                                      // character variable's current record
  std::uint8_t dirty_flag;            // the window holds bytes not yet written out
  std::uint8_t device_flags;          // kDeviceChar, kDeviceStream, kDeviceTidewell,
                                      // kDeviceCallback; 0 for a disk file
  std::uint8_t console_flag;          // the handle is a terminal (prompts, typed line ends)
  std::uint8_t unformatted_flag;      // kUnformattedRecords or kUnformattedStream; 0 formatted
  std::uint8_t form_flags;            // kFormFormatted, PAD=NO, DELIM=, kFormBackStepWriting
  std::uint8_t blank_zero_flag;       // BLANK='ZERO': blanks in numeric input are zeros
  std::uint8_t record_start_flag;     // no byte of the current record taken or given yet
  std::uint8_t eor_state;             // kEorPassed: the record's end was read, later bytes
                                      // are blanks; kEorAtEof: it ended at the file's end
  std::uint8_t eof_state;             // kEofPending: the end of file shows at the next
                                      // refill; kEofReached: it has been reported
  std::uint8_t action_flags;          // ACTION= (kActionRead, kActionWrite) and the sharing
                                      // code (kShareMask); 0 when not given
  std::uint8_t continue_next_flag;    // kContinuePending: the next record continues this
                                      // line ("&" control; kContinueBuilding while set up)
  std::uint8_t continue_plus_flag;    // the same for a "+" control that continues the line
  std::uint8_t nonadvance_flag;       // the statement in progress is non-advancing
  std::uint8_t prev_nonadvance_flag;  // the previous statement was: its record goes on
  char mode;                          // kModeRead, kModeWrite: the window's last direction;
                                      // kModePrivate for the error file's block
  std::int32_t tab_origin;            // the column where this statement began in the record
  std::int64_t file_size;             // direct access and internal files: records in the
                                      // file; else the size in bytes when opened
  std::int64_t buffer_base;           // file offset of buffer[0]; -1 for none
  std::int32_t record_pos;            // bytes of the current record taken or given so far
  std::int16_t line_width;            // list-directed output width (RECL= of a sequential
                                      // unit); the unit number once tagged (nv_tag_fcb)
  WindowCount buffer_end;             // end of the window's valid bytes
  WindowCount buffer_pos;             // the next byte of the window to take or give
  std::int16_t unit;                  // unit number, a console code or kUnitTagged
  std::int32_t record_number;         // the current record: counted for sequential access,
                                      // the record asked for in direct access; transparent:
                                      // byte_position's low 32 bits
  std::int64_t byte_position;         // transparent: the 1-based byte positioned last, as
                                      // record_number counts it, in 64 bits
  WindowCount buffer_size;            // bytes of the window
  std::uint16_t name_length;          // characters of the name as given (0: none)
  std::uint8_t* buffer;               // the window, from nv_malloc; null when none
  std::int32_t record_length;         // the current record's length (its end once read, the
                                      // furthest column written); direct access: RECL=
  Handle handle;                      // the file's handle; kNoHandle when none
  nv_write_proc_t write_proc;         // kDeviceCallback: the routine given the window's bytes
  nv_read_proc_t read_proc;           // kDeviceCallback: the routine that fills the window
  std::uint32_t fcb_size;             // bytes of the whole block, name included
  std::uint8_t unbuffered_flag;       // every record is written out at its end
  std::uint8_t recl_given;            // OPEN gave RECL= (line_width holds it)
};

// The window's invariants, checked where a buffer entry point begins in the sanitizer build
// (NV_CHECK_INVARIANTS); nothing in the release build.
#ifdef NV_CHECK_INVARIANTS
void nv_check_window(const Fcb* f, const char* routine);
#define NV_CHECK_WINDOW(f) ::nv::nv_check_window((f), __func__)
#else
#define NV_CHECK_WINDOW(f) ((void)0)
#endif

inline char* fcb_name(Fcb* f) {
  return reinterpret_cast<char*>(f) + sizeof(Fcb);
}
inline const char* fcb_name(const Fcb* f) {
  return reinterpret_cast<const char*>(f) + sizeof(Fcb);
}

// Record numbers and columns wrap at 32 bits, as in the 32-bit layout, without the undefined
// behaviour of a signed overflow. File offsets are 64-bit and never come near wrapping: they
// stay within kMaxFilePosition plus a window.
inline std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Room behind the name's NUL (the block holds fixed fields, the name, the NUL and these).
constexpr std::uint32_t kFcbNameSpare = 3;
constexpr std::uint32_t kFcbDefaultNameRoom = 64;

// ---- Unit numbers ------------------------------------------------------------------------
constexpr std::int32_t kUnitStdout = -32762;
constexpr std::int32_t kUnitStdin = -32763;
// Standard error, for programs of other compilers only (nv_stderr_preconnected): no unit
// number a statement passes reaches it.
constexpr std::int32_t kUnitStderr = -32764;
constexpr std::int32_t kUnitInternal = -32768;
constexpr std::int32_t kUnitTagged = -1;
constexpr std::int32_t kUnitMax = 32767;
// A console unit: standard input, output or error, never a file a name reaches.
inline bool nv_is_console_unit(const Fcb* f) {
  return f->unit == static_cast<std::int16_t>(kUnitStdin) ||
         f->unit == static_cast<std::int16_t>(kUnitStdout) ||
         f->unit == static_cast<std::int16_t>(kUnitStderr);
}
// Units that stand for the console while no OPEN connected them.
constexpr std::int16_t kUnitConsoleIn = 5;
constexpr std::int16_t kUnitConsoleOut = 6;
// Stands for standard error while no OPEN connected it, when nv_stderr_preconnected is set.
constexpr std::int16_t kUnitConsoleErr = 0;

// ---- Field values ------------------------------------------------------------------------
constexpr std::uint8_t kDirectAccess = 0x01;
constexpr std::uint8_t kDirectNoHeader = 0x02;

constexpr std::uint8_t kDeviceChar = 0x01;
constexpr std::uint8_t kDeviceStream = 0x02;  // a pipe or FIFO opened by name
constexpr std::uint8_t kDeviceTidewell = 0x08;
constexpr std::uint8_t kDeviceCallback = 0x10;

constexpr std::uint8_t kUnformattedRecords = 0x01;
constexpr std::uint8_t kUnformattedStream = 0x02;
constexpr std::uint8_t kMarkerStream = 0xFD;
constexpr std::uint8_t kMarkerRecords = 0xFC;

constexpr std::uint8_t kFormFormatted = 0x01;
constexpr std::uint8_t kFormPadNo = 0x02;
constexpr std::uint8_t kFormDelimApostrophe = 0x04;
constexpr std::uint8_t kFormDelimQuote = 0x08;
constexpr std::uint8_t kFormBackStepWriting = 0x10;

constexpr std::uint8_t kEorPassed = 0x01;
constexpr std::uint8_t kEorAtEof = 0x02;

constexpr std::uint8_t kEofPending = 1;
constexpr std::uint8_t kEofReached = 3;

constexpr std::uint8_t kActionRead = 0x01;
constexpr std::uint8_t kActionWrite = 0x02;
constexpr std::uint8_t kShareMask = 0x70;
constexpr std::uint8_t kShareDenyBoth = 0x10;
constexpr std::uint8_t kShareDenyWrite = 0x20;
constexpr std::uint8_t kShareDenyRead = 0x30;
constexpr std::uint8_t kShareDenyNone = 0x40;

constexpr std::uint8_t kContinueBuilding = 0x80;
constexpr std::uint8_t kContinuePending = 0x01;

constexpr char kModeRead = 'r';
constexpr char kModeWrite = 'w';
constexpr char kModePrivate = 'R';  // the error file's and trace-back's private block

constexpr std::uint16_t kDeviceBufferSize = 256;
constexpr std::uint16_t kCallbackBufferSize = 1024;
constexpr std::int16_t kDefaultLineWidth = 80;
constexpr std::int32_t kRecordLengthUnknown = 32767;

constexpr std::uint16_t kStdinNameRoom = 5;   // "STDIN"
constexpr std::uint16_t kStdoutNameRoom = 6;  // "STDOUT"
constexpr std::uint16_t kStderrNameRoom = 6;  // "STDERR"

constexpr std::uint8_t kFillFormatted = ' ';
constexpr std::uint8_t kFillUnformatted = 0;

constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;
// The one rule of formatted sequential input: a record ends at CR LF, at a lone CR and at a
// lone LF (the Linux line end). Only a CR takes the LF after it into its end.
constexpr bool ends_record(std::int32_t b) {
  return b == kCR || b == kLF;
}
// No byte above this ends a record: a fast path passes them with one comparison.
constexpr std::uint8_t kRecordEndMax = kCR;
static_assert(kLF <= kRecordEndMax);
constexpr std::uint8_t kFF = 12;

// ---- Globals -----------------------------------------------------------------------------
extern Fcb* nv_fcb_list;
extern Fcb* nv_curfcb;
extern std::int32_t nv_iostat;
extern Fcb* nv_err_fcb;
extern std::int32_t nv_err_position;
extern std::int32_t nv_default_fcb_buffer_size;
extern std::int32_t nv_buffer_size_default;
extern std::int32_t nv_output_append_reset_by_input;
// Set by the start-up of programs whose compilers preconnect unit 0 to standard error.
extern std::int32_t nv_stderr_preconnected;
struct NameDesc {
  const char* text;
  std::int32_t length;
};
extern NameDesc nv__prompt;

// ---- Unit table --------------------------------------------------------------------------
void nv_set_iostat(std::int32_t status);  // stores only while the status word is 0
void nv_unit_check(std::int32_t unit);
// A user unit (0..32767) or a console code; what nv_unit_check lets through.
bool nv_unit_number_valid(std::int32_t unit);
Fcb* nv_fndunit(std::int32_t unit);
// The connection rules (connections.cpp). The unit connected to the file a name reaches, by
// its spelling or as the same file, made current; none (and no current fcb) when no unit is.
Fcb* nv_fndname(NameDesc* name);
// Whether a name reaches f's file: spelled as f's name, or the same file. Like nv_cmp_name,
// it skips the name's leading blanks in place.
bool nv_same_file(Fcb* f, NameDesc* name);
// The unit other than self whose disk file is the regular file the NUL-terminated name leads
// to, and whose share mode excludes self's (any_share: whatever the share modes); none when
// the name leads to no regular file or no such unit holds it.
Fcb* nv_disk_unit_of_file(const char* name, const Fcb* self, bool any_share);
Fcb* nv_alocfcb(std::int32_t unit, std::uint32_t name_capacity);
void nv_reallocate_fcb(std::uint32_t name_capacity);
void nv_delfcb();
void nv_tag_fcb();
void nv_release_fcb();
std::int32_t nv_check_for_io();
Fcb* nv_get_current_fcb();
void nv_set_name(NameDesc name);
std::int32_t nv_cmp_name(NameDesc* name);
std::int32_t nv_strcmpr(const char* keyword, std::int32_t keyword_len, const char* text,
                        std::int32_t text_len);
// A specifier's value against one word of a keyword table, by nv_strcmpr's rules.
inline bool nv_is_keyword(std::string_view keyword, const char* text, std::int32_t length) {
  return nv_strcmpr(keyword.data(), static_cast<std::int32_t>(keyword.size()), text, length) == 1;
}
// Creates the console unit that unit stands for when the lookup found none (5, 6 and codes;
// 0 when nv_stderr_preconnected is set).
void nv_ensure_tty(std::int32_t unit);
// The console's presence, made when there is none (1 when there is one); the restricted
// platform is warned that it has none.
std::int32_t nv_ensure_console_open();
constexpr char kNoConsoleText[] = "Console I/O is not supported under Win32s";
constexpr char kNoConsoleCaption[] = "ERROR";
constexpr std::uint32_t kNoConsoleStyle = 0x10010;  // stop icon, foreground, OK
// Name room of an fcb: characters its block holds before the NUL.
std::uint32_t fcb_name_room(const Fcb* f);
// The fcb of a unit (16-bit compare), without touching the current fcb or the status.
Fcb* fcb_of_unit(std::int32_t unit);

// ---- OPEN and CLOSE ----------------------------------------------------------------------
void nvcheck_device_names();
void nv_7_close();
// Writes the pending line end of a carriage-control unit's last record into its window.
void nv_end_last_line(Fcb* f);
// Ends the record a non-advancing WRITE left open on a unit without carriage control, with
// its CR LF, whatever an earlier step failed with.
void nv_end_open_record(Fcb* f);
std::int32_t nv_conflsh();

constexpr std::int32_t kMaxBufferSize = 65535;
constexpr std::int32_t kDirectSmallRecord = 128;  // up to this, several records share a window
constexpr std::int32_t kMaxRecordLength = 32767;

// First byte of a direct-access file's header: marker in the six high bits, length code in
// the two low ones (1 or 2: the record length itself; 3: the length follows, low byte first).
constexpr std::uint8_t kHeaderFormatted = 0xF8;
constexpr std::uint8_t kHeaderUnformatted = 0xF4;
constexpr std::uint8_t kHeaderCodeMask = 0x03;
constexpr std::uint8_t kHeaderCodeLong = 3;
constexpr std::int32_t kHeaderLongSize = 3;

// The OPEN statement's arguments, copied into one static block, and its working flags.
struct OpenArgs {
  std::int32_t unit;
  NameDesc file;
  NameDesc status;
  NameDesc access;
  NameDesc form;
  const std::int32_t* recl;
  NameDesc blank;
  NameDesc carriage;
  NameDesc position;
  NameDesc pad;
  NameDesc delim;
  NameDesc action;
  const std::int32_t* buffer_size;
};
struct OpenFlags {
  std::uint8_t old_file;
  std::uint8_t new_file;
  std::uint8_t unknown;
  std::uint8_t scratch;
  std::uint8_t append;
  std::uint8_t replace;
  std::uint8_t reopen;
  std::uint8_t third_party;
};
extern OpenArgs nv_open_args;
extern OpenFlags nv_open_flags;
inline bool nv_open_recl_given() {
  return nv_open_args.recl != nullptr;
}

// One specifier each, applied to the current fcb; each does nothing once the status is set.
void nv_open_form();
void nv_open_access();
void nv_open_status();
void nv_open_blank();
void nv_open_carriage();
void nv_open_position();
void nv_open_pad();
void nv_open_delim();
void nv_open_action();
// After the file is open: buffer, record layout and position by the kind of connection.
void nv_open_setup_unit();
// The statuses the set-up would give an empty new file, found before anything is deleted.
void nv_open_check_new_file();
// Sets the status the device-name rule gives the current fcb, without touching its name.
void nv_check_device_conflict();
// Whether a name is one of the device names ("lpt1:", "C:CON"); *word is the device's word.
bool nv_device_word(const char* name, std::int32_t length, std::string_view* word);
bool nv_open_status_is_scratch();

// ---- The current fcb's file -------------------------------------------------------------
// The platform layer's calls made on the current fcb's handle and name, and what their
// outcomes mean for the unit and the status word.

// What nvsure_the_file is told about the OPEN's STATUS= choice.
enum OpenChoice : std::int32_t { kChoiceOther = 0, kChoiceOld = 1, kChoiceNew = 2 };

// The furthest byte position the run-time keeps: 2^62, far below what its 64-bit offsets
// hold, so that an offset plus a window or a record never overflows. A file system's own
// limit is lower still; passing that one fails at the kernel's seek or write.
constexpr std::int64_t kMaxFilePosition = std::int64_t{1} << 62;
// A window that starts at or below this cannot reach kMaxFilePosition: below 2^31, so that
// the hot paths test it with one comparison and only a file that far on takes the exact test.
constexpr std::int64_t kFarPosition = INT32_MAX - UINT16_MAX;
static_assert(kFarPosition < kMaxFilePosition - UINT16_MAX);

// Scratch files: "<dir>/TMPssmmm.$$$"; the digits sit behind "/TMP".
constexpr int kTempPathSize = 260;
constexpr char kScratchTemplate[] = "/TMPxxxxx.$$$";
constexpr int kScratchTemplateLength = sizeof(kScratchTemplate) - 1;
constexpr int kScratchDigitsAt = 4;
constexpr int kScratchTries = 256;

void nvsure_the_file(std::int32_t choice);
std::int32_t nv_7_open(std::uint8_t write_wanted);  // 0 success, 1 failure
std::int32_t nv___close();                          // 0 success, 1 failure
// The new position, stored in buffer_base, or -1 when the positioning failed.
std::int64_t nv__lseek(std::int64_t offset, std::int32_t origin);
std::int64_t nv__lsize();
// Whether the current fcb's file may reach the byte offset end: within kMaxFilePosition and
// within its file system's own largest size (which the kernel's seek refuses to pass).
bool nv_position_reachable(std::int64_t end);
// Whether the current fcb's file fits within kMaxFilePosition (a device has no size and
// always fits).
bool nv_file_fits();
// Reads into the buffer from byte at on (the bytes before it stay), at most the rest of it.
// A formatted sequential disk file's text ends at its first Ctrl-Z.
std::int32_t nv_7_read(std::uint16_t at = 0);
std::int32_t nv_7_write(std::int32_t count);
std::int32_t nv__unlink();  // 0 success, 1 failure
void nv_chopfil(std::int64_t length);
void nv_create_scratch_file(std::int32_t ignored);
std::int32_t nv_findtemppath(char* area);  // area of kTempPathSize characters
Handle nv_maketempfile(const char* directory);
// Whether an opening with ACTION= flags wanted_flags and one that holds the file with
// held_flags exclude each other by their share modes.
bool nv_shares_exclude(std::uint8_t held_flags, std::uint8_t wanted_flags);
// STATUS= "REPLACE": moves the current fcb's file aside (os_move_aside) until
// os_finish_aside says whether the OPEN succeeded. A read-only file gives status 0x4088 and
// one held by another opener 0x409f, and both stay. True when no file had the name, so the
// OPEN creates it.
bool nv_replace_aside();

// ---- Buffers and records -----------------------------------------------------------------
void nv_alloc_buffer();
std::int32_t nv_get_byte();
void nv_put_byte(std::uint8_t b);
void nv_next_buffer();
void nv_next_wr_buffer();
// At the end of a WRITE: when the unit's window reaches past the largest position the
// run-time keeps, writes the bytes below it and fails with kStatusSeekFailed, there and not
// at a later write-out. Inline, as every WRITE passes here.
void nv_write_up_to_limit(Fcb* f);
inline void nv_end_write_within_limit(Fcb* f) {
  if (f->buffer_base > kFarPosition) [[unlikely]]
    nv_write_up_to_limit(f);
}
std::int32_t nv_write_buffer();
void nv_read_buffer();
void nv_set_read_mode();
// The last READ met the end of file (or ENDFILE was done): the unit stands after the end.
// Such a READ found no record end, so the record's length is still unknown; a last record
// whose CR brought the end of file has its length, and the unit stands before the end.
inline bool nv_after_end_of_file(const Fcb* f) {
  return f->eof_state == kEofReached && f->record_length == kRecordLengthUnknown;
}
// The status a unit whose ACTION= excludes writing gives a WRITE.
void nv_check_write_allowed();
void nv_set_write_mode();
void nv_truncate();
std::int32_t nv__gpvc(std::int32_t count);
std::int32_t nv__back1_sequential();
// The console, a device, a pipe or FIFO: what was read cannot be read again.
bool nv_cannot_seek(const Fcb* f);
void nv_set_record(const std::int32_t* record, char direction);
// record: a direct unit's record number, or a transparent unit's 1-based byte position.
void nv__drst(std::int64_t record, char direction);
// The end of a transparent READ or WRITE: the next one without REC= goes on at the byte
// after the last one this one moved.
inline void nv_end_transparent_transfer(Fcb* f) {
  // The bytes moved, counted in 32 bits: exact up to 4 GiB in one statement.
  f->byte_position += static_cast<std::int64_t>(static_cast<std::uint32_t>(f->record_pos)) - 1;
  f->record_number = add32(f->record_number, f->record_pos - 1);
}
// The record-start translation: b is the carriage-control character of a new record.
void nv_record_start(std::uint8_t b);
std::uint8_t* nv_get_n_d(std::uint8_t* storage, std::int32_t count);
std::uint8_t* nv_put_n_d(const std::uint8_t* storage, std::int32_t count);

}  // namespace nv

#endif
