#include "expect.h"

#include <regex>

namespace faults {
namespace {

constexpr std::int32_t kFlagFileUnit = 0x4000;
constexpr std::int32_t kFlagRecord = 0x0800;
constexpr std::int32_t kConsoleUnit = -32762;
const std::string kOutputName = "trial_out.dat";

struct Message {
  int error;
  std::int32_t status;
  const char* text;
};

// The statuses a failing platform call can lead to, with the error file's texts.
constexpr Message kMessages[] = {
    {79, 79, "Not enough memory for a unit or its buffer"},
    {94, 94, "The file cannot be cut to its new length"},
    {121, 0x4079,
     "The file cannot be positioned, or it would grow past 4611686018427387904 bytes or the "
     "file system's own limit"},
    {122, 0x407a, "The file cannot be closed"},
    {123, 0x487b, "The file cannot be read, or ACTION= does not allow reading"},
    {124, 0x487c,
     "The file cannot be written (is the disk full?), or ACTION= does not allow writing"},
    {136, 0x4088,
     "The file cannot be opened (the path is not found, access is denied, or the system "
     "refused it), or a standard handle is closed"},
    {168, 168, "Not enough memory to allocate the array"},
};

const Message& message(int error) {
  for (const Message& m : kMessages) {
    if (m.error == error) return m;
  }
  ADD_FAILURE() << "no message for error " << error;
  return kMessages[0];
}

std::string regex_escape(const std::string& s) {
  static const std::string special = R"(\^$.|?*+()[]{})";
  std::string out;
  for (char c : s) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

bool is_write(const Call& c) {
  return c.kind == "write" || c.kind == "short";
}

// What each call of the clean runs gives when it fails, pinned here rather than worked out:
// the error, the report's UNIT= part and line, and whether the trace-back follows. A call the
// run-time does not examine ends the run as without the failure. A call of the log that no row
// names fails the sweep until a row says what it gives.
struct Outcome {
  const char* kind;
  std::int32_t line;  // of the call, as the log gives it
  std::int32_t unit;
  int error;  // 0: not examined
  const char* reported_unit = "";
  std::int32_t reported_line = 0;
  bool trace = true;
};

constexpr Outcome kOutcomes[] = {
    {"heap", 0, 0, 0},  // a refused chunk is asked for again at the size needed
    {"open", 9, 3, 136, "3", 9},
    {"seek", 10, 3, 121, "3", 10},
    {"read", 10, 3, 123, "3", 10},
    {"write", 11, kConsoleUnit, 124, "*", 11},
    {"short", 11, kConsoleUnit, 124, "*", 11},
    {"write", 16, kConsoleUnit, 124, "*", 16},
    {"short", 16, kConsoleUnit, 124, "*", 16},
    {"close", 21, 3, 122, "3", 21},
    {"delete", 25, 2, 0},  // REPLACE's delete; the open then cuts the old file
    {"open", 25, 2, 136, "2", 25},
    {"seek", 28, 2, 121, "2", 28},
    {"write", 28, 2, 124, "2", 28},
    {"short", 28, 2, 124, "2", 28},
    {"seek", 30, 2, 121, "2", 30},
    {"write", 30, 2, 124, "2", 30},
    {"short", 30, 2, 124, "2", 30},
    {"close", 30, 2, 122, "2", 30},
    // The stop closes the console unit: it is tagged, and a tagged block shows its saved
    // number, unsigned.
    {"write", 0, kConsoleUnit, 124, "32774", 0},
    {"short", 0, kConsoleUnit, 124, "32774", 0},
    // The pause: its bytes are missing, nothing else changes.
    {"write", 0, 0, 0},
    {"short", 0, 0, 0},
    {"read", 0, 0, 0},
};

// Every heap chunk refused from this one on.
constexpr Outcome kHeapRefusedFromHere[] = {
    // The trace-back's module table could not be had: the first unit cannot either.
    {"heap", 0, 0, 79, "", 9, false},
    {"heap", 11, kConsoleUnit, 79, "", 11},
};

template <std::size_t N>
const Outcome* outcome_of(const Outcome (&table)[N], const Call& c) {
  for (const Outcome& o : table) {
    if (c.kind == o.kind && c.line == o.line && c.unit == o.unit) return &o;
  }
  return nullptr;
}

}  // namespace

Expected expect_clean(const Reference& ref) {
  Expected e;
  e.exit_code = ref.run.result.exit_code;
  e.console = ref.run.result.out;
  e.trial_out = ref.run.trial_out;
  e.why = "no call fails";
  return e;
}

Expected expect_failure(const Reference& ref, std::size_t index, bool heap_from_here) {
  const std::vector<Call>& calls = ref.run.calls;
  const Call& c = calls.at(index);
  Expected clean = expect_clean(ref);
  Expected e = clean;
  e.why = c.kind + " " + std::to_string(c.n) + " at line " + std::to_string(c.line) + " on unit " +
          std::to_string(c.unit) + " (" + c.name + ")";

  // A short write is the same write call as the "write" entry just before it: all but its
  // last byte got out. A failed write moved nothing.
  bool write_call = is_write(c);
  std::size_t own_write = c.kind == "short" ? index - 1 : index;
  std::uint32_t partial = c.kind == "short" && c.count > 0 ? c.count - 1 : 0;
  std::size_t console_bytes = 0, file_bytes = 0;
  bool console_unit_wrote = false;
  for (std::size_t j = 0; j < own_write; ++j) {
    if (calls[j].kind != "write") continue;
    if (calls[j].fd == 1)
      console_bytes += calls[j].count;
    else if (calls[j].name == kOutputName)
      file_bytes += calls[j].count;
    if (calls[j].unit == kConsoleUnit) console_unit_wrote = true;
  }
  if (write_call) {
    if (c.fd == 1)
      console_bytes += partial;
    else if (c.name == kOutputName)
      file_bytes += partial;
  }

  const Outcome* o =
      heap_from_here ? outcome_of(kHeapRefusedFromHere, c) : outcome_of(kOutcomes, c);
  if (o == nullptr) {
    ADD_FAILURE() << "no outcome pinned for " << e.why;
    return e;
  }
  if (o->error == 0) {
    if (write_call && c.unit == 0) {
      std::size_t at = console_bytes - partial;
      if (c.kind == "short")
        e.console.erase(at + c.count - 1, 1);
      else
        e.console.erase(at, c.count);
    }
    e.why += ": ignored";
    return e;
  }

  Failure f;
  f.error = o->error;
  if ((message(o->error).status & kFlagFileUnit) != 0) {
    f.file = c.name;
    f.unit = o->reported_unit;
  }
  f.line = o->reported_line;
  f.trace = o->trace;
  e.exit_code = 4;
  e.report = f;
  // The stop closes the console unit: its last line is ended, unless that very write failed.
  bool console_write = write_call && c.unit == kConsoleUnit;
  bool crlf = console_write ? c.line != 0 : console_unit_wrote;
  e.console = clean.console.substr(0, console_bytes) + (crlf ? "\r\n" : "");
  // REPLACE keeps the old file until its OPEN has succeeded: a failure up to the OPEN's
  // last call on the file leaves the old file as it was.
  std::int32_t open_line = -1;
  std::size_t replaced_at = 0;
  for (std::size_t j = 0; j < calls.size(); ++j) {
    if (calls[j].name != kOutputName) continue;
    if (calls[j].kind == "open") open_line = calls[j].line;
    if (calls[j].line == open_line) replaced_at = j;
  }
  if (open_line < 0 || index <= replaced_at)
    e.trial_out = ref.old_output;
  else
    e.trial_out = clean.trial_out.value_or("").substr(0, file_bytes);
  return e;
}

void check_run(const FaultRun& run, const Expected& expected) {
  SCOPED_TRACE(expected.why);
  EXPECT_EQ(run.result.signal, 0);
  EXPECT_EQ(run.result.exit_code, expected.exit_code);
  EXPECT_TRUE(run.exited_through_runtime) << "the process did not end through its exit";
  EXPECT_EQ(run.stray_err, "");
  const std::string& out = run.result.out;
  if (!expected.report) {
    EXPECT_BYTES_EQ(expected.console, out);
  } else {
    const Failure& f = *expected.report;
    const Message& m = message(f.error);
    ASSERT_GE(out.size(), expected.console.size() + kPause.size()) << nvtest::escape(out);
    EXPECT_BYTES_EQ(expected.console, out.substr(0, expected.console.size()));
    EXPECT_BYTES_EQ(kPause, out.substr(out.size() - kPause.size()));
    std::string report =
        out.substr(expected.console.size(), out.size() - expected.console.size() - kPause.size());
    std::string pattern = regex_escape(m.text);
    if ((m.status & kFlagFileUnit) != 0) {
      pattern += regex_escape(", FILE=" + f.file + ", UNIT=" + f.unit);
      if ((m.status & kFlagRecord) != 0) pattern += " RECORD=[0-9]+, position [0-9]+";
    }
    if (f.line != 0) {
      pattern +=
          regex_escape(".Error occurred at line " + std::to_string(f.line) + " of pairtab.f90");
    }
    pattern += f.trace ? regex_escape("In routine _nv_main.") : regex_escape(".");
    EXPECT_TRUE(std::regex_match(joined(report), std::regex(pattern)))
        << "report: " << nvtest::escape(report) << "\npattern: " << pattern;
  }
  EXPECT_EQ(run.trial_out.has_value(), expected.trial_out.has_value());
  if (run.trial_out && expected.trial_out) {
    EXPECT_BYTES_EQ(*expected.trial_out, *run.trial_out);
  }
}

}  // namespace faults
