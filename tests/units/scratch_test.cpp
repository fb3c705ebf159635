// Scratch files: the directory from TMP, TEMP or the current directory, the name from the
// clock, retries while the name is taken, and directories too long for the path area.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "current_fcb.h"
#include "support.h"

namespace {

using nv::nv_iostat;
using nvtest::CurrentFcb;
using nvtest::TempDir;

void set_or_unset(const char* var, const std::string* value) {
  if (value) {
    setenv(var, value->c_str(), 1);
  } else {
    unsetenv(var);
  }
}

// Milliseconds within the minute, as the scratch name's five digits give them.
int clock_ms() {
  std::int32_t s, ms;
  nv::os_system_time(&s, &ms);
  return s * 1000 + ms;
}

std::string name_for(const std::string& dir, int ms_of_minute) {
  char digits[6];
  int v = ms_of_minute;
  for (int i = 4; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
  digits[5] = '\0';
  return dir + "/TMP" + digits + ".$$$";
}

int digits_of(const std::string& name) {
  return std::atoi(name.substr(name.size() - 9, 5).c_str());
}

TEST(ScratchDirectory, TmpThenTempThenTheCurrentDirectory) {
  TempDir a, b, cwd;
  nvtest::ScopedChdir in(cwd.path());
  std::string empty;
  const struct {
    const char* label;
    const std::string* tmp;
    const std::string* temp;
    std::string expected;
  } cases[] = {
      {"TMP first", &a.path(), &b.path(), a.path()},
      {"TEMP without TMP", nullptr, &b.path(), b.path()},
      {"an empty TMP counts as absent", &empty, &b.path(), b.path()},
      {"neither: the current directory", nullptr, nullptr, cwd.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    set_or_unset("TMP", c.tmp);
    set_or_unset("TEMP", c.temp);
    char area[nv::kTempPathSize];
    std::int32_t len = nv::nv_findtemppath(area);
    EXPECT_EQ(static_cast<std::int32_t>(c.expected.size()), len);
    EXPECT_EQ(c.expected, std::string(area));
    CurrentFcb f;
    nv::nv_create_scratch_file(0);
    ASSERT_EQ(0, nv_iostat);
    std::string name = f.name();
    EXPECT_EQ(c.expected + "/TMP", name.substr(0, c.expected.size() + 4));
    EXPECT_TRUE(nvtest::file_exists(name));
    EXPECT_EQ(0u, nvtest::read_file(name).value_or("?").size());
  }
}

TEST(ScratchName, DigitsAreTheSecondsAndMillisecondsOfTheClock) {
  TempDir dir;
  setenv("TMP", dir.path().c_str(), 1);
  CurrentFcb f;
  int before = clock_ms();
  nv::nv_create_scratch_file(0);
  int after = clock_ms();
  ASSERT_EQ(0, nv_iostat);
  std::string name = f.name();
  ASSERT_EQ(dir.path().size() + 13, name.size());
  EXPECT_EQ(name_for(dir.path(), digits_of(name)), name);
  EXPECT_EQ(f->name_length, name.size());
  int got = digits_of(name);
  // The clock's minute may turn between the readings.
  if (before <= after) {
    EXPECT_TRUE(got >= before && got <= after) << before << " " << got << " " << after;
  } else {
    EXPECT_TRUE(got >= before || got <= after) << before << " " << got << " " << after;
  }
}

TEST(ScratchName, TakenNamesAreRetriedAndNeverOverwritten) {
  TempDir dir;
  setenv("TMP", dir.path().c_str(), 1);
  // Take the names of this and the next few milliseconds: the attempts must go on until
  // the clock has passed them all.
  bool saw_retry = false;
  for (int round = 0; round < 50 && !saw_retry; ++round) {
    int now = clock_ms();
    std::set<std::string> taken;
    for (int k = 0; k < 5; ++k) {
      std::string name = name_for(dir.path(), (now + k) % 60000);
      nvtest::write_file(name, "keep");
      taken.insert(name);
    }
    std::uint32_t opens = nv::os_call_count(nv::Fault::kOpen);
    CurrentFcb f;
    nv::nv_create_scratch_file(0);
    ASSERT_EQ(0, nv_iostat);
    EXPECT_EQ(0u, taken.count(f.name()));
    for (const auto& t : taken) EXPECT_BYTES_EQ("keep", nvtest::read_file(t).value_or("?"));
    saw_retry = nv::os_call_count(nv::Fault::kOpen) - opens > 1;
  }
  EXPECT_TRUE(saw_retry);
}

TEST(ScratchName, ScratchFilesInQuickSuccessionAllGetNamesOfTheirOwn) {
  TempDir dir;
  setenv("TMP", dir.path().c_str(), 1);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    CurrentFcb f;
    nv::nv_create_scratch_file(0);
    ASSERT_EQ(0, nv_iostat);
    EXPECT_TRUE(names.insert(f.name()).second) << f.name();
  }
}

TEST(ScratchName, GivesUpAfter256AttemptsWith136) {
  TempDir dir;
  std::string missing = dir.file("no/such/dir");
  setenv("TMP", missing.c_str(), 1);
  CurrentFcb f;
  f->handle = 99;
  std::uint32_t opens = nv::os_call_count(nv::Fault::kOpen);
  nv::nv_create_scratch_file(0);
  EXPECT_EQ(nv::kStatusCannotOpen, nv_iostat);
  EXPECT_EQ(nv::kNoHandle, f->handle);
  EXPECT_EQ(256u, nv::os_call_count(nv::Fault::kOpen) - opens);
}

// A directory path of exactly len characters under base.
std::string deep_dir(const std::string& base, std::size_t len) {
  std::string path = base;
  while (path.size() + 1 < len) {
    std::size_t part = std::min<std::size_t>(100, len - path.size() - 1);
    path += "/" + std::string(part, 'd');
    mkdir(path.c_str(), 0777);
  }
  return path;
}

TEST(ScratchName, DirectoryLengthBound) {
  TempDir dir;
  // 246 characters leave room for the 13 template characters and the NUL in 260.
  std::string fits = deep_dir(dir.path(), 246);
  ASSERT_EQ(246u, fits.size());
  std::string too_long = fits + "e";
  mkdir(too_long.c_str(), 0777);
  const struct {
    const char* label;
    std::string tmp;
    bool ok;
  } cases[] = {
      {"246 characters", fits, true},
      {"247 characters", too_long, false},
      {"longer than the area", std::string(300, 'x'), false},
      {"exactly the area", std::string(260, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    setenv("TMP", c.tmp.c_str(), 1);
    setenv("TEMP", dir.path().c_str(), 1);  // never used while TMP is set
    CurrentFcb f;
    std::uint32_t opens = nv::os_call_count(nv::Fault::kOpen);
    nv::nv_create_scratch_file(0);
    if (c.ok) {
      EXPECT_EQ(0, nv_iostat);
      EXPECT_EQ(259u, f.name().size());
      EXPECT_TRUE(nvtest::file_exists(f.name()));
    } else {
      EXPECT_EQ(nv::kStatusCannotOpen, nv_iostat);
      EXPECT_EQ(nv::kNoHandle, f->handle);
      EXPECT_EQ(opens, nv::os_call_count(nv::Fault::kOpen));  // nothing was tried
    }
  }
}

TEST(ScratchName, OpenedForReadingAndWritingWithoutSharingWriting) {
  TempDir dir;
  setenv("TMP", dir.path().c_str(), 1);
  CurrentFcb f;
  nv::nv_create_scratch_file(0);
  ASSERT_EQ(0, nv_iostat);
  std::memcpy(f->buffer, "abc", 3);
  EXPECT_EQ(0, nv::nv_7_write(3));
  EXPECT_BYTES_EQ("abc", nvtest::read_file(f.name()).value_or("?"));
  std::uint32_t err = 0;
  nv::Handle reader =
      nv::os_create_file(f.name().c_str(), nv::kGenericRead, nv::kShareRead | nv::kShareWrite,
                         nv::kOpenExisting, nv::kAttributeNormal, &err);
  EXPECT_NE(nv::kInvalidHandle, reader);
  if (reader != nv::kInvalidHandle) nv::os_close(reader);
  nv::Handle writer = nv::os_create_file(f.name().c_str(), nv::kGenericRead | nv::kGenericWrite,
                                         nv::kShareRead | nv::kShareWrite, nv::kOpenExisting,
                                         nv::kAttributeNormal, &err);
  EXPECT_EQ(nv::kInvalidHandle, writer);
  EXPECT_EQ(nv::kErrorSharingViolation, err);
}

}  // namespace
