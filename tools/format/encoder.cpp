#include "encoder.h"

#include <cctype>
#include <string>

#include "nv_format_codes.h"

namespace nvfmt {
namespace {

constexpr long kMaxByte = 255;      // a one-byte operand
constexpr long kMaxWord = 65535;    // a two-byte operand or repeat count
constexpr long kMaxMove = 1000000;  // X, TL and TR counts, split into several codes
constexpr std::size_t longest_letters() {
  std::size_t longest = 0;
  for (int c = 0; c < nv::kCodeCount; ++c) {
    const std::size_t n =
        std::char_traits<char>::length(nv::edit_code_info(static_cast<std::uint8_t>(c)).letters);
    if (n > longest) longest = n;
  }
  return longest;
}
constexpr std::size_t kLongestLetters = longest_letters();

// Numbers are read whole; past this they stop growing (every limit above is below it).
constexpr long kNumberCap = kMaxMove + 1;

class Parser {
 public:
  Parser(std::string_view text, After after) : text_(text), after_(after) {}

  Encoded run() {
    skip_blanks();
    if (!eat('(')) return fail("a format begins with '('");
    if (!list()) return result_;
    if (after_ == After::kBlanksOnly) {
      skip_blanks();
      if (pos_ != text_.size()) return fail("text after the closing ')'");
    }
    result_.ok = true;
    result_.bytes = std::move(out_);
    return result_;
  }

 private:
  std::string_view text_;
  After after_;
  std::size_t pos_ = 0;
  std::string out_;
  Encoded result_;
  long data_codes_ = 0;  // data descriptors written so far

  // Keeps the first reason together with the position reached at that moment; later calls leave
  // both unchanged.
  Encoded fail(const std::string& why) {
    if (result_.error.empty()) {
      result_.ok = false;
      result_.position = pos_;
      result_.error = why;
    }
    return result_;
  }
  bool failed(const std::string& why) {
    fail(why);
    return false;
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Blanks are skipped before each look, so they mean nothing outside literals: "1 2X" reads as
  // 12X. Letters come back in upper case and -1 marks the end. The cast is needed because toupper
  // is undefined for negative char values other than EOF.
  int peek() {
    skip_blanks();
    return pos_ < text_.size() ? std::toupper(static_cast<unsigned char>(text_[pos_])) : -1;
  }
  bool eat(char c) {
    if (peek() == std::toupper(static_cast<unsigned char>(c))) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A partial match must put pos_ back: testing "E10.3" for EN consumes the E before it fails.
  bool eat_word(const char* w) {
    std::size_t save = pos_;
    for (const char* p = w; *p; ++p) {
      if (!eat(*p)) {
        pos_ = save;
        return false;
      }
    }
    return true;
  }
  bool digit_next() {
    int c = peek();
    return c >= '0' && c <= '9';
  }
  // An unsigned number, all its digits read; false when none is there. A value past
  // kNumberCap reads as kNumberCap, for the caller to refuse as too large.
  bool number(long* value) {
    if (!digit_next()) return false;
    long v = 0;
    while (digit_next()) {
      v = v * 10 + (text_[pos_++] - '0');
      // Capping after each digit keeps the next v * 10 + 9 at 10000019 or less, so no number of
      // digits can overflow a long.
      if (v > kNumberCap) v = kNumberCap;
    }
    *value = v;
    return true;
  }
  bool too_large(const char* what, long max) {
    return failed(std::string(what) + " exceeds " + std::to_string(max) +
                  ", the most the encoded format holds");
  }

  void byte(long v) { out_.push_back(static_cast<char>(static_cast<std::uint8_t>(v))); }
  void code(std::uint8_t c, long repeat) {
    if (nv::edit_code_info(c).data) ++data_codes_;
    if (repeat == 1) {
      byte(c);
      return;
    }
    byte(c | nv::kCodeRepeatBit);
    if (repeat <= 255) {
      byte(repeat);
    } else {
      byte(0);
      byte(repeat >> 8);
      byte(repeat & 0xFF);
    }
  }

  // missing: the reason when no number is there; name: what the number is, for the reason
  // when it is too large.
  bool width(long* w, long max, const char* missing, const char* name) {
    if (!number(w)) return failed(missing);
    if (*w > max) return too_large(name, max);
    return true;
  }

  // The whole format after its opening parenthesis. Groups are counted, not recursed into,
  // so that any depth of nesting is read in constant stack; the run-time refuses more than it
  // can nest.
  bool list() {
    std::size_t depth = 0;
    bool need_item = true;  // at the start of a group and after a comma
    bool after_comma = false;
    bool in_unlimited = false;     // inside the outermost level's *( ) group
    bool after_unlimited = false;  // that group is closed: only the format's end may follow
    long data_at_unlimited = 0;
    for (;;) {
      int c = peek();
      if (after_unlimited && c != ')') return failed("*( ) must be the format's last item");
      if (c == ')') {
        if (after_comma) return failed("an item is missing before ')'");
        if (in_unlimited && depth == 1) {
          if (data_codes_ == data_at_unlimited)
            return failed("*( ) must hold a data edit descriptor");
          in_unlimited = false;
          after_unlimited = true;
        } else {
          after_unlimited = false;
        }
        ++pos_;
        code(nv::kCodeClose, 1);  // the outermost one marks the end of the format
        if (depth == 0) return true;
        --depth;
        need_item = after_comma = false;
        continue;
      }
      if (c == '*') {
        if (depth != 0) return failed("*( ) is allowed only at the format's outermost level");
        ++pos_;
        if (!eat('(')) return failed("'(' must follow '*'");
        code(nv::kCodeOpenUnlimited, 1);
        in_unlimited = true;
        data_at_unlimited = data_codes_;
        ++depth;
        need_item = true;
        after_comma = false;
        continue;
      }
      if (c == -1)
        return failed(depth == 0 ? "the closing ')' is missing" : "a group is not closed");
      if (c == ',') {
        if (need_item) return failed("an item is missing before ','");
        ++pos_;
        need_item = after_comma = true;
        continue;
      }
      if (c == '/' || c == ':') {
        ++pos_;
        code(c == '/' ? nv::kCodeSlash : nv::kCodeColon, 1);
        need_item = after_comma = false;
        continue;
      }
      bool opened = false;
      if (!item(&opened)) return false;
      if (opened) ++depth;
      need_item = opened;
      after_comma = false;
    }
  }

  // One item; *opened tells that it was the opening parenthesis of a group.
  bool item(bool* opened) {
    long repeat = 1;
    bool has_repeat = false;
    bool negative = false;
    if (peek() == '-' || peek() == '+') {
      negative = peek() == '-';
      ++pos_;
      if (!number(&repeat)) return failed("a number must follow the sign");
      if (!eat('P')) return failed("a signed number is only a scale factor (kP)");
      return scale(negative ? -repeat : repeat);
    }
    if (digit_next()) {
      number(&repeat);
      has_repeat = true;
    }
    int c = peek();
    if (c == -1) return failed("an item is missing");
    if (c == 'P' && has_repeat) {
      ++pos_;
      return scale(repeat);
    }
    if (c == 'X' && has_repeat) {
      ++pos_;
      if (repeat > kMaxMove) return failed("a column count above 1000000");
      return skip(repeat);
    }
    if (c == 'H' && has_repeat) {
      ++pos_;
      if (pos_ + static_cast<std::size_t>(repeat) > text_.size())
        return failed("the Hollerith text is shorter than its count");
      // The text is taken by count from the raw input, with its blanks, commas and quotes: 3Ha,b
      // gives "a,b".
      literal(text_.substr(pos_, static_cast<std::size_t>(repeat)));
      pos_ += static_cast<std::size_t>(repeat);
      return true;
    }
    if (has_repeat && repeat == 0) return failed("a repeat count must be at least 1");
    if (repeat > kMaxWord) return failed("repeat count above 65535");
    if (c == '(') {
      ++pos_;
      code(nv::kCodeOpen, repeat);
      *opened = true;
      return true;
    }
    // Only a slash with a count, such as 3/, gets here, since list() takes a bare one itself.
    if (c == '/') {
      ++pos_;
      code(nv::kCodeSlash, repeat);
      return true;
    }
    if (c == '\'' || c == '"') {
      if (has_repeat) return failed("a literal takes no repeat count");
      return quoted();
    }
    return descriptor(repeat, has_repeat);
  }

  bool scale(long k) {
    if (k < -128 || k > 127) return failed("scale factor outside -128..127");
    code(nv::kCodeScale, 1);
    byte(k);
    return true;
  }

  // A move of 300 becomes 127, 127 and 46, and a count of 0 writes nothing.
  bool skip(long n) {
    // One code moves at most 127 columns; longer moves take several.
    while (n > 0) {
      long step = n > 127 ? 127 : n;
      code(nv::kCodeSkip, 1);
      byte(step);
      n -= step;
    }
    return true;
  }
  // The operand is a signed byte, which reaches one further down than up, so a step may be 128:
  // TL300 gives -128, -128 and -44.
  bool skip_left(long n) {
    while (n > 0) {
      long step = n > 128 ? 128 : n;
      code(nv::kCodeSkip, 1);
      byte(-step);
      n -= step;
    }
    return true;
  }

  // The length is one byte, so 300 characters become pieces of 255 and 45. The test comes last so
  // that an empty literal still writes its code with length 0.
  void literal(std::string_view s) {
    do {
      std::size_t n = s.size() > 255 ? 255 : s.size();
      code(nv::kCodeLiteral, 1);
      byte(static_cast<long>(n));
      out_.append(s.substr(0, n));
      s.remove_prefix(n);
    } while (!s.empty());
  }

  // Reads text_ directly and not through peek(), because blanks and case count inside a literal. A
  // doubled quote stands for one, so 'it''s' gives it's.
  bool quoted() {
    char q = text_[pos_++];
    std::string s;
    for (;;) {
      if (pos_ >= text_.size()) return failed("the literal is not closed");
      char c = text_[pos_++];
      if (c == q) {
        if (pos_ < text_.size() && text_[pos_] == q) {
          s.push_back(q);
          ++pos_;
          continue;
        }
        break;
      }
      s.push_back(c);
    }
    literal(s);
    return true;
  }

  // The operand bytes of a data code by its shape in the catalogue.
  void operands(std::uint8_t c, long w, long d, bool has_e, long e) {
    switch (nv::edit_code_info(c).operands) {
      case nv::Operands::kWord:
        byte(w >> 8);
        byte(w & 0xFF);
        return;
      case nv::Operands::kReal:
        byte(w);
        byte(d);
        if (has_e) {
          byte('E');
          byte(e);
        } else {
          byte(0);
        }
        return;
      case nv::Operands::kWidthDigits:
        byte(w);
        byte(d);
        return;
      case nv::Operands::kWidth:
        byte(w);
        return;
      case nv::Operands::kMinDigits:
        byte(d);
        return;
      case nv::Operands::kNone:
      case nv::Operands::kSignedByte:
      case nv::Operands::kText:
        return;
    }
  }

  // A width of 0 asks for the shortest field: F0.d, G0 and G0.d, with codes of their own.
  bool minimal_real(std::uint8_t c, long repeat) {
    if (c != nv::kEditF && c != nv::kEditG) return failed("only F and G take a width of 0");
    long d = 0;
    if (c == nv::kEditG && !eat('.')) {
      code(nv::kEditG0, repeat);
      return true;
    }
    if (c == nv::kEditF && !eat('.')) return failed("'.d' must follow the width");
    if (!width(&d, kMaxByte, "digits must follow '.'", "the digit count")) return false;
    if (peek() == 'E') return failed("G0.d takes no exponent width");
    const std::uint8_t minimal = c == nv::kEditF ? nv::kEditF0 : nv::kEditG0D;
    code(minimal, repeat);
    operands(minimal, 0, d, false, 0);
    return true;
  }

  // w.d and, where exponent_allowed, an optional Ee.
  bool real(std::uint8_t c, long repeat, bool exponent_allowed) {
    long w, d;
    if (!width(&w, kMaxByte, "a width must follow the descriptor", "the width")) return false;
    if (w == 0 && (c == nv::kEditF || c == nv::kEditG)) return minimal_real(c, repeat);
    if (!eat('.')) return failed("'.d' must follow the width");
    if (!width(&d, kMaxByte, "digits must follow '.'", "the digit count")) return false;
    long e = 0;
    bool has_e = false;
    if (exponent_allowed && peek() == 'E') {
      ++pos_;
      if (!width(&e, kMaxByte, "exponent digits must follow 'E'", "the exponent digit count"))
        return false;
      has_e = true;
    }
    code(c, repeat);
    operands(c, w, d, has_e, e);
    return true;
  }

  static std::uint8_t minimal_code(std::uint8_t c) {
    switch (c) {
      case nv::kEditI:
        return nv::kEditI0;
      case nv::kEditB:
        return nv::kEditB0;
      case nv::kEditO:
        return nv::kEditO0;
      default:
        return nv::kEditZ0;
    }
  }

  // Iw, Ow and Bw stand for Iw.1, Ow.1 and Bw.1: at least one digit. Zw without a digit count
  // is the dump of the item's bytes. A width of 0 (I0, B0, O0, Z0, each with an optional .m)
  // asks for the shortest field that holds the value.
  bool with_minimum(std::uint8_t c, long repeat) {
    long w, m = 1;
    if (!width(&w, kMaxByte, "a width must follow the descriptor", "the width")) return false;
    bool has_m = eat('.');
    if (has_m && !width(&m, kMaxByte, "digits must follow '.'", "the digit count")) return false;
    if (w == 0) {
      c = minimal_code(c);
    } else if (c == nv::kEditZ && !has_m) {
      c = nv::kEditZDump;
    }
    code(c, repeat);
    operands(c, w, m, false, 0);
    return true;
  }

  // The catalogue's descriptor whose letters the text spells next, the longest first; -1 when
  // none does.
  int lookup() {
    for (std::size_t length = kLongestLetters; length > 0; --length) {
      for (int c = 0; c < nv::kCodeCount; ++c) {
        const nv::EditCodeInfo& info = nv::edit_code_info(static_cast<std::uint8_t>(c));
        if (!info.defined || info.written == nv::Written::kOwn) continue;
        if (std::char_traits<char>::length(info.letters) != length) continue;
        if (eat_word(info.letters)) return c;
      }
    }
    return -1;
  }

  bool descriptor(long repeat, bool has_repeat) {
    std::size_t start = pos_;
    if (eat_word("TL") || eat_word("TR")) {
      bool left =
          static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_ - 1]))) == 'L';
      long n;
      if (has_repeat) return failed("TL and TR take no repeat count");
      if (!number(&n)) return failed("a column count must follow TL or TR");
      if (n > kMaxMove) return failed("a column count above 1000000");
      return left ? skip_left(n) : skip(n);
    }
    const int found = lookup();
    if (found < 0) {
      if (eat('S')) return control(nv::kCodeSS, has_repeat);  // S is SS
      pos_ = start;
      return failed("unknown edit descriptor");
    }
    const auto c = static_cast<std::uint8_t>(found);
    const nv::EditCodeInfo& info = nv::edit_code_info(c);
    switch (info.written) {
      case nv::Written::kBare:
        if (!info.data) return control(c, has_repeat);
        code(c, repeat);
        return true;
      case nv::Written::kRealExponent:
        return real(c, repeat, true);
      case nv::Written::kReal:
        return real(c, repeat, false);
      case nv::Written::kMinimum:
        return with_minimum(c, repeat);
      case nv::Written::kWidth: {
        long w;
        if (!width(&w, kMaxByte, (std::string("a width must follow ") + info.letters).c_str(),
                   "the width"))
          return false;
        code(c, repeat);
        operands(c, w, 0, false, 0);
        return true;
      }
      case nv::Written::kOptionalWidth: {
        long w = 0;
        if (digit_next() && !width(&w, kMaxWord, "", "the width")) return false;
        code(c, repeat);
        operands(c, w, 0, false, 0);
        return true;
      }
      case nv::Written::kColumn: {
        long n;
        if (has_repeat) return failed(std::string(info.letters) + " takes no repeat count");
        if (!width(&n, kMaxWord, (std::string("a column must follow ") + info.letters).c_str(),
                   "the column"))
          return false;
        code(c, 1);
        byte(n >> 8);
        byte(n & 0xFF);
        return true;
      }
      case nv::Written::kMove:  // nX is read with its count; X alone moves one column
        return skip(1);
      case nv::Written::kOwn:
        break;
    }
    pos_ = start;
    return failed("unknown edit descriptor");
  }

  bool control(std::uint8_t c, bool has_repeat) {
    if (has_repeat) return failed("this descriptor takes no repeat count");
    code(c, 1);
    return true;
  }
};

}  // namespace

Encoded encode(std::string_view text, After after) {
  return Parser(text, after).run();
}

}  // namespace nvfmt
