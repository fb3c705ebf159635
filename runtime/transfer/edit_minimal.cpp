// The shortest-field forms of real editing (F0.d, G0, G0.d): an infinity or NaN is written as
// its name, every finite value by the F or G editing with a width of its own.
#include <cmath>
#include <cstring>

#include "nv_format_codes.h"
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// The value of a real item; false (status set) for any other type.
bool real_value(FmtFlag kind, const void* element, double* value) {
  if (kind == kFlagReal4) {
    float f;
    std::memcpy(&f, element, sizeof f);
    *value = f;
    return true;
  }
  if (kind == kFlagReal8) {
    std::memcpy(value, element, sizeof *value);
    return true;
  }
  nv_set_iostat(kStatusBadKind);
  return false;
}

// "Inf", "-Inf" (with SP "+Inf") or "NaN", as gfortran writes them; false for a finite value.
bool put_special(const EditFmt& f, double value) {
  if (std::isfinite(value)) return false;
  OutField out;
  out.length = 0;
  if (std::isnan(value)) {
    field_put(&out, "NaN", 3);
  } else {
    if (std::signbit(value)) {
      field_put(&out, "-", 1);
    } else if (f.modes.plus_sign != 0) {
      field_put(&out, "+", 1);
    }
    field_put(&out, "Inf", 3);
  }
  field_flush(&out);
  return true;
}

}  // namespace

void f0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  double value;
  if (!real_value(kind, element, &value) || put_special(f, value)) return;
  f_minimal_output(f, kind, element);
}

void g0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  double value;
  if (!real_value(kind, element, &value) || put_special(f, value)) return;
  EditFmt minimal = f;
  // G0 gives every digit the type holds.
  if (f.kind == kEditG0) minimal.d = kind == kFlagReal4 ? kDigitCapReal4 : kDigitCapReal8;
  g_minimal_output(minimal, kind, element);
}

}  // namespace nv
