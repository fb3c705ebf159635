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
// The name of the first PROGRAM statement of a source file, in lower case; empty when none.
std::string program_name(const std::string& path);
// An assembler source in dir defining symbol as the text value, and the words that make the
// link assemble it (the link's own compiler runs the assembler: no command of its own).
bool name_source(const std::string& dir, const std::string& symbol, const std::string& value,
                 std::vector<std::string>* words);

// Puts the program linked at from in its place at to (a rename, else a copy beside to that is
// then renamed), so that to is written only once the program is whole and checked. Says why
// not on standard error.
bool place_program(const std::string& from, const std::string& to);

// -fdecimal=legacy or -fdecimal=nearest, the program's decimal conversions: taken out of the
// arguments (no compiler knows it), the last one's value in *setting (empty when none is
// given), recorded at the link beside the main program's name. False, with the reason on
// standard error, for any other value.
bool take_decimal_option(std::vector<std::string>* args, std::string* setting);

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
