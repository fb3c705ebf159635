// The report's text: the line buffer that breaks lines at the message width, and the message
// buffer that collects at most 256 characters and is written out in one piece.
#include <cstring>

#include "errors/errors_private.h"
#include "lifecycle/settings.h"
#include "os/os.h"

namespace nv {
namespace {

char g_message[kMessageBufferSize + 1];
std::int32_t g_message_length;

char g_line[kLineBufferSize];
std::size_t g_line_length;

constexpr char kLineEnd[] = "\r\n";
constexpr char kEscape = '%';
constexpr char kEscapeAux267 = 0x13;
constexpr char kEscapeAux264 = 0x14;
constexpr char kEscapePercent = '&';
constexpr char kErrorCaption[] = "ERROR";
constexpr std::uint32_t kForegroundStyle = 65536;

// The width in use, kept inside the line buffer so that every break makes progress.
std::size_t line_width() {
  if (nv_message_width < 1) return 1;
  if (static_cast<std::size_t>(nv_message_width) >= kLineBufferSize) return kLineBufferSize - 1;
  return static_cast<std::size_t>(nv_message_width);
}

void message_append(const char* text, std::size_t n) {
  std::size_t room = static_cast<std::size_t>(kMessageBufferSize - g_message_length);
  if (n > room) n = room;
  std::memcpy(g_message + g_message_length, text, n);
  g_message_length += static_cast<std::int32_t>(n);
}

// Sends one line out of the line buffer: up to the last blank at or before the width, or the
// whole width when there is none. The rest, the blank included, moves to the front. A blank
// at position 0 cannot serve as a break, or the same line would be broken forever.
void break_line() {
  std::size_t width = line_width();
  std::size_t cut = width;
  for (std::size_t p = width < g_line_length ? width : g_line_length - 1; p > 0; --p) {
    if (g_line[p] == ' ') {
      cut = p;
      break;
    }
  }
  message_append(g_line, cut);
  message_append(kLineEnd, sizeof(kLineEnd) - 1);
  std::memmove(g_line, g_line + cut, g_line_length - cut);
  g_line_length -= cut;
}

void line_put(char c) {
  // A full buffer is broken early; that gives the same lines as breaking after the append,
  // because a break looks only at the first width + 1 characters.
  while (g_line_length == kLineBufferSize) break_line();
  g_line[g_line_length++] = c;
}

void line_put_text(const char* text) {
  for (; *text != '\0'; ++text) line_put(*text);
}

}  // namespace

void line_append(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == kEscape && i + 1 < length) {
      char next = text[i + 1];
      if (next == kEscapeAux267 || next == kEscapeAux264) {
        line_put_text(aux_text(next == kEscapeAux267 ? kAuxEscape13 : kAuxAfterReferences0));
        ++i;
        continue;
      }
      if (next == kEscapePercent) {
        line_put(kEscape);
        ++i;
        continue;
      }
    }
    // Any other '%' is an ordinary character.
    line_put(c);
  }
  while (g_line_length >= line_width()) break_line();
}

void line_append_c(const char* text) {
  line_append(text, std::strlen(text));
}

bool message_ends_with(char c) {
  if (g_line_length != 0) return g_line[g_line_length - 1] == c;
  return g_message_length != 0 && g_message[g_message_length - 1] == c;
}

void line_flush() {
  message_append(g_line, g_line_length);
  g_line_length = 0;
}

std::size_t format_unsigned(std::uint64_t value, char* out) {
  char digits[kDecimalDigitsMax];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
  return n;
}

}  // namespace nv

extern "C" {

void nv_emit_message_string_c(const char* text) {
  if (text != nullptr) nv::message_append(text, std::strlen(text));
}

void nv_emit_message_string_f(const char* text, std::int32_t n) {
  if (text != nullptr && n > 0) nv::message_append(text, static_cast<std::size_t>(n));
}

void nv_finish_message(void) {
  nv::g_message[nv::g_message_length] = '\0';
  if (nv::nv_console_app_flag != 0) {
    std::uint32_t done = 0;
    nv::os_write(nv::nv_stdout_handle, nv::g_message,
                 static_cast<std::uint32_t>(nv::g_message_length), &done);
  } else {
    nv::os_message_box(nv::g_message, nv::kErrorCaption, nv::kForegroundStyle);
  }
  nv::g_message_length = 0;
}

std::int32_t nv_MessageBox(void* owner, const char* text, const char* caption,
                           std::uint32_t style) {
  (void)owner;
  if (nv::nv_console_app_flag != 0) {
    if (text != nullptr) {
      std::uint32_t done = 0;
      nv::os_write(nv::nv_stdout_handle, text, static_cast<std::uint32_t>(std::strlen(text)),
                   &done);
    }
    return 0;
  }
  nv::os_message_box(text, caption, style);
  return 0;
}

}  // extern "C"
