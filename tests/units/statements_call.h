// Test helpers for the positioning statements and INQUIRE: one formatted record written or
// read with (A), and INQUIRE with every specifier asked into strings and numbers.
#ifndef NV_TESTS_UNITS_STATEMENTS_CALL_H
#define NV_TESTS_UNITS_STATEMENTS_CALL_H

#include <cstdint>
#include <cstring>
#include <string>

#include "encoder.h"
#include "open_call.h"

namespace nvtest {

inline const std::string& a_format() {
  static const std::string bytes = nvfmt::encode("(A)").bytes;
  return bytes;
}

inline const std::uint8_t* fmt_data() {
  return reinterpret_cast<const std::uint8_t*>(a_format().data());
}

inline std::int32_t fmt_size() {
  return static_cast<std::int32_t>(a_format().size());
}

// WRITE(unit, '(A)') text
inline std::int32_t write_record(std::int32_t unit, const std::string& text) {
  std::int32_t status = nv_ontzf(unit, fmt_data(), fmt_size(), nullptr, 0, 0);
  if (status == 0) status = nv_otchr(text.data(), static_cast<std::int32_t>(text.size()), 1);
  std::int32_t end = nv_otdnf();
  return status != 0 ? status : end;
}

constexpr std::int32_t kRecordRoom = 100;

// READ(unit, '(A)') into a CHARACTER*100, returned without its padding blanks.
inline std::int32_t read_record(std::int32_t unit, std::string* text,
                                const char* advance = nullptr) {
  char room[kRecordRoom];
  std::int32_t status =
      advance == nullptr
          ? nv_intzf(unit, fmt_data(), fmt_size(), nullptr, 0, 0)
          : nv_intzfa(unit, 0, advance,
                      static_cast<std::int32_t>(std::char_traits<char>::length(advance)),
                      fmt_data(), fmt_size(), nullptr, 0, 0);
  std::int32_t length = kRecordRoom;
  if (status == 0) status = nv_inchr(room, length, 1);
  std::int32_t end = nv_indnf();
  if (status == 0) status = end;
  std::string got(room, kRecordRoom);
  got.erase(got.find_last_not_of(' ') + 1);
  if (text != nullptr) *text = status == 0 ? got : "";
  return status;
}

// Every INQUIRE result, read back from the areas the statement filled.
struct Inquired {
  std::int32_t status = 0;
  std::int32_t exist = -7;
  std::int32_t opened = -7;
  std::int32_t number = -7;
  std::int32_t named = -7;
  std::int32_t recl = -7;
  std::int32_t nextrec = -7;  // -7: left as it was
  std::string name, access, sequential, direct, form, formatted, unformatted, blank, position,
      action, read, write, readwrite, delim, pad;
};

constexpr std::int32_t kTextRoom = 12;
constexpr std::int32_t kNameRoom = 40;

template <class Call>
Inquired inquire_with(Call call) {
  Inquired q;
  struct Area {
    char text[kNameRoom];
  };
  Area areas[15];
  for (Area& a : areas) std::memset(a.text, '?', sizeof a.text);
  nv_inquire_t r{};
  r.exist = &q.exist;
  r.opened = &q.opened;
  r.number = &q.number;
  r.named = &q.named;
  r.recl = &q.recl;
  r.nextrec = &q.nextrec;
  std::string* outs[15] = {&q.name,      &q.access,      &q.sequential, &q.direct,   &q.form,
                           &q.formatted, &q.unformatted, &q.blank,      &q.position, &q.action,
                           &q.read,      &q.write,       &q.readwrite,  &q.delim,    &q.pad};
  char** fields[15] = {&r.name,      &r.access,      &r.sequential, &r.direct,   &r.form,
                       &r.formatted, &r.unformatted, &r.blank,      &r.position, &r.action,
                       &r.read,      &r.write,       &r.readwrite,  &r.delim,    &r.pad};
  std::int32_t* lengths[15] = {
      &r.name_len,      &r.access_len,      &r.sequential_len, &r.direct_len,   &r.form_len,
      &r.formatted_len, &r.unformatted_len, &r.blank_len,      &r.position_len, &r.action_len,
      &r.read_len,      &r.write_len,       &r.readwrite_len,  &r.delim_len,    &r.pad_len};
  for (int i = 0; i < 15; ++i) {
    *fields[i] = areas[i].text;
    *lengths[i] = i == 0 ? kNameRoom : kTextRoom;
  }
  q.status = call(&r);
  for (int i = 0; i < 15; ++i) {
    std::string got(areas[i].text, static_cast<std::size_t>(*lengths[i]));
    // Blank padding is part of the answer: a text must fill its area.
    std::size_t end = got.find_last_not_of(' ');
    std::string padding = got.substr(end == std::string::npos ? 0 : end + 1);
    if (q.status == 0) {
      EXPECT_EQ(std::string::npos, got.find('?')) << "area " << i << " not filled: " << got;
    }
    *outs[i] = got.substr(0, got.size() - padding.size());
  }
  return q;
}

inline Inquired inquire_unit(std::int32_t unit) {
  return inquire_with([&](const nv_inquire_t* r) { return nv_inquire_unit(unit, r); });
}

inline Inquired inquire_file(const std::string& name) {
  return inquire_with([&](const nv_inquire_t* r) {
    return nv_inquire_file(name.data(), static_cast<std::int32_t>(name.size()), r);
  });
}

}  // namespace nvtest

#endif
