// The output item routines: one call per I/O-list item, one edit per element.
#include <cstdint>

#include "nv_format_codes.h"
#include "transfer/interpreter.h"
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// What a list-directed statement puts in the edit record for an item type.
struct ListForm {
  std::uint8_t kind;
  // Field width in columns; for a complex item it is the width of one part, not of the pair.
  std::int16_t w;
  // Minimum digit count for the integer forms, digit count for the real ones; load_list_form does
  // not copy it for logicals.
  std::int16_t d;
  char letter;  // 0: the type has no exponent
  std::int16_t e;
};

constexpr ListForm kFormInt1{kEditI, kListWidthInt1, kListMinDigits, 0, 0};
constexpr ListForm kFormInt2{kEditI, kListWidthInt2, kListMinDigits, 0, 0};
constexpr ListForm kFormInt4{kEditI, kListWidthInt4, kListMinDigits, 0, 0};
constexpr ListForm kFormInt8{kEditI, kListWidthInt8, kListMinDigits, 0, 0};
constexpr ListForm kFormReal4{kEditG, kListWidthReal4, kListDigitsReal4, kListLetterReal4,
                              kListExpDigitsReal4};
constexpr ListForm kFormReal8{kEditG, kListWidthReal8, kListDigitsReal8, kListLetterReal8,
                              kListExpDigitsReal8};
constexpr ListForm kFormLogical{kEditL, kListWidthLogical, 0, 0, 0};

// Read from the statement's flags on every call, so one item routine serves both list-directed and
// format-driven statements.
bool list_directed() {
  return nv_fmtflag[kFlagListDirected] != 0;
}

// Writes only the fields the form uses: a logical leaves d as it was, and a form with letter 0
// leaves exp_letter and e as they were.
void load_list_form(const ListForm& form) {
  nv_output_fmt.kind = form.kind;
  nv_output_fmt.w = form.w;
  if (form.kind != kEditL) nv_output_fmt.d = form.d;
  if (form.letter != 0) {
    nv_output_fmt.exp_letter = form.letter;
    nv_output_fmt.e = form.e;
  }
}

// Runs the elements of a non-complex item; the item flags are already cleared.
std::int32_t put_elements(const void* p, std::int32_t count, std::int32_t size,
                          const ListForm& form, FmtFlag flag) {
  // One load serves all elements, since the list-directed branch of the loop does not ask the
  // interpreter for a new edit record.
  if (list_directed()) load_list_form(form);
  nv_fmtflag[flag] = 1;
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  // A count of zero or less writes nothing, and a failing element stops the rest; either way the
  // current status is returned.
  for (std::int32_t i = 0; i < count && nv_iostat == kStatusOk; ++i) {
    if (list_directed()) {
      // Starts a new record first if the field would cross the margin. At record_pos 70 with a
      // line_width of 79 and no carriage control, a width of 12 ends at 82, so the field moves to
      // the next line.
      margin_check(form.w);
    } else {
      fmt_list_process(&nv_output_fmt);
    }
    // The index is widened before multiplying: element 300000000 of size 8 lies at byte
    // 2400000000, past the 32-bit range.
    edit_output(nv_curfcb, nv_output_fmt, flag, bytes + static_cast<std::int64_t>(i) * size);
  }
  return nv_iostat;
}

std::int32_t put_numeric(const void* p, std::int32_t count, std::int32_t size, const ListForm& form,
                         FmtFlag flag) {
  // Has to come before put_elements, which sets the type flag and expects the item flags to be
  // cleared already.
  ntznumf();
  return put_elements(p, count, size, form, flag);
}

// A complex element is two real parts; list-directed it reads " (re,im)" with the parts'
// blank fills dropped.
std::int32_t put_complex(const void* p, std::int32_t count, std::int32_t part_size,
                         const ListForm& form, FmtFlag part_flag) {
  ntznumf();
  if (list_directed()) load_list_form(form);
  nv_fmtflag[kFlagComplex] = 1;
  // Both parts are edited as plain reals of this type, with the complex flag standing beside it.
  nv_fmtflag[part_flag] = 1;
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  for (std::int32_t i = 0; i < count && nv_iostat == kStatusOk; ++i) {
    // With 4-byte parts, element 3 has its real part at byte 24 and its imaginary part at byte 28.
    const std::uint8_t* re = bytes + static_cast<std::int64_t>(i) * 2 * part_size;
    const std::uint8_t* im = re + part_size;
    if (list_directed()) {
      // Room for the whole value is checked once, so the pair is not split between its parts: 2 *
      // 15 + 5 = 35 columns for 4-byte parts, 55 for 8-byte ones.
      margin_check(2 * form.w + kComplexExtra);
      nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>(" ("), 2);
      nv_fmtflag[kFlagComplexList] = 1;
      edit_output(nv_curfcb, nv_output_fmt, part_flag, re);
      nv_put_fmt_byte(',');
      edit_output(nv_curfcb, nv_output_fmt, part_flag, im);
      nv_put_fmt_byte(')');
    } else {
      // Each part takes its own step through the format, so two complex elements take four.
      fmt_list_process(&nv_output_fmt);
      edit_output(nv_curfcb, nv_output_fmt, part_flag, re);
      fmt_list_process(&nv_output_fmt);
      edit_output(nv_curfcb, nv_output_fmt, part_flag, im);
    }
  }
  // Reached after an error too; left set, the flag would make output_fill and field_fill drop the
  // blanks of later items.
  nv_fmtflag[kFlagComplexList] = 0;
  return nv_iostat;
}

}  // namespace

}  // namespace nv

extern "C" {

std::int32_t nv_otint1(const std::int8_t* p, std::int32_t count) {
  return nv::put_numeric(p, count, 1, nv::kFormInt1, nv::kFlagInt1);
}

std::int32_t nv_otint2(const std::int16_t* p, std::int32_t count) {
  return nv::put_numeric(p, count, 2, nv::kFormInt2, nv::kFlagInt2);
}

std::int32_t nv_otint4(const std::int32_t* p, std::int32_t count) {
  return nv::put_numeric(p, count, 4, nv::kFormInt4, nv::kFlagInt4);
}

std::int32_t nv_otint8(const std::int64_t* p, std::int32_t count) {
  return nv::put_numeric(p, count, 8, nv::kFormInt8, nv::kFlagInt8);
}

std::int32_t nv_otrel4(const float* p, std::int32_t count) {
  return nv::put_numeric(p, count, 4, nv::kFormReal4, nv::kFlagReal4);
}

std::int32_t nv_otrel8(const double* p, std::int32_t count) {
  return nv::put_numeric(p, count, 8, nv::kFormReal8, nv::kFlagReal8);
}

// The count is of complex elements, so a count of 2 reads four floats.
std::int32_t nv_otcmx8(const float* p, std::int32_t count) {
  return nv::put_complex(p, count, 4, nv::kFormReal4, nv::kFlagReal4);
}

std::int32_t nv_otcmx16(const double* p, std::int32_t count) {
  return nv::put_complex(p, count, 8, nv::kFormReal8, nv::kFlagReal8);
}

std::int32_t nv_otlog1(const std::uint8_t* p, std::int32_t count) {
  nv::clenflag();
  return nv::put_elements(p, count, 1, nv::kFormLogical, nv::kFlagLog1);
}

std::int32_t nv_otlog4(const std::int32_t* p, std::int32_t count) {
  nv::clenflag();
  return nv::put_elements(p, count, 4, nv::kFormLogical, nv::kFlagLog4);
}

std::int32_t nv_otchr(const char* p, std::int32_t length, std::int32_t count) {
  nv::clenflag();
  if (nv::list_directed()) {
    nv::nv_output_fmt.kind = nv::kEditA;
    // The width is 16-bit; a longer item keeps its whole length through a width of 0.
    nv::nv_output_fmt.w = length <= INT16_MAX ? static_cast<std::int16_t>(length) : 0;
  }
  nv::nv_fmtflag[nv::kFlagChar] = 1;
  for (std::int32_t i = 0; i < count && nv::nv_iostat == nv::kStatusOk; ++i) {
    if (nv::list_directed()) {
      nv::margin_check(length);
    } else {
      nv::fmt_list_process(&nv::nv_output_fmt);
    }
    // Elements lie end to end, length bytes apart, with no terminator between them.
    nv::edit_output(nv::nv_curfcb, nv::nv_output_fmt, nv::kFlagChar,
                    p + static_cast<std::int64_t>(i) * length, length);
  }
  return nv::nv_iostat;
}

}  // extern "C"
