// Fixtures for the error report's tests: error files built from readable entries, and a
// child process that runs a report with its standard output going to a file.
#ifndef NV_TESTS_ERRORS_FIXTURE_H
#define NV_TESTS_ERRORS_FIXTURE_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "units/units.h"

namespace errtest {

// One record of an error file. A message record's text is followed by a NUL unless the text
// fills the record's text bytes (147); class 2 selects no closing text.
struct Record {
  std::string text;
  int cls = 2;
  std::vector<int> refs;
  std::string raw;  // when set: the whole record's bytes as given (cut or padded to 152)
};

// Auxiliary texts that are easy to spot in the expected reports.
std::map<int, Record> plain_aux();

// The bytes of an error file: header, records 1..count-1 (missing ones zero-filled).
std::string eer_image(const std::map<int, Record>& records, int count = 269,
                      const std::string& header = "#norva 3.00");

// The pause that ends every run: the exit path writes it before the process ends.
extern const char kPause[];

struct ChildResult {
  int exit_code = -1;  // -1: the child did not exit normally (a signal)
  int signal = 0;
  std::string out;
  std::string err;
};

// The test programs sit beside the built error file, and an installed one may exist: cases
// that need no file found search only the current directory and the PATH.
void search_legacy_places_only();

// Runs body in a child process inside dir (start-up state, descriptor 0 from /dev/null,
// descriptors 1 and 2 into files, PATH as given or removed, the error file searched for in the
// current directory and on the PATH only). When body returns, the child exits with code 99.
ChildResult run_child(const std::string& dir, const std::optional<std::string>& path,
                      const std::function<void()>& body);

// An fcb in static storage, as the unit table would hold it, with room for long names.
nv::Fcb* make_fcb(std::int16_t unit, const std::string& name);

}  // namespace errtest

#endif
