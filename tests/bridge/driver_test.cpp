// Both drivers' command lines, as gfortran and flang users write them: the program's name in
// each spelling, options whose value is the next argument, upper-case and fixed-form sources,
// the informational options that run the compiler alone, and files the driver must not touch.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support.h"

namespace {

const std::string kHello = "\r\nhi\r\n\nProgram completed\nPress Enter to Continue.";
const std::string kNotTheDrivers = "a program the driver did not write\n";

struct Compiler {
  const char* driver;
  const char* compiler;  // run alone for the informational options
};

std::vector<Compiler> compilers() {
  std::vector<Compiler> out{{"nvgfortran", NV_TEST_GFORTRAN}};
#ifdef NV_HAVE_FLANG
  out.push_back({"nvflang", NV_TEST_FLANG});
#endif
  return out;
}

std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    names.insert(e.path().string());
  }
  return names;
}

// A directory with hello.f90, an a.out the driver did not write, and directories named like
// sources, which options take as their values.
struct Workspace {
  nvtest::TempDir dir;
  Workspace() {
    nvtest::write_file(dir.file("hello.f90"),
                       "program hello\n  print *, 'hi'\nend program hello\n");
    nvtest::write_file(dir.file("hello.txt"),
                       "program hello\n  print *, 'hi'\nend program hello\n");
    nvtest::write_file(dir.file("a.out"), kNotTheDrivers);
    for (const char* d : {"inc.f90", "mods.f90", "lib.f90"}) {
      std::filesystem::create_directory(dir.file(d));
    }
  }
  nvtest::RunResult drive(const std::string& driver, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{nvtest::bin_path(driver)};
    argv.insert(argv.end(), args.begin(), args.end());
    nvtest::RunOptions options;
    options.cwd = dir.path();
    return nvtest::run(argv, options);
  }
  nvtest::RunResult run(const std::string& program) const {
    nvtest::RunOptions options;
    options.cwd = dir.path();
    options.env["PATH"] = "/nonexistent";
    return nvtest::run({dir.file(program)}, options);
  }
};

std::string case_name(const std::string& name, const Compiler& c) {
  return name + "_" + std::string(c.driver).substr(2);
}

// ---- Lines that build a program ------------------------------------------------------------
struct Build {
  const char* name;
  std::vector<std::string> args;
  const char* program;  // the program the line names
  bool gfortran = true;
  bool flang = true;
};

class Builds : public ::testing::TestWithParam<std::tuple<Build, Compiler>> {};

// The program is built where the line says, through the bridge (the run-time's console bytes),
// and nothing else in the directory changes: an a.out the driver did not write stays as it was,
// and nothing in the output's name runs.
TEST_P(Builds, TheNamedProgramIsTheBridgesAndNothingElseChanges) {
  const auto& [c, compiler] = GetParam();
  if (!(std::string(compiler.driver) == "nvgfortran" ? c.gfortran : c.flang)) {
    GTEST_SKIP() << "an option of the other compiler";
  }
  Workspace w;
  auto before = listing(w.dir.path());
  auto built = w.drive(compiler.driver, c.args);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // The linker's trace of its inputs, which the check reads, is not the driver's output.
  EXPECT_BYTES_EQ("", built.out);
  auto r = w.run(c.program);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_BYTES_EQ(kHello, r.out);
  if (std::string(c.program) != "a.out") {
    EXPECT_EQ(nvtest::read_file(w.dir.file("a.out")), kNotTheDrivers);
  }
  auto after = listing(w.dir.path());
  after.erase(w.dir.file(c.program));
  before.erase(w.dir.file(c.program));
  EXPECT_EQ(after, before) << "files made besides the program";
}

const std::string kShellName = "x'; touch PWNED; echo '";
const std::string kSpacedName = "a b $(touch PWNED) `touch PWNED`";

INSTANTIATE_TEST_SUITE_P(
    Cases, Builds,
    ::testing::Combine(
        ::testing::Values(
            Build{"o_separate", {"hello.f90", "-o", "prog"}, "prog"},
            Build{"o_joined", {"-oprog", "hello.f90"}, "prog"},
            Build{"output_equals", {"--output=prog", "hello.f90"}, "prog"},
            Build{"output_separate", {"hello.f90", "--output", "prog"}, "prog"},
            // The last -o wins, as with the compilers.
            Build{"o_twice", {"-o", "first", "hello.f90", "-o", "prog"}, "prog"},
            // A program named like a source is not compiled.
            Build{"o_named_like_a_source", {"-o", "out.f90", "hello.f90"}, "out.f90"},
            Build{"o_with_a_quote", {"hello.f90", "-o", kShellName}, kShellName.c_str()},
            Build{"o_with_blanks_and_substitutions",
                  {"hello.f90", "-o", kSpacedName},
                  kSpacedName.c_str()},
            // Values named like sources stay the options' values.
            Build{"include_dir", {"-I", "inc.f90", "hello.f90", "-o", "prog"}, "prog"},
            Build{"module_dir_J", {"-J", "mods.f90", "hello.f90", "-o", "prog"}, "prog"},
            Build{"module_dir_long",
                  {"-module-dir", "mods.f90", "hello.f90", "-o", "prog"},
                  "prog",
                  false,
                  true},
            Build{"library_dir", {"-L", "lib.f90", "hello.f90", "-o", "prog"}, "prog"},
            // gfortran puts its own library where -lm stands.
            Build{"library_separate", {"hello.f90", "-l", "m", "-o", "prog"}, "prog"},
            Build{"library_joined", {"hello.f90", "-lm", "-o", "prog"}, "prog"},
            Build{
                "define_and_undefine", {"-D", "X=1", "-U", "Y", "hello.f90", "-o", "prog"}, "prog"},
            Build{"xlinker", {"-Xlinker", "--as-needed", "hello.f90", "-o", "prog"}, "prog"},
            // A language named with -x makes any file a source.
            Build{"language", {"-x", "f95", "hello.txt", "-o", "prog"}, "prog"},
            // No name: a.out, which the driver then writes.
            Build{"default_name", {"hello.f90"}, "a.out"},
            // -v with a source shows the commands of the bridge's own link.
            Build{"verbose_link_is_the_bridges", {"-v", "hello.f90", "-o", "prog"}, "prog"},
            // gfortran takes -help for an ordinary option and links: through the bridge.
            Build{"single_dash_help", {"-help", "hello.f90", "-o", "prog"}, "prog", true, false},
            // The libraries are machine code: -fno-lto changes nothing.
            Build{"no_lto", {"-fno-lto", "hello.f90", "-o", "prog"}, "prog"}),
        ::testing::ValuesIn(compilers())),
    [](const auto& info) {
      return case_name(std::get<0>(info.param).name, std::get<1>(info.param));
    });

// ---- A program the driver refuses ---------------------------------------------------------
class Refused : public ::testing::TestWithParam<Compiler> {};

// The entries are named, and neither the program's name (a file from an earlier build) nor an
// a.out the driver did not write is written or removed.
TEST_P(Refused, TheEntriesAreNamedAndNoFileIsWrittenOrRemoved) {
  const Compiler& compiler = GetParam();
  Workspace w;
  nvtest::write_file(w.dir.file("prog"), kNotTheDrivers);
  std::vector<std::string> args{"--output=prog"};
  std::string entry;
  if (std::string(compiler.driver) == "nvgfortran") {
    // FNUM needs an entry the bridge leaves to gfortran's library.
    nvtest::write_file(w.dir.file("fnum.f90"), "program p\n  print *, fnum(6)\nend program p\n");
    args.push_back("fnum.f90");
    entry = "_gfortran_fnum_i4";
  } else {
#ifdef NV_HAVE_FLANG
    // flang's library named ahead of the bridge: its I/O entries would be the ones linked.
    args.insert(args.end(), {"hello.f90", NV_FLANG_RUNTIME});
#endif
    entry = "_FortranAioBeginExternalListOutput";
  }
  auto before = listing(w.dir.path());
  auto r = w.drive(compiler.driver, args);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(entry), std::string::npos) << r.err;
  EXPECT_EQ(listing(w.dir.path()), before);
  EXPECT_EQ(nvtest::read_file(w.dir.file("prog")), kNotTheDrivers);
  EXPECT_EQ(nvtest::read_file(w.dir.file("a.out")), kNotTheDrivers);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refused, ::testing::ValuesIn(compilers()),
                         [](const auto& info) { return std::string(info.param.driver); });

// ---- The compiler alone ----------------------------------------------------------------------
class Informational
    : public ::testing::TestWithParam<std::tuple<std::vector<std::string>, Compiler>> {};

// Each option runs the compiler as the user gave the line, even with a source and a program's
// name: the same exit code and standard output (after the bridge's line for --version), and no
// file made or removed.
TEST_P(Informational, TheCompilerAloneAndNoFileTouched) {
  const auto& [option, compiler] = GetParam();
  if (option[0] == "-help" && std::string(compiler.driver) == "nvgfortran") {
    GTEST_SKIP() << "gfortran takes -help for an ordinary option (see Builds)";
  }
  std::vector<std::string> args = option;
  args.insert(args.end(), {"hello.f90", "-o", "prog"});
  Workspace w;
  auto before = listing(w.dir.path());
  auto driven = w.drive(compiler.driver, args);
  EXPECT_EQ(listing(w.dir.path()), before);
  Workspace alone;
  std::vector<std::string> argv{compiler.compiler};
  argv.insert(argv.end(), args.begin(), args.end());
  nvtest::RunOptions options;
  options.cwd = alone.dir.path();
  auto expected = nvtest::run(argv, options);
  EXPECT_EQ(driven.exit_code, expected.exit_code) << driven.err;
  std::string out = driven.out;
  if (option[0] == "--version") {
    std::string first = std::string(compiler.driver) + " (pairtab bridge) ";
    ASSERT_EQ(out.substr(0, first.size()), first);
    EXPECT_NE(out.find(", run-time "), std::string::npos) << out;
    out.erase(0, out.find('\n') + 1);
  }
  EXPECT_BYTES_EQ(expected.out, out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Informational,
    ::testing::Combine(::testing::Values(std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-help"},
                                         std::vector<std::string>{"--help=optimizers"},
                                         std::vector<std::string>{"--target-help"},
                                         std::vector<std::string>{"--version"},
                                         std::vector<std::string>{"-print-search-dirs"},
                                         std::vector<std::string>{"-print-file-name=libm.so"},
                                         std::vector<std::string>{"-print-resource-dir"},
                                         std::vector<std::string>{"-dumpspecs"},
                                         std::vector<std::string>{"-dumpversion"},
                                         std::vector<std::string>{"-dumpmachine"},
                                         std::vector<std::string>{"-###"}),
                       ::testing::ValuesIn(compilers())),
    [](const auto& info) {
      std::string name;
      for (char ch : std::get<0>(info.param)[0]) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return case_name(name, std::get<1>(info.param));
    });

class Alone : public ::testing::TestWithParam<Compiler> {};

// -v with no file, and a line with options but no file, are the compiler's to answer.
TEST_P(Alone, WithoutFilesTheCompilerAnswers) {
  const Compiler& compiler = GetParam();
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-v"}, std::vector<std::string>{"-O2", "-o", "prog"}}) {
    Workspace w;
    auto before = listing(w.dir.path());
    auto driven = w.drive(compiler.driver, args);
    std::vector<std::string> argv{compiler.compiler};
    argv.insert(argv.end(), args.begin(), args.end());
    nvtest::RunOptions options;
    options.cwd = w.dir.path();
    auto expected = nvtest::run(argv, options);
    EXPECT_EQ(driven.exit_code, expected.exit_code) << args[0] << ": " << driven.err;
    EXPECT_EQ(listing(w.dir.path()), before) << args[0];
  }
}

// A compiler of another major version is refused before it compiles anything, by the message
// naming what the bridge knows; a command line without arguments gets the usage.
TEST_P(Alone, AnotherVersionIsRefusedAndNoArgumentsGetTheUsage) {
  const Compiler& compiler = GetParam();
  const bool gfortran = std::string(compiler.driver) == "nvgfortran";
  Workspace w;
  const std::string fake = w.dir.file("fake-compiler");
  nvtest::write_file(fake, "#!/bin/sh\necho 99.1.0\n");
  ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
  auto before = listing(w.dir.path());
  nvtest::RunOptions options;
  options.cwd = w.dir.path();
  options.env[gfortran ? "NVGFORTRAN_FC" : "NVFLANG_FC"] = fake;
  auto r = nvtest::run({nvtest::bin_path(compiler.driver), "hello.f90", "-o", "prog"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, gfortran ? "nvgfortran: " + fake +
                                  " is gfortran 99.1.0; the bridge knows the parameter blocks of "
                                  "gfortran 12 only\n"
                            : "nvflang: " + fake +
                                  " is flang 99.1.0; the bridge knows the entry points of flang "
                                  "19 only\n");
  EXPECT_EQ(listing(w.dir.path()), before);
  auto usage = nvtest::run({nvtest::bin_path(compiler.driver)}, options);
  EXPECT_EQ(usage.exit_code, 1);
  EXPECT_EQ(usage.err, std::string("usage: ") + compiler.driver + " [" +
                           (gfortran ? "gfortran" : "flang") +
                           " options] source.f90 ... [-o program]\n");
}

// -shared is refused with its reason, and nothing is written.
TEST_P(Alone, SharedLibrariesAreRefusedWithTheirReason) {
  const Compiler& compiler = GetParam();
  Workspace w;
  nvtest::write_file(w.dir.file("sub.f90"), "subroutine s\n  print *, 'in s'\nend subroutine s\n");
  auto before = listing(w.dir.path());
  auto r = w.drive(compiler.driver, {"-shared", "-fPIC", "sub.f90", "-o", "libsub.so"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(std::string(compiler.driver) + ": -shared: a shared library"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(listing(w.dir.path()), before);
}

// The libraries a program links are machine code: its link runs no link-time optimisation
// (seconds of work, and make and a shell run with the program's name), unless it asks for one.
TEST_P(Alone, AProgramsLinkRunsNoLinkTimeOptimisation) {
  const Compiler& compiler = GetParam();
  Workspace w;
  auto r = w.drive(compiler.driver, {"-v", "hello.f90", "-o", "prog"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("ltrans"), std::string::npos) << r.err;
}

// A program named on another file system than the temporary directory's is copied there whole,
// with a program's mode, and nothing else is left beside it; a name in a missing directory is
// reported and nothing is written.
TEST_P(Alone, TheProgramReachesItsPlaceOrTheReasonIsGiven) {
  const Compiler& compiler = GetParam();
  struct stat tmp_dir;
  struct stat shm_dir;
  if (stat("/tmp", &tmp_dir) != 0 || stat("/dev/shm", &shm_dir) != 0 ||
      tmp_dir.st_dev == shm_dir.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  char pattern[] = "/dev/shm/nvdriver.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string there = pattern;
  Workspace w;
  auto built = w.drive(compiler.driver, {"hello.f90", "-o", there + "/prog"});
  EXPECT_EQ(built.exit_code, 0) << built.err;
  struct stat program;
  ASSERT_EQ(stat((there + "/prog").c_str(), &program), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(program.st_mode & 07777, 0777 & ~mask);
  nvtest::RunOptions options;
  options.cwd = w.dir.path();
  EXPECT_BYTES_EQ(kHello, nvtest::run({there + "/prog"}, options).out);
  EXPECT_EQ(listing(there), std::set<std::string>{there + "/prog"});
  std::filesystem::remove_all(there);

  auto before = listing(w.dir.path());
  auto r = w.drive(compiler.driver, {"hello.f90", "-o", "missing/prog"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot write missing/prog: No such file or directory"), std::string::npos)
      << r.err;
  EXPECT_EQ(listing(w.dir.path()), before);
}

// With -flto the driver links the run-time's intermediate form: the link-time optimiser runs
// (make and a shell among its helpers), and still nothing in the program's name runs. flang's
// own objects stay machine code (LLVM's would not link).
TEST_P(Alone, WithLtoTheRunTimeIsOptimisedWithTheProgramAndTheNameRunsNothing) {
  const Compiler& compiler = GetParam();
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-v", "-flto", "-O2", "hello.f90", "-o", kShellName},
        std::vector<std::string>{"-v", "-flto=auto", "hello.f90", "-o", kShellName}}) {
    Workspace w;
    auto before = listing(w.dir.path());
    auto built = w.drive(compiler.driver, args);
    ASSERT_EQ(built.exit_code, 0) << built.err;
#ifdef NV_RUNTIME_LTO
    EXPECT_NE(built.err.find("ltrans"), std::string::npos) << built.err;
#endif
    EXPECT_BYTES_EQ(kHello, w.run(kShellName).out);
    auto after = listing(w.dir.path());
    after.erase(w.dir.file(kShellName));
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Alone, ::testing::ValuesIn(compilers()),
                         [](const auto& info) { return std::string(info.param.driver); });

// ---- Sources as users name them ----------------------------------------------------------
struct Source {
  const char* name;
  const char* file;
  const char* text;
};

class Sources : public ::testing::TestWithParam<std::tuple<Source, Compiler>> {};

// The trace-back names the main program of an upper-case PROGRAM statement and a routine whose
// name begins like the bridge's own entry, in a source of any case and form; the report names
// the source file as given.
TEST_P(Sources, TheTraceBackNamesTheProgramAndItsRoutine) {
  const auto& [s, compiler] = GetParam();
  Workspace w;
  nvtest::write_file(w.dir.file(s.file), s.text);
  auto built = w.drive(compiler.driver, {s.file, "-o", "ledger"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  ASSERT_TRUE(eer);
  nvtest::write_file(w.dir.file("norva.eer"), *eer);
  auto r = w.run("ledger");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.out.find(std::string(" of ") + s.file +
                       "\r\nIn routine maintain\r\n"
                       "Called from ledger.\r\n"),
            std::string::npos)
      << nvtest::escape(r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sources,
    ::testing::Combine(
        ::testing::Values(
            Source{"upper_case_free_form", "LEDGER.F90",
                   "PROGRAM LEDGER\n  CALL MAINTAIN\nEND PROGRAM LEDGER\n"
                   "SUBROUTINE MAINTAIN\n  INTEGER :: N\n  READ (*, *) N\nEND SUBROUTINE\n"},
            Source{"upper_case_fixed_form", "LEDGER.F",
                   "      PROGRAM LEDGER\n      CALL MAINTAIN\n      END\n"
                   "      SUBROUTINE MAINTAIN\n      INTEGER N\n      READ (*, *) N\n"
                   "      END\n"},
            Source{"f95_suffix", "ledger.f95",
                   "program Ledger\n  call maintain\nend program\n"
                   "subroutine maintain\n  integer :: n\n  read (*, *) n\nend subroutine\n"}),
        ::testing::ValuesIn(compilers())),
    [](const auto& info) {
      return case_name(std::get<0>(info.param).name, std::get<1>(info.param));
    });

}  // namespace
