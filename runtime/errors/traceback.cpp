// The trace-back: the chain of the program's routines that led to the failure, found by
// walking the saved frame pointers and named from the executable's public symbols.
#include <cstring>

#include "errors/errors_private.h"
#include "lifecycle/settings.h"
#include "os/os.h"
#include "units/units.h"

namespace nv {

const void** nv_module_handles;
std::uintptr_t* nv_module_code_starts;
std::int32_t nv_module_count;
std::int32_t nv_module_capacity;
std::uintptr_t nv_codestart;
std::uintptr_t nv_codeend = ~std::uintptr_t{0};

void free_module_tables() {
  nv_free(static_cast<void*>(nv_module_handles));
  nv_free(nv_module_code_starts);
  nv_module_handles = nullptr;
  nv_module_code_starts = nullptr;
  nv_module_count = 0;
  nv_module_capacity = 0;
}

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kPeriodLineEnd[] = ".\r\n";
#if defined(__aarch64__)
// BL imm26: the target is imm26 words from the instruction.
constexpr std::uint32_t kBranchLinkMask = 0xFC000000u;
constexpr std::uint32_t kBranchLink = 0x94000000u;
constexpr std::uint32_t kOffsetMask26 = 0x03FFFFFFu;
constexpr std::uint32_t kOffsetSign26 = 0x02000000u;
// A linkage stub: ADRP x16, page; LDR x17, [x16, #slot]; ... BR x17.
constexpr std::uint32_t kAdrpX16Mask = 0x9F00001Fu;
constexpr std::uint32_t kAdrpX16 = 0x90000010u;
constexpr std::uint32_t kLdrX17FromX16Mask = 0xFFC003FFu;
constexpr std::uint32_t kLdrX17FromX16 = 0xF9400211u;
constexpr std::uintptr_t kStubLength = 8;  // the two instructions read
constexpr std::uintptr_t kPageSize = 4096;
#else
constexpr std::uint8_t kOpCall = 0xE8;
constexpr std::uint8_t kOpJumpIndirect0 = 0xFF;
constexpr std::uint8_t kOpJumpIndirect1 = 0x25;
constexpr std::uintptr_t kStubLength = 6;  // FF 25 and a 32-bit displacement
#endif
constexpr std::uintptr_t kMinimumOffset = 8;
constexpr char kRuntimePrefix[] = "_nv";
constexpr char kRuntimeNamespace[] = "__ZN2nv";  // routines of the run-time's C++ namespace

// Memory is read only where it is known to be mapped: the stack between the walk's own frame
// and the stack bottom, and the loaded objects' segments.
struct Bounds {
  std::uintptr_t stack_low;
  std::uintptr_t stack_high;
};

bool in_segment(std::uintptr_t p, std::size_t n, bool code) {
  OsSegment seg;
  if (p + n < p || !os_find_segment(p, &seg)) return false;
  if (code && !seg.executable) return false;
  return p + n <= seg.end;
}

__attribute__((no_sanitize("address"))) void copy_mapped(void* out, std::uintptr_t p,
                                                         std::size_t n) {
  auto* dst = static_cast<std::uint8_t*>(out);
  const volatile std::uint8_t* src = reinterpret_cast<const volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

std::uintptr_t read_word(std::uintptr_t p) {
  std::uintptr_t v;
  copy_mapped(&v, p, sizeof v);
  return v;
}

[[maybe_unused]] std::int32_t read_i32(std::uintptr_t p) {
  std::int32_t v;
  copy_mapped(&v, p, sizeof v);
  return v;
}

[[maybe_unused]] std::uint8_t read_byte(std::uintptr_t p) {
  std::uint8_t v;
  copy_mapped(&v, p, 1);
  return v;
}

#if defined(__aarch64__)
std::uint32_t read_u32(std::uintptr_t p) {
  std::uint32_t v;
  copy_mapped(&v, p, sizeof v);
  return v;
}

// The routine a BL before return address r calls, through a linkage stub to the address in
// its slot; 0 when the instruction is no BL or anything it names lies outside mapped code.
std::uintptr_t routine_called_before(std::uintptr_t r) {
  const std::uintptr_t call = r - kCallLength;
  const std::uint32_t insn = read_u32(call);
  if ((insn & kBranchLinkMask) != kBranchLink) return 0;
  std::uint32_t words = insn & kOffsetMask26;
  const std::intptr_t offset = (static_cast<std::intptr_t>(words ^ kOffsetSign26) -
                                static_cast<std::intptr_t>(kOffsetSign26)) *
                               4;
  std::uintptr_t target = call + static_cast<std::uintptr_t>(offset);
  if (!in_segment(target, kCallLength, true)) return 0;
  if (!in_segment(target, kStubLength, true)) return target;
  const std::uint32_t adrp = read_u32(target);
  const std::uint32_t ldr = read_u32(target + kCallLength);
  if ((adrp & kAdrpX16Mask) == kAdrpX16 && (ldr & kLdrX17FromX16Mask) == kLdrX17FromX16) {
    // ADRP: a 21-bit page offset, low two bits at 29, high nineteen at 5.
    const std::uint32_t pages21 = ((adrp >> 29) & 0x3u) | (((adrp >> 5) & 0x7FFFFu) << 2);
    constexpr std::uint32_t kSign21 = 0x100000u;
    const std::intptr_t pages =
        static_cast<std::intptr_t>(pages21 ^ kSign21) - static_cast<std::intptr_t>(kSign21);
    const std::uintptr_t slot =
        (target & ~(kPageSize - 1)) +
        static_cast<std::uintptr_t>(pages * static_cast<std::intptr_t>(kPageSize)) +
        ((ldr >> 10) & 0xFFFu) * sizeof(std::uintptr_t);
    if (!in_segment(slot, sizeof(std::uintptr_t), false)) return 0;
    target = read_word(slot);
  }
  return target;
}
#endif

bool frame_readable(const Bounds& b, std::uintptr_t f) {
  return f % sizeof(std::uintptr_t) == 0 && f >= b.stack_low &&
         f <= b.stack_high - 2 * sizeof(std::uintptr_t) &&
         b.stack_high >= 2 * sizeof(std::uintptr_t);
}

// The routine whose frame is f, from the call instruction before its return address; 0 when
// the instruction is no direct call or anything it names lies outside mapped code.
std::uintptr_t routine_of_frame(const Bounds& b, std::uintptr_t f) {
  if (!frame_readable(b, f)) return 0;
  std::uintptr_t r = read_word(f + sizeof(std::uintptr_t));
  if (r == 0 || r < kCallLength || !in_segment(r - kCallLength, kCallLength, true)) return 0;
#if defined(__aarch64__)
  return routine_called_before(r);
#else
  if (read_byte(r - kCallLength) != kOpCall) return 0;
  std::uintptr_t target =
      r + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(read_i32(r - kCallLength + 1)));
  if (!in_segment(target, 2, true)) return 0;
  if (read_byte(target) == kOpJumpIndirect0 && read_byte(target + 1) == kOpJumpIndirect1) {
    if (!in_segment(target, kStubLength, true)) return 0;
    std::uintptr_t slot =
        target + kStubLength +
        static_cast<std::uintptr_t>(static_cast<std::intptr_t>(read_i32(target + 2)));
    if (!in_segment(slot, sizeof(std::uintptr_t), false)) return 0;
    target = read_word(slot);
  }
  return target;
#endif
}

// The module whose code starts highest below a; its code start is the start of the loaded
// code segment that holds the registered address.
bool choose_module(std::uintptr_t a, OsSegment* segment) {
  bool found = false;
  for (std::int32_t i = 0; i < nv_module_count; ++i) {
    std::uintptr_t start = nv_module_code_starts[i];
    OsSegment seg{start, start, 0, true};
    if (os_find_segment(start, &seg)) start = seg.start;
    if (start < a && (!found || start > nv_codestart)) {
      nv_codestart = start;
      *segment = seg;
      found = true;
    }
  }
  return found;
}

void append_hex8(std::uint32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char text[8];
  for (int i = 7; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  line_append(text, sizeof text);
}

void append_map_hint(std::uintptr_t a, const OsSegment& seg) {
  char file[kModuleNameSize + 1];
  std::uint32_t n = os_module_file_name(file, sizeof file);
  if (n > kModuleNameSize) n = kModuleNameSize;
  file[n] = '\0';
  if (nv_line_of_error != 0) return;
  line_append_c(kTextMapHint);
  line_append_c(file);
  line_append_c(kTextMapAddress);
  // The address as the executable's own file address, as tools that list symbols show it.
  append_hex8(static_cast<std::uint32_t>(a - seg.bias));
}

bool equals_main(const char* name) {
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  return nv_strcmpr(kMainRoutine, sizeof kMainRoutine - 1, name, static_cast<std::int32_t>(n)) == 1;
}

bool hidden(const char* name) {
  return std::strncmp(name, kRuntimePrefix, sizeof kRuntimePrefix - 1) == 0 ||
         std::strncmp(name, kRuntimeNamespace, sizeof kRuntimeNamespace - 1) == 0;
}

nv_routine_namer_t g_namer;

enum class Step { kGoOn, kEnd };

// One frame's line; kEnd when the walk stops after it.
Step name_routine(std::uintptr_t a, const OsSegment& seg, bool* first_line) {
  char path[kModuleNameSize + 1];
  std::uint32_t n = os_module_file_name(path, sizeof path);
  if (n > kModuleNameSize) n = kModuleNameSize;
  path[n] = '\0';
  SymbolFile file;
  if (n == 0 || !symbols_open(path, &file)) {
    if (nv_line_of_error == 0) line_append_c(kLineEnd);
    append_map_hint(a, seg);
    return Step::kEnd;
  }
  if (a <= nv_codestart + kMinimumOffset || a > nv_codeend) return Step::kGoOn;
  char name[kSymbolNameSize + 1];
  std::int32_t match =
      symbols_find(file, a - seg.bias, seg.start - seg.bias, seg.end - seg.bias, name);
  // A host compiler's namer may leave a routine out entirely, its line end with it.
  std::int32_t kind = kNvRoutineDefault;
  if (match != 0 && g_namer != nullptr) {
    char shown[kSymbolNameSize + 1];
    kind = g_namer(name + 1, shown, sizeof shown);  // without the leading underscore
    shown[kSymbolNameSize] = '\0';
    if (kind == kNvRoutineShown || kind == kNvRoutineMain) std::memcpy(name, shown, sizeof shown);
  }
  if (kind == kNvRoutineHidden) return Step::kGoOn;
  line_append_c(kLineEnd);
  if (match == 0) {
    append_map_hint(a, seg);
    return Step::kEnd;
  }
  bool is_main = kind == kNvRoutineMain || (kind == kNvRoutineDefault && equals_main(name));
  if (is_main || kind == kNvRoutineShown || !hidden(name)) {
    line_append_c(aux_text(*first_line ? kAuxFirstRoutine : kAuxCalledFrom));
    *first_line = false;
    if (match == 1) line_append_c(aux_text(kAuxNear));
    line_append_c(name);
  }
  return is_main ? Step::kEnd : Step::kGoOn;
}

}  // namespace

}  // namespace nv

extern "C" {

void nv_newmodule(const void* module, const void* code_start) {
  using namespace nv;
  if (nv_module_count == nv_module_capacity) {
    std::int32_t capacity = nv_module_capacity + kModuleGrowth;
    auto* handles =
        static_cast<const void**>(nv_realloc(static_cast<void*>(nv_module_handles),
                                             static_cast<std::uint32_t>(capacity * sizeof(void*))));
    if (handles == nullptr) return;
    nv_module_handles = handles;
    auto* starts = static_cast<std::uintptr_t*>(nv_realloc(
        nv_module_code_starts, static_cast<std::uint32_t>(capacity * sizeof(std::uintptr_t))));
    if (starts == nullptr) return;
    nv_module_code_starts = starts;
    nv_module_capacity = capacity;
  }
  nv_module_handles[nv_module_count] = module;
  nv_module_code_starts[nv_module_count] = reinterpret_cast<std::uintptr_t>(code_start);
  ++nv_module_count;
}

void nv_set_routine_namer(nv_routine_namer_t namer) {
  nv::g_namer = namer;
  nv::nv_symbols_with_local = namer != nullptr;
}

__attribute__((noinline)) void nv_trace_back(void) {
  using namespace nv;
  if (nv_error_file_state == kEerNotLookedUp) {
    error_file_lookup();
    error_file_reset();
  }
  bool first_line = true;
  Bounds bounds{reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)), nv_stackbottom};
  std::uintptr_t f = reinterpret_cast<std::uintptr_t>(nv_error_ebp);
  while (f <= nv_stackbottom) {
    nv_codestart = 0;
    std::uintptr_t a =
        f == 0 ? reinterpret_cast<std::uintptr_t>(nv_error_eip) : routine_of_frame(bounds, f);
    if (a == 0) break;
    OsSegment seg{};
    if (!choose_module(a, &seg)) break;
    Step step = name_routine(a, seg, &first_line);
    symbols_close();
    // The next frame must lie above this one inside the stack, so the walk always ends.
    if (step == Step::kEnd || f == 0 || !frame_readable(bounds, f)) break;
    std::uintptr_t next = read_word(f);
    if (next <= f) break;
    f = next;
  }
  symbols_close();
  // A text of one's own that ends in its full stop, with no routine named after it, gets no
  // second one (the error file's texts end without one).
  line_append_c(first_line && message_ends_with('.') ? kLineEnd : kPeriodLineEnd);
  line_flush();
}

}  // extern "C"
