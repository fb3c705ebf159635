// The status word: 0 success, -1 end of file, -2 end of record, otherwise an error
// number (low 8 bits) with flag bits above it. Every status and error number the run-time
// raises is a row of NV_STATUS_CATALOGUE below; the error file has a message for each, and a
// test holds them to that.
#ifndef NV_STATUS_H
#define NV_STATUS_H

#include <cstdint>

namespace nv {

constexpr std::int32_t kStatusOk = 0;
constexpr std::int32_t kStatusEof = -1;
constexpr std::int32_t kStatusEor = -2;

constexpr std::int32_t kFlagFileUnit = 0x4000;  // the report names FILE= and UNIT=
constexpr std::int32_t kFlagSyntax = 0x1000;    // position remembered, record finished first
constexpr std::int32_t kFlagRecord = 0x0800;    // the report names RECORD= and the position

constexpr std::int32_t kErrorNumberMask = 0xFF;

// X(name, flags, error number), one row per status the status word can hold: the number picks
// the error file's message, the flags what the report adds to it. kStatusEorReported and
// kStatusEofReported are how the report shows end of record and end of file.
#define NV_STATUS_CATALOGUE(X)                                          \
  /* Units, files and records */                                        \
  X(kStatusNoMemory, 0, 79)                                             \
  X(kStatusWriteAtEof, 0, 89)                                           \
  X(kStatusBadRecord, kFlagFileUnit, 91)                                \
  X(kStatusChopFailed, 0, 94)                                           \
  X(kStatusNoProc, kFlagFileUnit, 103)                                  \
  X(kStatusBadUnit, 0, 114)                                             \
  X(kStatusStatementActive, 0, 115)                                     \
  X(kStatusNotOnThisUnit, kFlagFileUnit, 116)                           \
  X(kStatusPositionNotAllowed, kFlagFileUnit, 117)                      \
  X(kStatusSeekFailed, kFlagFileUnit, 121)                              \
  X(kStatusCloseFailed, kFlagFileUnit, 122)                             \
  X(kStatusReadFailed, kFlagFileUnit | kFlagRecord, 123)                \
  X(kStatusWriteFailed, kFlagFileUnit | kFlagRecord, 124)               \
  X(kStatusDeleteFailed, kFlagFileUnit, 130)                            \
  X(kStatusUnformatted, kFlagFileUnit, 132)                             \
  X(kStatusUnformattedMisuse, kFlagFileUnit, 133)                       \
  X(kStatusBadHeader, kFlagFileUnit, 134)                               \
  X(kStatusCannotOpen, kFlagFileUnit, 136)                              \
  X(kStatusEmptyName, kFlagFileUnit, 137)                               \
  X(kStatusNotConnected, 0, 138)                                        \
  X(kStatusNoHandles, 0, 141)                                           \
  X(kStatusExists, kFlagFileUnit, 149)                                  \
  X(kStatusNotFound, kFlagFileUnit, 150)                                \
  X(kStatusReclMismatch, kFlagFileUnit, 151)                            \
  X(kStatusFcbTooLarge, kFlagFileUnit, 152)                             \
  X(kStatusRecordTooLong, kFlagFileUnit, 153)                           \
  X(kStatusSharing, kFlagFileUnit, 159)                                 \
  X(kStatusTidewellNotDevice, 0, 203)                                   \
  X(kStatusTidewellNoFcb, 0, 205)                                       \
  /* OPEN and CLOSE keywords */                                         \
  X(kStatusBadRecl, kFlagFileUnit, 96)                                  \
  X(kStatusBadAccess, kFlagFileUnit, 97)                                \
  X(kStatusBadForm, kFlagFileUnit, 98)                                  \
  X(kStatusBadStatusWord, kFlagFileUnit, 99)                            \
  X(kStatusBadBlank, kFlagFileUnit, 100)                                \
  X(kStatusAccessConflict, kFlagFileUnit, 102)                          \
  X(kStatusBadCarriage, kFlagFileUnit, 107)                             \
  X(kStatusBadAction, kFlagFileUnit, 154)                               \
  X(kStatusBadDelim, kFlagFileUnit, 155)                                \
  X(kStatusBadPad, kFlagFileUnit, 156)                                  \
  X(kStatusBadPosition, kFlagFileUnit, 157)                             \
  X(kStatusBufferSize, kFlagFileUnit, 164)                              \
  X(kStatusConnectedElsewhere, kFlagFileUnit, 162)                      \
  X(kStatusNoFileConforming, 0, 185)                                    \
  X(kStatusAppendDirect, 0, 202)                                        \
  /* Formats and transfers */                                           \
  X(kStatusEorReported, kFlagFileUnit | kFlagSyntax | kFlagRecord, 92)  \
  X(kStatusEofReported, kFlagFileUnit | kFlagRecord, 93)                \
  X(kStatusBadCode, 0, 104)                                             \
  X(kStatusBadKind, kFlagFileUnit | kFlagSyntax, 105)                   \
  X(kStatusBadDigits, 0, 106)                                           \
  X(kStatusDigitsOverWidth, 0, 108)                                     \
  X(kStatusBadLogical, kFlagFileUnit | kFlagSyntax | kFlagRecord, 109)  \
  X(kStatusNoSeparator, kFlagFileUnit | kFlagSyntax | kFlagRecord, 111) \
  X(kStatusBadNumber, kFlagFileUnit | kFlagSyntax | kFlagRecord, 112)   \
  X(kStatusBadRepeat, kFlagFileUnit | kFlagSyntax | kFlagRecord, 125)   \
  X(kStatusListOnDirect, kFlagFileUnit, 126)                            \
  X(kStatusNesting, kFlagFileUnit | kFlagSyntax, 127)                   \
  X(kStatusNoDataDescriptor, kFlagFileUnit | kFlagSyntax, 128)          \
  X(kStatusBadFormatText, 0, 129)                                       \
  X(kStatusFormattedUnit, kFlagFileUnit, 131)                           \
  X(kStatusRecordLayout, kFlagFileUnit, 135)                            \
  X(kStatusItemTooLong, 0, 172)                                         \
  X(kStatusOutOfRange, kFlagFileUnit, 173)                              \
  X(kStatusBadAdvance, kFlagFileUnit, 178)                              \
  X(kStatusSizeWithAdvance, kFlagFileUnit, 179)                         \
  X(kStatusMinimalInput, kFlagFileUnit | kFlagSyntax, 218)              \
  /* Namelist input */                                                  \
  X(kStatusNmlName, kFlagFileUnit | kFlagSyntax | kFlagRecord, 214)     \
  X(kStatusNmlBounds, kFlagFileUnit | kFlagSyntax | kFlagRecord, 215)   \
  X(kStatusNmlSyntax, kFlagFileUnit | kFlagSyntax | kFlagRecord, 216)   \
  X(kStatusNmlTooMany, kFlagFileUnit | kFlagSyntax | kFlagRecord, 217)  \
  /* Arrays and storage */                                              \
  X(kStatusAlreadyAllocated, 0, 165)                                    \
  X(kStatusNotAllocated, 0, 166)                                        \
  X(kStatusAlocerr, 0, 167)                                             \
  X(kStatusNoStorage, 0, 168)

// Errors the traps, the intrinsic procedures and start-up raise through nv_error: numbers
// without flags, never held in the status word.
#define NV_ERROR_CATALOGUE(X)       \
  X(kErrorStackOverflow, 0, 1)      \
  X(kErrorAltReturn, 0, 13)         \
  X(kErrorSubstringBounds, 0, 14)   \
  X(kErrorSubscriptBounds, 0, 15)   \
  X(kErrorNoMemory, 0, 16)          \
  X(kErrorDoIncrementZero, 0, 18)   \
  X(kErrorNegativeDimension, 0, 19) \
  X(kErrorCabs, 0, 20)              \
  X(kErrorSqrt, 0, 21)              \
  X(kErrorLog, 0, 24)               \
  X(kErrorLog10, 0, 25)             \
  X(kErrorCexp, 0, 26)              \
  X(kErrorExp, 0, 27)               \
  X(kErrorCsin, 0, 28)              \
  X(kErrorCcos, 0, 29)              \
  X(kErrorCosh, 0, 32)              \
  X(kErrorSinh, 0, 33)              \
  X(kErrorAsin, 0, 34)              \
  X(kErrorAcos, 0, 35)              \
  X(kErrorComplexDivide, 0, 39)     \
  X(kErrorVectorLength, 0, 192)     \
  X(kErrorVectorLength193, 0, 193)  \
  X(kErrorVectorLength194, 0, 194)  \
  X(kErrorPointerLength, 0, 205)    \
  X(kErrorShape, 0, 209)            \
  X(kErrorAssignedGoto, 0, 210)     \
  X(kErrorRecursiveCall, 0, 212)    \
  X(kErrorDoVariableChanged, 0, 213)

#define NV_STATUS_CONSTANT(name, flags, number) constexpr std::int32_t name = (flags) | (number);
NV_STATUS_CATALOGUE(NV_STATUS_CONSTANT)
NV_ERROR_CATALOGUE(NV_STATUS_CONSTANT)
#undef NV_STATUS_CONSTANT

// Both lists as one table, for the checks that walk every status.
struct StatusEntry {
  const char* name;
  std::int32_t status;
  bool in_status_word;  // false: an error only nv_error raises
};

#define NV_STATUS_ENTRY(name, flags, number) {#name, name, true},
#define NV_ERROR_ENTRY(name, flags, number) {#name, name, false},
constexpr StatusEntry kStatusCatalogue[] = {NV_STATUS_CATALOGUE(NV_STATUS_ENTRY)
                                                NV_ERROR_CATALOGUE(NV_ERROR_ENTRY)};
#undef NV_ERROR_ENTRY
#undef NV_STATUS_ENTRY

}  // namespace nv

#endif
