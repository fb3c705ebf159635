// The two line-continuation descriptors on the carriage-control console unit, whose output
// is caught by pointing the standard output at a file before start-up.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "format_helpers.h"
#include "units/units.h"

namespace {

using fmttest::i4;
using fmttest::Out;

struct Statement {
  const char* format;
  std::vector<Out> items;
};

struct Case {
  const char* name;
  std::vector<Statement> statements;
  const char* console;  // everything written, the line end of the stop included
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Runs the case's WRITEs on the console unit and checks every byte that reached it.
void write_on_the_console(const Case& c) {
  nvtest::TempDir dir;
  std::string path = dir.file("console.txt");
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  int saved = dup(1);
  ASSERT_EQ(1, dup2(fd, 1));
  close(fd);
  nvtest::start_runtime();
  std::vector<std::int32_t> statuses;
  for (const Statement& s : c.statements) {
    statuses.push_back(fmttest::write_unit(nv::kUnitStdout, s.format, s.items));
  }
  std::int32_t stop = nv_stop1(nullptr, 0);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(std::vector<std::int32_t>(statuses.size(), 0), statuses);
  EXPECT_EQ(0, stop);
  EXPECT_BYTES_EQ(c.console, nvtest::read_file(path).value_or("?"));
}

class ContinuesLines : public ::testing::TestWithParam<Case> {};

TEST_P(ContinuesLines, OnTheConsole) {
  write_on_the_console(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContinuesLines,
    ::testing::Values(
        Case{"WithoutMarks", {{"(' abc')", {}}, {"(' def')", {}}}, "\r\nabc\r\ndef\r\n"},
        // The next record's control character is written as data: the line goes on.
        Case{"Dollar", {{"(' abc', $)", {}}, {"(' def')", {}}}, "\r\nabc def\r\n"},
        // A field after the mark in the same record cancels it.
        Case{"DollarCancelledByAField",
             {{"(' x', $, I2)", {i4(5)}}, {"(' y')", {}}},
             "\r\nx 5\r\ny\r\n"},
        Case{"OverprintWithoutMark", {{"(' abc')", {}}, {"('+def')", {}}}, "\r\nabc\rdef\r\n"},
        // The plus form: a "+" control character then writes nothing at all.
        Case{"Backslash", {{"(' abc', \\)", {}}, {"('+def')", {}}}, "\r\nabcdef\r\n"},
        Case{"BackslashOtherControl",
             {{"(' abc', \\)", {}}, {"('0def')", {}}},
             "\r\nabc\r\n\r\ndef\r\n"},
        // Slash on a carriage-control unit: every record starts with its control character.
        Case{"SlashStartsRecords", {{"(' a', /, '0b')", {}}}, "\r\na\r\n\r\nb\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Moves to the left on a carriage-control record stop at its first data column: the line
// advance already written for the control character stays whole.
class TabsBack : public ::testing::TestWithParam<Case> {};

TEST_P(TabsBack, OnTheConsole) {
  write_on_the_console(GetParam());
}

using fmttest::chr;

INSTANTIATE_TEST_SUITE_P(
    Cases, TabsBack,
    ::testing::Values(
        Case{"T1",
             {{"(' ', A, T1, A)", {chr("abcdef"), chr("XY")}},
              {"(' ', A, T1, A)", {chr("ghijkl"), chr("Z")}}},
             "\r\nXYcdef\r\nZhijkl\r\n"},
        Case{
            "TLPastTheStart", {{"(' ', A, TL9, A)", {chr("abcdef"), chr("XY")}}}, "\r\nXYcdef\r\n"},
        Case{"TLToTheStart", {{"(' ', A, TL6, A)", {chr("abcdef"), chr("XY")}}}, "\r\nXYcdef\r\n"},
        // Columns past the first keep their place.
        Case{"T3", {{"(' ', A, T3, A)", {chr("abcdef"), chr("XY")}}}, "\r\naXYdef\r\n"},
        Case{"T1AfterADoubleAdvance",
             {{"('0', A, T1, A)", {chr("abcdef"), chr("XY")}}},
             "\r\n\r\nXYcdef\r\n"},
        Case{"T1OnAnOverprintedLine",
             {{"(' ', A)", {chr("abcdef")}}, {"('+', A, T1, A)", {chr("ghi"), chr("Z")}}},
             "\r\nabcdef\rZhi\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
