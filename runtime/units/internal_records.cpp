// How far the last statement on an internal file went, for tools that show its records.
#include "units/units.h"

extern "C" std::int32_t nv_internal_records(void) {
  const nv::Fcb* f = nv::fcb_of_unit(nv::kUnitInternal);
  return f == nullptr ? 0 : f->record_number;
}
