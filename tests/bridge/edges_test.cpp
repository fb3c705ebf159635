// Specifiers and items at the edges of what the bridges map, in edges.f90 built through
// nvgfortran (with -fdec) and through nvflang: character specifiers given as temporaries the
// compiled code frees at once, CARRIAGECONTROL=, NEXTREC= where it is undefined, INQUIRE's
// results in INTEGER(8) and long CHARACTER variables, DELIM=, names ended by NULs, LOGICAL(2)
// reads, and statements nested as deeply as the flang adapter allows.
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support.h"

namespace {

const std::string kPause = "\nProgram completed\nPress Enter to Continue.";

// A file the case leaves: its bytes, or nullopt where it must not exist.
using FileAfter = std::pair<const char*, std::optional<std::string>>;

struct Case {
  const char* name;
  const char* choice;
  std::string console;  // before the pause
  std::vector<FileAfter> files;
};

nvtest::RunResult run_case(const nvtest::TempDir& dir, const std::string& program,
                           const char* choice) {
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.stdin_bytes = std::string(choice) + "\r\n";
  options.env["PATH"] = "/nonexistent";
  return nvtest::run({nvtest::bin_path(program)}, options);
}

void expect_files(const nvtest::TempDir& dir, const std::vector<FileAfter>& files) {
  for (const auto& [name, bytes] : files) {
    auto got = nvtest::read_file(dir.file(name));
    if (!bytes) {
      EXPECT_FALSE(got.has_value()) << name << " exists";
      continue;
    }
    ASSERT_TRUE(got.has_value()) << name << " is missing";
    EXPECT_BYTES_EQ(*bytes, *got);
  }
}

// "bridge_" is nvgfortran's build, "flang_" nvflang's.
class BothBuilds : public ::testing::TestWithParam<std::tuple<Case, const char*>> {};

TEST_P(BothBuilds, ConsoleAndFiles) {
  const Case& c = std::get<0>(GetParam());
  const std::string program = std::string(std::get<1>(GetParam())) + "edges";
#ifndef NV_HAVE_FLANG
  if (program.rfind("flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  auto r = run_case(dir, program, c.choice);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ(c.console + kPause, r.out);
  expect_files(dir, c.files);
}

const std::string kLongName = "long_name_of_a_file_with_carriage_control.dat";

INSTANTIATE_TEST_SUITE_P(
    Cases, BothBuilds,
    ::testing::Combine(
        ::testing::Values(
            // Every specifier of OPEN, ADVANCE=, INQUIRE's FILE= and CLOSE's STATUS= as a
            // temporary: the file of that name, opened as asked, its record written in two
            // parts, kept.
            Case{"every_specifier_as_a_temporary",
                 "1",
                 "\r\nopen     0\r\n"
                 "keys.dat SEQUENTIAL FORMATTED READWRITE REWIND ZERO NO QUOTE\r\n"
                 "exist, close T     0\r\n",
                 {{"keys.dat", "abcd\r\n"}}},
            // Carriage control on: each record's first character is its line advance. The name
            // is longer than the statement's room for texts.
            Case{"carriage_control_and_a_long_name",
                 "2",
                 "\r\nopen     0\r\n",
                 {{kLongName.c_str(), "\r\none\r\ntwo\r\n"}}},
            // Wrong words as temporaries give their own statuses: STATUS= 0x4063 (error 99),
            // carriage control 0x406b (107), ADVANCE= 0x40b2; CLOSE's STATUS='DELETE' removes
            // the file.
            Case{"wrong_words_as_temporaries",
                 "3",
                 "\r\nstatus 16483\r\ncarriage control 16491\r\nadvance 16562\r\nexist F\r\n",
                 {{"keys.dat", std::nullopt}}},
            // NUMBER=, RECL=, NEXTREC= of a direct unit after record 2, and of a unit not
            // connected: the upper halves are the value's, not what the variables held.
            Case{"integer_8_results_whole",
                 "5",
                 "\r\n          4          0          8          0          3          0\r\n"
                 "         -1         -1         -1         -1\r\n",
                 {}},
            Case{"long_character_results_blank_padded",
                 "6",
                 "\r\ntext.dat                |\r\nSEQUENTIAL              |\r\n"
                 "YES                     |\r\nUNKNOWN                 |\r\n"
                 "FORMATTED               |\r\nYES                     |\r\n"
                 "UNKNOWN                 |\r\nNULL                    |\r\n"
                 "REWIND                  |\r\nREADWRITE               |\r\n"
                 "YES                     |\r\nYES                     |\r\n"
                 "YES                     |\r\nNONE                    |\r\n"
                 "YES                     |\r\n",
                 {}},
            // APOSTROPHE, QUOTE, NONE given; NONE by default; UNDEFINED when unformatted.
            Case{"delim_for_each_value", "7", "\r\nAPOSTROPHE QUOTE NONE NONE UNDEFINED\r\n", {}},
            // The NULs are no part of the name: one file, found by INQUIRE with other NULs.
            Case{"names_ended_by_nuls",
                 "8",
                 "\r\n T T  3 nul.dat\r\n T\r\n",
                 {{"nul.dat", "x\r\n"}}},
            // List-directed, then formatted: every element's two bytes are 1 or 0.
            Case{"logical_2_read_scalar_and_array",
                 "9",
                 "\r\n     1     0     1     0\r\n     0     1     0     1\r\n",
                 {}}),
        ::testing::Values("bridge_", "flang_")),
    [](const auto& info) {
      return std::string(std::get<1>(info.param)) + std::get<0>(info.param).name;
    });

// ---- What differs between the builds -----------------------------------------------------
struct OneBuild {
  const char* name;
  const char* program;
  const char* choice;
  std::string console;  // the whole console, or its start with the pause not checked
  bool whole;
  int exit_code;
};

class OneBuildOnly : public ::testing::TestWithParam<OneBuild> {};

TEST_P(OneBuildOnly, Console) {
  const OneBuild& c = GetParam();
#ifndef NV_HAVE_FLANG
  if (std::string(c.program).rfind("flang_", 0) == 0) GTEST_SKIP() << "flang-19 is not installed";
#endif
  nvtest::TempDir dir;
  auto r = run_case(dir, c.program, c.choice);
  EXPECT_EQ(r.exit_code, c.exit_code);
  if (c.whole) {
    EXPECT_BYTES_EQ(c.console + kPause, r.out);
  } else {
    EXPECT_BYTES_EQ(c.console, r.out.substr(0, c.console.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneBuildOnly,
    ::testing::Values(
        // Where the next record is undefined, gfortran's code copies its temporary into the
        // variable whatever is stored: 0 there, in every kind, as gfortran's library gives.
        // flang passes the variable itself, which keeps its value. Record 3 of a direct unit
        // written: 4 in both.
        OneBuild{"nextrec_gfortran", "bridge_edges", "4",
                 "\r\nnot connected   0   0   0   0   0\r\nsequential   0   0   0   0   0\r\n"
                 "by file, missing   0   0   0\r\ndirect   4   4   4   4   0\r\n",
                 true, 0},
        OneBuild{"nextrec_flang", "flang_edges", "4",
                 "\r\nnot connected  -5  -5  -5  -5  -1\r\nsequential  -5  -5  -5  -5  -1\r\n"
                 "by file, missing  -5  -5  -1\r\ndirect   4   4   4   4   0\r\n",
                 true, 0},
        // flang makes each statement's record before the function in its item list runs:
        // eight at once are taken, a ninth is refused at its line.
        OneBuild{"nested_eight_deep", "flang_edges", "10", "\r\n 8 levels\r\n", true, 0},
        OneBuild{"nested_nine_deep_refused", "flang_edges", "11",
                 "Not supported by this run-time: input and output nested this deeply.\r\n"
                 "Error occurred at line 224 of edges.f90\r\nIn routine deeper\r\n",
                 false, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
