// The fuzz targets' saved inputs (findings under fuzz/regressions/, seeds under fuzz/corpus/)
// run through the targets' bodies in every build. Each input runs in a child of its own: a
// failed check aborts it, and the test names the input.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support.h"
#include "targets.h"

namespace {

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// How the child ended: its exit code, or 128 + the signal that ended it.
int replay(const nvfuzz::Target& target, const std::string& path) {
  std::optional<std::string> bytes = nvtest::read_file(path);
  if (!bytes) return -1;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    target.run(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    nvfuzz::remove_scratch();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace nvfuzz {
// Cases are named in test listings by their target only.
void PrintTo(const Target& t, std::ostream* os) {
  *os << t.name;
}
}  // namespace nvfuzz

namespace {

class Replay : public testing::TestWithParam<nvfuzz::Target> {};

TEST_P(Replay, SavedInputsHoldEveryCheck) {
  const nvfuzz::Target& target = GetParam();
  std::vector<std::string> inputs =
      files_in(nvtest::source_path(std::string("fuzz/regressions/") + target.name));
  const std::vector<std::string> seeds =
      files_in(nvtest::source_path(std::string("fuzz/corpus/") + target.name));
  ASSERT_FALSE(inputs.empty() && seeds.empty()) << "no saved inputs for " << target.name;
  inputs.insert(inputs.end(), seeds.begin(), seeds.end());
  for (const std::string& path : inputs) EXPECT_EQ(0, replay(target, path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, testing::ValuesIn(nvfuzz::kTargets),
                         [](const testing::TestParamInfo<nvfuzz::Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
