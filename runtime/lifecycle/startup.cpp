// Start-up: what the platform reports, the floating-point control word, the settings of the
// application's option array, the command tail, the console flags and standard handles.
#include <cstring>

#include "errors/errors.h"
#include "lifecycle/lifecycle.h"
#include "transfer/transfer.h"
#include "units/units.h"

namespace nv {

// Holds the run-time's process-wide settings and fills them before the application runs. Start-up
// goes from the platform flag and control word to the option array, the stack margin, and then the
// console flags and standard handles. The control word is loaded before the options are copied, so
// the first load sees a trap mask of zero. The stop path later reads the console flag, output
// handle and pause setting from here.
std::int32_t nv_no_head_flag;
std::int32_t nv_trap_mask;
std::int32_t nv_link_threads_flag;
std::int32_t nv_qel_conforming_flag;
std::int32_t nv_trace;
std::int32_t nv_pause_at_end;

ExitFunc nv_exit_func_addr = os_exit_process;
std::int32_t nv_linked_with_c;
std::uint16_t nv_fpu_control_word = kFpuControlWord;
std::uint8_t nv_console_app_flag;
std::uint8_t nv_console_open_flag;
std::uint8_t nv_win32s_flag;
std::uintptr_t nv_stackmargin;
std::uintptr_t nv_stackbottom;
Handle nv_heap_handle;
Handle nv_stdin_handle;
Handle nv_stdout_handle;
const char* _acmdln;
char nv_command_tail[kCommandTailSize];
std::int32_t nv_command_tail_length;
std::int32_t nv_argc;
char** nv_argv;
char** _environ_nv;

namespace {

constexpr std::uint32_t kVersionRestricted = 0x80000000u;
constexpr std::uint32_t kPageSize = 4096;
constexpr std::uintptr_t kStackBottomSlack = 256;

enum Option : int {
  kOptNoHead = 0,
  kOptBufferSize = 1,
  kOptTrap0 = 2,
  kOptTrap3 = 5,
  kOptLinkThreads = 7,
  kOptConforming = 8,
  kOptTrace = 9,
  kOptPause = 10,
};

bool g_options_pending = true;  // the option array is copied on the first call only

constexpr char kDecimalVariable[] = "NV_DECIMAL";
constexpr char kDecimalNoteLead[] = "NV_DECIMAL=";
constexpr char kDecimalNoteTail[] = " is neither legacy nor nearest: ignored\n";
constexpr std::uint32_t kDecimalNoteShown = 64;  // characters of the value the note repeats

// The setting a word names (kNvDecimalLegacy, kNvDecimalNearest), or -1 for any other text.
std::int32_t decimal_word(const char* text) {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  if (nv_is_keyword("LEGACY", text, length)) return kNvDecimalLegacy;
  if (nv_is_keyword("NEAREST", text, length)) return kNvDecimalNearest;
  return -1;
}

// One line on standard error: a misspelt setting would otherwise go unseen.
void note_unknown_decimal(const char* value) {
  char note[sizeof kDecimalNoteLead + kDecimalNoteShown + sizeof kDecimalNoteTail];
  std::size_t used = 0;
  auto put = [&](const char* text, std::size_t n) {
    std::memcpy(note + used, text, n);
    used += n;
  };
  std::size_t n = std::strlen(value);
  put(kDecimalNoteLead, sizeof kDecimalNoteLead - 1);
  put(value, n < kDecimalNoteShown ? n : kDecimalNoteShown);
  put(kDecimalNoteTail, sizeof kDecimalNoteTail - 1);
  std::uint32_t done = 0;
  os_write(os_std_handle(kStdErrorHandle), note, static_cast<std::uint32_t>(used), &done);
}

}  // namespace

std::int32_t decimal_setting(std::int32_t program, const char* environment) {
  std::int32_t setting = program == kNvDecimalNearest ? kNvDecimalNearest : kNvDecimalLegacy;
  if (environment == nullptr || environment[0] == '\0') return setting;
  const std::int32_t chosen = decimal_word(environment);
  if (chosen < 0) {
    note_unknown_decimal(environment);
    return setting;
  }
  return chosen;
}

std::int32_t decimal_option(const char* recorded) {
  if (recorded == nullptr) return kNvDecimalLegacy;
  return decimal_word(recorded) == kNvDecimalNearest ? kNvDecimalNearest : kNvDecimalLegacy;
}

void nv_init_win() {
  std::uint32_t v = os_version();
  // Both tests must hold: 0x80000A03 gives 1, while 0x80000004 gives 0 because its low byte is not
  // under 4.
  nv_win32s_flag = (v & kVersionRestricted) && (v & 0xFFu) < 4 ? 1 : 0;
  nv_heap_handle = os_process_heap();
}

void nv_init_fpu() {
  // The stack pointer at entry is one return address above this frame's saved frame pointer.
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // With 8-byte pointers this is 272 bytes above the frame. nv_start_hosted may raise it
  // afterwards, and another call here would undo that.
  nv_stackbottom = frame + 2 * sizeof(void*) + kStackBottomSlack;
  nv_fpu_control_word = static_cast<std::uint16_t>(nv_fpu_control_word ^ nv_trap_mask);
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t cw = nv_fpu_control_word;
  // fninit sets a default control word of its own, so the load has to follow it.
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(cw));
#endif
}

void nv_setup_flg2rt(const std::int32_t* options) {
  if (!g_options_pending) return;
  g_options_pending = false;
  nv_no_head_flag = options[kOptNoHead];
  nv_default_fcb_buffer_size = options[kOptBufferSize];
  nv_buffer_size_default = options[kOptBufferSize];
  std::int32_t mask = 0;
  for (int i = kOptTrap0; i <= kOptTrap3; ++i) mask |= options[i];
  nv_trap_mask = mask & 0xFFFF;
  nv_link_threads_flag = options[kOptLinkThreads];
  nv_qel_conforming_flag = options[kOptConforming];
  nv_trace = options[kOptTrace];
  nv_pause_at_end = options[kOptPause];
  nv_decimal_mode = static_cast<std::uint8_t>(
      decimal_setting(options[kNvOptionDecimal], nv_getenv(kDecimalVariable)));
}

void nv_set_stackmargin(std::uintptr_t margin) {
  nv_stackmargin = margin;
}

std::int32_t nv_console_main(std::int32_t, char**, char**) {
  nv_console_app_flag = 1;
  nv_console_open_flag = 1;
  os_ignore_broken_pipe();
  os_take_std_handles();
  nv_stdin_handle = os_std_handle(kStdInputHandle);
  nv_stdout_handle = os_std_handle(kStdOutputHandle);
  (void)os_std_handle(kStdErrorHandle);  // taken, never used
  return 0;
}

const char* nv_init_command_line() {
  _acmdln = os_command_line();
  const char* p = _acmdln;
  // Spaces inside a quoted program name do not start the tail: "my prog" a b leaves a b, length 3.
  // An unclosed quote runs to the NUL, so no tail is found.
  if (*p == '"') {
    do ++p;
    while (*p != '"' && *p != '\0');
  }
  const char* space = std::strchr(p, ' ');
  if (space == nullptr) {
    nv_command_tail[0] = '\0';
    return nullptr;
  }
  while (*space == ' ') ++space;
  std::size_t n = std::strlen(space);
  if (n > kCommandTailSize - 1) n = kCommandTailSize - 1;
  std::memcpy(nv_command_tail, space, n);
  nv_command_tail[n] = '\0';
  nv_command_tail_length = static_cast<std::int32_t>(n);
  // Points into the command line itself, so it is not cut to 1023 bytes as the copy is.
  return space;
}

// Kept for the start-up sequence's call; it records nothing, so nv_atexit_f_shutdown never
// runs at exit: the stop path closes the units itself.
void _atexit(void (*)()) {}

const std::int32_t kStandardOptions[16] = {0, 8192, 1, 4, 8, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};

void nv_prepare_runtime(const std::int32_t* options) {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  nv_init_win();
  nv_init_fpu();
  nv_setup_flg2rt(options);
  nv_set_stackmargin(0);
  nv_console_main(nv_argc, nv_argv, _environ_nv);
}

}  // namespace nv

extern "C" void nv_start_tool(const std::int32_t* options) {
  nv::nv_prepare_runtime(options);
}

extern "C" void nv_check_stack(std::uint32_t size) {
  using namespace nv;
  auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (nv_win32s_flag) {
    if (sp - nv_stackmargin < size) {
      nv_stack_error(static_cast<const char*>(__builtin_return_address(0)) - kCallLength,
                     *static_cast<void* const*>(__builtin_frame_address(0)));
    }
    return;
  }
  if (size <= kPageSize) return;
  // Touch one word in each page below, nearest first, so the stack grows a page at a time.
  for (std::uint32_t page = 1; page <= size / kPageSize; ++page) {
#if defined(__x86_64__)
    std::uintptr_t address = sp - static_cast<std::uintptr_t>(page) * kPageSize;
    std::uintptr_t word;
    __asm__ volatile("movq (%1), %0" : "=r"(word) : "r"(address) : "memory");
    (void)word;
#endif
  }
}
