// The build's layer check (cmake/check_layers.cmake), run on small run-time trees: what it
// refuses in each folder, and what it lets through.
#include <sys/stat.h>

#include <string>

#include "support.h"

namespace {

using nvtest::TempDir;

// A run-time tree in a temporary directory, holding the seven folders and two empty public
// headers. A test adds the files it is about, then runs the check; the directory goes when the
// Tree goes out of scope.
struct Tree {
  TempDir dir;
  Tree() {
    for (const char* folder :
         {"include", "os", "units", "transfer", "errors", "lifecycle", "storage"}) {
      mkdir(dir.file(folder).c_str(), 0755);
    }
    // Empty, so a test that adds include/nvrt.h decides all of its text.
    nvtest::write_file(dir.file("include/nvrt.h"), "");
    nvtest::write_file(dir.file("include/nv_status.h"), "");
  }
  // The name must be a folder and a file joined by one slash: only the part before the first slash
  // is created as a directory.
  void add(const std::string& name, const std::string& text) {
    // For the folders the constructor made, mkdir fails because they exist, and the ignored result
    // lets add carry on.
    mkdir(dir.file(name.substr(0, name.find('/'))).c_str(), 0755);  // a folder of its own
    nvtest::write_file(dir.file(name), text);
  }
  // Runs the script in a separate cmake process, with messages caught in err. cmake needs the -D
  // setting ahead of -P, or the script does not see it.
  nvtest::RunResult check() const {
    return nvtest::run({NV_CMAKE_COMMAND, "-DNV_RUNTIME_DIR=" + dir.path(), "-P",
                        nvtest::source_path("cmake/check_layers.cmake")});
  }
};

TEST(LayerCheck, RefusesEveryIncludeThatCrossesALayer) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"os/kernel.cpp", "#include \"units/units.h\""},
      {"os/kernel.cpp", "#include <errors/errors.h>"},
      {"os/kernel.cpp", "  #  include \"../transfer/transfer.h\""},
      {"os/os.h", "#include \"nvrt.h\""},
      {"os/kernel.cpp", "#include \"include/nvrt.h\""},
      {"units/close.cpp", "#include \"transfer/transfer.h\""},
      // Start-up sits above the units, the errors and the storage: they read its settings only.
      {"units/open.cpp", "#include \"lifecycle/lifecycle.h\""},
      {"errors/report.cpp", "#include \"lifecycle/lifecycle.h\""},
      {"storage/arrays.cpp", "#include \"lifecycle/lifecycle.h\""},
      {"transfer/scan.cpp", "#include \"lifecycle/lifecycle.h\""},
      // The settings header stands on the platform layer alone, not on its own folder.
      {"lifecycle/settings.h", "#include \"units/units.h\""},
      {"lifecycle/settings.h", "#include \"lifecycle/lifecycle.h\""},
      {"lifecycle/settings.h", "#include \"nvrt.h\""},
      // Each folder below another includes nothing of it.
      {"units/table.cpp", "#include \"errors/errors.h\""},
      {"units/table.cpp", "#include \"storage/storage.h\""},
      {"errors/report.cpp", "#include \"transfer/transfer.h\""},
      {"errors/report.cpp", "#include \"storage/storage.h\""},
      {"storage/heap.cpp", "#include \"units/units.h\""},
      {"storage/heap.h", "#include \"errors/errors.h\""},
      // The public headers stand alone.
      {"include/nvrt.h", "#include \"units/units.h\""},
      // A folder the table has no rule for.
      {"extra/new.cpp", "#include \"nvrt.h\""},
  };
  // A fresh tree for each case, so no file of an earlier case can be what the check refuses.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.line);
    Tree tree;
    // The line under test is the second of three, so the check has to read past the first include.
    tree.add(c.file, std::string("#include \"os/os.h\"\n") + c.line + "\nint x;\n");
    nvtest::RunResult r = tree.check();
    EXPECT_NE(0, r.exit_code);
    // The exit code alone proves little, as a run that is killed or times out gives -1 and is not
    // zero either. The file's name in the messages shows that the check itself refused it.
    EXPECT_NE(std::string::npos, r.err.find(c.file)) << r.err;
  }
}

// First a tree made only of allowed includes must pass; then one bad file is added to the same
// tree, so the failure that follows can come from that file alone.
TEST(LayerCheck, NamesEachBrokenLineAndLetsTheRestThrough) {
  Tree tree;
  // System headers and the folder's own header are allowed, and an include inside a line comment
  // must not count as one.
  tree.add("os/kernel.cpp",
           "#include <unistd.h>\n#include <cstring>\n#include \"os/os.h\"\n"
           "// #include \"units/units.h\" is only mentioned here\n");
  tree.add("units/table.cpp",
           "#include \"nvrt.h\"\n#include \"lifecycle/settings.h\"\n#include \"os/os.h\"\n");
  tree.add("transfer/scan.cpp", "#include \"units/units.h\"\n#include \"errors/errors.h\"\n");
  tree.add("transfer/fields.cpp",
           "#include \"storage/storage.h\"\n#include \"lifecycle/settings.h\"\n");
  // The settings header is reached by a relative path here: the spelling must not change the
  // verdict, just as "../transfer/transfer.h" is still refused from os.
  tree.add("errors/report.cpp",
           "#include \"units/units.h\"\n#include \"../lifecycle/settings.h\"\n"
           "#include \"errors/errors_private.h\"\n");
  tree.add("storage/arrays.cpp", "#include \"lifecycle/settings.h\"\n#include \"nv_status.h\"\n");
  tree.add("lifecycle/settings.h", "#include <cstdint>\n#include \"os/os.h\"\n");
  // The settings header may not include lifecycle.h, but the other direction is allowed.
  tree.add("lifecycle/lifecycle.h",
           "#include \"lifecycle/settings.h\"\n#include \"units/units.h\"\n");
  tree.add("lifecycle/stop.cpp",
           "#include \"lifecycle/lifecycle.h\"\n#include \"transfer/transfer.h\"\n"
           "#include \"errors/errors.h\"\n#include \"storage/storage.h\"\n");
  tree.add("include/nvrt.h", "#include <cstdint>\n#include \"nv_status.h\"\n");
  nvtest::RunResult clean = tree.check();
  EXPECT_EQ(0, clean.exit_code) << clean.err;

  // Two bad lines in one file: the check must go on after the first and report both, each as the
  // path, a colon and the line as written.
  tree.add("os/file.cpp", "#include \"units/units.h\"\n#include \"errors/errors.h\"\n");
  nvtest::RunResult broken = tree.check();
  EXPECT_NE(0, broken.exit_code);
  EXPECT_NE(std::string::npos, broken.err.find("os/file.cpp: #include \"units/units.h\""))
      << broken.err;
  EXPECT_NE(std::string::npos, broken.err.find("os/file.cpp: #include \"errors/errors.h\""))
      << broken.err;
  // A file with nothing wrong is not named when another one fails.
  EXPECT_EQ(std::string::npos, broken.err.find("kernel.cpp")) << broken.err;
}

}  // namespace
