// Recovery from bad list-directed input on unit 0: the message on standard output, the value
// read anew, and no input written back to the unit. Each case runs in a child process whose
// standard output goes to a file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "input_fixture.h"

namespace {

const std::string kMessage = "<-- Illegal list-directed input, re-type";

struct RecoverCase {
  const char* file;
  std::int32_t value;  // N after the READ
  int messages;
};

class Unit0Recovery : public ::testing::TestWithParam<RecoverCase> {};

// The unit is read-only: a refill that wrote the buffer back would fail the READ.
TEST_P(Unit0Recovery, RetypesUntilAValueIsGood) {
  const RecoverCase& c = GetParam();
  nvtest::TempDir dir;
  const std::string in = dir.file("in0.dat");
  const std::string out = dir.file("stdout.txt");
  nvtest::write_file(in, c.file);
  pid_t pid = fork();
  ASSERT_NE(-1, pid);
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0) _exit(20);
    nvtest::start_runtime();
    if (nvtest::open_unit(0, in, "READ") != 0) _exit(21);
    std::int32_t n = -1;
    std::int32_t status = nvtest::read_list(0, {[&] { return nv_inint4(&n, 1); }});
    if (status != 0) _exit(22);
    if (n != c.value) _exit(23);
    _exit(0);
  }
  int wstatus = 0;
  ASSERT_EQ(pid, waitpid(pid, &wstatus, 0));
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(0, WEXITSTATUS(wstatus)) << "20: set-up, 22: READ status, 23: value";
  std::string expected;
  for (int i = 0; i < c.messages; ++i) expected += kMessage;
  EXPECT_BYTES_EQ(expected, nvtest::read_file(out).value_or("<none>"));
  EXPECT_BYTES_EQ(std::string(c.file), nvtest::read_file(in).value_or("<none>"));
}

INSTANTIATE_TEST_SUITE_P(
    BadValues, Unit0Recovery,
    ::testing::Values(RecoverCase{"7\r\n", 7, 0},
                      RecoverCase{"5x\r\n8\r\n", 8, 1},     // error 111, the value already stored
                      RecoverCase{"ab\r\n7\r\n", 7, 2},     // error 112, once per bad byte
                      RecoverCase{"0*5\r\n9\r\n", 9, 1}));  // error 125

TEST(ListRecovery, OtherUnitsKeepTheError) {
  nvtest::start_runtime();
  nvtest::TempDir dir;
  const std::string in = dir.file("in1.dat");
  nvtest::write_file(in, "5x\r\n8\r\n");
  ASSERT_EQ(0, nvtest::open_unit(1, in));
  std::int32_t n = -1;
  EXPECT_EQ(0x586f, nvtest::read_list(1, {[&] { return nv_inint4(&n, 1); }}));
  EXPECT_EQ(5, n);
}

}  // namespace
