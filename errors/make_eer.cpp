// Builds the error file norva.eer from its text source.
//
//   make_eer SOURCE OUTPUT
//
// The output is 269 records of 152 bytes: the header record, one message record for each
// error number 1 to 255 and the auxiliary texts 256 to 268. A source that breaks the layout
// (a text too long, a bad or repeated number, a missing entry) is refused: the tool names
// the line and the fault on standard error, writes nothing and exits with status 1.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a line-based text source into one fixed-layout binary image held in memory. Each source
// line is split into fields, its quoted text is encoded, and the result goes into a table indexed
// by record number. Faults are collected in a shared parser state rather than ending the run, so
// one pass can report several bad lines. The completeness check follows the last line, and the
// image is built only if no fault was recorded. Output goes to a temporary name first and is then
// renamed.
constexpr int kRecordSize = 152;
constexpr int kRecords = 269;
constexpr int kFirstAux = 256;
constexpr int kLastMessage = 255;
constexpr std::size_t kMessageLimit = 146;  // the 147th byte is the NUL
constexpr int kClassByte = 147;
// Four one-byte references fill offsets 148 to 151, the end of the 152-byte record, so neither
// this offset nor the count can grow alone.
constexpr int kReferenceBytes = 148;
constexpr int kReferenceCount = 4;
constexpr std::uint8_t kClassNone = 2;
constexpr char kHeader[] = "#norva 3.00";

// The longest text each auxiliary record may hold; 0: the run-time never reads it.
int aux_limit(int record) {
  switch (record) {
    case 256:
    case 259:
    case 260:
    case 267:
    case 268:
      return 15;
    case 257:
    case 262:
      return 31;
    case 258:
    case 261:
    case 264:
    case 265:
      return 63;
    default:
      return 0;
  }
}

// One slot of the table. A reference of 0 means none, since the parser accepts only 1 to 255.
struct Entry {
  bool present = false;
  // Source line that filled the slot, quoted when the same number turns up again.
  int line = 0;
  std::string text;  // encoded as the record holds it
  std::uint8_t cls = kClassNone;
  std::array<std::uint8_t, kReferenceCount> refs{};
};

struct Parser {
  std::string file;
  int line = 0;
  bool failed = false;

  // Records the fault and returns; each caller must leave its own work itself.
  void fail(const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    failed = true;
  }
};

// Accepts digits only, with no sign or blanks. The four-character limit caps the value at 9999, so
// the sum can't overflow; callers check the real range.
std::optional<int> parse_number(const std::string& s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The quoted text starting at pos, encoded for the record: '%' becomes "%&", {267} and {264}
// become the escapes for those auxiliary texts, {n} the number.
std::optional<std::string> parse_text(Parser& p, const std::string& s, std::size_t pos,
                                      int number) {
  if (pos >= s.size() || s[pos] != '"') {
    p.fail("expected a text in double quotes");
    return std::nullopt;
  }
  std::string out;
  std::size_t i = pos + 1;
  for (;; ++i) {
    if (i >= s.size()) {
      p.fail("the text has no closing double quote");
      return std::nullopt;
    }
    char c = s[i];
    if (c == '"') break;
    if (c == '\\') {
      // Only a quote, a backslash or an opening brace may be escaped. Taking the escaped character
      // here keeps it from ending the text or starting a placeholder.
      if (i + 1 >= s.size() || (s[i + 1] != '"' && s[i + 1] != '\\' && s[i + 1] != '{')) {
        p.fail("a backslash must be followed by \", \\ or {");
        return std::nullopt;
      }
      out += s[++i];
    } else if (c == '%') {
      // One source character becomes two bytes here, and the length limits are applied to the
      // encoded text: 146 characters with one percent sign make 147 bytes and are refused.
      out += "%&";
    } else if (c == '{') {
      std::size_t close = s.find('}', i);
      // With no closing brace the key is empty and falls through to the unknown placeholder fault,
      // so close is never used as a position then.
      std::string key = close == std::string::npos ? "" : s.substr(i + 1, close - i - 1);
      if (key == "n")
        out += std::to_string(number);
      else if (key == "267")
        out += "%\x13";
      else if (key == "264")
        out += "%\x14";
      else {
        p.fail("unknown placeholder (use {n}, {267} or {264}, or \\{ for a brace)");
        return std::nullopt;
      }
      // Resumes at the closing brace, which the loop's increment then steps over.
      i = close;
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      p.fail("only printable ASCII characters may appear in a text");
      return std::nullopt;
    } else {
      out += c;
    }
  }
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != ' ' && s[j] != '\t') {
      p.fail("unexpected characters after the text");
      return std::nullopt;
    }
  }
  return out;
}

// Takes up to count blank-separated fields, stopping early where one would begin with a quote.
// rest then points at the next non-blank character, where the text should start, or at the end of
// the line.
std::vector<std::string> split_fields(const std::string& s, std::size_t count, std::size_t* rest) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (fields.size() < count) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size() || s[i] == '"') break;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    fields.push_back(s.substr(start, i - start));
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  *rest = i;
  return fields;
}

// Reads a dotted list into the entry: "12.40" gives 12, 40, 0, 0, and "-" leaves all four at 0.
bool parse_refs(Parser& p, const std::string& s, Entry& e) {
  if (s == "-") return true;
  std::stringstream in(s);
  std::string part;
  int k = 0;
  while (std::getline(in, part, '.')) {
    auto v = parse_number(part);
    if (!v || *v < 1 || *v > 255) {
      p.fail("a reference number must be 1 to 255: \"" + part + "\"");
      return false;
    }
    if (k == kReferenceCount) {
      p.fail("at most four reference numbers");
      return false;
    }
    e.refs[static_cast<std::size_t>(k++)] = static_cast<std::uint8_t>(*v);
  }
  // getline yields no empty last part after a final dot, so "12." passes the loop and has to be
  // caught here.
  if (k == 0 || s.back() == '.') {
    p.fail("bad reference list \"" + s + "\"");
    return false;
  }
  return true;
}

// On a repeated number the first entry stays and the new one is dropped.
void store(Parser& p, std::vector<Entry>& entries, int number, Entry e) {
  Entry& slot = entries[static_cast<std::size_t>(number)];
  if (slot.present) {
    p.fail("error number " + std::to_string(number) + " is given twice (first on line " +
           std::to_string(slot.line) + ")");
    return;
  }
  e.present = true;
  e.line = p.line;
  slot = e;
}

void parse_line(Parser& p, const std::string& s, std::vector<Entry>& entries) {
  std::size_t rest = 0;
  std::vector<std::string> f = split_fields(s, 3, &rest);
  if (f.empty()) {
    p.fail("expected a record number");
    return;
  }
  std::string first = f[0];
  std::size_t dash = first.find('-');
  auto lo = parse_number(first.substr(0, dash));
  // A single number is a range of one. "5-" or "-5" leaves one side empty, which parse_number
  // rejects.
  auto hi = dash == std::string::npos ? lo : parse_number(first.substr(dash + 1));
  if (!lo || !hi || *lo < 1 || *hi < *lo || *hi >= kRecords) {
    p.fail("bad record number \"" + first + "\" (messages 1 to 255, texts 256 to 268)");
    return;
  }
  if (*lo >= kFirstAux) {
    if (*hi != *lo || f.size() != 1) {
      p.fail("an auxiliary text is given as: NUMBER \"TEXT\"");
      return;
    }
    int limit = aux_limit(*lo);
    if (limit == 0) {
      p.fail("record " + std::to_string(*lo) + " is not used");
      return;
    }
    auto text = parse_text(p, s, rest, *lo);
    if (!text) return;
    if (text->size() > static_cast<std::size_t>(limit)) {
      p.fail("text " + std::to_string(*lo) + " is " + std::to_string(text->size()) +
             " bytes long, at most " + std::to_string(limit) + " fit");
      return;
    }
    Entry e;
    e.text = *text;
    store(p, entries, *lo, e);
    return;
  }
  // Catches a range that starts among the messages and runs into the auxiliary texts, such as
  // 250-260.
  if (*hi > kLastMessage) {
    p.fail("a message range must end at 255");
    return;
  }
  if (f.size() != 3) {
    p.fail("a message is given as: NUMBER[-LAST] CLASS REFERENCES \"TEXT\"");
    return;
  }
  Entry e;
  if (f[1] == "0" || f[1] == "1")
    e.cls = static_cast<std::uint8_t>(f[1][0] - '0');
  else if (f[1] != "-") {
    p.fail("the class must be 0, 1 or -");
    return;
  }
  if (!parse_refs(p, f[2], e)) return;
  for (int n = *lo; n <= *hi; ++n) {
    // Encoded anew for each number because {n} differs, and so may the length: in the range 9-10
    // it grows from one byte to two.
    auto text = parse_text(p, s, rest, n);
    if (!text) return;
    if (text->size() > kMessageLimit) {
      p.fail("message " + std::to_string(n) + " is " + std::to_string(text->size()) +
             " bytes long, at most " + std::to_string(kMessageLimit) + " fit");
      return;
    }
    e.text = *text;
    store(p, entries, n, e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_eer SOURCE OUTPUT\n";
    return 2;
  }
  Parser p;
  p.file = argv[1];
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  // Indexed directly by record number; slot 0 stands for the header and stays empty.
  std::vector<Entry> entries(kRecords);
  std::string s;
  while (std::getline(in, s)) {
    ++p.line;
    // Drops the carriage return of a CRLF source, which would otherwise count as a stray character
    // after the text.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos || s[i] == '#') continue;
    parse_line(p, s, entries);
  }
  p.line = 0;
  for (int n = 1; n < kRecords; ++n) {
    bool needed = n <= kLastMessage || aux_limit(n) != 0;
    if (needed && !entries[static_cast<std::size_t>(n)].present) {
      std::cerr << argv[1] << ": no entry for " << (n <= kLastMessage ? "error " : "text ") << n
                << "\n";
      p.failed = true;
    }
  }
  if (p.failed) return 1;

  // Zero filling supplies the NUL after each text and the padding, so the copies below write no
  // terminators.
  std::vector<char> image(static_cast<std::size_t>(kRecords) * kRecordSize, 0);
  std::copy(kHeader, kHeader + sizeof kHeader - 1, image.begin());
  for (int n = 1; n < kRecords; ++n) {
    const Entry& e = entries[static_cast<std::size_t>(n)];
    // Past the check above, only the auxiliary records with limit 0 can be absent; they stay all
    // zero.
    if (!e.present) continue;
    char* rec = image.data() + static_cast<std::size_t>(n) * kRecordSize;
    std::copy(e.text.begin(), e.text.end(), rec);
    // Auxiliary records carry no class or references, so those bytes stay zero.
    if (n <= kLastMessage) {
      rec[kClassByte] = static_cast<char>(e.cls);
      for (int k = 0; k < kReferenceCount; ++k)
        rec[kReferenceBytes + k] = static_cast<char>(e.refs[static_cast<std::size_t>(k)]);
    }
  }
  // A failed write returns before the rename, leaving an existing output as it was. The inner
  // block closes the stream before the file is renamed.
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
