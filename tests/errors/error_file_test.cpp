// Finding and checking the error file: current directory first, then the PATH entries; the
// header and the record count decide whether it is usable.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "errors/errors_private.h"
#include "errors_fixture.h"
#include "lifecycle/lifecycle.h"
#include "os/os.h"
#include "runtime.h"
#include "support.h"
#include "units/units.h"

namespace {

using errtest::kPause;
using errtest::Record;

// An error file whose text 257 names where it lies.
std::string marked_file(const std::string& mark) {
  auto records = errtest::plain_aux();
  records[257] = {mark};
  records[93] = {"EOF"};
  return errtest::eer_image(records);
}

class ErrorFileLookup : public testing::Test {
 protected:
  void SetUp() override {
    nvtest::start_runtime();
    errtest::search_legacy_places_only();
  }
  nvtest::TempDir cwd_;
  nvtest::TempDir other_;
};

TEST_F(ErrorFileLookup, CurrentDirectoryComesFirst) {
  nvtest::write_file(cwd_.file("norva.eer"), marked_file("CWD"));
  nvtest::write_file(other_.file("norva.eer"), marked_file("PATHDIR"));
  setenv("PATH", other_.path().c_str(), 1);
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerValid, nv::error_file_lookup());
  EXPECT_STREQ("CWD", nv::aux_text(nv::kAuxAtLine));
  EXPECT_STREQ("norva.eer", nv::fcb_name(nv::private_fcb()));
}

// Both spellings in one directory: the lower-case name is tried first, in the current
// directory as in a PATH entry.
TEST_F(ErrorFileLookup, LowerCaseNameWinsOverTheUpperCaseOneBesideIt) {
  for (const nvtest::TempDir* place : {&cwd_, &other_}) {
    nv::error_file_reset();  // a search of its own: the run-time keeps the file it found
    nvtest::write_file(place->file("norva.eer"), marked_file("LOWER"));
    nvtest::write_file(place->file("NORVA.EER"), marked_file("UPPER"));
    const bool in_cwd = place == &cwd_;
    setenv("PATH", other_.path().c_str(), 1);
    nvtest::ScopedChdir in(in_cwd ? cwd_.path() : "/");
    EXPECT_EQ(nv::kEerValid, nv::error_file_lookup());
    EXPECT_STREQ("LOWER", nv::aux_text(nv::kAuxAtLine));
    EXPECT_EQ(in_cwd ? std::string("norva.eer") : other_.path() + "/norva.eer",
              std::string(nv::fcb_name(nv::private_fcb())));
    std::remove(place->file("norva.eer").c_str());
    std::remove(place->file("NORVA.EER").c_str());
  }
  nv::error_file_reset();
}

struct PathCase {
  const char* name;
  std::string prefix;  // entries before the directory
  std::string suffix;  // appended to the directory
};

// Cases are named in test listings by their name only.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class PathEntries : public ErrorFileLookup, public testing::WithParamInterface<PathCase> {};

TEST_P(PathEntries, NameTheSameFile) {
  const PathCase& c = GetParam();
  nvtest::write_file(other_.file("norva.eer"), marked_file("PATHDIR"));
  std::string path = c.prefix + other_.path() + c.suffix;
  setenv("PATH", path.c_str(), 1);
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerValid, nv::error_file_lookup());
  EXPECT_STREQ("PATHDIR", nv::aux_text(nv::kAuxAtLine));
  EXPECT_EQ(other_.path() + "/norva.eer", std::string(nv::fcb_name(nv::private_fcb())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathEntries,
    testing::Values(PathCase{"WithoutSlash", "", ""}, PathCase{"WithSlash", "", "/"},
                    PathCase{"AfterMissingDirectories", "/no/such/dir:/nor/this/:", ""},
                    PathCase{"AfterEmptyEntries", "::", ":"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// What lies at a name the search tries, and where the file to be found is.
enum class AtName { kNothing, kFifo, kDirectory, kDevice, kFifoAndUpperCase };
enum class FileIn { kPath, kShare, kPathAndShare };

struct PlaceCase {
  const char* name;
  AtName in_cwd;
  FileIn file_in;
  std::string mark;   // text 257 of the file found
  std::string found;  // its name, with "@cwd", "@path" or "@share" for the directories
};

// Cases are named in test listings by their name only.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr unsigned kBlockedSeconds = 10;

class Places : public ErrorFileLookup, public testing::WithParamInterface<PlaceCase> {
 protected:
  nvtest::TempDir share_;
};

// Runs the look-up in a child, so that a search that blocks fails the case instead of the
// suite: the child reports the state, text 257 and the name it found.
TEST_P(Places, TakeOnlyRegularFilesInTheirOrder) {
  const PlaceCase& c = GetParam();
  std::string cwd_name = cwd_.file("norva.eer");
  switch (c.in_cwd) {
    case AtName::kNothing:
      break;
    case AtName::kFifo:
      ASSERT_EQ(0, mkfifo(cwd_name.c_str(), 0644));
      break;
    case AtName::kDirectory:
      ASSERT_EQ(0, mkdir(cwd_name.c_str(), 0755));
      break;
    case AtName::kDevice:
      ASSERT_EQ(0, symlink("/dev/zero", cwd_name.c_str()));
      break;
    case AtName::kFifoAndUpperCase:
      ASSERT_EQ(0, mkfifo(cwd_name.c_str(), 0644));
      nvtest::write_file(cwd_.file("NORVA.EER"), marked_file("CWD"));
      break;
  }
  if (c.file_in != FileIn::kShare)
    nvtest::write_file(other_.file("norva.eer"), marked_file("PATHDIR"));
  if (c.file_in != FileIn::kPath)
    nvtest::write_file(share_.file("norva.eer"), marked_file("SHARE"));
  std::optional<std::string> path;
  if (c.file_in != FileIn::kShare) path = other_.path();
  static std::string share;
  share = share_.path();
  auto result = errtest::run_child(cwd_.path(), path, [] {
    alarm(kBlockedSeconds);  // a blocked open ends the child
    nv::nv_error_file_share_dir = share.c_str();
    std::int32_t state = nv::error_file_lookup();
    std::string line = std::to_string(state) + " " + nv::aux_text(nv::kAuxAtLine) + " " +
                       nv::fcb_name(nv::private_fcb());
    nvtest::write_file(".state", line);
    _exit(0);
  });
  ASSERT_EQ(0, result.exit_code) << "signal " << result.signal;
  std::string found = c.found;
  for (auto [key, dir] :
       {std::pair<std::string, std::string>{"@path", other_.path()}, {"@share", share_.path()}}) {
    if (found.rfind(key, 0) == 0) found = dir + found.substr(key.size());
  }
  EXPECT_EQ("1 " + c.mark + " " + found, nvtest::read_file(cwd_.file(".state")).value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Places,
    testing::Values(
        PlaceCase{"FifoPassedOver", AtName::kFifo, FileIn::kPath, "PATHDIR", "@path/norva.eer"},
        PlaceCase{"DirectoryPassedOver", AtName::kDirectory, FileIn::kPath, "PATHDIR",
                  "@path/norva.eer"},
        PlaceCase{"DevicePassedOver", AtName::kDevice, FileIn::kPath, "PATHDIR", "@path/norva.eer"},
        PlaceCase{"UpperCaseNameAfterAFifo", AtName::kFifoAndUpperCase, FileIn::kPath, "CWD",
                  "NORVA.EER"},
        PlaceCase{"PathBeforeShareDirectory", AtName::kNothing, FileIn::kPathAndShare, "PATHDIR",
                  "@path/norva.eer"},
        PlaceCase{"ShareDirectoryLast", AtName::kFifo, FileIn::kShare, "SHARE",
                  "@share/norva.eer"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The running program's own directory.
std::string program_directory() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// The test program sits beside the built error file, as the built pairtab does.
TEST_F(ErrorFileLookup, FoundBesideTheProgramAfterThePath) {
  unsetenv("PATH");
  nv::nv_error_file_beside_program = 1;
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerValid, nv::error_file_lookup());
  EXPECT_EQ(program_directory() + "/norva.eer", std::string(nv::fcb_name(nv::private_fcb())));
  EXPECT_STREQ("Error occurred at line ", nv::aux_text(nv::kAuxAtLine));
}

TEST_F(ErrorFileLookup, PathValueOver255CharactersIsNotSearched) {
  nvtest::write_file(other_.file("norva.eer"), marked_file("PATHDIR"));
  std::string path = other_.path() + ":" + std::string(300, 'p');
  setenv("PATH", path.c_str(), 1);
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerNotFound, nv::error_file_lookup());
}

TEST_F(ErrorFileLookup, NoFileAnywhereIsNotFoundAndStays) {
  unsetenv("PATH");
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerNotFound, nv::error_file_lookup());
  nvtest::write_file(cwd_.file("norva.eer"), marked_file("CWD"));
  EXPECT_EQ(nv::kEerNotFound, nv::error_file_lookup());  // looked up once per run
  EXPECT_STREQ(" of ", nv::aux_text(nv::kAuxOf));        // the default stays
  EXPECT_STREQ("", nv::aux_text(nv::kAuxAtLine));
}

struct ValidityCase {
  const char* name;
  int records;
  std::string header;
  std::int32_t state;
};

// Cases are named in test listings by their name only.
void PrintTo(const ValidityCase& c, std::ostream* os) {
  *os << c.name;
}

class Validity : public ErrorFileLookup, public testing::WithParamInterface<ValidityCase> {};

TEST_P(Validity, DependsOnHeaderAndLength) {
  const ValidityCase& c = GetParam();
  nvtest::write_file(cwd_.file("norva.eer"),
                     errtest::eer_image(errtest::plain_aux(), c.records, c.header));
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(c.state, nv::error_file_lookup());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Validity,
    testing::Values(ValidityCase{"Exactly269Records", 269, "#norva 3.00", nv::kEerValid},
                    ValidityCase{"Only268Records", 268, "#norva 3.00", nv::kEerIncompatible},
                    ValidityCase{"HeaderInOtherCase", 269, "#NORVA 3.00", nv::kEerIncompatible},
                    ValidityCase{"OtherVersion", 269, "#norva 2.00", nv::kEerIncompatible},
                    ValidityCase{"EmptyFile", 0, "", nv::kEerIncompatible}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

TEST_F(ErrorFileLookup, TextsLoadedBeforeTheMissingRecordStay) {
  // Record 268 is missing: texts read before it stay, 267 (read after it) is never loaded.
  nvtest::write_file(cwd_.file("norva.eer"), errtest::eer_image(errtest::plain_aux(), 268));
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerIncompatible, nv::error_file_lookup());
  EXPECT_STREQ("In ", nv::aux_text(nv::kAuxFirstRoutine));
  EXPECT_STREQ("}", nv::aux_text(nv::kAuxAfterReferences1));
  EXPECT_STREQ("", nv::aux_text(nv::kAuxEscape13));
}

TEST_F(ErrorFileLookup, TextsWithoutTerminatorAreCutToTheirLimits) {
  auto records = errtest::plain_aux();
  records[256] = {"", 2, {}, std::string(152, 'o')};
  records[257] = {"", 2, {}, std::string(152, 'l')};
  records[258] = {"", 2, {}, std::string(152, 'c')};
  nvtest::write_file(cwd_.file("norva.eer"), errtest::eer_image(records));
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ(nv::kEerValid, nv::error_file_lookup());
  EXPECT_EQ(std::string(15, 'o'), nv::aux_text(nv::kAuxOf));
  EXPECT_EQ(std::string(31, 'l'), nv::aux_text(nv::kAuxAtLine));
  EXPECT_EQ(std::string(63, 'c'), nv::aux_text(nv::kAuxCalledFrom));
}

// The report's three fallback lines.
struct FallbackCase {
  const char* name;
  std::string file;            // empty: no error file
  std::uint32_t failing_read;  // 0: none
  std::string expected;
};

// Cases are named in test listings by their name only.
void PrintTo(const FallbackCase& c, std::ostream* os) {
  *os << c.name;
}

class Fallbacks : public testing::TestWithParam<FallbackCase> {};

TEST_P(Fallbacks, ReplaceTheMessage) {
  const FallbackCase& c = GetParam();
  nvtest::TempDir dir;
  if (!c.file.empty()) nvtest::write_file(dir.file("norva.eer"), c.file);
  auto result = errtest::run_child(dir.path(), std::nullopt, [&] {
    nv::nv_trace = 0;
    nv::nv_err_fcb = errtest::make_fcb(3, "trial_in.dat");
    nv_intrin_stat(15, "pairtab.f90");
    if (c.failing_read != 0) nv::os_fail_nth(nv::Fault::kRead, c.failing_read);
    nv_ioerr(-1);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(c.expected + kPause, result.out);
  // Only a missing file gets the note on standard error.
  EXPECT_EQ(c.file.empty(), !result.err.empty()) << result.err;
}

// Without the file the console keeps its fixed line, and standard error gets one line naming
// every place looked in, in order, and how to install the file.
TEST(MissingErrorFile, NoteNamesEveryPlaceOnStandardError) {
  nvtest::TempDir dir, on_path;
  auto result = errtest::run_child(dir.path(), "/nonexistent::" + on_path.path() + "/", [] {
    nv::nv_trace = 1;
    nv::nv_error_file_share_dir = "/share/nv";
    nv_emit_error(93);
  });
  char cwd[4096];
  ASSERT_NE(nullptr, realpath(dir.path().c_str(), cwd));
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(std::string(nv::kTextCannotOpen) + "94.\r\n" + kPause, result.out);
  EXPECT_BYTES_EQ(
      "The error messages need the file norva.eer; it was looked for in the current "
      "directory (" +
          std::string(cwd) + "), /nonexistent, " + on_path.path() +
          "/, /share/nv. Install it by copying norva.eer (or "
          "NORVA.EER) into one of these directories.\n",
      result.err);
}

// A current directory of about 4,000 characters fills the note: it is cut at its buffer's
// 4,096 bytes, the last of them its line end, and nothing is written past it.
TEST(MissingErrorFile, NoteFillingItsBufferIsCutExactlyWithItsLineEnd) {
  nvtest::TempDir top, on_path;
  std::string deep = top.path();
  while (deep.size() < 3800) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(4000 - deep.size() - 1, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(deep));
  auto result = errtest::run_child(deep, "/nonexistent:" + on_path.path(), [] {
    nv::nv_trace = 1;
    nv::nv_error_file_share_dir = "/share/nv";
    nv_emit_error(93);
  });
  char cwd[PATH_MAX];
  ASSERT_NE(nullptr, realpath(deep.c_str(), cwd));
  const std::string whole =
      "The error messages need the file norva.eer; it was looked for in the current "
      "directory (" +
      std::string(cwd) + "), /nonexistent, " + on_path.path() +
      ", /share/nv. Install it by copying norva.eer (or NORVA.EER) into one of these "
      "directories.\n";
  ASSERT_GT(whole.size(), 4096u);
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(whole.substr(0, 4095) + "\n", result.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fallbacks,
    testing::Values(
        FallbackCase{"NotFound", "", 0, "Cannot open error file \"NORVA.EER\", error # 94"},
        FallbackCase{"Incompatible", errtest::eer_image(errtest::plain_aux(), 269, "#NORVA 3.00"),
                     0, "Incompatible error file \"NORVA.EER\", error # 94"},
        // The header and the eleven texts are read first; the twelfth read is the message.
        FallbackCase{"MessageUnreadable", marked_file("L"), 13, "Missing error text, error # 94"}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// A damaged message record: no NUL in its text bytes, a '%' as its last text byte, odd class
// and four references, texts without terminators. The report stays inside its buffers.
TEST(DamagedErrorFile, MessageWithoutTerminatorIsReportedWhole) {
  nvtest::TempDir dir;
  auto records = errtest::plain_aux();
  std::string raw = std::string(146, 'B') + "%";
  raw += static_cast<char>(1);
  raw += "\xC8\xC9\xCA\xCB";
  records[93] = {"", 2, {}, raw};
  records[262] = {"", 2, {}, std::string(152, 'R')};
  nvtest::write_file(dir.file("norva.eer"), errtest::eer_image(records));
  auto result = errtest::run_child(dir.path(), std::nullopt, [] {
    nv::nv_trace = 0;
    nv::nv_message_width = 999;
    nv_emit_error(93);
  });
  EXPECT_EQ(4, result.exit_code);
  EXPECT_BYTES_EQ(
      std::string(146, 'B') + "%" + std::string(31, 'R') + "200.201.202.203}.\r\n" + kPause,
      result.out);
}

std::size_t open_descriptors() {
  std::size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

class MessageText : public ErrorFileLookup {
 protected:
  void SetUp() override {
    ErrorFileLookup::SetUp();
    auto records = errtest::plain_aux();
    records[60] = {"ABCDEFGHIJKLMNO%more"};
    records[61] = {"%starts with a percent"};
    records[93] = {"EOF here"};
    records[92] = {"EOR here"};
    nvtest::write_file(cwd_.file("norva.eer"), errtest::eer_image(records));
  }
  std::string text_of(std::int32_t status, int length) {
    std::string buffer(static_cast<std::size_t>(length), '?');
    nv_iostat_msg_subroutine(&status, buffer.data(), length);
    return buffer;
  }
};

TEST_F(MessageText, FillsTheBufferUpToTheFirstPercent) {
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ("ABCDEFGHIJ", text_of(60, 10));
  EXPECT_EQ("ABCDEFGHIJKLMNO     ", text_of(60, 20));
  EXPECT_EQ("%starts with a percent  ", text_of(61, 24));
  EXPECT_EQ("EOF here  ", text_of(-1, 10));
  EXPECT_EQ("EOF here  ", text_of(0x4800 | 93, 10));
  EXPECT_EQ("EOR here  ", text_of(-2, 10));
  EXPECT_EQ("EOF here  ", text_of(-3, 10));
  EXPECT_EQ(nullptr, nv::nv_curfcb);
  EXPECT_EQ(nv::kEerNotLookedUp, nv::nv_error_file_state);
}

// Success and a status without an error number have no text: record 0 is the header.
TEST_F(MessageText, NoErrorNumberGivesABlankBuffer) {
  nvtest::ScopedChdir in(cwd_.path());
  EXPECT_EQ("            ", text_of(0, 12));
  EXPECT_EQ("            ", text_of(0x4800, 12));
  EXPECT_EQ("EOF here", text_of(93, 8));  // the file is still read for the next request
}

TEST_F(MessageText, WithoutErrorFileTheBufferIsBlank) {
  nvtest::ScopedChdir in(other_.path());
  unsetenv("PATH");
  EXPECT_EQ("      ", text_of(60, 6));
}

TEST_F(MessageText, NoBufferOrNoLengthLeavesEverythingAlone) {
  nvtest::ScopedChdir in(cwd_.path());
  std::int32_t status = 60;
  nv_iostat_msg_subroutine(&status, nullptr, 10);
  std::string buffer = "untouched";
  nv_iostat_msg_subroutine(&status, buffer.data(), 0);
  EXPECT_EQ("untouched", buffer);
  EXPECT_EQ(nv::kEerNotLookedUp, nv::nv_error_file_state);
}

TEST_F(MessageText, RepeatedUseKeepsNoFileOpen) {
  nvtest::ScopedChdir in(cwd_.path());
  text_of(60, 10);
  std::size_t before = open_descriptors();
  for (int i = 0; i < 50; ++i) EXPECT_EQ("ABCDE", text_of(60, 5));
  EXPECT_EQ(before, open_descriptors());
}

}  // namespace
