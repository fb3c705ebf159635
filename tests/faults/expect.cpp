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
    {121, 0x4079, "The file cannot be positioned"},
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

// The call after index on the same file that a positioning prepared.
const Call* next_transfer(const std::vector<Call>& calls, std::size_t index) {
  for (std::size_t j = index + 1; j < calls.size(); ++j) {
    const Call& c = calls[j];
    if (c.name == calls[index].name &&
        (c.kind == "read" || c.kind == "write" || c.kind == "truncate")) {
      return &c;
    }
  }
  return nullptr;
}

Failure on_file(int error, const Call& c) {
  Failure f;
  f.error = error;
  f.file = c.name;
  f.unit = std::to_string(c.unit);
  f.line = c.line;
  return f;
}

Failure plain(int error, std::int32_t line) {
  Failure f;
  f.error = error;
  f.line = line;
  return f;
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

  // Failures the run-time does not examine: the run ends as without them.
  bool ignored = false;
  if (c.kind == "heap" && !heap_from_here) {
    ignored = true;  // a refused chunk is asked for again at the size needed
  } else if (c.kind == "read" && c.unit == 0) {
    ignored = true;  // the pause's read
  } else if (write_call && c.unit == 0) {
    // A write of the pause: its bytes are missing, nothing else changes.
    std::size_t at = console_bytes - partial;
    if (c.kind == "short")
      e.console.erase(at + c.count - 1, 1);
    else
      e.console.erase(at, c.count);
    ignored = true;
  } else if (c.kind == "delete") {
    ignored = true;  // REPLACE's delete; the open then cuts the old file
  } else if (c.kind == "seek") {
    // A read after a failed seek would take whatever the descriptor points at: the seek's
    // failure is the statement's, as before a write.
    ignored = next_transfer(calls, index) == nullptr;
  }
  if (ignored) {
    e.why += ": ignored";
    return e;
  }

  Failure f;
  if (c.kind == "open") {
    f = on_file(136, c);
  } else if (c.kind == "read") {
    f = on_file(123, c);
  } else if (write_call) {
    f = on_file(124, c);
    if (c.unit == kConsoleUnit) {
      // The console unit is "*"; closing it at the stop tags it, and a tagged block shows
      // its saved number, unsigned.
      f.unit = c.line == 0 ? "32774" : "*";
    }
  } else if (c.kind == "seek") {
    f = next_transfer(calls, index)->kind == "truncate" ? plain(94, c.line) : on_file(121, c);
  } else if (c.kind == "truncate") {
    f = plain(94, c.line);
  } else if (c.kind == "close") {
    f = on_file(122, c);
  } else if (c.kind == "heap") {
    if (c.line == 0) {
      // The trace-back's module table could not be had: the first unit cannot either.
      f = plain(79, 9);
      f.trace = false;
    } else {
      f = plain(c.line == 12 ? 168 : 79, c.line);
    }
  } else {
    ADD_FAILURE() << "unknown kind " << c.kind;
  }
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
