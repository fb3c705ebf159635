// The format interpreter: walks a statement's encoded format up to its next data edit
// descriptor, carrying out the positioning and control descriptors on the way.
#include "nv_format_codes.h"
#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

namespace {

constexpr int kMaxLevel = 9;  // groups nest at most this deep

// One set for the process: a single statement is active at a time.
struct Interpreter {
  const std::uint8_t* fmt = nullptr;
  std::int32_t length = 0;
  std::int32_t pos = 0;                         // next byte of the format
  std::int32_t pending = 0;                     // repeats of the current descriptor still to serve
  std::int32_t level = 0;                       // 0 outside every group
  std::int32_t restart[kMaxLevel + 1] = {};     // level 0: the reversion point
  std::int32_t remaining[kMaxLevel + 1] = {};   // group repeats still to run
  bool once[kMaxLevel + 1] = {};                // the group runs once whatever its count
  bool unlimited[kMaxLevel + 1] = {};           // *( ): runs as long as items remain
  std::uint32_t served = 0;                     // data descriptors served so far (wrapping)
  std::uint32_t served_at[kMaxLevel + 1] = {};  // served when an unlimited pass began
};

Interpreter g_fmt;

// Next format byte; a format that ends inside an element is not a valid encoding.
bool next_byte(std::uint8_t* b) {
  if (g_fmt.pos >= g_fmt.length) {
    nv_set_iostat(kStatusBadCode);
    return false;
  }
  *b = g_fmt.fmt[g_fmt.pos++];
  return true;
}

bool next_word(std::int16_t* v) {
  std::uint8_t hi, lo;
  if (!next_byte(&hi) || !next_byte(&lo)) return false;
  *v = static_cast<std::int16_t>((hi << 8) | lo);
  return true;
}

// The repeat count after a code byte with the repeat bit: one byte, or 0 and two bytes.
bool repeat_count(std::int32_t* count) {
  std::uint8_t b;
  if (!next_byte(&b)) return false;
  if (b != 0) {
    *count = b;
    return true;
  }
  std::uint8_t hi, lo;
  if (!next_byte(&hi) || !next_byte(&lo)) return false;
  *count = (hi << 8) | lo;
  if (*count == 0) {  // not an encoding: counts run from 1
    nv_set_iostat(kStatusBadCode);
    return false;
  }
  return true;
}

bool is_input() {
  return nv_fmtflag[kFlagInput] != 0;
}
bool list_exhausted() {
  return nv_fmtflag[kFlagListExhausted] != 0;
}

// w and d (or m) as unsigned bytes; d above w is refused where the caller asks for it.
bool width_digits(EditFmt* s, bool check) {
  std::uint8_t w, d;
  if (!next_byte(&w) || !next_byte(&d)) return false;
  s->w = w;
  s->d = d;
  if (check && d > w) {
    nv_set_iostat(kStatusDigitsOverWidth);
    return false;
  }
  return true;
}

// w, d, the exponent letter (0: none) and e, which follows only when a letter is given.
bool real_operands(EditFmt* s) {
  if (!width_digits(s, false)) return false;
  std::uint8_t letter;
  if (!next_byte(&letter)) return false;
  s->exp_letter = static_cast<char>(letter);
  s->e = kDefaultExponentDigits;
  if (letter != 0) {
    std::uint8_t e;
    if (!next_byte(&e)) return false;
    s->e = e;
  }
  return true;
}

bool width_only(EditFmt* s) {
  std::uint8_t w;
  if (!next_byte(&w)) return false;
  s->w = w;
  return true;
}

// Operands of a data descriptor by the catalogue's shape; false when they are bad (the
// status says why).
bool data_operands(Operands shape, EditFmt* s) {
  switch (shape) {
    case Operands::kWord:
      return next_word(&s->w);
    case Operands::kReal:
      return real_operands(s);
    case Operands::kWidthDigits:
      return width_digits(s, true);
    case Operands::kWidth:
      return width_only(s);
    case Operands::kMinDigits: {
      std::uint8_t d;
      if (!next_byte(&d)) return false;
      s->w = 0;
      s->d = d;
      return true;
    }
    case Operands::kNone:
      return true;
    case Operands::kSignedByte:
    case Operands::kText:
      break;  // no data descriptor has them
  }
  nv_set_iostat(kStatusBadCode);
  return false;
}

// A slash, a repeated slash and the record end of a reversion.
void end_records(std::int32_t count) {
  Fcb* f = nv_curfcb;
  std::uint8_t saved = f->nonadvance_flag;
  f->prev_nonadvance_flag = 0;
  f->nonadvance_flag = 0;
  for (std::int32_t i = 0; i < count && nv_iostat == 0; ++i) {
    if (is_input()) {
      end_input_record();
    } else {
      end_output_record();
    }
    if (f->sequential_flag) ++f->record_number;
  }
  g_fmt.pending = 0;
  f->tab_origin = f->record_pos;
  f->nonadvance_flag = saved;
}

// Whether the group whose body starts at pos holds nothing that a second pass would change:
// no data, text, record end or move, only groups of the same, the mode settings (BZ, BN, SP,
// SS, kP), the continuation marks, colons and empty literals. Running such a group once leaves the
// statement as its full count would, so a repeat count, however large, costs nothing. Anything
// unusual (a repeat count on anything but a group, a format ending inside it) leaves the group to
// the ordinary walk.
bool runs_alike_every_pass(std::int32_t pos) {
  std::int32_t depth = 0;
  while (pos < g_fmt.length) {
    const std::uint8_t byte = g_fmt.fmt[pos++];
    const std::uint8_t code = byte & kCodeMask;
    if (byte & kCodeRepeatBit) {
      if (code != kCodeOpen) return false;
      if (pos < g_fmt.length && g_fmt.fmt[pos] == 0) pos += 2;
      ++pos;
    }
    switch (static_cast<EditKind>(code)) {
      case kEditNone:
      case kCodeColon:
      case kCodeBZ:
      case kCodeBN:
      case kCodeSP:
      case kCodeSS:
      case kCodeContinue:
      case kCodeContinuePlus:
        break;
      case kCodeLiteral:  // only an empty one: it writes nothing after the first pass
        if (pos >= g_fmt.length || g_fmt.fmt[pos] != 0) return false;
        ++pos;
        break;
      case kCodeScale:
        ++pos;  // k
        break;
      case kCodeOpen:
        ++depth;
        break;
      case kCodeClose:
        if (depth == 0) return true;
        --depth;
        break;
      case kCodeTab:
      case kCodeSlash:
      case kCodeSkip:
      case kCodeOpenUnlimited:
        NV_DATA_EDIT_CODES(NV_EDIT_CODE_CASE)
        return false;
    }
    if (!edit_code_info(code).defined) return false;
  }
  return false;
}

// code_pos: where the parenthesis code byte is; a reversion re-reads it with its count.
void open_group(std::int32_t code_pos) {
  if (g_fmt.level == 0) g_fmt.restart[0] = code_pos;
  ++g_fmt.level;
  if (g_fmt.level > kMaxLevel) {
    --g_fmt.level;
    nv_set_iostat(kStatusNesting);
    return;
  }
  const bool once = (g_fmt.level > 1 && g_fmt.once[g_fmt.level - 1]) ||
                    (g_fmt.pending != 0 && runs_alike_every_pass(g_fmt.pos));
  g_fmt.restart[g_fmt.level] = g_fmt.pos;
  g_fmt.remaining[g_fmt.level] = once ? 0 : g_fmt.pending;
  g_fmt.once[g_fmt.level] = once;
  g_fmt.unlimited[g_fmt.level] = false;
  g_fmt.pending = 0;
}

// *( ): a group repeated as long as items remain; the walk stops at its first data descriptor
// with no item left.
void open_unlimited_group(std::int32_t code_pos) {
  g_fmt.pending = 0;
  open_group(code_pos);
  if (nv_iostat != 0) return;
  g_fmt.unlimited[g_fmt.level] = true;
  g_fmt.served_at[g_fmt.level] = g_fmt.served;
}

// The closing parenthesis of an unlimited group: another pass, unless the last one served no
// data descriptor (it would run for ever).
void close_unlimited_group() {
  if (g_fmt.served_at[g_fmt.level] == g_fmt.served) {
    nv_set_iostat(kStatusNoDataDescriptor);
    return;
  }
  g_fmt.served_at[g_fmt.level] = g_fmt.served;
  g_fmt.pos = g_fmt.restart[g_fmt.level];
}

}  // namespace

void fmt_start(const std::uint8_t* fmt, std::int32_t fmt_len) {
  g_fmt = Interpreter{};
  g_fmt.fmt = fmt;
  g_fmt.length = fmt_len;
}

void fmt_list_process(EditFmt* s) {
  bool reverted = false;
  bool stop = false;
  while (nv_iostat == 0 && !stop) {
    if (g_fmt.pending != 0) {
      --g_fmt.pending;
      break;
    }
    std::int32_t code_pos = g_fmt.pos;
    std::uint8_t byte;
    if (!next_byte(&byte)) break;
    std::uint8_t code = byte & kCodeMask;
    s->kind = code;
    if (byte & kCodeRepeatBit) {
      std::int32_t count;
      if (!repeat_count(&count)) break;
      g_fmt.pending = count - 1;
    }
    Fcb* f = nv_curfcb;
    const EditCodeInfo& info = edit_code_info(code);
    if (!info.defined) {  // 18, 19, 24 and codes above 39
      nv_set_iostat(kStatusBadCode);
      break;
    }
    if (info.data) {
      if (code != kEditQ && !f->record_start_flag) f->continue_next_flag = 0;
      ++g_fmt.served;
      data_operands(info.operands, s);
      break;
    }
    switch (static_cast<EditKind>(code)) {
      NV_DATA_EDIT_CODES(NV_EDIT_CODE_CASE)
      break;  // served above
      case kEditNone:
        break;
      case kCodeScale: {
        std::uint8_t k;
        if (next_byte(&k)) s->modes.k = static_cast<std::int8_t>(k);
        break;
      }
      case kCodeTab: {
        std::int16_t n;
        if (next_word(&n)) {
          fmt_position(static_cast<std::int32_t>(static_cast<std::uint32_t>(f->tab_origin) +
                                                 static_cast<std::uint16_t>(n) - 1u));
        }
        break;
      }
      case kCodeLiteral: {
        std::uint8_t n;
        if (!next_byte(&n)) break;
        if (is_input()) {
          nv_set_iostat(kStatusBadCode);
          break;
        }
        if (g_fmt.pos + n > g_fmt.length) {
          nv_set_iostat(kStatusBadCode);
          break;
        }
        check_position();
        for (std::uint8_t i = 0; i < n && nv_iostat == 0; ++i) {
          nv_put_fmt_byte(g_fmt.fmt[g_fmt.pos + i]);
        }
        g_fmt.pos += n;
        break;
      }
      case kCodeSlash:
        if (!f->record_start_flag) f->continue_next_flag = 0;
        end_records(g_fmt.pending + 1);
        break;
      case kCodeColon:
        if (list_exhausted()) stop = true;
        break;
      case kCodeOpen:
        open_group(code_pos);
        break;
      case kCodeOpenUnlimited:
        open_unlimited_group(code_pos);
        break;
      case kCodeClose:
        if (g_fmt.level > 0 && g_fmt.unlimited[g_fmt.level]) {
          close_unlimited_group();
        } else if (g_fmt.level > 0) {
          if (g_fmt.remaining[g_fmt.level] != 0) {
            --g_fmt.remaining[g_fmt.level];
            g_fmt.pos = g_fmt.restart[g_fmt.level];
          } else {
            --g_fmt.level;
          }
        } else if (list_exhausted()) {
          stop = true;
        } else if (reverted) {
          nv_set_iostat(kStatusNoDataDescriptor);
        } else {
          reverted = true;
          end_records(1);
          g_fmt.pos = g_fmt.restart[0];
        }
        break;
      case kCodeSkip: {
        std::uint8_t n;
        if (!next_byte(&n)) break;
        std::int32_t target = f->record_pos + static_cast<std::int8_t>(n);
        if (f->eor_state) --target;
        if (target < 0) target = 0;
        fmt_position(target);
        break;
      }
      case kCodeBZ:
        s->modes.blank_zero = 1;
        break;
      case kCodeBN:
        s->modes.blank_zero = 0;
        break;
      case kCodeSP:
        s->modes.plus_sign = 1;
        break;
      case kCodeSS:
        s->modes.plus_sign = 0;
        break;
      case kCodeContinue:
        if (!is_input() && f->cc_flag) f->continue_next_flag |= kContinueBuilding;
        break;
      case kCodeContinuePlus:
        if (f->direct_flag) {
          nv_set_iostat(kStatusNotOnThisUnit);
        } else if (!is_input() && f->cc_flag) {
          f->continue_plus_flag |= kContinueBuilding;
        }
        break;
    }
  }
  nv_fmtmod(s);
}

}  // namespace nv
