// gfortran 12's statement parameter blocks as its compiled code fills them: the fields the
// bridge reads, at the offsets the compiler uses, and the flag bits of their first word.
// Character specifiers are an address and a length, in the order the compiler gives each
// (mostly alternating from one specifier to the next, as it packs them; not always).
#ifndef NV_BRIDGE_GFORTRAN_LAYOUT_H
#define NV_BRIDGE_GFORTRAN_LAYOUT_H

#include <cstddef>
#include <cstdint>

namespace nvbridge::gf {

using CharLen = std::size_t;  // the compiler's character length type

// Flag bits shared by every statement.
constexpr std::uint32_t kReturnMask = 3;  // the outcome the compiled code branches on
constexpr std::uint32_t kReturnOk = 0;
constexpr std::uint32_t kReturnError = 1;
constexpr std::uint32_t kReturnEnd = 2;
constexpr std::uint32_t kReturnEor = 3;
constexpr std::uint32_t kHasErr = 1u << 2;
constexpr std::uint32_t kHasEnd = 1u << 3;
constexpr std::uint32_t kHasEor = 1u << 4;
constexpr std::uint32_t kHasIostat = 1u << 5;
constexpr std::uint32_t kHasIomsg = 1u << 6;

struct Common {
  std::uint32_t flags;
  std::int32_t unit;
  const char* filename;
  std::int32_t line;
  CharLen iomsg_len;
  char* iomsg;
  std::int32_t* iostat;
};

// OPEN.
constexpr std::uint32_t kOpenRecl = 1u << 7;
constexpr std::uint32_t kOpenFile = 1u << 8;
constexpr std::uint32_t kOpenStatus = 1u << 9;
constexpr std::uint32_t kOpenAccess = 1u << 10;
constexpr std::uint32_t kOpenForm = 1u << 11;
constexpr std::uint32_t kOpenBlank = 1u << 12;
constexpr std::uint32_t kOpenPosition = 1u << 13;
constexpr std::uint32_t kOpenAction = 1u << 14;
constexpr std::uint32_t kOpenDelim = 1u << 15;
constexpr std::uint32_t kOpenPad = 1u << 16;
constexpr std::uint32_t kOpenConvert = 1u << 17;
constexpr std::uint32_t kOpenDecimal = 1u << 18;
constexpr std::uint32_t kOpenEncoding = 1u << 19;
constexpr std::uint32_t kOpenRound = 1u << 20;
constexpr std::uint32_t kOpenSign = 1u << 21;
constexpr std::uint32_t kOpenAsynchronous = 1u << 22;
constexpr std::uint32_t kOpenNewunit = 1u << 23;
constexpr std::uint32_t kOpenReadonly = 1u << 24;
constexpr std::uint32_t kOpenCc = 1u << 25;
constexpr std::uint32_t kOpenShare = 1u << 26;

struct Open {
  Common common;
  std::int64_t recl_in;
  CharLen file_len;
  const char* file;
  const char* status;
  CharLen status_len;
  CharLen access_len;
  const char* access;
  const char* form;
  CharLen form_len;
  CharLen blank_len;
  const char* blank;
  const char* position;
  CharLen position_len;
  CharLen action_len;
  const char* action;
  const char* delim;
  CharLen delim_len;
  CharLen pad_len;
  const char* pad;
  const char* convert;
  CharLen convert_len;
  CharLen decimal_len;
  const char* decimal;
  const char* encoding;
  CharLen encoding_len;
  CharLen round_len;
  const char* round;
  const char* sign;
  CharLen sign_len;
  CharLen asynchronous_len;
  const char* asynchronous;
  std::int32_t* newunit;
  std::int32_t readonly;
  CharLen cc_len;
  const char* cc;
  const char* share;
  CharLen share_len;
};

// CLOSE.
constexpr std::uint32_t kCloseStatus = 1u << 7;

struct Close {
  Common common;
  const char* status;
  CharLen status_len;
};

// READ, WRITE, PRINT.
constexpr std::uint32_t kDtList = 1u << 7;
constexpr std::uint32_t kDtNamelistRead = 1u << 8;
constexpr std::uint32_t kDtRec = 1u << 9;
constexpr std::uint32_t kDtSize = 1u << 10;
constexpr std::uint32_t kDtIolength = 1u << 11;
constexpr std::uint32_t kDtFormat = 1u << 12;
constexpr std::uint32_t kDtAdvance = 1u << 13;
constexpr std::uint32_t kDtInternal = 1u << 14;
constexpr std::uint32_t kDtNamelistName = 1u << 15;
// Specifiers the bridge does not take (DECIMAL=, ID=, POS=, ASYNCHRONOUS=, ...): any flag bit
// from here up, but the DEC-extension bit.
constexpr std::uint32_t kDtFirstOther = 1u << 16;
// Set on every transfer compiled with -fdec: it asks the library for the DEC forms of formats
// given at run time (edit descriptors without widths). It names no specifier, and the
// run-time's own format rules stand.
constexpr std::uint32_t kDtDecExtensions = 1u << 27;

// The compiler's array descriptor.
struct Dim {
  std::int64_t stride;  // in elements of span bytes
  std::int64_t lbound;
  std::int64_t ubound;
};
struct DType {
  std::size_t elem_len;
  std::int32_t version;
  std::int8_t rank;
  std::int8_t type;
  std::int16_t attribute;
};
struct Array {
  char* data;
  std::int64_t offset;
  DType dtype;
  std::int64_t span;  // bytes from one element to the next along a stride of 1
  Dim dim[15];
};
// Type codes of DType::type.
constexpr std::int8_t kTypeInteger = 1;
constexpr std::int8_t kTypeLogical = 2;
constexpr std::int8_t kTypeReal = 3;
constexpr std::int8_t kTypeComplex = 4;
constexpr std::int8_t kTypeCharacter = 6;

constexpr std::size_t kDtPrivateSize = 16 * sizeof(char*) + 32 * sizeof(int);

struct Dt {
  Common common;
  std::int64_t rec;
  std::int64_t* size;
  std::int64_t* iolength;
  Array* internal_unit_desc;
  const char* format;
  CharLen format_len;
  CharLen advance_len;
  const char* advance;
  char* internal_unit;
  CharLen internal_unit_len;
  CharLen namelist_name_len;
  const char* namelist_name;
  alignas(8) unsigned char private_area[kDtPrivateSize];  // the library's own room
};

// REWIND, BACKSPACE, ENDFILE, FLUSH and WAIT: the common part is the whole block.
struct Filepos {
  Common common;
};

// INQUIRE. Logical results and NUMBER= are LOGICAL(4) and INTEGER(4) whatever the variable's
// kind (the compiler converts through a temporary); RECL=, NEXTREC=, POS= and SIZE= are
// INTEGER(8).
constexpr std::uint32_t kInquireExist = 1u << 7;
constexpr std::uint32_t kInquireOpened = 1u << 8;
constexpr std::uint32_t kInquireNumber = 1u << 9;
constexpr std::uint32_t kInquireNamed = 1u << 10;
constexpr std::uint32_t kInquireNextrec = 1u << 11;
constexpr std::uint32_t kInquireRecl = 1u << 12;
constexpr std::uint32_t kInquirePos = 1u << 13;
constexpr std::uint32_t kInquireFile = 1u << 14;
constexpr std::uint32_t kInquireAccess = 1u << 15;
constexpr std::uint32_t kInquireForm = 1u << 16;
constexpr std::uint32_t kInquireBlank = 1u << 17;
constexpr std::uint32_t kInquirePosition = 1u << 18;
constexpr std::uint32_t kInquireAction = 1u << 19;
constexpr std::uint32_t kInquireDelim = 1u << 20;
constexpr std::uint32_t kInquirePad = 1u << 21;
constexpr std::uint32_t kInquireName = 1u << 22;
constexpr std::uint32_t kInquireSequential = 1u << 23;
constexpr std::uint32_t kInquireDirect = 1u << 24;
constexpr std::uint32_t kInquireFormatted = 1u << 25;
constexpr std::uint32_t kInquireUnformatted = 1u << 26;
constexpr std::uint32_t kInquireRead = 1u << 27;
constexpr std::uint32_t kInquireWrite = 1u << 28;
constexpr std::uint32_t kInquireReadwrite = 1u << 29;
constexpr std::uint32_t kInquireConvert = 1u << 30;
constexpr std::uint32_t kInquireHasFlags2 = 1u << 31;  // the second flag word is filled
// Bits of the second flag word.
constexpr std::uint32_t kInquire2Asynchronous = 1u << 0;
constexpr std::uint32_t kInquire2Decimal = 1u << 1;
constexpr std::uint32_t kInquire2Encoding = 1u << 2;
constexpr std::uint32_t kInquire2Round = 1u << 3;
constexpr std::uint32_t kInquire2Sign = 1u << 4;
constexpr std::uint32_t kInquire2Pending = 1u << 5;
constexpr std::uint32_t kInquire2Size = 1u << 6;
constexpr std::uint32_t kInquire2Id = 1u << 7;
constexpr std::uint32_t kInquire2Stream = 1u << 8;
constexpr std::uint32_t kInquire2Share = 1u << 9;
constexpr std::uint32_t kInquire2Cc = 1u << 10;

// The fields up to the second flag word; the specifiers after it are refused by their bits.
struct Inquire {
  Common common;
  std::int32_t* exist;
  std::int32_t* opened;
  std::int32_t* number;
  std::int32_t* named;
  std::int64_t* nextrec;
  std::int64_t* recl_out;
  std::int64_t* pos_out;
  const char* file;
  CharLen file_len;
  CharLen access_len;
  char* access;
  char* form;
  CharLen form_len;
  CharLen blank_len;
  char* blank;
  char* position;
  CharLen position_len;
  CharLen action_len;
  char* action;
  char* delim;
  CharLen delim_len;
  CharLen pad_len;
  char* pad;
  char* name;
  CharLen name_len;
  CharLen sequential_len;
  char* sequential;
  char* direct;
  CharLen direct_len;
  CharLen formatted_len;
  char* formatted;
  char* unformatted;
  CharLen unformatted_len;
  CharLen read_len;
  char* read;
  char* write;
  CharLen write_len;
  CharLen readwrite_len;
  char* readwrite;
  char* convert;
  CharLen convert_len;
  std::uint32_t flags2;
};

static_assert(offsetof(Common, line) == 16 && offsetof(Common, iomsg_len) == 24 &&
              offsetof(Common, iostat) == 40 && sizeof(Common) == 48);
static_assert(offsetof(Open, recl_in) == 48 && offsetof(Open, file) == 64 &&
              offsetof(Open, pad) == 192 && offsetof(Open, readonly) == 304 &&
              offsetof(Open, cc_len) == 312 && offsetof(Open, cc) == 320 &&
              offsetof(Open, share) == 328 && offsetof(Open, share_len) == 336);
static_assert(offsetof(Close, status_len) == 56);
static_assert(offsetof(Dt, rec) == 48 && offsetof(Dt, format) == 80 &&
              offsetof(Dt, advance) == 104 && offsetof(Dt, internal_unit_len) == 120 &&
              offsetof(Dt, private_area) == 144);
static_assert(offsetof(Array, span) == 32 && offsetof(Array, dim) == 40);
static_assert(sizeof(Filepos) == 48);
static_assert(offsetof(Inquire, exist) == 48 && offsetof(Inquire, recl_out) == 88 &&
              offsetof(Inquire, file) == 104 && offsetof(Inquire, access) == 128 &&
              offsetof(Inquire, pad) == 224 && offsetof(Inquire, name_len) == 240 &&
              offsetof(Inquire, readwrite) == 352 && offsetof(Inquire, flags2) == 376);

}  // namespace nvbridge::gf

#endif
