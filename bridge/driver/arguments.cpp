/*
 * Sorts a Fortran compiler's command line into a CommandLine, whose arguments are tagged as
 * sources, other inputs, languages, compiler options or link options. read_command_line does this
 * in one pass from left to right, testing each word against the tables, and the order of those
 * tests settles which one claims a word. From flags gathered on the way it then picks the job or a
 * refusal. The helpers that take a CommandLine work on that result: one turns it back into words
 * for the compiler, others search it for link-time optimisation or for the name of the main
 * program.
 */
#include "arguments.h"

#include <algorithm>

#include "tools.h"

namespace nvdriver {

namespace {

// Options whose value is the next argument (when not joined to them), of gfortran and of flang.
constexpr std::string_view kTakesValue[] = {"-I",
                                            "-J",
                                            "-D",
                                            "-U",
                                            "-A",
                                            "-module-dir",
                                            "-include",
                                            "-imacros",
                                            "-iquote",
                                            "-isystem",
                                            "-idirafter",
                                            "-iprefix",
                                            "-isysroot",
                                            "-iwithprefix",
                                            "-iwithprefixbefore",
                                            "-imultilib",
                                            "-MF",
                                            "-MT",
                                            "-MQ",
                                            "-Xassembler",
                                            "-Xpreprocessor",
                                            "-Xflang",
                                            "-Xclang",
                                            "-mllvm",
                                            "-mmlir",
                                            "-aux-info",
                                            "-dumpbase",
                                            "-dumpbase-ext",
                                            "-dumpdir",
                                            "--param",
                                            "-wrapper",
                                            "-B",
                                            "-target",
                                            "--sysroot",
                                            "-fintrinsic-modules-path"};
// The same, for the linking step.
constexpr std::string_view kLinkTakesValue[] = {"-L", "-l", "-Xlinker", "-T", "-u", "-z", "-e"};
// Options that stop before the link: the compiler's own job.
constexpr std::string_view kNoLink[] = {"-c", "-S",  "-E",        "-fsyntax-only",
                                        "-M", "-MM", "-emit-llvm"};
// Options that make the compiler print and stop, whatever else is asked.
constexpr std::string_view kInforms[] = {"--help",       "--target-help", "--version",
                                         "-dumpspecs",   "-dumpversion",  "-dumpfullversion",
                                         "-dumpmachine", "-###"};
constexpr std::string_view kInformPrefixes[] = {"--help=", "-print-", "--print-"};
// Options of the linking step alone.
constexpr std::string_view kLinkOptions[] = {
    "-static", "-static-libgcc", "-static-libstdc++", "-pie",         "-no-pie", "-rdynamic",
    "-s",      "-nostdlib",      "-nodefaultlibs",    "-nostartfiles"};
// These catch the joined forms, such as -lm. A bare -l or -L has been taken earlier, together with
// the word after it.
constexpr std::string_view kLinkPrefixes[] = {"-l", "-L", "-Wl,", "-fuse-ld="};
constexpr std::string_view kOutputJoined = "--output=";
constexpr std::string_view kLanguageNone = "none";
constexpr std::string_view kFortranLanguages[] = {"f77", "f77-cpp-input", "f95", "f95-cpp-input"};

// substr stops at the end of s, so a word shorter than the prefix just compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
bool one_of(std::string_view s, const std::string_view (&list)[N]) {
  for (std::string_view item : list) {
    if (s == item) return true;
  }
  return false;
}

template <std::size_t N>
bool begins_with_one_of(std::string_view s, const std::string_view (&list)[N]) {
  for (std::string_view item : list) {
    if (starts_with(s, item)) return true;
  }
  return false;
}

}  // namespace

// Goes by the suffix alone, in the exact spellings listed. The name must be longer than the
// suffix, so a file called just .f90 does not count.
bool is_fortran_source(std::string_view path) {
  static constexpr std::string_view kSuffixes[] = {".f90", ".f95", ".f03", ".f08", ".f",   ".for",
                                                   ".ftn", ".fpp", ".F90", ".F95", ".F03", ".F08",
                                                   ".F",   ".FOR", ".FTN", ".FPP"};
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole path as the
  // name.
  std::string_view name = path.substr(path.rfind('/') + 1);
  for (std::string_view s : kSuffixes) {
    if (name.size() > s.size() && name.substr(name.size() - s.size()) == s) return true;
  }
  return false;
}

// args must start after the program's own name, since index 0 is read like the others. When none
// of the closing tests sets a job, line.job keeps the value CommandLine starts with.
CommandLine read_command_line(const std::vector<std::string>& args,
                              std::span<const std::string_view> compiler_informs) {
  CommandLine line;
  bool no_link = false;
  bool informs = false;
  bool malformed = false;
  bool shared = false;
  std::string language;
  bool any_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool has_next = i + 1 < args.size();
    if (a == "-o" || a == "--output") {
      if (!has_next) {
        malformed = true;  // the compiler names what is missing
        continue;
      }
      // The output name is kept apart from the arguments, and a later one replaces an earlier one.
      line.output = args[++i];
      line.output_named = true;
    } else if (starts_with(a, kOutputJoined)) {
      line.output = a.substr(kOutputJoined.size());
      line.output_named = true;
    } else if (a.size() > 2 && starts_with(a, "-o")) {
      line.output = a.substr(2);
      line.output_named = true;
    } else if (a == "-x") {
      if (!has_next) {
        malformed = true;
        continue;
      }
      // Holds for the files that follow until the next -x; none goes back to judging by suffix. In
      // "-x f95 a.txt -x none b.c", a.txt is a source and b.c another input.
      language = args[++i];
      if (language == kLanguageNone) language.clear();
      line.arguments.push_back({ArgumentKind::kLanguage, {a, args[i]}, {}});
    } else if (one_of(a, kTakesValue) || one_of(a, kLinkTakesValue)) {
      if (!has_next) {
        malformed = true;
        line.arguments.push_back({ArgumentKind::kOption, {a}, {}});
        continue;
      }
      // Only the separate form gets here: "-I dir" becomes one argument of two words, while -Idir
      // is left to a later branch. Keeping the pair together stops dir from being taken for a
      // file. This test must come before the one on kLinkPrefixes, which would claim a bare -l
      // without its value.
      ArgumentKind kind =
          one_of(a, kLinkTakesValue) ? ArgumentKind::kLinkOption : ArgumentKind::kOption;
      line.arguments.push_back({kind, {a, args[i + 1]}, {}});
      ++i;
    } else if (one_of(a, kInforms) || begins_with_one_of(a, kInformPrefixes) ||
               std::find(compiler_informs.begin(), compiler_informs.end(), a) !=
                   compiler_informs.end()) {
      // One such option is enough to leave the whole line to the compiler, even beside sources and
      // -c.
      informs = true;
      line.version = line.version || a == "--version";
      line.arguments.push_back({ArgumentKind::kOption, {a}, {}});
    } else if (a == "-shared") {
      // Noted apart from the other link options because it matters only if the line goes on to
      // link: with -c it is an ordinary compile.
      shared = true;
      line.arguments.push_back({ArgumentKind::kLinkOption, {a}, {}});
    } else if (one_of(a, kLinkOptions) || begins_with_one_of(a, kLinkPrefixes)) {
      line.arguments.push_back({ArgumentKind::kLinkOption, {a}, {}});
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this branch and falls through to the files.
      no_link = no_link || one_of(a, kNoLink);
      line.verbose = line.verbose || a == "-v";
      line.arguments.push_back({ArgumentKind::kOption, {a}, {}});
    } else {
      // A file, or "-" (standard input): a source by its language or else by its suffix.
      any_file = true;
      // A language in force outweighs the suffix: after "-x c" even a.f90 is not a Fortran source.
      bool fortran = language.empty() ? is_fortran_source(a) : one_of(language, kFortranLanguages);
      line.arguments.push_back(
          {fortran ? ArgumentKind::kSource : ArgumentKind::kInput, {a}, language});
    }
  }
  // Catches an empty name, as from "--output=" with nothing after it.
  malformed = malformed || (line.output_named && line.output.empty());
  // The order ranks the cases: informing, malformed or fileless lines first, then those that stop
  // before the link, and only then the refusal of -shared.
  if (informs || malformed || !any_file) {
    line.job = Job::kCompilerAlone;
  } else if (no_link) {
    line.job = Job::kCompile;
  } else if (shared) {
    line.refusal =
        "-shared: a shared library cannot carry the bridge and the run-time, which start and "
        "end the program; compile with -c and link the program with the driver";
  }
  return line;
}

// The last word on the matter wins: "-flto -fno-lto" gives false, "-fno-lto -flto=auto" gives
// true. Only the first word of an argument is looked at, so -flto handed on as the value of
// -Xflang does not count.
bool asks_for_lto(const CommandLine& line) {
  bool lto = false;
  for (const Argument& a : line.arguments) {
    if (a.kind != ArgumentKind::kOption) continue;
    if (a.words[0] == "-fno-lto") lto = false;
    if (a.words[0] == "-flto" || starts_with(a.words[0], "-flto=")) lto = true;
  }
  return lto;
}

// Keeps the arguments in their given order, which matters because -x acts on the files after it.
// The output goes last and in one spelling, so -ofile and --output=file both come back as "-o
// file".
std::vector<std::string> compiler_words(const CommandLine& line) {
  std::vector<std::string> words;
  for (const Argument& a : line.arguments)
    words.insert(words.end(), a.words.begin(), a.words.end());
  if (line.output_named) words.insert(words.end(), {"-o", line.output});
  return words;
}

// Takes the first source in command-line order for which program_name finds a name. Other inputs,
// such as objects, are passed over, and an empty string means that no source gave one.
std::string main_program(const CommandLine& line) {
  for (const Argument& a : line.arguments) {
    if (a.kind != ArgumentKind::kSource) continue;
    std::string name = program_name(a.words[0]);
    if (!name.empty()) return name;
  }
  return "";
}

// Both version numbers come from the same NV_VERSION, so the bridge and the run-time are reported
// as equal.
std::string version_line() {
  return std::string(program) + " (pairtab bridge) " + NV_VERSION + ", run-time " + NV_VERSION;
}

}  // namespace nvdriver
