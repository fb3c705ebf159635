// The OPEN specifiers: each keyword value checked against its words and applied to the
// current fcb. Every routine does nothing once the status word is set.
#include <string_view>

#include "lifecycle/settings.h"
#include "units/units.h"

namespace nv {
namespace {

// The keyword words, as they are stored.
constexpr std::string_view kOld = "OLD";
constexpr std::string_view kNew = "NEW";
constexpr std::string_view kReplace = "REPLACE";
constexpr std::string_view kUnknown = "UNKNOWN";
constexpr std::string_view kScratch = "SCRATCH";
constexpr std::string_view kThirdParty = "3RDPARTY";
constexpr std::string_view kFormatted = "FORMATTED";
constexpr std::string_view kUnformatted = "UNFORMATTED";
constexpr std::string_view kSequential = "SEQUENTIAL";
constexpr std::string_view kDirect = "DIRECT";
constexpr std::string_view kAppend = "APPEND";
// The length is given by hand because a view built from the literal alone would stop at the NUL
// and be empty.
constexpr std::string_view kTransparent{"\0", 1};
constexpr std::string_view kNull = "NULL";
constexpr std::string_view kZero = "ZERO";
constexpr std::string_view kRewind = "REWIND";
constexpr std::string_view kAsis = "ASIS";
constexpr std::string_view kRead = "READ";
constexpr std::string_view kReadWrite = "READWRITE";
constexpr std::string_view kWrite = "WRITE";
constexpr std::string_view kDenyBoth = "DENYBOTH";
constexpr std::string_view kDenyRead = "DENYREAD";
constexpr std::string_view kDenyWrite = "DENYWRITE";
constexpr std::string_view kDenyNone = "DENYNONE";
constexpr std::string_view kApostrophe = "APOSTROPHE";
constexpr std::string_view kQuote = "QUOTE";
constexpr std::string_view kNone = "NONE";
constexpr std::string_view kYes = "YES";
constexpr std::string_view kNo = "NO";
constexpr std::string_view kCarriageOn = "FORTRAN";
constexpr std::string_view kCarriageOff = "LIST";

bool is(std::string_view keyword, const NameDesc& d) {
  return nv_is_keyword(keyword, d.text, d.length);
}

// A length of 0 is how a specifier left out of the OPEN shows, so a value of zero length counts as
// not given.
bool given(const NameDesc& d) {
  return d.length != 0;
}

// The run-time's question: may this specifier be given to this fcb at all?
bool unformatted(const Fcb* f) {
  return f->unformatted_flag != 0;
}
// Not the opposite of unformatted(): while the form is still unsettled, and on a transparent unit,
// both are false.
bool formatted(const Fcb* f) {
  return (f->form_flags & kFormFormatted) != 0;
}

// Sequential or append access on a fresh or sequential fcb.
void make_sequential(Fcb* f) {
  // Assigning form_flags replaces the whole byte, so PAD= and DELIM= bits set earlier are lost;
  // those two have to be applied after the access.
  f->sequential_flag = 1;
  if (!unformatted(f)) f->form_flags = kFormFormatted;
}

void make_direct(Fcb* f) {
  // The no-header mark moves every record: record_offset puts record 1 of a 128-byte layout at
  // offset 0 with it, and at 128 without it, behind the header.
  f->direct_flag = kDirectAccess;
  if (nv_no_head_flag != 0) f->direct_flag |= kDirectNoHeader;
}

}  // namespace

void nv_open_form() {
  const NameDesc& form = nv_open_args.form;
  if (nv_iostat != 0 || !given(form)) return;
  Fcb* f = nv_curfcb;
  if (is(kFormatted, form)) {
    if (unformatted(f)) {
      nv_set_iostat(kStatusAccessConflict);
    } else {
      f->form_flags = kFormFormatted;
    }
  } else if (is(kUnformatted, form)) {
    if (formatted(f)) {
      nv_set_iostat(kStatusAccessConflict);
    } else {
      // For sequential access this is provisional, since an existing file's marker byte decides in
      // the setup; direct access replaces it with kUnformattedRecords.
      f->unformatted_flag = kUnformattedStream;
    }
  } else {
    nv_set_iostat(kStatusBadForm);
  }
}

// Has to follow nv_open_form, because it fills in a form that is still open: formatted for
// sequential, unformatted for direct. Run first, a plain sequential OPEN would already be
// formatted and FORM='UNFORMATTED' would fail with kStatusAccessConflict.
void nv_open_access() {
  const NameDesc& access = nv_open_args.access;
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (!given(access)) {
    // Also resets PAD= and DELIM=; a later step applies them again when given.
    if (f->direct_flag == 0) make_sequential(f);
    return;
  }
  bool append = is(kAppend, access);
  if (append || is(kSequential, access)) {
    if (f->direct_flag != 0) {
      nv_set_iostat(kStatusAccessConflict);
      return;
    }
    make_sequential(f);
    if (append) nv_open_flags.append = 1;
  } else if (is(kDirect, access)) {
    if (f->sequential_flag != 0) {
      nv_set_iostat(kStatusAccessConflict);
      return;
    }
    make_direct(f);
    if (!formatted(f)) f->unformatted_flag = kUnformattedRecords;
  } else if (is(kTransparent, access)) {
    if (f->sequential_flag != 0) {
      nv_set_iostat(kStatusAccessConflict);
      return;
    }
    make_direct(f);
    // The unit keeps direct_flag as well, which is why the setup tests transparent_flag before
    // direct_flag.
    f->transparent_flag = 1;
    // Whatever FORM= chose is dropped, so specifiers checked later do not see an unformatted unit
    // and are not refused on that ground.
    f->unformatted_flag = 0;
    f->form_flags = 0;
  } else {
    nv_set_iostat(kStatusBadAccess);
  }
}

void nv_open_status() {
  const NameDesc& status = nv_open_args.status;
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (!given(status)) {
    // An OPEN without STATUS= is treated exactly as STATUS='UNKNOWN'.
    nv_open_flags.unknown = 1;
  } else if (is(kNew, status)) {
    nv_open_flags.new_file = 1;
  } else if (is(kReplace, status)) {
    // The old file is deleted only once every other specifier has passed (nv_open).
    nv_open_flags.replace = 1;
  } else if (is(kOld, status)) {
    nv_open_flags.old_file = 1;
  } else if (is(kUnknown, status)) {
    nv_open_flags.unknown = 1;
  } else if (is(kScratch, status)) {
    nv_open_flags.scratch = 1;
    f->scratch_flag = 1;
  } else if (is(kThirdParty, status)) {
    nv_open_flags.third_party = 1;
    // With device_flags nonzero the unit no longer counts as a disk file: REWIND leaves it alone
    // and BACKSPACE is refused.
    f->device_flags = kDeviceCallback;
  } else {
    nv_set_iostat(kStatusBadStatusWord);
  }
}

// The form is tested before the word, so it must be settled by now. ACCESS='DIRECT' without FORM=
// is unformatted, and even a valid BLANK='ZERO' then ends in kStatusBadBlank.
void nv_open_blank() {
  const NameDesc& blank = nv_open_args.blank;
  if (nv_iostat != 0 || !given(blank)) return;
  Fcb* f = nv_curfcb;
  if (unformatted(f)) {
    nv_set_iostat(kStatusBadBlank);
  } else if (is(kZero, blank)) {
    f->blank_zero_flag = 1;
  } else if (is(kNull, blank)) {
    f->blank_zero_flag = 0;
  } else {
    nv_set_iostat(kStatusBadBlank);
  }
}

void nv_open_carriage() {
  const NameDesc& cc = nv_open_args.carriage;
  if (nv_iostat != 0 || !given(cc)) return;
  Fcb* f = nv_curfcb;
  if (unformatted(f)) {
    nv_set_iostat(kStatusBadCarriage);
  } else if (is(kCarriageOn, cc)) {
    // write_out_window reads this flag to choose how a pending line is ended before the unit
    // moves.
    f->cc_flag = 1;
  } else if (is(kCarriageOff, cc)) {
    f->cc_flag = 0;
  } else {
    nv_set_iostat(kStatusBadCarriage);
  }
}

void nv_open_position() {
  const NameDesc& position = nv_open_args.position;
  if (nv_iostat != 0 || !given(position)) return;
  if (is(kAppend, position)) {
    // Same flag as ACCESS='APPEND' sets. Nothing moves here: the setup goes to the end once the
    // file is open, and refuses the flag on a direct unit with kStatusAppendDirect.
    nv_open_flags.append = 1;
  } else if (!is(kRewind, position) && !is(kAsis, position)) {
    // A file is always connected at its start: REWIND and ASIS change nothing.
    nv_set_iostat(kStatusBadPosition);
  }
}

// Only the refusal to pad is stored, so a clear bit means padding. Reading 10 bytes from a
// formatted direct record of 6 gives 6 bytes and 4 blanks in nv_get_n_d; with PAD='NO' it gives
// kStatusEorReported.
void nv_open_pad() {
  const NameDesc& pad = nv_open_args.pad;
  if (nv_iostat != 0 || !given(pad)) return;
  Fcb* f = nv_curfcb;
  if (unformatted(f)) {
    nv_set_iostat(kStatusBadPad);
  } else if (is(kYes, pad)) {
    f->form_flags &= static_cast<std::uint8_t>(~kFormPadNo);
  } else if (is(kNo, pad)) {
    f->form_flags |= kFormPadNo;
  } else {
    nv_set_iostat(kStatusBadPad);
  }
}

void nv_open_delim() {
  const NameDesc& delim = nv_open_args.delim;
  if (nv_iostat != 0 || !given(delim)) return;
  Fcb* f = nv_curfcb;
  // Cleared before the word is looked at, so at most one delimiter bit remains and NONE needs no
  // branch of its own.
  f->form_flags &= static_cast<std::uint8_t>(~(kFormDelimApostrophe | kFormDelimQuote));
  if (unformatted(f)) {
    nv_set_iostat(kStatusBadDelim);
  } else if (is(kApostrophe, delim)) {
    f->form_flags |= kFormDelimApostrophe;
  } else if (is(kQuote, delim)) {
    f->form_flags |= kFormDelimQuote;
  } else if (!is(kNone, delim)) {
    nv_set_iostat(kStatusBadDelim);
  }
}

// ACTION= is a comma-separated list whose words add up, so "READ, WRITE" sets the same bits as
// "READWRITE". There is no early return for a missing value, because the default at the end must
// still be applied.
void nv_open_action() {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  const char* text = nv_open_args.action.text;
  std::int32_t left = nv_open_args.action.length;
  while (left > 0) {
    // A word runs to the next comma; a comma in its first position belongs to it.
    std::int32_t n = 1;
    while (n < left && text[n] != ',') ++n;
    if (nv_is_keyword(kRead, text, n)) {
      f->action_flags |= kActionRead;
    } else if (nv_is_keyword(kWrite, text, n)) {
      f->action_flags |= kActionWrite;
    } else if (nv_is_keyword(kReadWrite, text, n)) {
      f->action_flags |= kActionRead | kActionWrite;
    } else if (nv_is_keyword(kDenyBoth, text, n)) {
      f->action_flags |= kShareDenyBoth;
    } else if (nv_is_keyword(kDenyRead, text, n)) {
      f->action_flags |= kShareDenyRead;
    } else if (nv_is_keyword(kDenyWrite, text, n)) {
      f->action_flags |= kShareDenyWrite;
    } else if (nv_is_keyword(kDenyNone, text, n)) {
      f->action_flags |= kShareDenyNone;
    } else {
      nv_set_iostat(kStatusBadAction);  // the other words are still taken
    }
    // n is at least 1, so left shrinks on each pass and the loop ends. For "READ, WRITE" left goes
    // from 11 to 7, then to 5 past the comma and blank, then to 0.
    text += n;
    left -= n;
    // A comma at the very end is skipped too and leaves left at 0: "READ," is accepted as "READ".
    if (left > 0) {  // past the comma and the blanks after it
      ++text;
      --left;
      while (left > 0 && *text == ' ') {
        ++text;
        --left;
      }
    }
  }
  // Sharing words alone do not choose a direction: "DENYWRITE" gets both reading and writing added
  // to its share bit, as does an empty list.
  if ((f->action_flags & (kActionRead | kActionWrite)) == 0) {
    f->action_flags |= kActionRead | kActionWrite;
  }
}

// Used by nv_open for the conformance rule.
bool nv_open_status_is_scratch() {
  // Asks the argument itself, not nv_open_flags.scratch, so the answer does not depend on
  // nv_open_status having run or on the status word.
  return is(kScratch, nv_open_args.status);
}

}  // namespace nv
