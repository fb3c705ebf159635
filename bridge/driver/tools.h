// What both drivers need: commands run from argument vectors (never through a shell), the
// libraries to link, the main program's name, a temporary directory.
#ifndef NV_BRIDGE_DRIVER_TOOLS_H
#define NV_BRIDGE_DRIVER_TOOLS_H

#include <string>
#include <string_view>
#include <vector>

namespace nvdriver {

// The driver's name in its messages.
extern const char* program;

std::vector<std::string> split(const char* list);  // ';'-separated
// Runs argv; with output, its standard output is captured there. Returns the exit status, or
// -1 when it could not run or ended by a signal.
int run(const std::vector<std::string>& args, std::string* output = nullptr);
bool exists(const std::string& path);
// The libraries of an installed driver (the prefix's library directory), else those of the
// build tree.
std::vector<std::string> libraries(const std::vector<std::string>& installed_names,
                                   const char* build_list);
bool is_fortran_source(std::string_view arg);
// The name of the first PROGRAM statement of a source file, in lower case; empty when none.
std::string program_name(const std::string& path);
// An object defining symbol as the text value, made with the assembler of compiler.
bool name_object(const std::string& compiler, const std::string& dir, const std::string& symbol,
                 const std::string& value, std::string* object);

// -fdecimal=legacy or -fdecimal=nearest, the program's decimal conversions: the drivers keep
// it from the compiler and record it at the link beside the main program's name. True when
// arg is that option; *setting is then its value, or empty when the value is neither.
bool decimal_option(const std::string& arg, std::string* setting);
constexpr const char* kDecimalUsage = "-fdecimal= takes legacy or nearest";

// A temporary directory, removed with what is left in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace nvdriver

#endif
