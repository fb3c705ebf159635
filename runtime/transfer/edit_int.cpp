// Integer, logical, binary, octal and hexadecimal editing.
#include <cstring>

#include "nv_format_codes.h"
#include "transfer/output.h"
#include "transfer/statement.h"

namespace nv {

namespace {

// Turns integer, logical and raw-bit items into right-justified text fields. The decimal paths
// copy the item out by kind, split it into sign and unsigned magnitude, and share one routine that
// lays out blanks, sign, zeros and digits. The binary, octal and hexadecimal paths read the item's
// bytes directly, a group of bits at a time, so they have no notion of sign. A finished field is
// built in a local OutField and written by field_flush; a value too wide for its field goes out as
// asterisks, except in the dump, which cuts it. Errors set the I/O status and return before a
// field is begun.
constexpr std::uint32_t kPowersOfTen[10] = {1u,      10u,      100u,      1000u,      10000u,
                                            100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
// 10^0 .. 10^19, every power below 2^64, for INTEGER(8).
constexpr std::uint64_t kWidePowersOfTen[20] = {1u,
                                                10u,
                                                100u,
                                                1000u,
                                                10000u,
                                                100000u,
                                                1000000u,
                                                10000000u,
                                                100000000u,
                                                1000000000u,
                                                10000000000u,
                                                100000000000u,
                                                1000000000000u,
                                                10000000000000u,
                                                100000000000000u,
                                                1000000000000000u,
                                                10000000000000000u,
                                                100000000000000000u,
                                                1000000000000000000u,
                                                10000000000000000000u};
constexpr char kDigitChars[] = "0123456789ABCDEF";
constexpr std::int32_t kMaxIntDigits = 10;
constexpr std::int32_t kMaxWideDigits = 20;
constexpr std::int32_t kBitsPerByte = 8;
constexpr std::int32_t kHexBits = 4;
// One character per bit, the binary case, is the longest text an item of the dump's largest size
// can need.
constexpr std::int32_t kMaxBozDigits = kMaxDumpItemSize * kBitsPerByte;

// Zero counts as one digit. The bound on n is tested before the table is read, so 4294967295 stops
// at 10 without touching an eleventh entry.
std::int32_t decimal_digits(std::uint32_t v) {
  std::int32_t n = 1;
  while (n < kMaxIntDigits && v >= kPowersOfTen[n]) ++n;
  return n;
}

std::int32_t decimal_digits(std::uint64_t v) {
  std::int32_t n = 1;
  while (n < kMaxWideDigits && v >= kWidePowersOfTen[n]) ++n;
  return n;
}

// Digit i (counted from the least significant end) of the item's bits, in groups of bits.
std::uint32_t bit_group(const std::uint8_t* bytes, std::int32_t size, std::int32_t i,
                        std::int32_t bits) {
  std::uint32_t v = 0;
  // Bits are gathered from the group's top down, with the lowest-addressed byte as least
  // significant. Bits past the item read as zero: octal digit 2 of a one-byte item covers bits 6,
  // 7 and 8, and bit 8 adds nothing.
  for (std::int32_t b = bits - 1; b >= 0; --b) {
    const std::int32_t bit = i * bits + b;
    v <<= 1;
    if (bit < size * kBitsPerByte) v |= (bytes[bit / kBitsPerByte] >> (bit % kBitsPerByte)) & 1u;
  }
  return v;
}

// The I field of a value given as its sign and magnitude; U is 32-bit for the legacy's kinds
// and 64-bit only for INTEGER(8), so their digit loops stay what they were. Inlined: the
// legacy kinds' fields cost no call more than before. kMinimal: I0, the shortest field; a
// template argument so that Iw pays nothing for it.
template <bool kMinimal, typename U>
[[gnu::always_inline]] inline void put_integer(const EditFmt& f, bool negative, U magnitude,
                                               std::int32_t min_digits) {
  if (min_digits > kMaxEditDigits) {
    nv_set_iostat(kStatusBadDigits);
    return;
  }
  // Zero is not negative, so with plus signs on it prints as +0 unless the zero-digit case below
  // drops the sign.
  char sign = negative ? '-' : (f.modes.plus_sign != 0 ? '+' : 0);
  std::int32_t digits = decimal_digits(magnitude);
  std::int32_t field;
  // With a minimum of no digits, a zero value leaves the field entirely blank, sign included.
  if (min_digits == 0 && magnitude == 0) {
    sign = 0;
    digits = 0;
    field = 0;
  } else {
    field = min_digits > digits ? min_digits : digits;
  }
  // I0: the shortest field; I0.0 of zero is one blank.
  const std::int32_t w = !kMinimal ? f.w : (field == 0 ? 1 : field + (sign != 0 ? 1 : 0));
  // For -42 with w = 5 and a minimum of 3 digits, field is 3 and the sign takes 1, so spare is 1
  // and the result is " -042". In the shortest form spare is 0, or 1 for the blank zero, so
  // asterisks arise only with a given width.
  const std::int32_t spare = w - field - (sign != 0 ? 1 : 0);
  if (spare < 0) {
    output_fill('*', w);
    return;
  }
  OutField out;
  out.length = 0;
  field_fill(&out, ' ', spare);
  if (sign != 0) field_put(&out, &sign, 1);
  field_fill(&out, '0', field - digits);
  // The digits from the last, two at a time from the pair table.
  constexpr std::int32_t kMost =
      sizeof(U) == sizeof(std::uint64_t) ? kMaxWideDigits : kMaxIntDigits;
  char text[kMost > kFieldBlock ? kMost : kFieldBlock] = {};
  U rest = magnitude;
  std::int32_t i = digits;
  // 12345 starts with i = 5: 45 lands at 3, 23 at 1, and the 1 left over is placed at 0 after the
  // loop. With digits = 0 nothing is written.
  while (i >= 2) {
    const auto pair = static_cast<std::uint32_t>(rest % 100);
    rest /= 100;
    i -= 2;
    std::memcpy(text + i, kDigitPairs + 2 * pair, 2);
  }
  if (i == 1) text[0] = static_cast<char>('0' + rest);
  field_put_block(&out, text, digits);
  field_flush(&out);
}

template <bool kMinimal>
void i_edit(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits) {
  std::int32_t v;
  if (kind == kFlagInt4) {
    std::memcpy(&v, element, sizeof v);
  } else if (kind == kFlagInt2) {
    std::int16_t h;
    std::memcpy(&h, element, sizeof h);
    v = h;
  } else if (kind == kFlagInt1) {
    std::int8_t b;
    std::memcpy(&b, element, sizeof b);
    v = b;
  } else if (kind == kFlagInt8) {
    std::int64_t l;
    std::memcpy(&l, element, sizeof l);
    // The magnitude in unsigned arithmetic: the most negative value has no signed opposite.
    const auto bits = static_cast<std::uint64_t>(l);
    put_integer<kMinimal, std::uint64_t>(f, l < 0, l < 0 ? 0u - bits : bits, min_digits);
    return;
  } else {
    nv_set_iostat(kStatusBadKind);
    return;
  }
  const auto bits = static_cast<std::uint32_t>(v);
  // The narrower kinds were sign-extended into v, so one 32-bit path serves all three. Negating in
  // unsigned arithmetic turns -2147483648 into 2147483648.
  put_integer<kMinimal, std::uint32_t>(f, v < 0, v < 0 ? 0u - bits : bits, min_digits);
}

}  // namespace

// The minimum digit count is a parameter rather than f.d because G editing passes its own.
void i_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits) {
  i_edit<false>(f, kind, element, min_digits);
}

void i0_fmt_output(const EditFmt& f, FmtFlag kind, const void* element, std::int32_t min_digits) {
  i_edit<true>(f, kind, element, min_digits);
}

// A four-byte element whose bytes are 00 01 00 00 prints F, although it is nonzero as an integer.
void l_fmt_output(const EditFmt& f, FmtFlag kind, const void* element) {
  if (kind != kFlagLog4 && kind != kFlagLog1) {
    nv_set_iostat(kStatusBadKind);
    return;
  }
  // Only the lowest-addressed byte decides, for both sizes.
  const bool truth = *static_cast<const std::uint8_t*>(element) != 0;
  OutField out;
  out.length = 0;
  field_fill(&out, ' ', f.w - 1);
  field_put(&out, truth ? "T" : "F", 1);
  field_flush(&out);
}

void boz_fmt_output(const EditFmt& f, FmtFlag kind, const void* element,
                    std::int32_t bits_per_digit) {
  std::int32_t w = f.w;
  const std::int32_t m = f.d;
  const bool minimal = f.kind == kEditB0 || f.kind == kEditO0 || f.kind == kEditZ0;
  // This comes before the item is looked at, so a minimum wider than the field gives asterisks
  // whatever the kind.
  if (!minimal && m > w) {
    output_fill('*', w);
    return;
  }
  const std::int32_t size = item_size(kind);
  // item_size reports a bad kind through the status, so size is used only after this test.
  if (nv_iostat != kStatusOk) return;
  if (size > kMaxBozItemSize) {
    nv_set_iostat(kStatusItemTooLong);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(element);
  // Rounded up so that a partial top group is kept: 8 bits in octal make (8 + 2) / 3 = 3 digits.
  const std::int32_t groups = (size * kBitsPerByte + bits_per_digit - 1) / bits_per_digit;
  char text[kMaxBozDigits];
  std::int32_t digits = 0;
  for (std::int32_t i = groups - 1; i >= 0; --i) {
    const std::uint32_t g = bit_group(bytes, size, i, bits_per_digit);
    if (digits == 0 && g == 0) continue;  // leading zeros go
    text[digits++] = kDigitChars[g];
  }
  // B0, O0, Z0: the shortest field; with .0 a zero is one blank.
  if (minimal) w = m > digits ? m : (digits == 0 ? 1 : digits);
  // A shortest-form width is at least digits, so only a given width can fail here. A zero item has
  // digits = 0 and passes; the minimum alone then decides how many zeros appear.
  if (digits > w) {
    output_fill('*', w);
    return;
  }
  const std::int32_t field = m > digits ? m : digits;
  OutField out;
  out.length = 0;
  field_fill(&out, ' ', w - field);
  field_fill(&out, '0', field - digits);
  field_put(&out, text, digits);
  field_flush(&out);
}

void z_dump_output(const EditFmt& f, FmtFlag kind, const void* element) {
  const std::int32_t size = item_size(kind);
  if (nv_iostat != kStatusOk) return;
  if (size > kMaxDumpItemSize) {
    nv_set_iostat(kStatusItemTooLong);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(element);
  const std::int32_t all = 2 * size;
  char text[2 * kMaxDumpItemSize];
  for (std::int32_t i = 0; i < all; ++i) {
    // Group 0 goes to the last place, so the highest-addressed byte prints first. Leading zeros
    // stay, two digits to a byte.
    text[all - 1 - i] = kDigitChars[bit_group(bytes, size, i, kHexBits)];
  }
  const std::int32_t w = f.w;
  OutField out;
  out.length = 0;
  // A narrow field keeps the rightmost digits: 0000002A with w = 2 prints 2A. A width of zero or
  // less adds no characters.
  if (w > all) {
    field_fill(&out, ' ', w - all);
    field_put(&out, text, all);
  } else if (w > 0) {
    field_put(&out, text + all - w, w);
  }
  field_flush(&out);
}

}  // namespace nv
