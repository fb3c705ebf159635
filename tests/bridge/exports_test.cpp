// The tables of the compilers' library entries (each bridge's exports.txt) against the
// libraries themselves and the bridges' own definitions, and the drivers' refusals that rest
// on them: by entry, by the option a program was compiled with, by a shared library.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

#ifndef NV_HAVE_FLANG
#define NV_HAVE_FLANG 0
#define NV_FLANG_RUNTIME ""
#define NV_FLANG_BRIDGE ""
#define NV_TEST_FLANG ""
#endif

using Table = std::map<std::string, std::string>;  // name -> class

Table read_table(const std::string& relative) {
  Table table;
  std::ifstream in(nvtest::source_path(relative));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string entry_class, name;
    words >> entry_class >> name;
    EXPECT_TRUE(entry_class == "defined" || entry_class == "refused" || entry_class == "harmless")
        << line;
    EXPECT_TRUE(table.emplace(name, entry_class).second) << "listed twice: " << name;
  }
  return table;
}

// nm's output: one line a symbol, "name type [value size]".
std::vector<std::pair<std::string, char>> symbols(const std::vector<std::string>& nm) {
  auto r = nvtest::run(nm);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::pair<std::string, char>> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, type;
    if (!(words >> name >> type) || type.size() != 1 || name.back() == ':') continue;
    out.emplace_back(name.substr(0, name.find('@')), type[0]);
  }
  return out;
}

// Entries of C linkage: not C++ internals, not weak template copies.
bool is_entry(const std::string& name, char type) {
  return name.rfind("_Z", 0) != 0 && type != 'W' && type != 'V' && type != 'w' && type != 'v' &&
         type != 'U';
}

void expect_same_names(const Table& table, const std::set<std::string>& exported,
                       const std::string& library) {
  std::string missing, stale;
  for (const std::string& name : exported) {
    if (table.count(name) == 0) missing += " " + name;
  }
  for (const auto& [name, entry_class] : table) {
    if (exported.count(name) == 0) stale += " " + name;
  }
  EXPECT_EQ(missing, "") << library << " exports entries the table does not class";
  EXPECT_EQ(stale, "") << "the table lists entries " << library << " no longer exports";
}

// The bridge's definitions: every entry classed "defined" and nothing else of the library's.
void expect_defined_by_bridge(const Table& table, const std::string& bridge) {
  std::set<std::string> defined;
  for (const auto& [name, type] :
       symbols({NV_NM, "--quiet", "--format=posix", "--defined-only", bridge})) {
    if (type == 'T') defined.insert(name);
  }
  for (const auto& [name, entry_class] : table) {
    EXPECT_EQ(entry_class == "defined", defined.count(name) != 0) << name << " is " << entry_class;
    if (defined.count("__wrap_" + name) != 0) {
      EXPECT_EQ(entry_class, "harmless") << name << " is called through the bridge's wrapper";
    }
  }
}

TEST(Exports, GfortranTableClassesEveryExportOfTheInstalledLibrary) {
  auto lib = nvtest::run({NV_TEST_GFORTRAN, "-print-file-name=libgfortran.so.5"});
  ASSERT_EQ(lib.exit_code, 0);
  std::string path = lib.out.substr(0, lib.out.find('\n'));
  std::set<std::string> exported;
  for (const auto& [name, type] :
       symbols({NV_NM, "--format=posix", "-D", "--defined-only", path})) {
    if (type != 'A') exported.insert(name);  // A: the library's version names
  }
  ASSERT_GT(exported.size(), 1000u);
  Table table = read_table("bridge/gfortran/exports.txt");
  expect_same_names(table, exported, path);
  expect_defined_by_bridge(table, NV_GFORTRAN_BRIDGE);
}

TEST(Exports, FlangTableClassesEveryEntryOfItsLibrary) {
  if (!NV_HAVE_FLANG) GTEST_SKIP() << "flang-19 is not installed";
  std::set<std::string> exported;
  for (const auto& [name, type] : symbols({NV_NM, "--quiet", "--format=posix", "--defined-only",
                                           "--extern-only", NV_FLANG_RUNTIME})) {
    if (is_entry(name, type)) exported.insert(name);
  }
  ASSERT_GT(exported.size(), 1000u);
  Table table = read_table("bridge/flang/exports.txt");
  expect_same_names(table, exported, NV_FLANG_RUNTIME);
  expect_defined_by_bridge(table, NV_FLANG_BRIDGE);
}

// ---- Links --------------------------------------------------------------------------------
struct Built {
  nvtest::RunResult result;
  bool kept;
};

Built build(const nvtest::TempDir& dir, const std::string& driver,
            const std::vector<std::string>& arguments) {
  nvtest::RunOptions options;
  options.cwd = dir.path();
  std::vector<std::string> argv{nvtest::bin_path(driver)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), {"-o", "prog"});
  // A refused link leaves an older program of the name as it was: none is there before.
  std::remove(dir.file("prog").c_str());
  Built b{nvtest::run(argv, options), false};
  b.kept = nvtest::file_exists(dir.file("prog"));
  return b;
}

// A link that must resolve every entry the bridge defines for flang (all that flang 19 emits
// for the statements the bridge covers, and its start, stop, PAUSE and ABORT) takes none of
// them from flang's library: the driver's check of the members would name it.
TEST(ExportLinks, EveryFlangEntryTheBridgeDefinesComesFromTheBridge) {
  if (!NV_HAVE_FLANG) GTEST_SKIP() << "flang-19 is not installed";
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("prog.f90"), "program p\nend program p\n");
  std::vector<std::string> arguments{"prog.f90"};
  for (const auto& [name, entry_class] : read_table("bridge/flang/exports.txt")) {
    if (entry_class == "defined") arguments.push_back("-Wl,-u," + name);
  }
  ASSERT_GT(arguments.size(), 90u);
  Built b = build(dir, "nvflang", arguments);
  EXPECT_EQ(b.result.exit_code, 0) << b.result.err;
  EXPECT_TRUE(b.kept);
  // flang's library named ahead of the bridge: its start and stop member comes in, and is named.
  Built refused = build(dir, "nvflang", {"prog.f90", NV_FLANG_RUNTIME, "-Wl,-u,_FortranAAbort"});
  EXPECT_EQ(refused.result.exit_code, 1);
  EXPECT_FALSE(refused.kept);
  EXPECT_NE(refused.result.err.find("stop.cpp.o (_FortranA"), std::string::npos)
      << refused.result.err;
}

// ---- Refusals ------------------------------------------------------------------------------

nvtest::RunResult run_built(const nvtest::TempDir& dir, const std::string& env_name = "",
                            const std::string& env_value = "") {
  auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  if (eer) nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::RunOptions options;
  options.cwd = dir.path();
  options.env["PATH"] = "/nonexistent";
  if (!env_name.empty()) options.env[env_name] = env_value;
  return nvtest::run({dir.file("prog")}, options);
}

const char kPrint[] = "program p\n  print *, 'hi'\nend program p\n";

// An entry that reaches gfortran's own units is refused by name.
TEST(ExportRefusals, GfortranEntryOnItsOwnUnitsIsNamed) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("prog.f90"),
                     "program p\n  integer :: n\n  n = fnum(6)\n  print *, n\nend program p\n");
  Built b = build(dir, "nvgfortran", {"prog.f90"});
  EXPECT_EQ(b.result.exit_code, 1);
  EXPECT_FALSE(b.kept);
  EXPECT_NE(b.result.err.find("_gfortran_fnum_i4"), std::string::npos) << b.result.err;
}

// The byte order and record markers of unformatted files: the run-time writes its own.
TEST(ExportRefusals, UnformattedFormOptionsAreReportedAtStart) {
  // Each build, then its runs: without the variable, then with it (an empty name: no run).
  struct Option {
    const char* driver;
    const char* flag;
    const char* what;      // the refusal's text; null: the program runs
    const char* env_name;  // a variable that asks for the other byte order
    const char* env_what;
  };
  const Option options[] = {
      {"nvgfortran", "-fconvert=big-endian", "the -fconvert= option for the other byte order.", "",
       ""},
      {"nvgfortran", "-frecord-marker=8", "the -frecord-marker= option.", "", ""},
      // The machine's own order is what the run-time writes anyway.
      {"nvgfortran", "-fconvert=little-endian", nullptr, "GFORTRAN_CONVERT_UNIT",
       "(GFORTRAN_CONVERT_UNIT)."},
      {"nvflang", "-fconvert=big-endian",
       "the -fconvert= option (or FORT_CONVERT) for the other byte order.", "", ""},
      {"nvflang", "-fconvert=native", nullptr, "FORT_CONVERT",
       "the -fconvert= option (or FORT_CONVERT) for the other byte order."},
  };
  // Before the main program begins: no line, no routine, the text ends its sentence.
  auto expect_refused = [](const nvtest::RunResult& r, const std::string& what) {
    EXPECT_EQ(r.exit_code, 4) << what;
    EXPECT_NE(r.out.find("Not supported by this run-time: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(what), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\r\nhi"), std::string::npos) << r.out;
  };
  for (const Option& o : options) {
    if (std::string(o.driver) == "nvflang" && !NV_HAVE_FLANG) continue;
    nvtest::TempDir dir;
    nvtest::write_file(dir.file("prog.f90"), kPrint);
    Built b = build(dir, o.driver, {o.flag, "prog.f90"});
    ASSERT_EQ(b.result.exit_code, 0) << b.result.err;
    auto r = run_built(dir);
    if (o.what != nullptr) {
      expect_refused(r, o.what);
    } else {
      EXPECT_EQ(r.exit_code, 0) << o.driver << " " << o.flag;
      EXPECT_NE(r.out.find("\r\nhi"), std::string::npos) << r.out;
    }
    if (*o.env_name != '\0') {
      const char* value = std::string(o.driver) == "nvflang" ? "SWAP" : "big_endian:10";
      expect_refused(run_built(dir, o.env_name, value), o.env_what);
    }
  }
}

// A shared library that carries the compiler's own I/O (flang's run-time bound inside it with
// -Bsymbolic) or calls it (gfortran's) is refused by name; one that only computes is kept.
TEST(ExportRefusals, SharedLibraryWithTheCompilersOwnIoIsNamed) {
  nvtest::TempDir dir;
  nvtest::write_file(dir.file("talk.f90"),
                     "subroutine talk\n  print *, 'from the library'\nend subroutine talk\n");
  nvtest::write_file(dir.file("sum.f90"),
                     "subroutine add(a, n, s)\n  integer :: n\n  real(8) :: a(n), s\n"
                     "  s = sum(a)\nend subroutine add\n");
  nvtest::write_file(dir.file("prog.f90"),
                     "program p\n  real(8) :: s\n  call add([1d0, 2d0], 2, s)\n"
                     "  write(*,'(1X,F4.1)') s\n  if (s < 0) call talk\nend program p\n");
  nvtest::RunOptions options;
  options.cwd = dir.path();
  ASSERT_EQ(
      nvtest::run({NV_TEST_GFORTRAN, "-shared", "-fPIC", "talk.f90", "-o", "libtalk.so"}, options)
          .exit_code,
      0);
  ASSERT_EQ(
      nvtest::run({NV_TEST_GFORTRAN, "-shared", "-fPIC", "sum.f90", "-o", "libsum.so"}, options)
          .exit_code,
      0);
  const std::string rpath = "-Wl,-rpath," + dir.path();
  Built gf = build(dir, "nvgfortran", {"prog.f90", "-L.", "-lsum", "-ltalk", rpath});
  EXPECT_EQ(gf.result.exit_code, 1);
  EXPECT_FALSE(gf.kept);
  EXPECT_NE(gf.result.err.find("libtalk.so (_gfortran_st_write"), std::string::npos)
      << gf.result.err;
  EXPECT_EQ(gf.result.err.find("libsum.so"), std::string::npos) << gf.result.err;
  // Without the library that talks, the program is kept and runs on the run-time.
  nvtest::write_file(dir.file("prog.f90"),
                     "program p\n  real(8) :: s\n  call add([1d0, 2d0], 2, s)\n"
                     "  write(*,'(1X,F4.1)') s\nend program p\n");
  Built kept = build(dir, "nvgfortran", {"prog.f90", "-L.", "-lsum", rpath});
  ASSERT_EQ(kept.result.exit_code, 0) << kept.result.err;
  auto r = run_built(dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\r\n 3.0"), std::string::npos) << r.out;
  if (!NV_HAVE_FLANG) return;
  ASSERT_EQ(nvtest::run({NV_TEST_FLANG, "-shared", "-fPIC", "-Wl,-Bsymbolic", "talk.f90", "-o",
                         "libflangtalk.so"},
                        options)
                .exit_code,
            0);
  Built fl = build(dir, "nvflang", {"prog.f90", "./libsum.so", "./libflangtalk.so", rpath});
  EXPECT_EQ(fl.result.exit_code, 1);
  EXPECT_FALSE(fl.kept);
  EXPECT_NE(fl.result.err.find("libflangtalk.so (_FortranAio"), std::string::npos) << fl.result.err;
}

}  // namespace
