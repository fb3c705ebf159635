// Every refusal of the bridges: what a statement, specifier, item or option outside what the
// run-time maps is called in its report, once, so that it reads the same under each compiler.
// A refusal whose text is made from an item's type and kind is refuse_item's (statement.h).
#ifndef NV_BRIDGE_STATEMENT_REFUSALS_H
#define NV_BRIDGE_STATEMENT_REFUSALS_H

#include <cstdint>

#include "statement.h"

namespace nvbridge {

// X(name, text): the text follows "Not supported by this run-time: ".
#define NV_REFUSAL_CATALOGUE(X)                                                            \
  /* Statements */                                                                         \
  X(kNamelistDerived, "a namelist object of derived type")                                 \
  X(kNamelistDerivedArray, "a namelist array of derived type")                             \
  X(kNamelistDerivedIo, "a namelist object of derived type with its own input and output") \
  X(kDerivedType, "derived-type input and output (DT editing)")                            \
  X(kIolength, "INQUIRE(IOLENGTH=)")                                                       \
  X(kWait, "the WAIT statement")                                                           \
  X(kFailImage, "the FAIL IMAGE statement")                                                \
  X(kNestedTooDeep, "input and output nested this deeply")                                 \
  X(kUnformattedInternal, "an unformatted transfer on an internal file")                   \
  /* Specifiers of READ and WRITE */                                                       \
  X(kReadSpecifier, "a READ specifier (DECIMAL=, BLANK=, POS=, ...)")                      \
  X(kWriteSpecifier, "a WRITE specifier (DECIMAL=, SIGN=, POS=, ...)")                     \
  X(kAdvanceOutside, "ADVANCE= outside READ and WRITE")                                    \
  X(kRecOutside, "REC= outside READ and WRITE")                                            \
  /* Specifiers of OPEN */                                                                 \
  X(kOpenConvert, "the CONVERT= specifier of OPEN")                                        \
  X(kOpenDecimal, "the DECIMAL= specifier of OPEN")                                        \
  X(kOpenEncoding, "the ENCODING= specifier of OPEN")                                      \
  X(kOpenRound, "the ROUND= specifier of OPEN")                                            \
  X(kOpenSign, "the SIGN= specifier of OPEN")                                              \
  X(kOpenAsynchronous, "the ASYNCHRONOUS= specifier of OPEN")                              \
  X(kOpenNewunit, "the NEWUNIT= specifier of OPEN")                                        \
  X(kOpenShare, "the SHARE= specifier of OPEN")                                            \
  X(kOpenReadonly, "the READONLY specifier of OPEN")                                       \
  X(kFileOutside, "FILE= outside OPEN")                                                    \
  X(kStatusOutside, "STATUS= outside OPEN and CLOSE")                                      \
  X(kAccessOutside, "ACCESS= outside OPEN")                                                \
  X(kFormOutside, "FORM= outside OPEN")                                                    \
  X(kActionOutside, "ACTION= outside OPEN")                                                \
  X(kPositionOutside, "POSITION= outside OPEN")                                            \
  X(kCarriageOutside, "CARRIAGECONTROL= outside OPEN")                                     \
  X(kReclOutside, "RECL= outside OPEN")                                                    \
  /* Specifiers of INQUIRE */                                                              \
  X(kInquirePos, "the POS= specifier of INQUIRE")                                          \
  X(kInquireSize, "the SIZE= specifier of INQUIRE")                                        \
  X(kInquireId, "the ID= specifier of INQUIRE")                                            \
  X(kInquirePending, "the PENDING= specifier of INQUIRE")                                  \
  X(kInquireAsynchronous, "the ASYNCHRONOUS= specifier of INQUIRE")                        \
  X(kInquireDecimal, "the DECIMAL= specifier of INQUIRE")                                  \
  X(kInquireEncoding, "the ENCODING= specifier of INQUIRE")                                \
  X(kInquireRound, "the ROUND= specifier of INQUIRE")                                      \
  X(kInquireSign, "the SIGN= specifier of INQUIRE")                                        \
  X(kInquireStream, "the STREAM= specifier of INQUIRE")                                    \
  X(kInquireConvert, "the CONVERT= specifier of INQUIRE")                                  \
  X(kInquireShare, "the SHARE= specifier of INQUIRE")                                      \
  X(kInquireCarriage, "the CARRIAGECONTROL= specifier of INQUIRE")                         \
  X(kInquireOther, "an INQUIRE specifier")                                                 \
  X(kInquireOutside, "an INQUIRE specifier outside INQUIRE")                               \
  X(kInquireKind, "an INQUIRE result of this kind")                                        \
  /* Items, internal files, formats, units */                                              \
  X(kWideCharacters, "wide characters")                                                    \
  X(kWideInternalFile, "an internal file of wide characters")                              \
  X(kArrayItemType, "an array item of this type")                                          \
  X(kRankOver15, "an array of more than 15 dimensions")                                    \
  X(kFormatArray, "a format held in a character array")                                    \
  X(kUnitRange, "a unit number beyond the default integer's range")                        \
  /* The compilers' options and their libraries */                                         \
  X(kConvertOption, "the -fconvert= option for the other byte order")                      \
  X(kConvertGfortranVariable,                                                              \
    "the -fconvert= option for the other byte order (GFORTRAN_CONVERT_UNIT)")              \
  X(kConvertFlang, "the -fconvert= option (or FORT_CONVERT) for the other byte order")     \
  X(kRecordMarker, "the -frecord-marker= option")                                          \
  X(kMaxSubrecord, "the -fmax-subrecord-length= option")                                   \
  X(kStaticGfortranLibrary, "a static link of gfortran's library")

// Keeps the first argument of a catalogue row and drops the text, so the catalogue expands to a
// plain list of enumerators; the comma after the last one is allowed in an enumeration. The texts
// may hold commas of their own, as in "DECIMAL=, BLANK=, POS=, ...", because a string literal is a
// single macro argument. Inside the catalogue each line but the last must end in a backslash, and
// remarks must be block comments: a line comment would swallow the rows joined after it. The
// helper is undefined after use, while the catalogue stays defined for refusals.cpp to expand
// again.
#define NV_REFUSAL_NAME(name, text) name,
// Values run from 0 in catalogue order: kNamelistDerived is 0, kNamelistDerivedArray 1,
// kNamelistDerivedIo 2 and kDerivedType 3, so the text of kDerivedType is the table's entry 3. A
// new refusal needs one row and nothing else, as name and text cannot get out of step. A row put
// in the middle renumbers those after it, so code should use the names, never the numbers, and
// everything that includes this header must be rebuilt together. The one-byte type has room for
// 256 rows; an enumerator with the value 256 would not compile.
enum class Refusal : std::uint8_t { NV_REFUSAL_CATALOGUE(NV_REFUSAL_NAME) };
#undef NV_REFUSAL_NAME

// Gives the bare text, without the words that precede it in a report: kWait yields "the WAIT
// statement". A new text should therefore be a phrase that reads on after the colon, not a
// sentence. The pointer is to a string literal, valid for the whole run and not to be freed. The
// value is used as an index without a range check, so it must be one of the enumerators and not a
// number cast to the type. To end the statement with the report, call refuse instead; its callers
// rely on it not returning and have no code of their own to leave by.
const char* refusal_text(Refusal refusal);

// The report naming what is refused and, when there is one, its line; exit code 4.
[[noreturn]] void refuse(const Position& where, Refusal refusal);

}  // namespace nvbridge

#endif
