// The platform layer: the only code that touches the operating system. It deals in handles,
// bytes and the kernel's failure reasons; what they mean for a unit and its status word is
// the units' business.
#ifndef NV_OS_OS_H
#define NV_OS_OS_H

#include <cstdint>

namespace nv {

// A handle is never a bare descriptor (descriptor 0 is standard input): 0 means none.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = 0;
constexpr Handle kInvalidHandle = -1;  // what a failed create returns
Handle os_handle_from_fd(int fd);
int os_fd_of(Handle h);  // -1 for kNoHandle and kInvalidHandle

// ---- Values the kernel services pass and expect ------------------------------------------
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

// The version word: bit 31 clear (not the restricted platform), major version 5.
constexpr std::uint32_t kVersionWord = 0x0A280105u;

// ---- Kernel services ---------------------------------------------------------------------
// Notes which standard descriptors the process was started with (the first call counts).
void os_take_std_handles();
// -10 input, -11 output, -12 error; one absent when start-up took them stays kNoHandle.
Handle os_std_handle(std::int32_t which);
void os_ignore_broken_pipe();  // SIGPIPE: a write to a closed pipe fails as a write
// A fault of the stack below stack_top (the thread's stack running out) writes line to
// standard error and ends the process with exit_code; any other fault stays the signal.
bool os_report_stack_overflow(const void* stack_top, const char* line, std::uint32_t length,
                              std::int32_t exit_code);
// Write and read report success; the count moved goes to *done.
bool os_write(Handle h, const void* data, std::uint32_t count, std::uint32_t* done);
bool os_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done);
bool os_console_read(Handle h, void* data, std::uint32_t count, std::uint32_t* done);
std::int32_t os_file_type(Handle h);
std::int32_t os_path_type(const char* name);  // the file a name leads to; unknown if none
// Which file a handle or a name reaches: two names or handles reach one file when both hold
// the same device and inode, however the names are spelled.
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t inode;
  bool regular;  // a regular file, not a device, pipe or directory
};
bool os_handle_identity(Handle h, FileIdentity* id);        // false when the handle has no file
bool os_path_identity(const char* name, FileIdentity* id);  // false when the name leads nowhere
// Create or open a file; on failure returns kInvalidHandle and the reason in *last_error.
Handle os_create_file(const char* name, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition, std::uint32_t attributes,
                      std::uint32_t* last_error);
// Opens an existing regular file for reading and sharing; never blocks: a FIFO, a device or a
// directory of that name is refused (kInvalidHandle) as if absent.
Handle os_open_regular_file(const char* name);
// The new position, in 64 bits; -1 when it fails (a position before the start among others).
std::int64_t os_set_file_pointer(Handle h, std::int64_t offset, std::int32_t origin);
std::int64_t os_file_size(Handle h);  // the whole size; -1 when it cannot be had
bool os_set_end_of_file(Handle h);
bool os_delete_file(const char* name);
// Why a name may not be removed, 0 when it may: kErrorAccessDenied for a device or a file
// without write permission for the user (the read-only attribute), kErrorWriteProtect on a
// read-only file system, kErrorSharingViolation for a file another opener holds or that is
// one of the process's standard handles.
std::uint32_t os_removal_refused(const char* name);
bool os_name_exists(const char* name);
// STATUS= "REPLACE": moves the file of that name aside, under a free name beside it, until
// os_finish_aside says whether the OPEN succeeded (the new file stays, the old one goes) or
// failed (the old one comes back). Returns the reason the file may not be replaced, as
// os_removal_refused gives it, and 0 otherwise; *absent is true when no file had the name.
// "CON", a directory, a pipe or another special file is left as it is.
std::uint32_t os_move_aside(const char* name, bool* absent);
void os_finish_aside(bool opened);
bool os_close(Handle h);
// GetEnvironmentVariableA: the value's length, 0 when absent, the needed size when too small.
// Names are looked up ignoring letter case.
std::uint32_t os_getenv(const char* name, char* area, std::uint32_t size);
// The value in an area of kEnvAreaSize characters; null when it does not fit.
const char* nv_getenv(const char* name);
std::uint32_t os_current_directory(std::uint32_t size, char* area);
void os_system_time(std::int32_t* seconds, std::int32_t* milliseconds);
// Returns once os_system_time has moved on from that second and millisecond (at most ~5 ms).
void os_wait_for_clock(std::int32_t seconds, std::int32_t milliseconds);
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
// Writes out what is held (below), then ends the process with the code.
[[noreturn]] void os_exit_process(std::int32_t code);

// ---- Held console output -----------------------------------------------------------------
// Writes to a handle that is not a terminal may be held in a window of their own and go out
// in whole windows: when it fills, when asked, before any other write to its descriptor, at
// exit, and when a signal that ends the process by default comes (os_catch_end_signals).
// Standard output and error on one file share a window, so their bytes keep their order. A
// failed write-out drops its bytes and is reported by the next call that returns a result.
constexpr std::uint32_t kHeldWindowCapacity = 65536;
constexpr int kHeldWindowCount = 2;
bool os_is_terminal(Handle h);
// From now on writes to h through os_write_held are held, window bytes at a time (at most
// kHeldWindowCapacity); false when h cannot be held (its writes then go out at once).
bool os_hold_writes(Handle h, std::uint32_t window);
// Appends the bytes, writing the window out each time it fills; a handle that is not held is
// written at once. False when a write-out failed.
bool os_write_held(Handle h, const void* data, std::uint32_t count);
// Writes out h's window now; false when a write-out of it failed.
bool os_write_out_handle(Handle h);
// Writes out h's window and holds its writes no longer.
bool os_release_held(Handle h);
// Every held window, now.
bool os_write_out_held();
// Catches the signals that end the process by default and that nobody has taken.
void os_catch_end_signals();

// ---- Inside the layer --------------------------------------------------------------------
// Share modes between openers of one regular file (open file description locks).
// Takes the opener's place; false with kErrorSharingViolation when an earlier opener's
// share mode excludes this access, or this share mode excludes an earlier opener's access.
bool os_share_enter(int fd, std::uint32_t access, std::uint32_t share);
// True when some other opener holds the file (a delete must then be refused).
bool os_share_held(int fd);
// The kernel's failure reason for errno after trying to open name.
std::uint32_t os_error_from_errno(int error, const char* name);
// A write to fd is about to be made: its held window goes first.
void os_write_out_before(int fd);
// From a signal handler: the held bytes out with write(2) alone.
void os_write_out_held_in_signal();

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
