// Symbol names as flang makes them, back to the names the source gives the routines: "_QQmain"
// for the main program, "_QMmodPproc" for a module procedure, "_QFhostPinner" for an internal
// one ("_QFPinner" inside the main program), "name_" for an external procedure.
#include "names.h"

#include <cstring>
#include <string_view>

#include "nvrt.h"
#include "shown_name.h"

namespace {

constexpr std::string_view kMainSymbol = "_QQmain";
constexpr std::string_view kModulePrefix = "_QM";
constexpr std::string_view kHostPrefix = "_QF";
constexpr std::string_view kProcedureMarker = "P";
constexpr std::string_view kHiddenPrefixes[] = {"_Fortran", "_ZN8nvbridge", "_QQ", "nv_flang_",
                                                "__wrap__Fortran"};

// "_QMtablesPfill": module "tables", procedure "fill" (lower-case names hold no capitals). The
// scope may be empty where empty_scope allows: "_QFPinner", internal to the main program.
bool split_at_procedure(std::string_view rest, std::string_view* scope, std::string_view* name,
                        bool empty_scope = false) {
  std::size_t marker = rest.find(kProcedureMarker);
  if (marker == std::string_view::npos || (marker == 0 && !empty_scope) ||
      marker + 1 >= rest.size()) {
    return false;
  }
  *scope = rest.substr(0, marker);
  *name = rest.substr(marker + 1);
  return true;
}

}  // namespace

std::int32_t flang_routine_name(const char* symbol, char* shown, std::int32_t size) {
  std::string_view name(symbol);
  std::string_view base = name.substr(0, name.find('.'));
  if (base == kMainSymbol) {
    const char* program = nv_flang_program_name;
    nvbridge::put_shown_name(shown, size,
                             program != nullptr && program[0] != '\0' ? program : kMainSymbol);
    return kNvRoutineMain;
  }
  if (base == "main") return kNvRoutineHidden;
  for (std::string_view prefix : kHiddenPrefixes) {
    if (base.substr(0, prefix.size()) == prefix) return kNvRoutineHidden;
  }
  std::string_view scope;
  std::string_view procedure;
  if (base.substr(0, kModulePrefix.size()) == kModulePrefix &&
      split_at_procedure(base.substr(kModulePrefix.size()), &scope, &procedure)) {
    nvbridge::put_shown_name(shown, size, procedure, " in module ", scope);
    return kNvRoutineShown;
  }
  if (base.substr(0, kHostPrefix.size()) == kHostPrefix &&
      split_at_procedure(base.substr(kHostPrefix.size()), &scope, &procedure, true)) {
    nvbridge::put_shown_name(shown, size, procedure);
    return kNvRoutineShown;
  }
  // External procedures: the name and one underscore.
  if (base.size() > 1 && base.back() == '_' && base.front() != '_') {
    nvbridge::put_shown_name(shown, size, base.substr(0, base.size() - 1));
    return kNvRoutineShown;
  }
  return kNvRoutineDefault;
}
