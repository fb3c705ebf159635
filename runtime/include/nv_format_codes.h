// The encoded format's codes: one byte each, kEdit... for data descriptors and kCode... for
// the rest, with the repeat bit above them. The format encoder writes them, the run-time's
// format reader reads them. Every code is one row of the catalogue below, which generates the
// enum, the interpreter's table and the encoder's lookup.
#ifndef NV_FORMAT_CODES_H
#define NV_FORMAT_CODES_H

#include <cstdint>

namespace nv {

// The operand bytes after a code (and its repeat count).
enum class Operands : std::uint8_t {
  kNone,
  kWord,         // two bytes, most significant first (A's w, T's column)
  kReal,         // w, d, the exponent letter (0: none), then e only after a letter
  kWidthDigits,  // w, then d or m, which may not exceed w
  kWidth,        // w
  kMinDigits,    // a width of 0 (the shortest field): d or m only
  kSignedByte,   // k of kP, the move of X, TL and TR
  kText,         // a count n, then n characters
};

// How the encoder reads a descriptor's operands from the format text; kOwn: its own grammar
// (literals, groups, kP, T and X moves), not found by its letters.
enum class Written : std::uint8_t {
  kOwn,
  kBare,           // no operands: a data code takes a repeat count, a control code none
  kRealExponent,   // w.d, then an optional Ee
  kReal,           // w.d
  kMinimum,        // w, then an optional .m (1 when absent)
  kWidth,          // w
  kOptionalWidth,  // an optional w (0: the item's own length), up to 65535
  kColumn,         // n, up to 65535, no repeat count
  kMove,           // the column count is the repeat count (nX); alone, one column
};

// X(name, number, letters, operands, written): one row per code. The data descriptors stop the
// format interpreter and reach the editing; the control codes act inside it. letters: what the
// encoder looks for ("" for a code it writes by its own grammar).
#define NV_DATA_EDIT_CODES(X)                                      \
  X(kEditA, 1, "A", kWord, kOptionalWidth)                         \
  X(kEditD, 2, "D", kReal, kReal)                                  \
  X(kEditE, 3, "E", kReal, kRealExponent)                          \
  X(kEditF, 4, "F", kWidthDigits, kReal)                           \
  X(kEditG, 5, "G", kReal, kRealExponent)                          \
  X(kEditZDump, 6, "", kWidth, kOwn) /* Z without a digit count */ \
  X(kEditI, 7, "I", kWidthDigits, kMinimum)                        \
  X(kEditL, 8, "L", kWidth, kWidth)                                \
  X(kEditO, 9, "O", kWidthDigits, kMinimum)                        \
  X(kEditQ, 25, "Q", kNone, kBare)                                 \
  X(kEditZ, 28, "Z", kWidthDigits, kMinimum)                       \
  X(kEditB, 29, "B", kWidthDigits, kMinimum)                       \
  X(kEditEN, 30, "EN", kReal, kRealExponent)                       \
  X(kEditES, 31, "ES", kReal, kRealExponent)                       \
  X(kEditI0, 32, "", kMinDigits, kOwn)  /* I0.m */                 \
  X(kEditB0, 33, "", kMinDigits, kOwn)  /* B0.m */                 \
  X(kEditO0, 34, "", kMinDigits, kOwn)  /* O0.m */                 \
  X(kEditZ0, 35, "", kMinDigits, kOwn)  /* Z0.m */                 \
  X(kEditF0, 36, "", kMinDigits, kOwn)  /* F0.d */                 \
  X(kEditG0, 37, "", kNone, kOwn)       /* G0 */                   \
  X(kEditG0D, 38, "", kMinDigits, kOwn) /* G0.d */

#define NV_CONTROL_EDIT_CODES(X)               \
  X(kEditNone, 0, "", kNone, kOwn)             \
  X(kCodeScale, 10, "", kSignedByte, kOwn)     \
  X(kCodeTab, 11, "T", kWord, kColumn)         \
  X(kCodeLiteral, 12, "", kText, kOwn)         \
  X(kCodeSlash, 13, "", kNone, kOwn)           \
  X(kCodeColon, 14, "", kNone, kOwn)           \
  X(kCodeOpen, 15, "", kNone, kOwn)            \
  X(kCodeClose, 16, "", kNone, kOwn)           \
  X(kCodeSkip, 17, "X", kSignedByte, kMove)    \
  X(kCodeBZ, 20, "BZ", kNone, kBare)           \
  X(kCodeBN, 21, "BN", kNone, kBare)           \
  X(kCodeSP, 22, "SP", kNone, kBare)           \
  X(kCodeSS, 23, "SS", kNone, kBare)           \
  X(kCodeContinue, 26, "$", kNone, kBare)      \
  X(kCodeContinuePlus, 27, "\\", kNone, kBare) \
  X(kCodeOpenUnlimited, 39, "", kNone, kOwn) /* *( */

#define NV_EDIT_CODE_CATALOGUE(X) NV_DATA_EDIT_CODES(X) NV_CONTROL_EDIT_CODES(X)

// A case label for each row it is given: switches over the codes list one family by hand and
// generate the other, so that a new code fails to compile (-Werror=switch) where it is not
// handled, and needs no edit where its family is handled alike.
#define NV_EDIT_CODE_CASE(name, number, letters, operands, written) case name:

#define NV_EDIT_CODE_ENUMERATOR(name, number, letters, operands, written) name = number,
enum EditKind : std::uint8_t { NV_EDIT_CODE_CATALOGUE(NV_EDIT_CODE_ENUMERATOR) };
#undef NV_EDIT_CODE_ENUMERATOR

constexpr std::uint8_t kCodeRepeatBit = 0x80;
constexpr std::uint8_t kCodeMask = 0x7F;
constexpr int kCodeCount = kCodeMask + 1;

struct EditCodeInfo {
  bool defined;  // a row of the catalogue; every other number is a bad code
  bool data;
  Operands operands;
  Written written;
  const char* letters;
};

namespace format_codes_detail {

struct CodeTable {
  EditCodeInfo rows[kCodeCount];
  bool numbers_unique;
};

constexpr CodeTable make_code_table() {
  CodeTable t{};
  t.numbers_unique = true;
  for (EditCodeInfo& row : t.rows)
    row = EditCodeInfo{false, false, Operands::kNone, Written::kOwn, ""};
#define NV_EDIT_CODE_ROW(is_data, name, number, letters, operands, written) \
  static_assert(number < kCodeCount, "a code is 7 bits");                   \
  if (t.rows[number].defined) t.numbers_unique = false;                     \
  t.rows[number] = EditCodeInfo{true, is_data, Operands::operands, Written::written, letters};
#define NV_DATA_ROW(...) NV_EDIT_CODE_ROW(true, __VA_ARGS__)
#define NV_CONTROL_ROW(...) NV_EDIT_CODE_ROW(false, __VA_ARGS__)
  NV_DATA_EDIT_CODES(NV_DATA_ROW)
  NV_CONTROL_EDIT_CODES(NV_CONTROL_ROW)
#undef NV_CONTROL_ROW
#undef NV_DATA_ROW
#undef NV_EDIT_CODE_ROW
  return t;
}

inline constexpr CodeTable kCodeTable = make_code_table();
static_assert(kCodeTable.numbers_unique, "two rows of the catalogue have one number");

}  // namespace format_codes_detail

// The catalogue's row for a code (the repeat bit masked off).
constexpr const EditCodeInfo& edit_code_info(std::uint8_t code) {
  return format_codes_detail::kCodeTable.rows[code & kCodeMask];
}

}  // namespace nv

#endif
