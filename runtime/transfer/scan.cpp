// The list-directed scanner: separators, null values, repeat counts and digit scans.
#include <cstdint>
#include <limits>

#include "transfer/conversion.h"
#include "transfer/input.h"
#include "transfer/statement.h"

namespace nv {

DecScan nv_dec_scan;

namespace {
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kComma = ',';
constexpr std::uint8_t kSlash = '/';
constexpr std::uint8_t kRepeatMark = '*';
// Stepping back over the probe and scanning again restores exactly this state when the probe
// read only ordinary bytes of the current window and did not reach the record's end: then the
// scan is kept instead of repeated.
bool probe_rescan_is_identity(const DecScan* scan) {
  const Fcb* f = nv_curfcb;
  return nv_iostat == 0 && f->sequential_flag != 0 && f->eor_state == 0 &&
         scan->terminator != kCR && scan->terminator != kLF && scan->terminator != 0 &&
         f->buffer_pos > scan->consumed;
}

// After a stored digit: the digits that follow it in the window, taken exactly as the scan
// loop would take them one by one (each counted, stored, and read through the window's fast
// path). Stops before the limit, a full digit store, the window's end or any other byte.
void take_digit_run(DecScan* scan, std::int32_t limit, std::int32_t* count, std::int32_t* stored,
                    std::uint8_t* c) {
  Fcb* f = nv_curfcb;
  if (nv_iostat != 0 || f->eor_state != 0 || f->sequential_flag == 0) return;
  const std::uint8_t* window = f->buffer;
  const std::int32_t end = f->buffer_end;
  const std::int32_t first = f->buffer_pos;
  // The run ends before the count reaches the limit, the store fills, or the window ends.
  std::int32_t room = limit - 1 - *count;
  if (room > kMaxScanDigits - *stored) room = kMaxScanDigits - *stored;
  if (room > end - first) room = end - first;
  if (room <= 0) return;
  const std::uint8_t* from = window + first;
  char* to = scan->digits + *stored;
  std::int32_t n = 0;
  while (n < room && is_digit(from[n])) {
    to[n] = static_cast<char>(from[n]);
    ++n;
  }
  if (n == 0) return;
  f->record_pos += n;
  f->buffer_pos = static_cast<WindowCount>(first + n);
  f->record_start_flag = 0;
  *c = from[n - 1];
  nv_crrnt_char = *c;
  *count += n;
  *stored += n;
}

// The value of a repeat count's digits; 0 for a count that a 32-bit count cannot hold, which
// is refused like the count 0.
std::int32_t repeat_count(const char* digits) {
  std::int64_t value = 0;
  for (const char* p = digits; is_digit(static_cast<std::uint8_t>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t delimitr(std::uint8_t c) {
  return (c == kBlank || c == kTab || c == kComma || c == kSlash || c == kCR) ? 1 : 0;
}

// Blanks, tabs and carriage returns; a record end (read as a blank) moves to the next record.
void skip_spaces() {
  for (;;) {
    std::uint8_t c = nv_crrnt_char;
    if ((c != kBlank && c != kTab && c != kCR) || nv_iostat != 0) return;
    if (nv_curfcb->eor_state != 0) eol_ff();
    nv_get_fmt_byte();
  }
}

void init_dec_scan(DecScan* scan) {
  scan->consumed = 0;
  scan->stored = 0;
  scan->started = 0;
}

void scan_digits(std::int32_t limit, DecScan* scan, Blanks blanks) {
  if (nv_iostat != 0) return;
  scan->terminator = 0;
  std::int32_t count = 0;
  std::int32_t stored = scan->stored;
  std::uint8_t c = nv_crrnt_char;
  for (;;) {
    if (is_digit(c)) {
      scan->started = 1;
      if (stored == kMaxScanDigits) {
        nv_set_iostat(kStatusBadNumber);  // the digit is dropped; later bytes read as blanks
      } else {
        scan->digits[stored++] = static_cast<char>(c);
        take_digit_run(scan, limit, &count, &stored, &c);
      }
    } else if (c == '+' || c == '-') {
      if (scan->started != 0) {
        scan->terminator = c;
        break;
      }
      if (stored < kMaxScanDigits) scan->digits[stored++] = static_cast<char>(c);
      scan->started = 1;
    } else if (c == kBlank) {
      if (blanks == Blanks::kEnd) {
        scan->terminator = c;
        break;
      }
      if (scan->started != 0 && blanks == Blanks::kZero) {
        if (stored == kMaxScanDigits) {
          nv_set_iostat(kStatusBadNumber);
        } else {
          scan->digits[stored++] = '0';
        }
      }
    } else {
      scan->terminator = c;
      break;
    }
    if (++count >= limit) break;  // the limit leaves the terminator 0
    c = static_cast<std::uint8_t>(nv_get_fmt_byte());
  }
  scan->stored = static_cast<std::int16_t>(stored);
  scan->digits[stored] = '\0';
  scan->started = 1;
  scan->consumed = static_cast<std::int16_t>(scan->consumed + count);
}

// A leading run of digits ended by "*" is a repeat count; otherwise the digits are read again
// as the value itself, or with keep_scan left in nv_dec_scan where that is the same.
bool scan_repeat(bool keep_scan) {
  if (!is_digit(nv_crrnt_char)) return false;
  DecScan* scan = &nv_dec_scan;
  init_dec_scan(scan);
  const std::int32_t column = nv_curfcb->record_pos;  // just past the first digit
  scan_digits(kScanLimit, scan, Blanks::kEnd);
  // A failed scan read nothing past the failing digit, and the statement ends here: stepping
  // back would go past what was read, even before the record's start.
  if (nv_iostat != 0) return false;
  if (scan->terminator == kRepeatMark) {
    nv_get_fmt_byte();
    std::int32_t count = repeat_count(scan->digits);
    if (count <= 0) {
      nv_set_iostat(kStatusBadRepeat);
      return false;
    }
    nv_rep_cnt = count - 1;
    return false;
  }
  if (keep_scan && probe_rescan_is_identity(scan)) return true;
  nv__gpvc(scan->consumed + 1);
  nv_get_fmt_byte();
  // Back on the first digit, whatever bytes ended the record the probe reached.
  nv_curfcb->record_pos = column;
  return false;
}

NextValue next_value(bool keep_scan) {
  if (nv_iostat != 0) return kNoValue;
  skip_spaces();
  if (nv_crrnt_char == kComma) {
    nv_get_fmt_byte();
    skip_spaces();
  }
  if (nv_iostat != 0) return kNoValue;
  if (delimitr(nv_crrnt_char)) return kNoValue;
  if (scan_repeat(keep_scan)) return kValueScanned;  // the look-ahead ends the digits
  if (delimitr(nv_crrnt_char)) {
    nv_input_repeat_type = kRepeatNull;
    return kNoValue;
  }
  return kValue;
}

void check_separator() {
  if (nv_iostat == 0 && !delimitr(nv_crrnt_char)) nv_set_iostat(kStatusNoSeparator);
}

}  // namespace nv
