// NAMELIST READs of arbitrary records, from a file or an internal file, into a group of
// every covered type and kind, each object in guarded storage; the group is then written
// back and read again, which must succeed.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "nv_status.h"
#include "nvrt.h"
#include "open.h"
#include "targets.h"

namespace nvfuzz {
namespace {

constexpr std::int32_t kUnit = 3;
constexpr std::int32_t kRecordLength = 80;
constexpr std::int32_t kWriteRecords = 64;

struct Object {
  const char* name;
  std::int32_t type;
  std::int32_t kind;
  std::int64_t length;  // CHARACTER
  std::int32_t rank;
  nv_nml_dim_t dims[2];
};

// A scalar of each kind, a vector with lower bound 0, a 2 x 3 array, character objects.
constexpr Object kObjects[] = {
    {"i1", kNvNmlInteger, 1, 0, 0, {}},
    {"i2", kNvNmlInteger, 2, 0, 0, {}},
    {"n", kNvNmlInteger, 4, 0, 0, {}},
    {"r", kNvNmlReal, 4, 0, 0, {}},
    {"x", kNvNmlReal, 8, 0, 0, {}},
    {"z", kNvNmlComplex, 4, 0, 0, {}},
    {"zz", kNvNmlComplex, 8, 0, 0, {}},
    {"l1", kNvNmlLogical, 1, 0, 0, {}},
    {"l2", kNvNmlLogical, 2, 0, 0, {}},
    {"l", kNvNmlLogical, 4, 0, 0, {}},
    {"s", kNvNmlCharacter, 1, 5, 0, {}},
    {"a", kNvNmlReal, 8, 0, 1, {{0, 4, 8}, {}}},
    {"m", kNvNmlInteger, 4, 0, 2, {{1, 2, 4}, {-1, 3, 8}}},
    {"c", kNvNmlCharacter, 1, 3, 1, {{1, 3, 3}, {}}},
};
constexpr std::size_t kObjectCount = sizeof kObjects / sizeof kObjects[0];

std::size_t bytes_of(const Object& o) {
  std::int64_t element = o.type == kNvNmlCharacter ? o.length
                         : o.type == kNvNmlComplex ? 2 * o.kind
                                                   : o.kind;
  for (std::int32_t d = 0; d < o.rank; ++d) element *= o.dims[d].extent;
  return static_cast<std::size_t>(element);
}

struct Storage {
  std::vector<Guarded> areas;
  std::vector<nv_nml_object_t> objects;
  nv_nml_group_t group;
};

void build(Storage* s) {
  s->areas.reserve(kObjectCount);
  for (const Object& o : kObjects) {
    s->areas.emplace_back(bytes_of(o), 0);
    nv_nml_object_t d{};
    d.name = o.name;
    d.name_len = static_cast<std::int32_t>(std::strlen(o.name));
    d.type = o.type;
    d.kind = o.kind;
    d.length = o.length;
    d.data = s->areas.back().data();
    d.rank = o.rank;
    for (std::int32_t k = 0; k < o.rank; ++k) d.dims[k] = o.dims[k];
    s->objects.push_back(d);
  }
  s->group = {"g", 1, static_cast<std::int32_t>(kObjectCount), s->objects.data()};
}

// An overflow read as an infinity is written as asterisks, which read as no number: such
// values are set to 0 before the group is written back.
void clear_infinities(Storage* s) {
  for (std::size_t i = 0; i < kObjectCount; ++i) {
    const Object& o = kObjects[i];
    if (o.type != kNvNmlReal && o.type != kNvNmlComplex) continue;
    std::uint8_t* p = s->areas[i].data();
    const std::size_t n = bytes_of(o) / static_cast<std::size_t>(o.kind);
    for (std::size_t k = 0; k < n; ++k, p += o.kind) {
      if (o.kind == 4) {
        float v;
        std::memcpy(&v, p, sizeof v);
        if (!std::isfinite(v)) std::memset(p, 0, sizeof v);
      } else {
        double v;
        std::memcpy(&v, p, sizeof v);
        if (!std::isfinite(v)) std::memset(p, 0, sizeof v);
      }
    }
  }
}

void check_guards(const Storage& s) {
  for (const Guarded& g : s.areas) require(g.guards_intact(), "an object's guard bytes");
}

std::int32_t open_old(const std::string& path) {
  return nvtest::open_with({.unit = kUnit, .file = path, .status = "OLD"});
}

}  // namespace

void namelist_input(const std::uint8_t* data, std::size_t size) {
  init();
  Input in(data, size);
  const bool internal = (in.byte() & 1) != 0;
  std::string bytes = in.rest();
  Storage s;
  build(&s);
  if (internal) {
    // Records of kRecordLength characters; the last one blank-padded.
    const std::size_t records = bytes.size() / kRecordLength + 1;
    bytes.resize(records * kRecordLength, ' ');
    std::int32_t count = static_cast<std::int32_t>(records);
    std::int32_t begin = nv_dcode(0, nullptr, 0, &count, bytes.data(), kRecordLength);
    require_status(begin, "internal READ begin");
    if (begin == 0) require_status(nv_nml_read(&s.group), "internal NAMELIST READ");
    require_status(nv_indnf(), "internal READ end");
  } else {
    const std::string path = scratch_file("in.nml");
    write_bytes(path, bytes);
    require(open_old(path) == 0, "OPEN of the input file");
    // Two statements: the second starts where the first left the file.
    for (int i = 0; i < 2; ++i) {
      std::int32_t begin = nv_intzf(kUnit, nullptr, 0, nullptr, 0, 0);
      require_status(begin, "READ begin");
      if (begin == 0) require_status(nv_nml_read(&s.group), "NAMELIST READ");
      require_status(nv_indnf(), "READ end");
    }
  }
  check_guards(s);
  clear_infinities(&s);
  // Whatever was read, the group written out reads back in.
  std::vector<char> records(kWriteRecords * kRecordLength);
  std::int32_t count = kWriteRecords;
  require(nv_ncode(0, nullptr, 0, &count, records.data(), kRecordLength) == 0, "WRITE begin");
  const std::int32_t written = nv_nml_write(&s.group);
  const std::int32_t ended = nv_otdnf();
  require(written == 0 && ended == 0, "NAMELIST WRITE of what was read", ended);
  require(nv_dcode(0, nullptr, 0, &count, records.data(), kRecordLength) == 0, "READ back begin");
  nv_nml_read(&s.group);
  require(nv_indnf() == 0, "NAMELIST READ of what was written");
  check_guards(s);
  end_input();
}

}  // namespace nvfuzz
