// The platform layer: the only code that touches the operating system.
// The first group acts on the current fcb as the unit routines expect; the second group
// offers the kernel services that start-up, stop, the heap and the error report rely on.
#ifndef NV_OS_OS_H
#define NV_OS_OS_H

#include <climits>
#include <cstdint>

#include "nv_status.h"

namespace nv {

// A handle is never a bare descriptor (descriptor 0 is standard input): 0 means none.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = 0;
constexpr Handle kInvalidHandle = -1;  // what a failed create returns
Handle os_handle_from_fd(int fd);
int os_fd_of(Handle h);  // -1 for kNoHandle and kInvalidHandle

// ---- Values the unit routines pass and expect --------------------------------------------
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kShareRead = 1;
constexpr std::uint32_t kShareWrite = 2;
constexpr std::uint32_t kCreateNew = 1;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kOpenAlways = 4;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kAttributeTemporary = 0x100;

// The kernel's failure reasons that the run-time tells apart.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorWriteProtect = 19;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorNoMoreSearchHandles = 113;
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorInvalidSharename = 1215;

enum FileType : std::int32_t {
  kFileTypeUnknown = 0,
  kFileTypeDisk = 1,
  kFileTypeChar = 2,
  kFileTypePipe = 3
};

// What nvsure_the_file is told about the OPEN's STATUS= choice.
enum OpenChoice : std::int32_t { kChoiceOther = 0, kChoiceOld = 1, kChoiceNew = 2 };

// The furthest byte position the run-time's signed 32-bit sizes and offsets can hold.
constexpr std::int64_t kMaxFilePosition = INT32_MAX;

constexpr int kTempPathSize = 260;
constexpr int kEnvAreaSize = 256;

// Standard handles, as os_std_handle names them.
constexpr std::int32_t kStdInputHandle = -10;
constexpr std::int32_t kStdOutputHandle = -11;
constexpr std::int32_t kStdErrorHandle = -12;

// Origins of os_set_file_pointer.
constexpr std::int32_t kFileBegin = 0;
constexpr std::int32_t kFileCurrent = 1;
constexpr std::int32_t kFileEnd = 2;

constexpr std::uint32_t kShareNone = 0;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorFilenameTooLong = 206;

// Scratch files: "<dir>/TMPssmmm.$$$"; the digits sit behind "/TMP".
constexpr char kScratchTemplate[] = "/TMPxxxxx.$$$";
constexpr int kScratchTemplateLength = sizeof(kScratchTemplate) - 1;
constexpr int kScratchDigitsAt = 4;
constexpr int kScratchTries = 256;

// The restricted platform's warning when a console is needed.
constexpr char kNoConsoleText[] = "Console I/O is not supported under Win32s";
constexpr char kNoConsoleCaption[] = "ERROR";
constexpr std::uint32_t kNoConsoleStyle = 0x10010;  // stop icon, foreground, OK

// The version word: bit 31 clear (not the restricted platform), major version 5.
constexpr std::uint32_t kVersionWord = 0x0A280105u;

// ---- Routines on the current fcb ---------------------------------------------------------
void nvsure_the_file(std::int32_t choice);
std::int32_t nv_7_open(std::uint8_t write_wanted);  // 0 success, 1 failure
std::int32_t nv___close();                          // 0 success, 1 failure
std::int32_t nv__lseek(std::int32_t offset, std::int32_t origin);
std::int32_t nv__lsize();
// Whether the current fcb's file fits the run-time's 32-bit sizes and positions (a device
// has no size and always fits).
bool nv_file_fits();
// Reads into the buffer from byte at on (the bytes before it stay), at most the rest of it.
std::int32_t nv_7_read(std::uint16_t at = 0);
std::int32_t nv_7_write(std::int32_t count);
std::int32_t nv__unlink();  // 0 success, 1 failure
void nv_chopfil(std::int32_t length);
void nv_create_scratch_file(std::int32_t ignored);
std::int32_t nv_findtemppath(char* area);  // area of kTempPathSize characters
Handle nv_maketempfile(const char* directory);
// STATUS= "REPLACE": moves the current fcb's file aside until nv_replace_finish says whether
// the OPEN succeeded (the new file stays) or failed (the old one comes back). A read-only
// file gives status 0x4088 and one held by another opener 0x409f, and both stay. True when
// no file had the name, so the OPEN creates it.
bool nv_replace_aside();
void nv_replace_finish(bool opened);
std::int32_t nv_ensure_console_open();
const char* nv_getenv(const char* name);  // null when the value does not fit

// ---- Kernel services ---------------------------------------------------------------------
// Notes which standard descriptors the process was started with (the first call counts).
void os_take_std_handles();
// -10 input, -11 output, -12 error; one absent when start-up took them stays kNoHandle.
Handle os_std_handle(std::int32_t which);
void os_ignore_broken_pipe();  // SIGPIPE: a write to a closed pipe fails as a write
// Write and read report success; the count moved goes to *done.
bool os_write(Handle h, const void* data, std::uint32_t count, std::uint32_t* done);
bool os_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done);
bool os_console_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done);
std::int32_t os_file_type(Handle h);
std::int32_t os_path_type(const char* name);  // the file a name leads to; unknown if none
// Create or open a file; on failure returns kInvalidHandle and the reason in *last_error.
Handle os_create_file(const char* name, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition, std::uint32_t attributes,
                      std::uint32_t* last_error);
// Opens an existing regular file for reading and sharing; never blocks: a FIFO, a device or a
// directory of that name is refused (kInvalidHandle) as if absent.
Handle os_open_regular_file(const char* name);
std::uint32_t os_set_file_pointer(Handle h, std::int32_t offset, std::int32_t origin);  // ~0u fails
std::uint32_t os_file_size(Handle h);                                                   // ~0u fails
std::int64_t os_file_length(Handle h);  // the whole size; -1 when it cannot be had
bool os_set_end_of_file(Handle h);
bool os_delete_file(const char* name);
// Why a name may not be removed, 0 when it may: kErrorAccessDenied for a device or a file
// without write permission for the user (the read-only attribute), kErrorWriteProtect on a
// read-only file system, kErrorSharingViolation for a file another opener holds or that is
// one of the process's standard handles.
std::uint32_t os_removal_refused(const char* name);
bool os_name_exists(const char* name);
bool os_close(Handle h);
// GetEnvironmentVariableA: the value's length, 0 when absent, the needed size when too small.
// Names are looked up ignoring letter case.
std::uint32_t os_getenv(const char* name, char* area, std::uint32_t size);
std::uint32_t os_current_directory(std::uint32_t size, char* area);
void os_system_time(std::int32_t* seconds, std::int32_t* milliseconds);
std::uint32_t os_version();
Handle os_process_heap();
bool os_alloc_console();
void os_message_box(const char* text, const char* caption, std::uint32_t style);
// Heap chunks come from one reserved range of kHeapRangeSize bytes, committed as handed out;
// the heap's 32-bit links are offsets from os_heap_base().
constexpr std::uint64_t kHeapRangeSize = 1ull << 32;
void* os_heap_chunk(std::uint32_t size);  // null when refused
std::uint8_t* os_heap_base();
std::uint32_t os_module_file_name(char* buffer, std::uint32_t size);
// The loaded segment that holds an address: its bounds in memory, whether it holds code, and
// the load bias of its object (memory address = file address + bias). False when no loaded
// object holds the address. Used by the trace-back to read only mapped memory.
struct OsSegment {
  std::uintptr_t start;
  std::uintptr_t end;
  std::uintptr_t bias;
  bool executable;
};
bool os_find_segment(std::uintptr_t address, OsSegment* out);
const char* os_command_line();
[[noreturn]] void os_exit_process(std::int32_t code);

// ---- Inside the layer --------------------------------------------------------------------
// Share modes between openers of one regular file (open file description locks).
// Takes the opener's place; false with kErrorSharingViolation when an earlier opener's
// share mode excludes this access, or this share mode excludes an earlier opener's access.
bool os_share_enter(int fd, std::uint32_t access, std::uint32_t share);
// True when some other opener holds the file (a delete must then be refused).
bool os_share_held(int fd);
// The kernel's failure reason for errno after trying to open name.
std::uint32_t os_error_from_errno(int error, const char* name);

// ---- Fault injection and call counts, for tests ------------------------------------------
enum class Fault : int {
  kHeapChunk,
  kOpen,
  kRead,
  kWrite,
  kShortWrite,
  kSeek,
  kTruncate,
  kClose,
  kDelete,
  kCount
};
// The n-th call of that kind from now fails (n = 0 switches it off).
void os_fail_nth(Fault kind, std::uint32_t n);
// Calls made of that kind since the start (kShortWrite counts nothing of its own).
std::uint32_t os_call_count(Fault kind);
// Every platform call of a kind goes through this: counts the call, true when it must fail.
bool os_fault_hit(Fault kind);

}  // namespace nv

#endif
