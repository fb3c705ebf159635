// nvfmt: shows what a format does with the run-time's own conversions.
//   nvfmt [--blanks] FORMAT ITEM...  one WRITE of the items into an internal file; prints
//                                    each record and a line feed, its trailing blanks dropped
//                                    or, with --blanks, up to where the WRITE wrote
//   nvfmt --read FORMAT TYPE...      one READ of items of those types from standard input;
//                                    prints each value, reals also as their bit pattern
//   nvfmt --help                     the usage
// FORMAT is a format text such as "(I5, 2X, F8.2)" or * for list-directed.
// Exit codes: 0 done; 2 bad command line; 4 the run-time reported an error.
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "encoder.h"
#include "nv_status.h"
#include "nvrt.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitUsage = 2;
constexpr std::int32_t kRecords = 256;
constexpr std::int32_t kListRecordLength = 80;  // a list-directed line, as on a file
// A formatted WRITE's records start at this length; one that does not fit is written again
// into records twice as long, up to the longest.
constexpr std::int32_t kFormattedRecordLength = 4096;
constexpr std::int32_t kLongestFormattedRecord = 1 << 20;
constexpr char kUntouched = '#';  // what a record the WRITE never reached holds

// The application's options, without the trace-back and without the pause at the end.
constexpr std::int32_t kOptions[16] = {0, 8192, 1, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The unit of the WRITE that measures records for --blanks: its records reach the program
// through a routine of ours, never a file.
constexpr std::int32_t kMeasureUnit = 9;
constexpr std::int32_t kUnitStdin = -32763;  // READ(*, ...)

const char kUsage[] =
    "usage: nvfmt [--blanks] FORMAT ITEM...  |  nvfmt --read FORMAT TYPE...  |  nvfmt --help\n"
    "  FORMAT:   a format text such as '(I5, F8.2)', or * for list-directed\n"
    "  ITEM:     i1:V i2:V i4:V r4:V r8:V l4:V c:TEXT\n"
    "  TYPE:     i1 i2 i4 r4 r8 l4 c cN (CHARACTER*N)\n"
    "  --blanks: show each record up to where the WRITE wrote, trailing blanks kept\n";

int usage(const std::string& why) {
  if (!why.empty()) std::cerr << "nvfmt: " << why << "\n";
  std::cerr << kUsage;
  return kExitUsage;
}

enum class Type { kI1, kI2, kI4, kR4, kR8, kL4, kChar };

struct Item {
  Type type;
  std::string text;         // the value as given (WRITE) or the characters read
  std::int32_t length = 1;  // CHARACTER length
  union {
    std::int8_t i1;
    std::int16_t i2;
    std::int32_t i4;
    float r4;
    double r8;
  } v{};
};

bool parse_type(const std::string& name, Item* item) {
  static const struct {
    const char* name;
    Type type;
  } kTypes[] = {{"i1", Type::kI1}, {"i2", Type::kI2}, {"i4", Type::kI4},
                {"r4", Type::kR4}, {"r8", Type::kR8}, {"l4", Type::kL4}};
  for (const auto& t : kTypes) {
    if (name == t.name) {
      item->type = t.type;
      return true;
    }
  }
  if (name.empty() || name[0] != 'c') return false;
  item->type = Type::kChar;
  if (name.size() == 1) return true;
  if (name.size() > 6 || name.find_first_not_of("0123456789", 1) != std::string::npos) return false;
  item->length = std::stoi(name.substr(1));
  return item->length > 0;
}

// The characters of text from pos on that are in set; pos moves past them.
std::size_t span(const std::string& text, std::size_t* pos, const char* set) {
  const std::size_t start = *pos;
  while (*pos < text.size() && std::strchr(set, text[*pos]) != nullptr && text[*pos] != 0) ++*pos;
  return *pos - start;
}

constexpr char kDigits[] = "0123456789";

// Whether text is wholly a value of the item's type, as the list-directed READ that converts
// it reads one value: nothing before or after it, so that "1,5" or "12x" is never taken in
// part. Character values are any text.
bool whole_value(Type type, const std::string& text) {
  std::size_t pos = 0;
  switch (type) {
    case Type::kI1:
    case Type::kI2:
    case Type::kI4:
      span(text, &pos, "+-");
      if (pos > 1 || span(text, &pos, kDigits) == 0) return false;
      break;
    case Type::kR4:
    case Type::kR8: {
      span(text, &pos, "+-");
      if (pos > 1) return false;
      std::size_t digits = span(text, &pos, kDigits);
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        digits += span(text, &pos, kDigits);
      }
      if (digits == 0) return false;
      if (pos < text.size() && std::strchr("EeDd+-", text[pos]) != nullptr) {
        const bool letter = std::isalpha(static_cast<unsigned char>(text[pos])) != 0;
        ++pos;
        if (letter && pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (span(text, &pos, kDigits) == 0) return false;
      }
      break;
    }
    case Type::kL4: {
      const bool dot = pos < text.size() && text[pos] == '.';
      if (dot) ++pos;
      std::string word;
      for (; pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])); ++pos) {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos]))));
      }
      if (word.empty() ||
          (std::string("TRUE").rfind(word, 0) != 0 && std::string("FALSE").rfind(word, 0) != 0)) {
        return false;
      }
      if (dot && pos < text.size() && text[pos] == '.') ++pos;
      break;
    }
    case Type::kChar:
      return true;
  }
  return pos == text.size();
}

// A run-time failure: which item of the command line it came from, the run-time's report,
// then exit code 4.
void check(std::int32_t status, const std::string& where) {
  if (status == 0) return;
  std::cout.flush();
  std::cerr << "nvfmt: the run-time failed at " << where << "\n";
  std::cerr.flush();
  nv_ioerr(status);
}

// Where a failure was, for check: the item given at position index (0-based) of the items.
std::string item_place(const std::vector<std::string>& args, std::size_t index) {
  return "item " + std::to_string(index + 1) + ", '" + args[index] + "'";
}

// A value of the command line, read by the run-time's own list-directed READ.
void convert_value(Item* item, const std::string& where) {
  if (item->type == Type::kChar) {
    item->length = static_cast<std::int32_t>(item->text.size());
    return;
  }
  std::string text = item->text;
  std::int32_t one = 1;
  std::int32_t st =
      nv_dcode(0, nullptr, 0, &one, text.data(), static_cast<std::int32_t>(text.size()));
  if (st == 0) {
    switch (item->type) {
      case Type::kI1:
        nv_inint1(&item->v.i1, 1);
        break;
      case Type::kI2:
        nv_inint2(&item->v.i2, 1);
        break;
      case Type::kI4:
        nv_inint4(&item->v.i4, 1);
        break;
      case Type::kR4:
        nv_inrel4(&item->v.r4, 1);
        break;
      case Type::kR8:
        nv_inrel8(&item->v.r8, 1);
        break;
      case Type::kL4:
        nv_inlog4(&item->v.i4, 1);
        break;
      case Type::kChar:
        break;
    }
  }
  check(nv_indnf(), where);
}

std::int32_t put_item(const Item& it) {
  switch (it.type) {
    case Type::kI1:
      return nv_otint1(&it.v.i1, 1);
    case Type::kI2:
      return nv_otint2(&it.v.i2, 1);
    case Type::kI4:
      return nv_otint4(&it.v.i4, 1);
    case Type::kR4:
      return nv_otrel4(&it.v.r4, 1);
    case Type::kR8:
      return nv_otrel8(&it.v.r8, 1);
    case Type::kL4:
      return nv_otlog4(&it.v.i4, 1);
    case Type::kChar:
      return nv_otchr(it.text.data(), it.length, 1);
  }
  return 0;
}

std::int32_t get_item(Item* it) {
  switch (it->type) {
    case Type::kI1:
      return nv_inint1(&it->v.i1, 1);
    case Type::kI2:
      return nv_inint2(&it->v.i2, 1);
    case Type::kI4:
      return nv_inint4(&it->v.i4, 1);
    case Type::kR4:
      return nv_inrel4(&it->v.r4, 1);
    case Type::kR8:
      return nv_inrel8(&it->v.r8, 1);
    case Type::kL4:
      return nv_inlog4(&it->v.i4, 1);
    case Type::kChar:
      it->text.assign(static_cast<std::size_t>(it->length), ' ');
      return nv_inchr(it->text.data(), it->length, 1);
  }
  return 0;
}

void print_value(const Item& it) {
  switch (it.type) {
    case Type::kI1:
      std::cout << static_cast<int>(it.v.i1);
      break;
    case Type::kI2:
      std::cout << it.v.i2;
      break;
    case Type::kI4:
      std::cout << it.v.i4;
      break;
    case Type::kR4:
      std::cout << std::setprecision(9) << it.v.r4 << " 0x" << std::hex << std::uppercase
                << std::setw(8) << std::setfill('0') << std::bit_cast<std::uint32_t>(it.v.r4)
                << std::dec << std::setfill(' ');
      break;
    case Type::kR8:
      std::cout << std::setprecision(17) << it.v.r8 << " 0x" << std::hex << std::uppercase
                << std::setw(16) << std::setfill('0') << std::bit_cast<std::uint64_t>(it.v.r8)
                << std::dec << std::setfill(' ');
      break;
    case Type::kL4:
      std::cout << ((it.v.i4 & 0xFF) ? "T" : "F");
      break;
    case Type::kChar:
      std::cout << '\'' << it.text << '\'';
      break;
  }
  std::cout << '\n';
}

struct Format {
  nvfmt::Encoded encoded;
  bool list = false;
  const std::uint8_t* data() const { return list ? nullptr : nvfmt::data(encoded); }
  std::int32_t size() const { return list ? 0 : nvfmt::size(encoded); }
};

bool parse_format(const std::string& text, Format* f, std::string* why) {
  if (text == "*") {
    f->list = true;
    return true;
  }
  f->encoded = nvfmt::encode(text);
  if (f->encoded.ok) return true;
  *why =
      "bad format at column " + std::to_string(f->encoded.position + 1) + ": " + f->encoded.error;
  return false;
}

// The items of a WRITE begun already, and its end; where is the failure's place, if any.
std::int32_t write_items(const std::vector<Item>& items, const std::vector<std::string>& args,
                         std::string* where) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (put_item(items[i]) != 0) {
      *where = item_place(args, i);
      break;
    }
  }
  return nv_otdnf();
}

// The records of the measuring WRITE, as its unit hands them over.
std::string g_measured;

std::int32_t take_measured(std::int32_t, const void* buffer, std::int32_t count) {
  constexpr std::size_t kMost =
      static_cast<std::size_t>(kRecords) * (static_cast<std::size_t>(kLongestFormattedRecord) + 2);
  if (g_measured.size() + static_cast<std::size_t>(count) > kMost) return -1;
  g_measured.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  return count;
}

// Where the WRITE wrote in each record: an internal record is blanks to its full length, so
// the same WRITE is made once more on a sequential unit, whose records end where the writing
// did. Empty when that WRITE does not go through.
std::vector<std::size_t> written_lengths(const Format& format, const std::vector<Item>& items) {
  static const char kName[] = "nvfmt-records";
  static const char kStatus[] = "3RDPARTY";
  std::vector<std::size_t> lengths;
  const std::int32_t width = kFormattedRecordLength;
  const std::int32_t* recl = format.list ? nullptr : &width;
  if (nv_open(kMeasureUnit, kName, sizeof kName - 1, kStatus, sizeof kStatus - 1, nullptr, 0,
              nullptr, 0, recl, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
              0, nullptr) != 0) {
    return lengths;
  }
  nv_set_io_callback(kMeasureUnit, nullptr, take_measured);
  std::int32_t status = nv_ontzf(kMeasureUnit, format.data(), format.size(), nullptr, 0, 0);
  if (status == 0) {
    for (const Item& it : items) {
      if (put_item(it) != 0) break;
    }
  }
  status = nv_otdnf();
  if (nv_close(kMeasureUnit, nullptr, 0) != 0 || status != 0) return lengths;
  constexpr char kRecordEnd[] = "\r\n";
  for (std::size_t pos = 0; pos < g_measured.size();) {
    const std::size_t end = g_measured.find(kRecordEnd, pos);
    if (end == std::string::npos) break;
    lengths.push_back(end - pos);
    pos = end + 2;
  }
  return lengths;
}

// The records a WRITE into the internal file reached: those it began, as the pseudo-unit
// counts them (one past the last when it ran out of records).
std::int32_t records_reached() {
  const std::int32_t began = nv_internal_records();
  return began < kRecords ? began : kRecords;
}

// Whether a record the WRITE reached holds text in its last column: a move past the end
// stops there, so the record may be longer than the storage showed.
bool reaches_its_end(const std::string& storage, std::int32_t length) {
  const std::int32_t reached = records_reached();
  for (std::int32_t r = 1; r <= reached; ++r) {
    if (storage[static_cast<std::size_t>(r) * static_cast<std::size_t>(length) - 1] != ' ') {
      return true;
    }
  }
  return false;
}

const char kBeginPlace[] = "the beginning of the statement";

// One WRITE of the items into kRecords records of length characters; the failure's place in
// *where.
std::int32_t write_internal(const Format& format, const std::vector<Item>& items,
                            const std::vector<std::string>& args, std::string* storage,
                            std::int32_t length, std::string* where) {
  storage->assign(static_cast<std::size_t>(kRecords) * static_cast<std::size_t>(length),
                  kUntouched);
  std::int32_t records = kRecords;
  *where = "the end of the statement";
  if (nv_ncode(0, format.data(), format.size(), &records, storage->data(), length) == 0) {
    return write_items(items, args, where);
  }
  *where = kBeginPlace;
  return nv_otdnf();
}

int do_write(const Format& format, std::vector<Item>& items, const std::vector<std::string>& args,
             bool blanks) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    convert_value(&items[i], "the value of " + item_place(args, i));
  }
  std::int32_t length = format.list ? kListRecordLength : kFormattedRecordLength;
  std::string storage;
  std::string where;
  std::int32_t status = write_internal(format, items, args, &storage, length, &where);
  // A list-directed line is as long as a file's; a formatted record as long as it needs.
  while (!format.list && length < kLongestFormattedRecord &&
         (status == nv::kStatusEorReported || reaches_its_end(storage, length))) {
    length *= 2;
    status = write_internal(format, items, args, &storage, length, &where);
  }
  check(status, where);
  std::vector<std::string> shown;
  const std::int32_t reached = records_reached();
  for (std::int32_t r = 0; r < reached; ++r) {
    std::string rec = storage.substr(static_cast<std::size_t>(r) * static_cast<std::size_t>(length),
                                     static_cast<std::size_t>(length));
    std::size_t end = rec.find_last_not_of(' ');
    shown.push_back(end == std::string::npos ? std::string() : rec.substr(0, end + 1));
  }
  if (blanks) {
    const std::vector<std::size_t> lengths = written_lengths(format, items);
    if (lengths.size() != shown.size()) {
      // A value holding a CR LF, say, reads as two records there.
      std::cerr << "nvfmt: where the records end is not known; trailing blanks are trimmed\n";
    }
    for (std::size_t r = 0; r < shown.size() && lengths.size() == shown.size(); ++r) {
      const std::size_t full = static_cast<std::size_t>(length);
      shown[r].resize(lengths[r] < full ? lengths[r] : full, ' ');
    }
  }
  for (const std::string& rec : shown) std::cout << rec << '\n';
  return kExitDone;
}

int do_read(const Format& format, std::vector<Item>& items, const std::vector<std::string>& args) {
  std::string where = "the end of the statement";
  if (nv_intzf(kUnitStdin, format.data(), format.size(), nullptr, 0, 0) == 0) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (get_item(&items[i]) != 0) {
        where = item_place(args, i);
        break;
      }
    }
  } else {
    where = kBeginPlace;
  }
  check(nv_indnf(), where);
  for (const Item& it : items) print_value(it);
  return kExitDone;
}

// The run-time looks for its error file in the working directory and then on the PATH (of at
// most 255 characters); the installed file sits beside this command, so this process's PATH
// starts with that directory.
void find_error_file_beside_the_command() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  std::string dir(self, static_cast<std::size_t>(n));
  dir.erase(dir.find_last_of('/') + 1);
  const char* path = std::getenv("PATH");
  std::string value = path && *path ? dir + ":" + path : dir;
  if (value.size() > 255) value = dir;
  setenv("PATH", value.c_str(), 1);
}

void start_runtime() {
  find_error_file_beside_the_command();
  nv_start_tool(kOptions);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool read = false;
  bool blanks = false;
  // Options come first; a format begins with '(' or is *, never with "--".
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--help") {
      std::cout << kUsage;
      return kExitDone;
    }
    if (args[0] == "--read") {
      read = true;
    } else if (args[0] == "--blanks") {
      blanks = true;
    } else {
      return usage("unknown option '" + args[0] + "'");
    }
    args.erase(args.begin());
  }
  if (read && blanks) return usage("--blanks is for a WRITE, not --read");
  if (args.empty()) return usage("a format is needed");
  Format format;
  std::string why;
  if (!parse_format(args[0], &format, &why)) return usage(why);
  std::vector<Item> items;
  for (std::size_t i = 1; i < args.size(); ++i) {
    Item it{};
    const std::string& a = args[i];
    if (read) {
      if (!parse_type(a, &it)) return usage("unknown type '" + a + "'");
    } else {
      std::size_t colon = a.find(':');
      if (colon == std::string::npos || !parse_type(a.substr(0, colon), &it) ||
          (it.type == Type::kChar && colon != 1)) {
        return usage("bad item '" + a + "'");
      }
      it.text = a.substr(colon + 1);
      if (!whole_value(it.type, it.text)) {
        return usage("'" + a + "' is not a value of type " + a.substr(0, colon));
      }
    }
    items.push_back(it);
  }
  args.erase(args.begin());  // the items' own arguments, for naming them
  start_runtime();
  return read ? do_read(format, items, args) : do_write(format, items, args, blanks);
}
