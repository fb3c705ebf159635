// Symbol names as gfortran makes them, back to the names the source gives the routines.
#include "names.h"

#include <cstring>
#include <string_view>

#include "nvrt.h"
#include "shown_name.h"

namespace {

constexpr std::string_view kMainSymbol = "MAIN__";
constexpr std::string_view kModuleMarker = "_MOD_";
constexpr std::string_view kHiddenPrefixes[] = {"_gfortran_", "_ZN8nvbridge", "main"};

}  // namespace

std::int32_t gfortran_routine_name(const char* symbol, char* shown, std::int32_t size) {
  std::string_view name(symbol);
  // Copies the optimiser makes ("foo_.constprop.0") and internal procedures ("inner.2")
  // carry a suffix after a full stop.
  std::string_view base = name.substr(0, name.find('.'));
  if (base == kMainSymbol) {
    const char* program = nv_gfortran_program_name;
    nvbridge::put_shown_name(shown, size,
                             program != nullptr && program[0] != '\0' ? program : kMainSymbol);
    return kNvRoutineMain;
  }
  for (std::string_view prefix : kHiddenPrefixes) {
    if (prefix == "main" ? base == prefix : base.substr(0, prefix.size()) == prefix) {
      return kNvRoutineHidden;
    }
  }
  // Module procedures: "__mod_MOD_name".
  if (base.size() > 2 && base.substr(0, 2) == "__") {
    std::size_t marker = base.find(kModuleMarker, 2);
    if (marker != std::string_view::npos && marker + kModuleMarker.size() < base.size()) {
      nvbridge::put_shown_name(shown, size, base.substr(marker + kModuleMarker.size()),
                               " in module ", base.substr(2, marker - 2));
      return kNvRoutineShown;
    }
  }
  // External procedures: the name and one underscore.
  if (base.size() > 1 && base.back() == '_' && base.front() != '_') {
    nvbridge::put_shown_name(shown, size, base.substr(0, base.size() - 1));
    return kNvRoutineShown;
  }
  // An internal procedure of a Fortran program unit.
  if (base.size() < name.size() && !base.empty() && base.front() != '_') {
    nvbridge::put_shown_name(shown, size, base);
    return kNvRoutineShown;
  }
  return kNvRoutineDefault;
}
