// Random programs of OPEN, READ, WRITE, REWIND, BACKSPACE, ENDFILE and CLOSE on one formatted
// sequential file, each step checked against a model of the file's bytes and the position:
// records end at CR LF, LF or CR, and the text at a Ctrl-Z; WRITE cuts the file after the
// position and ends its record with CR LF; a WRITE at the end of file is refused and changes
// nothing.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "statements_call.h"

namespace nvtest {
namespace {

constexpr std::int32_t kUnit = 3;
constexpr std::int32_t kWriteAtEof = 0x59;
constexpr int kPrograms = 300;
constexpr int kSteps = 60;
constexpr std::size_t kLongest = 50;

struct Model {
  std::string bytes;
  std::size_t pos = 0;          // the start of the next record
  bool at_eof = false;          // a READ met the end, or ENDFILE was done
  bool open_record = false;     // a non-advancing WRITE left its record open
  bool after_nonadv = false;    // that WRITE's text continues in the next WRITE
  std::size_t open_length = 0;  // of that record

  // A READ sees the text up to the first Ctrl-Z; a WRITE cuts the file before it.
  std::size_t text_end() const { return std::min(bytes.find('\x1a'), bytes.size()); }
  // The end of the record that starts at from, and the start of the next one.
  std::size_t record_end(std::size_t from, std::size_t* next) const {
    std::size_t e = from;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    *next = e;
    if (e < bytes.size()) {
      *next = e + 1;
      if (bytes[e] == '\r' && e + 1 < bytes.size() && bytes[e + 1] == '\n') *next = e + 2;
    }
    return e;
  }
  void end_open_record() {
    if (!open_record) return;
    bytes += "\r\n";
    pos = bytes.size();
    open_record = false;
    after_nonadv = false;
    open_length = 0;
  }
  // Each statement returns its status and, for READ, the text.
  std::int32_t read(std::string* text, bool advancing) {
    if (at_eof || pos >= text_end()) {
      at_eof = true;
      return nv::kStatusEof;
    }
    std::size_t next = 0;
    std::size_t e = record_end(pos, &next);
    *text = bytes.substr(pos, e - pos);
    pos = next;
    // A non-advancing READ of a CHARACTER*100 meets the end of each shorter record.
    return advancing ? 0 : nv::kStatusEor;
  }
  std::int32_t write(const std::string& text, bool advancing) {
    if (at_eof) return kWriteAtEof;
    if (!after_nonadv) {
      bytes.resize(pos);
      open_length = 0;
    }
    bytes += text;
    open_length = advancing ? 0 : open_length + text.size();
    open_record = !advancing;
    after_nonadv = !advancing;
    if (advancing) bytes += "\r\n";
    pos = bytes.size();
    return 0;
  }
  void rewind() {
    end_open_record();
    pos = 0;
    at_eof = false;
  }
  void backspace() {
    end_open_record();
    if (at_eof) {
      at_eof = false;
      return;
    }
    if (pos == 0) return;
    // Back over the end of the record before the position, then to that record's start.
    std::size_t p = pos - 1;
    if (bytes[p] == '\n' && p > 0 && bytes[p - 1] == '\r') --p;
    while (p > 0 && bytes[p - 1] != '\r' && bytes[p - 1] != '\n') --p;
    pos = p;
  }
  void endfile() {
    end_open_record();
    bytes.resize(pos);
    at_eof = true;
  }
  void close() {
    end_open_record();
    pos = 0;
    at_eof = false;
  }
};

std::string random_text(std::mt19937& rng) {
  std::string t(std::uniform_int_distribution<int>(0, 5)(rng), ' ');
  for (char& c : t) c = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(rng));
  return t;
}

// Records of letters ended by CR LF, LF or CR; an empty record after a lone CR is ended
// otherwise, so that no CR and LF meet as a pair they were not written as.
std::string random_file(std::mt19937& rng) {
  static const char* const kEnds[] = {"\r\n", "\n", "\r"};
  std::string bytes;
  int records = std::uniform_int_distribution<int>(0, 6)(rng);
  // Now and then a Ctrl-Z between two records: the text ends there, the bytes after it stay.
  int ctrl_z_before = std::uniform_int_distribution<int>(0, 2 * records + 1)(rng);
  for (int i = 0; i < records; ++i) {
    if (i == ctrl_z_before) bytes += '\x1a';
    std::string text = random_text(rng);
    const char* end = kEnds[std::uniform_int_distribution<int>(0, 2)(rng)];
    if (text.empty() && !bytes.empty() && bytes.back() == '\r' && end[0] == '\n') end = "\r\n";
    bytes += text + end;
  }
  return bytes;
}

class SequentialModel : public UnitsFixture {};

TEST_F(SequentialModel, RandomProgramsFollowTheModel) {
  std::mt19937 rng(20240105);
  for (int program = 0; program < kPrograms; ++program) {
    start_runtime();
    Model m;
    m.bytes = random_file(rng);
    const std::string name = "m" + std::to_string(program);
    write_file(path(name), m.bytes);
    OpenRequest open;
    open.file = name;
    // Small windows put record ends, steps back and cuts at their edges.
    const std::int32_t kBuffers[] = {0, 8, 13};
    std::int32_t buffer = kBuffers[std::uniform_int_distribution<int>(0, 2)(rng)];
    if (buffer != 0) open.buffer = buffer;
    ASSERT_EQ(0, open_with(open));
    std::ostringstream log;
    log << "program " << program << ", buffer " << buffer << ", file " << escape(m.bytes) << ":";
    for (int step = 0; step < kSteps; ++step) {
      int op = std::uniform_int_distribution<int>(0, 9)(rng);
      // After a non-advancing WRITE, only WRITE and the statements that end its record; the
      // record stays shorter than a READ's CHARACTER*100.
      if (m.open_record && op <= 2) op = 3;
      if (m.open_length > kLongest && op == 5) op = 3;
      std::int32_t got = 0;
      std::int32_t want = 0;
      switch (op) {
        case 0:
        case 1:
        case 2: {
          bool advancing = op != 2;
          log << (advancing ? " READ" : " READ(NO)");
          std::string text, expected;
          got = read_record(kUnit, &text, advancing ? nullptr : "NO");
          want = m.read(&expected, advancing);
          if (want == 0 && got == 0) {
            EXPECT_EQ(expected, text) << log.str();
          }
          break;
        }
        case 3:
        case 4:
        case 5: {
          std::string text = random_text(rng);
          bool advancing = op != 5;
          log << (advancing ? " WRITE " : " WRITE(NO) ") << text;
          if (advancing) {
            got = write_record(kUnit, text);
          } else {
            got = nv_ontzfa(kUnit, 0, "NO", 2, fmt_data(), fmt_size(), nullptr, 0, 0);
            if (got == 0) got = nv_otchr(text.data(), static_cast<std::int32_t>(text.size()), 1);
            std::int32_t end = nv_otdnf();
            if (got == 0) got = end;
          }
          want = m.write(text, advancing);
          break;
        }
        case 6:
          log << " REWIND";
          got = nv_rewind(kUnit);
          m.rewind();
          break;
        case 7:
          log << " BACKSPACE";
          got = nv_backspace(kUnit);
          m.backspace();
          break;
        case 8:
          log << " ENDFILE";
          got = nv_endfile(kUnit);
          m.endfile();
          break;
        default:
          log << " CLOSE";
          got = close_with(kUnit);
          m.close();
          EXPECT_BYTES_EQ(m.bytes, contents(name)) << log.str();
          ASSERT_EQ(0, open_with(open));
          break;
      }
      ASSERT_EQ(want, got) << log.str();
    }
    ASSERT_EQ(0, close_with(kUnit));
    m.close();
    ASSERT_EQ(escape(m.bytes), escape(contents(name))) << log.str() << " CLOSE";
  }
}

}  // namespace
}  // namespace nvtest
