// The encoded format's codes: one byte each, kEdit... for data descriptors and kCode... for
// the rest, with the repeat bit above them. The format encoder writes them, the run-time's
// format reader reads them.
#ifndef NV_FORMAT_CODES_H
#define NV_FORMAT_CODES_H

#include <cstdint>

namespace nv {

enum EditKind : std::uint8_t {
  kEditNone = 0,
  kEditA = 1,
  kEditD = 2,
  kEditE = 3,
  kEditF = 4,
  kEditG = 5,
  kEditZDump = 6,
  kEditI = 7,
  kEditL = 8,
  kEditO = 9,
  kCodeScale = 10,
  kCodeTab = 11,
  kCodeLiteral = 12,
  kCodeSlash = 13,
  kCodeColon = 14,
  kCodeOpen = 15,
  kCodeClose = 16,
  kCodeSkip = 17,
  kCodeBZ = 20,
  kCodeBN = 21,
  kCodeSP = 22,
  kCodeSS = 23,
  kEditQ = 25,
  kCodeContinue = 26,
  kCodeContinuePlus = 27,
  kEditZ = 28,
  kEditB = 29,
  kEditEN = 30,
  kEditES = 31,
};
constexpr std::uint8_t kCodeRepeatBit = 0x80;
constexpr std::uint8_t kCodeMask = 0x7F;

}  // namespace nv

#endif
