// Arbitrary format text through the encoder; when it encodes, a formatted WRITE into an
// internal file and a formatted READ from one. The input gives the internal file's shape,
// the items, the format text (up to a NUL), the output items' bytes and the records read.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encoder.h"
#include "fuzz_support.h"
#include "items.h"
#include "nvrt.h"
#include "open.h"
#include "targets.h"

namespace nvfuzz {
namespace {

constexpr std::size_t kMaxItems = 6;
constexpr std::size_t kMaxFormat = 256;
constexpr std::int32_t kMaxRecords = 4;
constexpr std::int32_t kMaxRecordLength = 80;
constexpr std::uint8_t kOutputFill = '#';
// Work in proportion to the repeat counts is inherent (60(60000(534X)) makes 2*10^9 moves), so
// formats whose nested counts promise more edit steps than this are encoded but not run.
constexpr std::uint64_t kMaxEditSteps = std::uint64_t{1} << 22;

// An upper bound of the edit steps one pass of the format takes: each descriptor, slash or
// colon weighs its own count times the counts of the groups around it. A number is a count only
// where a list element starts; the digits after a descriptor's letter are its operands.
std::uint64_t edit_steps(const std::string& text) {
  auto times = [](std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kMaxEditSteps / b ? kMaxEditSteps + 1 : a * b;
  };
  std::vector<std::uint64_t> weight{1};
  std::uint64_t count = 0;
  std::uint64_t steps = 0;
  bool operands = false;  // inside a descriptor's w.d or the like
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '.' || c == ' ') {
      if (!operands && c >= '0' && c <= '9') count = times(count, 10) + (c - '0');
      continue;
    }
    const std::uint64_t n = count == 0 ? 1 : count;
    count = 0;
    operands = false;
    if (c == '(') {
      weight.push_back(times(weight.back(), n));
    } else if (c == ')') {
      if (weight.size() > 1) weight.pop_back();
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c != ',') {
      steps += times(weight.back(), n);
      if (steps > kMaxEditSteps) break;
      // Slash, colon, $, \ and kP take no operands: digits after them are a count.
      operands = c != '/' && c != ':' && c != '$' && c != '\\' && c != 'P' && c != 'p';
    }
  }
  return steps;
}

std::vector<Item> items_from(Input& in) {
  std::vector<Item> items;
  std::size_t n = in.byte() % (kMaxItems + 1);
  for (std::size_t i = 0; i < n; ++i) items.push_back(item_from(in));
  return items;
}

void write_statement(const nvfmt::Encoded& format, std::vector<Item>& items, std::int32_t records,
                     std::int32_t length) {
  const std::size_t size = static_cast<std::size_t>(records) * static_cast<std::size_t>(length);
  Guarded storage(size, kOutputFill);
  std::int32_t rec = records;
  std::int32_t begin = nv_ncode(0, nvfmt::data(format), nvfmt::size(format), &rec,
                                reinterpret_cast<char*>(storage.data()), length);
  require_status(begin, "WRITE begin");
  if (begin == 0) {
    for (const Item& item : items) {
      std::int32_t st = write_item(item);
      require_status(st, "WRITE item");
      if (st != 0) break;
    }
  }
  std::int32_t end = nv_otdnf();
  require_status(end, "WRITE end");
  require(storage.guards_intact(), "a WRITE wrote outside its internal file");
  require(rec == records, "a WRITE changed its record count");
  for (const Item& item : items) require(item.storage.guards_intact(), "WRITE item storage");
}

void read_statement(const nvfmt::Encoded& format, std::vector<Item>& items, const std::string& text,
                    std::int32_t records, std::int32_t length) {
  const std::size_t size = static_cast<std::size_t>(records) * static_cast<std::size_t>(length);
  Guarded storage(size, ' ');
  std::memcpy(storage.data(), text.data(), text.size() < size ? text.size() : size);
  const std::vector<std::uint8_t> before(storage.data(), storage.data() + size);
  std::int32_t rec = records;
  std::int32_t begin = nv_dcode(0, nvfmt::data(format), nvfmt::size(format), &rec,
                                reinterpret_cast<char*>(storage.data()), length);
  require_status(begin, "READ begin");
  if (begin == 0) {
    for (Item& item : items) {
      std::int32_t st = read_item(item);
      require_status(st, "READ item");
      if (st != 0) break;
    }
  }
  std::int32_t end = nv_indnf();
  require_status(end, "READ end");
  require(storage.guards_intact(), "a READ wrote outside its internal file");
  require(size == 0 || std::memcmp(before.data(), storage.data(), size) == 0,
          "a READ changed its internal file");
  for (const Item& item : items) check_item(item, false);
}

// The same READ from a sequential file holding the records' bytes.
void read_file_statement(const nvfmt::Encoded& format, std::vector<Item>& items,
                         const std::string& text) {
  constexpr std::int32_t kUnit = 8;
  const std::string path = scratch_file("records.dat");
  write_bytes(path, text);
  std::int32_t opened = nvtest::open_with({.unit = kUnit, .file = path, .status = "OLD"});
  require(opened == 0, "OPEN of the records file", opened);
  std::int32_t begin = nv_intzf(kUnit, nvfmt::data(format), nvfmt::size(format), nullptr, 0, 0);
  require_status(begin, "file READ begin");
  if (begin == 0) {
    for (Item& item : items) {
      std::int32_t st = read_item(item);
      require_status(st, "file READ item");
      if (st != 0) break;
    }
  }
  require_status(nv_indnf(), "file READ end");
  for (const Item& item : items) check_item(item, false);
}

}  // namespace

void format_io(const std::uint8_t* data, std::size_t size) {
  init();
  Input in(data, size);
  const std::int32_t records = 1 + in.byte() % kMaxRecords;
  const std::int32_t length = in.byte() % (kMaxRecordLength + 1);
  std::vector<Item> out_items = items_from(in);
  std::vector<Item> in_items = items_from(in);
  const std::string text = in.until(0, kMaxFormat);
  // The output items' values straight from the input: any bit pattern, NaNs included.
  for (Item& item : out_items) {
    for (std::size_t i = 0; i < item.storage.size(); ++i) item.storage.data()[i] = in.byte();
  }
  const std::string record_text = in.rest();

  nvfmt::Encoded format = nvfmt::encode(text);
  // The same text held in a character variable: the same bytes whenever it is a format as
  // written, and the same refusal wherever it fails before its closing parenthesis.
  nvfmt::Encoded held = nvfmt::encode(text, nvfmt::After::kAnything);
  if (format.ok) require(held.ok && held.bytes == format.bytes, "a held format encodes otherwise");
  if (!held.ok) {
    require(!format.ok && held.position == format.position && held.error == format.error,
            "a held format is refused otherwise", static_cast<long long>(held.position));
  }
  if (format.ok && edit_steps(text) <= kMaxEditSteps) {
    write_statement(format, out_items, records, length);
    read_statement(format, in_items, record_text, records, length);
    read_file_statement(format, in_items, record_text);
  } else {
    require(format.position <= text.size(), "the encoder's error position is past the text",
            static_cast<long long>(format.position));
  }
  end_input();
}

}  // namespace nvfuzz
