// The error file generator and the error file it builds from the repository's source.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support.h"

namespace {

// A complete, valid source: every message and every text the run-time reads.
std::string valid_source() {
  // Records 256 to 268 are listed without 263 and 266, and 263 is refused as unused if a source
  // gives it. The broken cases replace exact pieces of this text, and the layout test relies on
  // the first newline ending the 1-255 entry, so a change of wording or spacing here must be
  // carried over to both.
  return "1-255 - - \"Run-time error {n}\"\n"
         "256 \" of \"\n257 \"at line \"\n258 \"from \"\n259 \"in \"\n260 \", pos \"\n"
         "261 \"x\"\n262 \" (\"\n264 \")\"\n265 \"]\"\n267 \"y\"\n268 \"near \"\n";
}

// Source and output both live in the caller's directory, so the caller can read out.eer afterwards
// or check that it was not made. A refusal comes back as a nonzero exit code with the reason in
// err.
nvtest::RunResult generate(const nvtest::TempDir& dir, const std::string& source) {
  nvtest::write_file(dir.file("src.txt"), source);
  return nvtest::run({nvtest::bin_path("make_eer"), dir.file("src.txt"), dir.file("out.eer")});
}

// Record k starts at byte 152 * k because the header takes the place of record 0: record 93 starts
// at byte 14136. substr throws when that offset lies past the end, so the tests assert the image's
// size before they call this.
std::string record(const std::string& image, int k) {
  return image.substr(152u * k, 152);
}

TEST(Generator, BuildsTheRecordLayout) {
  nvtest::TempDir dir;
  std::string source = valid_source();
  // Entries given later for a number already covered are refused, so build 93 separately.
  source.replace(0, source.find('\n'),
                 "1-92 - - \"Run-time error {n}\"\n94-255 - - \"Run-time error {n}\"\n"
                 "93 1 3.12 \"End of file, 50% read{264}{267}\"");
  auto r = generate(dir, source);
  ASSERT_EQ(0, r.exit_code) << r.err;
  // A file that cannot be read becomes an empty string, which the size assertion below reports as
  // a plain failure.
  std::string image = nvtest::read_file(dir.file("out.eer")).value_or("");
  // The header and records 1 to 268 make 269 slots of 152 bytes, 40888 in all.
  ASSERT_EQ(269u * 152u, image.size());
  EXPECT_EQ("#norva 3.00", image.substr(0, 11));
  std::string m93 = record(image, 93);
  // A literal percent is stored as %& because a bare one could start an escape; {264} becomes %
  // with byte 0x14 and {267} becomes % with byte 0x13. That makes 26 bytes, and the 27th is the
  // closing NUL.
  EXPECT_BYTES_EQ(std::string("End of file, 50%& read%\x14%\x13") + '\0', m93.substr(0, 27));
  // Bytes 0 to 146 hold the text, byte 147 the class and bytes 148 to 151 up to four reference
  // numbers.
  EXPECT_EQ(1, m93[147]);
  // References 3.12 fill two bytes and leave the others zero. The explicit length 4 keeps those
  // zeros, which would otherwise end the string early.
  EXPECT_BYTES_EQ(std::string("\x03\x0C\0\0", 4), m93.substr(148, 4));
  std::string m7 = record(image, 7);
  // The generator puts in the number while building, so one range entry gives each record its own
  // text.
  EXPECT_BYTES_EQ(std::string("Run-time error 7") + '\0', m7.substr(0, 17));
  EXPECT_EQ(2, m7[147]);  // no closing text
  EXPECT_EQ(0, m7[148]);  // no references
  EXPECT_BYTES_EQ(std::string(" of ") + '\0', record(image, 256).substr(0, 5));
}

// Only the first occurrence of "from" is replaced, and "complaint" needs to match just a part of
// the error output.
struct BrokenCase {
  const char* name;
  std::string from;  // text in the valid source to replace
  std::string to;
  std::string complaint;
};

// Cases are named in test listings by their name only.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenSource : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSource, IsRefusedWithAReason) {
  const BrokenCase& c = GetParam();
  std::string source = valid_source();
  std::size_t at = source.find(c.from);
  // Stops a case whose text is no longer in the valid source; replace would throw on npos.
  ASSERT_NE(std::string::npos, at);
  source.replace(at, c.from.size(), c.to);
  nvtest::TempDir dir;
  auto r = generate(dir, source);
  EXPECT_NE(0, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find(c.complaint)) << r.err;
  // A refused source must leave no output behind, not even a partly written file.
  EXPECT_FALSE(nvtest::file_exists(dir.file("out.eer")));
}

// The two long-message cases split 1-255 because a number given twice is itself refused. Limits
// apply to the stored form: 145 letters and one percent count as 145 + 2 = 147 bytes, the same as
// 147 letters. Reference 0 is refused since a zero byte means no reference. Case names become test
// names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSource,
    testing::Values(
        BrokenCase{"MessageTooLong", "1-255 - - \"Run-time error {n}\"",
                   "1-254 - - \"Run-time error {n}\"\n255 - - \"" + std::string(147, 'm') + "\"",
                   "message 255 is 147 bytes long"},
        BrokenCase{"PercentCountsTwice", "1-255 - - \"Run-time error {n}\"",
                   "1-254 - - \"Run-time error {n}\"\n255 - - \"" + std::string(145, 'm') + "%\"",
                   "message 255 is 147 bytes long"},
        BrokenCase{"AuxTooLong", "259 \"in \"", "259 \"" + std::string(16, 'i') + "\"",
                   "text 259 is 16 bytes long, at most 15"},
        BrokenCase{"BadNumber", "258 \"from \"", "258 \"from \"\n25x - - \"oops\"",
                   "bad record number"},
        BrokenCase{"NumberZero", "258 \"from \"", "258 \"from \"\n0 - - \"oops\"",
                   "bad record number"},
        BrokenCase{"NumberTooLarge", "258 \"from \"", "258 \"from \"\n300 \"oops\"",
                   "bad record number"},
        BrokenCase{"UnusedRecord", "258 \"from \"", "258 \"from \"\n263 \"oops\"",
                   "record 263 is not used"},
        BrokenCase{"Duplicate", "258 \"from \"", "258 \"from \"\n12 - - \"again\"",
                   "error number 12 is given twice"},
        BrokenCase{"MissingMessage", "1-255 -", "2-255 -", "no entry for error 1"},
        BrokenCase{"MissingText", "268 \"near \"\n", "", "no entry for text 268"},
        BrokenCase{"BadClass", "1-255 - -", "1-255 7 -", "the class must be 0, 1 or -"},
        BrokenCase{"ReferenceZero", "1-255 - -", "1-255 0 3.0",
                   "reference number must be 1 to 255"},
        BrokenCase{"FiveReferences", "1-255 - -", "1-255 0 1.2.3.4.5", "at most four"},
        BrokenCase{"UnclosedQuote", "260 \", pos \"", "260 \", pos ", "no closing double quote"},
        BrokenCase{"UnknownPlaceholder", "261 \"x\"", "261 \"{x}\"", "unknown placeholder"},
        BrokenCase{"TrailingText", "261 \"x\"", "261 \"x\" more", "unexpected characters"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The repository's error file: every error that a routine of the run-time raises has a
// message of its own, and every text the reports use is there.
TEST(RepositoryErrorFile, HasAMessageForEveryRaisedError) {
  std::string image = nvtest::read_file(nvtest::bin_path("norva.eer")).value_or("");
  ASSERT_EQ(269u * 152u, image.size());
  EXPECT_EQ("#norva 3.00", image.substr(0, 11));
  // Kept by hand: a number newly raised by the run-time has to be added here to be checked.
  const int raised[] = {
      1,   13,  14,  15,  16,  18,  19,  20,  21,  24,  25,  26,  27,  28,  29,  32,  33,  34,  35,
      39,  79,  89,  91,  92,  93,  94,  96,  97,  98,  99,  100, 102, 103, 104, 105, 106, 107, 108,
      109, 111, 112, 114, 115, 116, 117, 121, 122, 123, 124, 125, 126, 127, 128, 130, 131, 132, 133,
      134, 135, 136, 137, 138, 141, 149, 150, 151, 152, 153, 154, 155, 156, 157, 159, 164, 165, 166,
      167, 168, 172, 173, 178, 179, 185, 192, 193, 194, 202, 203, 205, 209, 210};
  for (int n : raised) {
    // Cutting at 147 keeps the class and reference bytes out of the text; a text without a NUL
    // then stays whole.
    std::string text = record(image, n).substr(0, 147);
    text = text.substr(0, text.find('\0'));
    EXPECT_FALSE(text.empty()) << n;
    // Finding the generic wording means the number is covered only by a catch-all entry.
    EXPECT_EQ(std::string::npos, text.find("Run-time error")) << n << ": " << text;
  }
  // Numbers outside the list may keep a generic text, but a record starting with NUL would have
  // none.
  for (int n = 1; n <= 255; ++n) EXPECT_NE('\0', record(image, n)[0]) << n;
  // 261, 263 and 266 are left out of this check.
  for (int k : {256, 257, 258, 259, 260, 262, 264, 265, 267, 268})
    EXPECT_NE('\0', record(image, k)[0]) << k;
  std::string m111 = record(image, 111);
  EXPECT_NE(std::string::npos, m111.find("CR LF")) << m111;
}

// Each situation that raises a number is one its text describes: the text names it.
struct Situation {
  // Only named_as is searched for, as an exact, case-sensitive phrase; raised_by just explains a
  // failure.
  int error;
  const char* raised_by;
  const char* named_as;
};

TEST(RepositoryErrorFile, TextsCoverEverySituationOfTheirNumber) {
  std::string image = nvtest::read_file(nvtest::bin_path("norva.eer")).value_or("");
  ASSERT_EQ(269u * 152u, image.size());
  // Rows sharing a number test separate phrases of one message. Some overlap: the REWIND phrase
  // for 117 contains the two after it, so rewording that list can fail all three rows.
  const Situation situations[] = {
      {92, "a READ past the end of its record", "READ"},
      {92, "a WRITE past the end of its record, (A5000)", "WRITE"},
      {93, "a READ after the last record", "record to read"},
      {93, "an internal WRITE past its last record, (256/)", "internal file"},
      {108, "F, E, D or G with more decimal places than the width", "decimal places"},
      {108, "I, B, O or Z w.m with m above w, and (I0)", "minimum digits"},
      {116, "REC= on a sequential unit", "REC="},
      {116, "direct access on a device", "device"},
      {116, "a backslash on an internal or direct-access unit", "\\ on an internal"},
      {117, "REWIND on a direct-access unit", "REWIND, BACKSPACE or ENDFILE on a direct-access"},
      {117, "BACKSPACE on a direct-access unit", "BACKSPACE or ENDFILE on a direct-access"},
      {117, "ENDFILE on a direct-access unit", "ENDFILE on a direct-access"},
      {117, "BACKSPACE on a device", "BACKSPACE on a device"},
      {117, "BACKSPACE on an unformatted sequential unit", "unformatted sequential"},
      {125, "a repeat count of 0", "zero"},
      {125, "a repeat count beyond 32 bits", "too large"},
      {131, "an unformatted READ or WRITE on a formatted unit", "formatted or transparent"},
      {135, "an unformatted READ or WRITE on a sequential file marked 0xFC", "marker 0xFC"},
      {136, "a path not found or access denied", "access is denied"},
      {136, "standard input closed", "standard handle"},
      {173, "an integer out of range", "integer"},
      {173, "B, O or Z input into a REAL with digits beyond its size", "B, O or Z"},
  };
  for (const Situation& c : situations) {
    std::string text = record(image, c.error).substr(0, 147);
    // The search sees the stored text with its escapes unexpanded, so a phrase containing a
    // percent would have to be written with %&.
    text = text.substr(0, text.find('\0'));
    EXPECT_NE(std::string::npos, text.find(c.named_as))
        << c.error << " is raised by " << c.raised_by << ": " << text;
  }
  // A hint belongs only where it is true of every case: "2x" in a CR LF file is no line-end
  // problem.
  std::string m111 = record(image, 111);
  EXPECT_EQ(std::string::npos, m111.find("LF-only")) << m111;
}

}  // namespace
