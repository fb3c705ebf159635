// The README's table of IOSTAT= values against the status catalogue and the error file's
// source: a status added, renumbered or reworded without the table fails here, and the
// failure shows the table as it should read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "nv_status.h"
#include "support.h"

namespace {

constexpr const char* kBegin = "<!-- status table: tests/errors/status_table_test.cpp -->\n";
constexpr const char* kEnd = "<!-- end of status table -->\n";

// Message texts by error number from errors/norva.eer.txt ("N" or "N-M", class, references,
// then the quoted text). Inserted texts ({264}, {267}) are left out; {n} is the number.
std::map<int, std::string> message_texts(const std::string& source) {
  std::map<int, std::string> texts;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    int first = 0;
    int last = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d-%d%n", &first, &last, &used) != 2) {
      if (std::sscanf(line.c_str(), "%d%n", &first, &used) != 1) continue;
      last = first;
    }
    std::size_t open = line.find('"');
    std::size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    std::string raw = line.substr(open + 1, close - open - 1);
    for (int n = first; n <= last && n < 256; ++n) {
      std::string text;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          text += raw[++i];
        } else if (raw[i] == '{') {
          std::size_t end = raw.find('}', i);
          if (raw.compare(i, end - i + 1, "{n}") == 0) text += std::to_string(n);
          i = end;
        } else if (raw[i] == '|') {
          text += "\\|";  // a table cell's bar
        } else {
          text += raw[i];
        }
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      texts[n] = text;
    }
  }
  return texts;
}

std::string expected_table(const std::map<int, std::string>& texts) {
  std::string t = "| IOSTAT= | status word | error | meaning |\n|---:|---:|---:|---|\n";
  t += "| -1 | -1 | 93 | end of file (END= is taken) |\n";
  t += "| -2 | -2 | 92 | end of record in a non-advancing READ (EOR= is taken) |\n";
  std::map<int, std::int32_t> by_number;
  for (const nv::StatusEntry& e : nv::kStatusCatalogue) {
    if (e.in_status_word && e.status != nv::kStatusEofReported &&
        e.status != nv::kStatusEorReported) {
      by_number[e.status & nv::kErrorNumberMask] = e.status;
    }
  }
  for (const auto& [number, status] : by_number) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%04x", static_cast<unsigned>(status));
    auto text = texts.find(number);
    t += "| " + std::to_string(status) + " | " + word + " | " + std::to_string(number) + " | " +
         (text != texts.end() ? text->second : std::string("?")) + " |\n";
  }
  return t;
}

TEST(StatusTable, TheReadmeListsEveryStatusAProgramCanSeeWithItsMessage) {
  auto readme = nvtest::read_file(nvtest::source_path("README.md"));
  auto source = nvtest::read_file(nvtest::source_path("errors/norva.eer.txt"));
  ASSERT_TRUE(readme && source);
  std::size_t begin = readme->find(kBegin);
  std::size_t end = readme->find(kEnd);
  ASSERT_NE(std::string::npos, begin) << "README.md has no line " << kBegin;
  ASSERT_NE(std::string::npos, end);
  begin += std::string(kBegin).size();
  std::string expected = expected_table(message_texts(*source));
  EXPECT_EQ(expected, readme->substr(begin, end - begin))
      << "README.md's status table should read:\n"
      << expected;
}

}  // namespace
