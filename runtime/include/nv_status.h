// The status word: 0 success, -1 end of file, -2 end of record, otherwise an error
// number (low 8 bits) with flag bits above it. Each subsystem names the statuses it raises
// in its own header; this one holds what they all share.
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

// How the report shows end of file and end of record.
constexpr std::int32_t kStatusEofReported = 0x485d;  // error 93
constexpr std::int32_t kStatusEorReported = 0x585c;  // error 92

}  // namespace nv

#endif
