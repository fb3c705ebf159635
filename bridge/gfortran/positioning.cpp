// gfortran 12's entries for REWIND, BACKSPACE, ENDFILE, FLUSH and INQUIRE, each translated
// into the statement layer. INQUIRE specifiers the run-time does not answer are refused by
// their flag bits, before anything is asked.
#include <cstdint>

#include "layout.h"
#include "refusals.h"
#include "statement.h"

// The helpers stay inside the bridge's namespace: the trace-back leaves its routines out.
namespace nvbridge::gf {
namespace {

// The line and file name come from the parameter block, so a report names the statement in the
// Fortran source.
Position where_of(const Common& c) {
  return Position{c.line, source_name(c.filename)};
}

// IOSTAT= and IOMSG= pointers are taken only under their flag bits; without the bit the handler
// keeps its default and the block's field is never read. ERR= has no address here, only the fact
// that it is present.
Handlers handlers_of(const Common& c) {
  Handlers h;
  h.err = (c.flags & kHasErr) != 0;
  if (c.flags & kHasIostat) h.iostat = c.iostat;
  if (c.flags & kHasIomsg) {
    h.iomsg = c.iomsg;
    h.iomsg_length = static_cast<std::int64_t>(c.iomsg_len);
  }
  return h;
}

// Only the bits under kReturnMask are replaced, so the specifier bits stay as the compiled code
// set them. The outcome is ORed in unmasked: its values must lie within kReturnMask, or they would
// alter other flags.
void set_outcome_of(Common& c, Outcome o) {
  c.flags = (c.flags & ~kReturnMask) | static_cast<std::uint32_t>(o);
}

// The shared path of the four positioning entries, which differ only in the constant they pass.
// The outcome goes back through the block's flags, as the entries return nothing.
void run(Filepos* p, FilePositioning statement) {
  Common& c = p->common;
  set_outcome_of(c, position_file(where_of(c), statement, c.unit, handlers_of(c)));
}

// One flag bit and the report it leads to. The tables are searched in order, so the first matching
// row decides which specifier is named.
struct InquireRefusal {
  std::uint32_t bit;
  Refusal refusal;
};

// Bits of the common flags word.
constexpr InquireRefusal kInquireRefusals[] = {
    {kInquirePos, Refusal::kInquirePos},
    {kInquireConvert, Refusal::kInquireConvert},
};

// Bits of the separate flags2 word; they must not be tested against the common flags.
constexpr InquireRefusal kInquire2Refusals[] = {
    {kInquire2Asynchronous, Refusal::kInquireAsynchronous},
    {kInquire2Decimal, Refusal::kInquireDecimal},
    {kInquire2Encoding, Refusal::kInquireEncoding},
    {kInquire2Round, Refusal::kInquireRound},
    {kInquire2Sign, Refusal::kInquireSign},
    {kInquire2Pending, Refusal::kInquirePending},
    {kInquire2Size, Refusal::kInquireSize},
    {kInquire2Id, Refusal::kInquireId},
    {kInquire2Stream, Refusal::kInquireStream},
    {kInquire2Share, Refusal::kInquireShare},
    {kInquire2Cc, Refusal::kInquireCarriage},
};

// A default Variable stands for a specifier that was not given. The pointer is passed on without
// being read, and kind is the result's size in bytes.
Variable integer_if(std::uint32_t flags, std::uint32_t bit, void* p, std::int32_t kind) {
  return (flags & bit) != 0 ? Variable{p, kind} : Variable{};
}

TextVariable text_if(std::uint32_t flags, std::uint32_t bit, char* p, CharLen n) {
  return (flags & bit) != 0 ? TextVariable{p, static_cast<std::int64_t>(n)} : TextVariable{};
}

// Refusals come first, so a refused INQUIRE has stored nothing in the program's variables. Then
// the specifiers present are gathered, and a single call answers them all.
void inquire_statement(Inquire* p) {
  Common& c = p->common;
  Position at = where_of(c);
  std::uint32_t f = c.flags;
  for (const InquireRefusal& r : kInquireRefusals) {
    if (f & r.bit) refuse(at, r.refusal);
  }
  // flags2 is read only when the common flags say the block carries it. With both the DECIMAL= and
  // SIZE= bits set, DECIMAL= is reported, as its row comes first.
  if ((f & kInquireHasFlags2) && p->flags2 != 0) {
    for (const InquireRefusal& r : kInquire2Refusals) {
      if (p->flags2 & r.bit) refuse(at, r.refusal);
    }
    // Reached when flags2 has a bit that no row names. Since refuse does not return, nothing below
    // runs with a nonzero flags2 in use.
    refuse(at, Refusal::kInquireOther);
  }
  constexpr std::int32_t kKind4 = sizeof(std::int32_t);
  constexpr std::int32_t kKind8 = sizeof(std::int64_t);
  InquireSpec s;
  s.by_file = (f & kInquireFile) != 0;
  s.unit = c.unit;
  // The unit is copied in either form; by_file tells which of the two identifies the file.
  if (s.by_file) s.file = Text{p->file, static_cast<std::int64_t>(p->file_len)};
  s.exist = integer_if(f, kInquireExist, p->exist, kKind4);
  s.opened = integer_if(f, kInquireOpened, p->opened, kKind4);
  s.number = integer_if(f, kInquireNumber, p->number, kKind4);
  s.named = integer_if(f, kInquireNamed, p->named, kKind4);
  s.recl = integer_if(f, kInquireRecl, p->recl_out, kKind8);
  s.nextrec = integer_if(f, kInquireNextrec, p->nextrec, kKind8);
  // gfortran's code copies NEXTREC='s temporary into a variable of another kind whatever the
  // statement stores: where the next record is undefined (no direct access, or a failure) it
  // is 0, as gfortran's own library gives, in every kind.
  if (f & kInquireNextrec) *p->nextrec = 0;
  s.name = text_if(f, kInquireName, p->name, p->name_len);
  s.access = text_if(f, kInquireAccess, p->access, p->access_len);
  s.sequential = text_if(f, kInquireSequential, p->sequential, p->sequential_len);
  s.direct = text_if(f, kInquireDirect, p->direct, p->direct_len);
  s.form = text_if(f, kInquireForm, p->form, p->form_len);
  s.formatted = text_if(f, kInquireFormatted, p->formatted, p->formatted_len);
  s.unformatted = text_if(f, kInquireUnformatted, p->unformatted, p->unformatted_len);
  s.blank = text_if(f, kInquireBlank, p->blank, p->blank_len);
  s.position = text_if(f, kInquirePosition, p->position, p->position_len);
  s.action = text_if(f, kInquireAction, p->action, p->action_len);
  s.read = text_if(f, kInquireRead, p->read, p->read_len);
  s.write = text_if(f, kInquireWrite, p->write, p->write_len);
  s.readwrite = text_if(f, kInquireReadwrite, p->readwrite, p->readwrite_len);
  s.delim = text_if(f, kInquireDelim, p->delim, p->delim_len);
  s.pad = text_if(f, kInquirePad, p->pad, p->pad_len);
  // This call follows the zeroing of NEXTREC='s variable, so a record number stored by the inquiry
  // is not overwritten.
  set_outcome_of(c, inquire(at, s, handlers_of(c)));
}

}  // namespace
}  // namespace nvbridge::gf

using namespace nvbridge;
using namespace nvbridge::gf;

extern "C" {

void _gfortran_st_rewind(Filepos* p) {
  run(p, FilePositioning::kRewind);
}
void _gfortran_st_backspace(Filepos* p) {
  run(p, FilePositioning::kBackspace);
}
void _gfortran_st_endfile(Filepos* p) {
  run(p, FilePositioning::kEndfile);
}
void _gfortran_st_flush(Filepos* p) {
  run(p, FilePositioning::kFlush);
}
void _gfortran_st_inquire(Inquire* p) {
  inquire_statement(p);
}

}  // extern "C"
