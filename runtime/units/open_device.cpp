// Device names in FILE=: "CON", "PRN", "LPT1" and the others select carriage control and
// refuse unformatted and direct connections.
#include <cstring>
#include <string_view>

#include "units/units.h"

namespace nv {
namespace {

// In the order they are compared.
constexpr std::string_view kDeviceNames[] = {"CON",  "PRN",  "COM1", "COM2",
                                             "LPT2", "LPT1", "LPT3", "AUX"};

// The name after a drive prefix, and its length without a trailing colon.
struct NameRest {
  char* text;
  std::int32_t length;
  bool colon;
};

NameRest name_rest(char* name, std::int32_t length) {
  if (length >= 2 && name[1] == ':') {
    name += 2;
    length -= 2;
  }
  bool colon = length > 0 && name[length - 1] == ':';
  if (colon) --length;
  return {name, length, colon};
}

NameRest name_rest(Fcb* f) {
  char* name = fcb_name(f);
  return name_rest(name, static_cast<std::int32_t>(std::strlen(name)));
}

bool is_device(const NameRest& rest) {
  if (rest.length != 3 && rest.length != 4) return false;
  for (std::string_view d : kDeviceNames) {
    if (nv_is_keyword(d, rest.text, rest.length)) {
      return true;
    }
  }
  return false;
}

void refuse_device_kind(const Fcb* f) {
  if (f->transparent_flag != 0) return;
  if (f->unformatted_flag != 0) nv_set_iostat(kStatusUnformattedMisuse);
  if (f->direct_flag != 0) nv_set_iostat(kStatusNotOnThisUnit);
}

}  // namespace

void nvcheck_device_names() {
  Fcb* f = nv_curfcb;
  if (f == nullptr) return;
  NameRest rest = name_rest(f);
  // Only a device's colon is syntax: "notes:" is a file of its own, not "notes".
  if (!is_device(rest)) return;
  // The colon goes; name_length keeps counting it.
  if (rest.colon) rest.text[rest.length] = '\0';
  f->cc_flag = 1;
  refuse_device_kind(f);
}

bool nv_device_word(const char* name, std::int32_t length, std::string_view* word) {
  NameRest rest = name_rest(const_cast<char*>(name), length);
  if (!is_device(rest)) return false;
  *word = std::string_view(rest.text, static_cast<std::size_t>(rest.length));
  return true;
}

void nv_check_device_conflict() {
  Fcb* f = nv_curfcb;
  if (f == nullptr || nv_iostat != 0) return;
  if (is_device(name_rest(f))) refuse_device_kind(f);
}

}  // namespace nv
