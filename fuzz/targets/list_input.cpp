// List-directed READs of arbitrary records. The input gives the number of statements, the
// items of each statement (kind, count, CHARACTER length) and then the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "items.h"
#include "nvrt.h"
#include "open.h"
#include "targets.h"

namespace nvfuzz {
namespace {

constexpr std::int32_t kUnit = 3;
constexpr std::size_t kMaxItems = 8;
constexpr std::size_t kMaxStatements = 4;

std::int32_t open_old(std::int32_t unit, const std::string& path) {
  // OLD requires an existing file, so the caller writes the bytes before opening.
  return nvtest::open_with({.unit = unit, .file = path, .status = "OLD"});
}

}  // namespace

void list_input(const std::uint8_t* data, std::size_t size) {
  init();
  Input in(data, size);
  std::size_t statements = 1 + in.byte() % kMaxStatements;
  // All items are drawn before the file is written, since their bytes come first in the input and
  // in.rest() takes what remains.
  std::vector<std::vector<Item>> lists(statements);
  for (auto& items : lists) {
    std::size_t n = 1 + in.byte() % kMaxItems;
    for (std::size_t i = 0; i < n; ++i) items.push_back(item_from(in));
  }
  const std::string path = scratch_file("list.dat");
  write_bytes(path, in.rest());
  std::int32_t opened = open_old(kUnit, path);
  require(opened == 0, "OPEN of the input file", opened);

  for (auto& items : lists) {
    // The null format selects list-directed input. The unit is opened once, before the loop, so
    // later statements go on in the same file.
    std::int32_t begin = nv_intzf(kUnit, nullptr, 0, nullptr, 0, 0);
    require_status(begin, "READ begin");
    if (begin == 0) {
      for (Item& item : items) {
        std::int32_t st = read_item(item);
        require_status(st, "READ item");
        // A nonzero status ends the item loop, but nv_indnf below still closes the statement, as
        // it does when the begin call fails.
        if (st != 0) break;
      }
    }
    std::int32_t end = nv_indnf();
    require_status(end, "READ end");
    // Items the READ never reached are checked too; they still hold their fill, which check_item
    // accepts.
    for (const Item& item : items) check_item(item, true);
  }
  end_input();
}

}  // namespace nvfuzz
