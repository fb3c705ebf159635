// Inside the transfer folder: the format interpreter (format.cpp, format_position.cpp).
#ifndef NV_TRANSFER_INTERPRETER_H
#define NV_TRANSFER_INTERPRETER_H

#include <cstdint>

#include "transfer/statement.h"

namespace nv {

// Starts the interpreter on a statement's encoded format.
void fmt_start(const std::uint8_t* fmt, std::int32_t fmt_len);
void fmt_list_process(EditFmt* state);
// Moves the current record to column target (T, TL, TR, X): on input by stepping back and
// skipping, on output over the text already written or into the blank gap that the next
// field writes out.
void fmt_position(std::int32_t target);
// Exponent digits of a descriptor that gives no exponent width.
constexpr std::int16_t kDefaultExponentDigits = 2;

}  // namespace nv

#endif
