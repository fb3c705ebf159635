// Stands in for gfortran's library under layout_probe.f90: each entry prints the fields the
// bridge reads from its parameter block, through the bridge's own layout, one per line.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "layout.h"

using namespace nvbridge::gf;

namespace {

// Character arguments come as an address and a length with no terminating NUL, so exactly n bytes
// are copied. A null pointer prints as (null), which keeps it apart from a string of length 0,
// printed as nothing.
std::string text(const char* p, CharLen n) {
  return p == nullptr ? "(null)" : std::string(p, n);
}

// Fields are read only where the flags say the compiler filled them, as the bridge reads them.
void common(const char* statement, const Common& c) {
  // The file name is printed up to its NUL, so unlike the specifiers that go through text() it has
  // to be terminated.
  std::printf("%s flags=%#x unit=%d line=%d file=%s", statement, c.flags, c.unit, c.line,
              c.filename);
  if (c.flags & kHasIomsg) std::printf(" iomsg_len=%zu", c.iomsg_len);
  // Only set or null is shown, because an address could change from one run to the next and make
  // the output unstable.
  if (c.flags & kHasIostat) std::printf(" iostat=%s", c.iostat != nullptr ? "set" : "null");
  std::printf("\n");
}

// Prints two lines, both opening with the statement's name: the common fields first, then
// whichever optional fields the flags announce. A WRITE with only a format of (a) gives its common
// line and then "write format=(a)".
void dt(const char* statement, const Dt* p) {
  common(statement, p->common);
  std::uint32_t f = p->common.flags;
  std::printf("%s", statement);
  if (f & kDtRec) std::printf(" rec=%" PRId64, p->rec);
  if (f & kDtSize) std::printf(" size=%s", p->size != nullptr ? "set" : "null");
  if (f & kDtFormat) std::printf(" format=%s", text(p->format, p->format_len).c_str());
  if (f & kDtAdvance) std::printf(" advance=%s", text(p->advance, p->advance_len).c_str());
  if (f & kDtInternal) {
    std::printf(" internal_len=%zu", p->internal_unit_len);
    // A descriptor is present when the internal unit is an array; without one only the length is
    // printed. Bounds and stride are those of the first dimension, whatever the rank, and "first"
    // tells whether the descriptor's data and the block's own pointer name the same address.
    if (p->internal_unit_desc != nullptr) {
      const Array& a = *p->internal_unit_desc;
      std::printf(" array rank=%d type=%d elem_len=%zu span=%" PRId64 " bounds=%" PRId64 ":%" PRId64
                  " stride=%" PRId64 " first=%s",
                  a.dtype.rank, a.dtype.type, a.dtype.elem_len, a.span, a.dim[0].lbound,
                  a.dim[0].ubound, a.dim[0].stride,
                  a.data == p->internal_unit ? "internal_unit" : "elsewhere");
    }
  }
  std::printf("\n");
}

}  // namespace

extern "C" {
void _gfortran_set_args(int, char**) {}
void _gfortran_set_options(int, const int*) {}
void _gfortran_st_open(Open* p) {
  common("open", p->common);
  std::uint32_t f = p->common.flags;
  std::string line;
  auto field = [&](const char* name, std::uint32_t bit, const char* q, CharLen n) {
    if (f & bit) line += std::string(" ") + name + "=" + text(q, n);
  };
  auto end_line = [&] {
    if (!line.empty()) std::printf("open%s\n", line.c_str());
    line.clear();
  };
  if (f & kOpenRecl) line += " recl=" + std::to_string(p->recl_in);
  field("file", kOpenFile, p->file, p->file_len);
  field("status", kOpenStatus, p->status, p->status_len);
  field("access", kOpenAccess, p->access, p->access_len);
  field("form", kOpenForm, p->form, p->form_len);
  field("blank", kOpenBlank, p->blank, p->blank_len);
  end_line();
  field("position", kOpenPosition, p->position, p->position_len);
  field("action", kOpenAction, p->action, p->action_len);
  field("delim", kOpenDelim, p->delim, p->delim_len);
  field("pad", kOpenPad, p->pad, p->pad_len);
  if (f & kOpenReadonly) line += " readonly=" + std::to_string(p->readonly);
  field("cc", kOpenCc, p->cc, p->cc_len);
  field("share", kOpenShare, p->share, p->share_len);
  end_line();
}
void _gfortran_st_rewind(Filepos* p) {
  common("rewind", p->common);
}
// Each character result gets its field's name, each number a value of its own, so that the
// program shows which variable sits at which offset.
void _gfortran_st_inquire(Inquire* p) {
  common("inquire", p->common);
  std::uint32_t f = p->common.flags;
  if (f & kInquireFile) std::printf("inquire file=%s\n", text(p->file, p->file_len).c_str());
  if (f & kInquireHasFlags2) std::printf("inquire flags2=%#x\n", p->flags2);
  auto fill = [](char* to, CharLen n, const char* name) {
    std::string s = name;
    s.resize(n, ' ');
    s.copy(to, n);
  };
  auto put = [](std::int32_t* to, std::int32_t v) { *to = v; };
  if (f & kInquireExist) put(p->exist, 11);
  if (f & kInquireOpened) put(p->opened, 12);
  if (f & kInquireNumber) put(p->number, 13);
  if (f & kInquireNamed) put(p->named, 14);
  if (f & kInquireRecl) *p->recl_out = 15;
  if (f & kInquireNextrec) *p->nextrec = 16;
  if (f & kInquireName) fill(p->name, p->name_len, "name");
  if (f & kInquireAccess) fill(p->access, p->access_len, "access");
  if (f & kInquireSequential) fill(p->sequential, p->sequential_len, "sequential");
  if (f & kInquireDirect) fill(p->direct, p->direct_len, "direct");
  if (f & kInquireForm) fill(p->form, p->form_len, "form");
  if (f & kInquireFormatted) fill(p->formatted, p->formatted_len, "formatted");
  if (f & kInquireUnformatted) fill(p->unformatted, p->unformatted_len, "unformatted");
  if (f & kInquireBlank) fill(p->blank, p->blank_len, "blank");
  if (f & kInquirePosition) fill(p->position, p->position_len, "position");
  if (f & kInquireAction) fill(p->action, p->action_len, "action");
  if (f & kInquireRead) fill(p->read, p->read_len, "read");
  if (f & kInquireWrite) fill(p->write, p->write_len, "write");
  if (f & kInquireReadwrite) fill(p->readwrite, p->readwrite_len, "readwrite");
  if (f & kInquireDelim) fill(p->delim, p->delim_len, "delim");
  if (f & kInquirePad) fill(p->pad, p->pad_len, "pad");
}
// The program's view of what the INQUIRE above stored, blanks shown as '.'.
void probe_text(const char* t, int length) {
  std::string s(t, static_cast<std::size_t>(length));
  for (char& ch : s) ch = ch == ' ' ? '.' : ch;
  std::printf("text %s\n", s.c_str());
}
void probe_number(std::int64_t v) {
  std::printf("number %" PRId64 "\n", v);
}
void _gfortran_st_close(Close* p) {
  common("close", p->common);
  std::printf("close status=%s\n", text(p->status, p->status_len).c_str());
}
void _gfortran_st_write(Dt* p) {
  dt("write", p);
}
void _gfortran_st_read(Dt* p) {
  dt("read", p);
}
void _gfortran_st_write_done(Dt*) {}
void _gfortran_st_read_done(Dt*) {}
void _gfortran_transfer_integer_write(Dt*, const void*, int kind) {
  std::printf("item integer kind=%d\n", kind);
}
void _gfortran_transfer_character(Dt*, void*, CharLen length) {
  std::printf("item character length=%zu\n", length);
}
}
