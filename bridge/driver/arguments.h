// A driver's command line, read as gfortran and flang read theirs: the job it asks for, the
// program's name, and each argument with the value it takes, so that a value is never taken
// for a source or for the program.
#ifndef NV_BRIDGE_DRIVER_ARGUMENTS_H
#define NV_BRIDGE_DRIVER_ARGUMENTS_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nvdriver {

enum class Job {
  kProgram,        // compile what is given and link a program with the bridge
  kCompile,        // the compiler's own job, which links nothing (-c, -S, -E, -fsyntax-only, ...)
  kCompilerAlone,  // the compiler by itself: it informs (--help, --version, -print-*, -###, -v
                   // alone), or it has nothing to work on, or it reports what is wrong
};

enum class ArgumentKind {
  kOption,      // for the compiling step, with its value when it takes one
  kLanguage,    // -x LANGUAGE: the language of the files after it
  kLinkOption,  // for the linking step
  kSource,      // a Fortran source
  kInput,       // any other file for the link: an object, an archive, ...
};

struct Argument {
  ArgumentKind kind;
  std::vector<std::string> words;  // the option and its value, or the file
  std::string language;            // the -x language in force for a file; empty: its suffix
};

struct CommandLine {
  Job job = Job::kProgram;
  std::vector<Argument> arguments;  // every argument but the output option, in its order
  std::string output;               // the name the output option gives; empty when none
  bool output_named = false;
  bool version = false;  // --version
  bool verbose = false;  // -v
  std::string refusal;   // why the driver cannot do the job; empty when it can
};

// compiler_informs: informational options of one compiler alone (flang's -help; gfortran
// takes that for an ordinary option and links).
CommandLine read_command_line(const std::vector<std::string>& args,
                              std::span<const std::string_view> compiler_informs = {});

// The arguments' words in their order, with "-o" and the output at the end when one is named.
std::vector<std::string> compiler_words(const CommandLine& line);

bool is_fortran_source(std::string_view path);

// Whether the last of -flto, -flto=... and -fno-lto asks for link-time optimisation.
bool asks_for_lto(const CommandLine& line);

// The first PROGRAM statement's name among the command line's sources, in lower case; empty
// when none has one.
std::string main_program(const CommandLine& line);

// The line --version prints before the compiler's own.
std::string version_line();

}  // namespace nvdriver

#endif
