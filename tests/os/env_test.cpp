// Environment look-up: letter case ignored, the needed size when the area is too small,
// and the run-time's 256-character environment area.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/os.h"
#include "support.h"

namespace {

TEST(Environment, NamesMatchIgnoringLetterCase) {
  setenv("NvTestVar", "abc", 1);
  for (const char* name : {"NvTestVar", "NVTESTVAR", "nvtestvar", "nVtEsTvAr"}) {
    SCOPED_TRACE(name);
    // The filler proves that the NUL is written: without it the comparison would see "abczzz" and
    // so on.
    char area[16] = "zzzzzzzzzzzzzzz";
    EXPECT_EQ(3u, nv::os_getenv(name, area, sizeof area));
    EXPECT_EQ(std::string("abc"), area);
  }
  char area[16];
  // Near misses: a prefix, a longer name, an empty name, and a whole entry with its value.
  for (const char* name : {"NvTestVa", "NvTestVarX", "", "NvTestVar=abc"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0u, nv::os_getenv(name, area, sizeof area));
  }
}

// Both variables exist at once and each is looked up, so taking the first match regardless of case
// would fail one of the two look-ups.
TEST(Environment, AnExactMatchWinsOverOneInAnotherCase) {
  setenv("nvdup", "lower", 1);
  setenv("NVDUP", "upper", 1);
  char area[16];
  ASSERT_EQ(5u, nv::os_getenv("NVDUP", area, sizeof area));
  EXPECT_EQ(std::string("upper"), area);
  ASSERT_EQ(5u, nv::os_getenv("nvdup", area, sizeof area));
  EXPECT_EQ(std::string("lower"), area);
}

// The result has two meanings. With room it is the length without the NUL, otherwise the size
// needed with it: "abcd" gives 4 for an area of 5, but 5 for an area of 4. A result not below the
// size passed therefore means that nothing was stored.
TEST(Environment, TooSmallAnAreaGetsTheNeededSizeAndStaysUntouched) {
  setenv("NVSIZE", "abcd", 1);
  const struct {
    std::uint32_t size, result;
    const char* area_after;
  } cases[] = {
      {0, 5, "-------"},
      {4, 5, "-------"},
      {5, 4, "abcd"},
      {8, 4, "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char area[8] = "-------";
    EXPECT_EQ(c.result, nv::os_getenv("nvsize", area, c.size));
    EXPECT_EQ(std::string(c.area_after), area);
  }
}

// 255 characters and the NUL fill the area exactly; a longer value gives a null pointer, not a cut
// text.
TEST(EnvironmentArea, HoldsValuesUpTo255Characters) {
  const struct {
    std::size_t length;
    bool fits;
  } cases[] = {{0, true}, {1, true}, {255, true}, {256, false}, {1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string value(c.length, 'v');
    setenv("NVAREA", value.c_str(), 1);
    const char* got = nv::nv_getenv("NvArea");
    if (c.fits) {
      ASSERT_NE(nullptr, got);
      EXPECT_EQ(value, got);
    } else {
      EXPECT_EQ(nullptr, got);
    }
  }
}

TEST(EnvironmentArea, AnAbsentVariableIsEmptyText) {
  // Fills the area first, so leftover text would show in the second look-up.
  setenv("NVFULL", "something", 1);
  ASSERT_NE(nullptr, nv::nv_getenv("NVFULL"));
  unsetenv("NVABSENT");
  const char* got = nv::nv_getenv("NVABSENT");
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(std::string(), got);  // not what the area held before
}

TEST(CurrentDirectory, FillsTheAreaOrTellsTheNeededSize) {
  nvtest::TempDir dir;
  nvtest::ScopedChdir in(dir.path());
  char area[PATH_MAX + 1];
  ASSERT_EQ(dir.path().size(), nv::os_current_directory(sizeof area, area));
  EXPECT_EQ(dir.path(), area);
  // Three bytes are too few for the path, so the size including the NUL comes back.
  EXPECT_EQ(dir.path().size() + 1, nv::os_current_directory(3, area));
}

}  // namespace
