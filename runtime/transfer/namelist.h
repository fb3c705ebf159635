// Namelist input and output inside the transfer folder: a group's objects as shapes of
// elements, the element walk shared by both directions, and the marks of the text form.
#ifndef NV_TRANSFER_NAMELIST_H
#define NV_TRANSFER_NAMELIST_H

#include <cstdint>

#include "nvrt.h"
#include "transfer/transfer_private.h"

namespace nv {

constexpr std::uint8_t kNmlGroupMark = '&';
constexpr std::uint8_t kNmlGroupMarkOld = '$';  // $GROUP ... $END, an older spelling
constexpr std::uint8_t kNmlEndMark = '/';
constexpr std::uint8_t kNmlComment = '!';
constexpr std::uint8_t kNmlEquals = '=';
constexpr std::uint8_t kNmlOpen = '(';
constexpr std::uint8_t kNmlClose = ')';
constexpr std::uint8_t kNmlRange = ':';
constexpr std::uint8_t kNmlComma = ',';
constexpr std::uint8_t kNmlDelimiter = '\'';  // character values when the unit sets no DELIM=
// Names are at most 63 characters; one more tells a longer name from every object's.
constexpr std::int32_t kNmlNameRoom = 64;
constexpr char kNmlEndWord[] = "END";  // &END closes a group like "/"

// An object's elements: a scalar is rank 0, a run of count elements rank 1.
struct NmlShape {
  std::int32_t rank;
  std::int64_t lower[kNvNmlMaxRank];
  std::int64_t extent[kNvNmlMaxRank];
  std::int64_t stride[kNvNmlMaxRank];  // bytes
};
// The elements a statement reaches: per dimension the first subscript, how many and the step.
struct NmlSection {
  std::int32_t rank;
  std::int64_t first[kNvNmlMaxRank];
  std::int64_t count[kNvNmlMaxRank];
  std::int64_t step[kNvNmlMaxRank];
};

// Bytes of one element; 0 for a type and kind no item routine takes (status 105 set).
std::int64_t nml_element_size(const nv_nml_object_t& object);
void nml_shape(const nv_nml_object_t& object, NmlShape* shape);
// Every element of the shape, in array element order.
void nml_whole(const NmlShape& shape, NmlSection* section);
// Calls visit(address) for each element of the section in array element order while the
// status is 0.
template <typename Visit>
void nml_each_element(const NmlShape& shape, const NmlSection& section, char* data, Visit visit) {
  for (std::int32_t d = 0; d < section.rank; ++d) {
    if (section.count[d] <= 0) return;
  }
  std::int64_t index[kNvNmlMaxRank] = {};
  for (;;) {
    char* p = data;
    for (std::int32_t d = 0; d < section.rank; ++d) {
      p += (section.first[d] + index[d] * section.step[d] - shape.lower[d]) * shape.stride[d];
    }
    visit(p);
    if (nv_iostat != 0) return;
    std::int32_t d = 0;
    while (d < section.rank && ++index[d] == section.count[d]) index[d++] = 0;
    if (d >= section.rank) return;
  }
}

inline bool nml_name_start(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// "%" joins a derived-type object's name to its component's: "pt%x".
inline bool nml_name_char(std::uint8_t c) {
  return nml_name_start(c) || is_digit(c) || c == '_' || c == '%';
}
// Whether the name (length n, as written) is the object's or group's name (length m).
bool nml_same_name(const char* written, std::int32_t n, const char* name, std::int32_t m);

// ---- Input ---------------------------------------------------------------------------------
// The rest of the record skipped; the look-ahead is the next record's first character.
void nml_next_record();
// Blanks and tabs inside the record.
void nml_skip_blanks();
// Whether the word at the look-ahead is a name (an "=" or "(" follows it in the record), from
// the bytes the unit holds in memory; kUnknown where they end first.
enum class NmlPeek : std::uint8_t { kNo, kYes, kUnknown };
NmlPeek nml_looks_like_name();
// After an object's name: its subscripts and substring, "=" and its values.
void nml_read_object(const nv_nml_object_t& object);

}  // namespace nv

#endif
