// Begin and end of a READ on an external unit; the statement state shared by all transfers.
#include <cstring>

#include "transfer/interpreter.h"
#include "transfer/statement.h"

namespace nv {

std::uint8_t nv_fmtflag[kFmtFlagCount];
std::uint8_t nv_crrnt_char = 0;
EditFmt nv_input_fmt;
EditFmt nv_output_fmt;
std::int32_t nv_rep_cnt = 0;
std::uint8_t nv_input_advance_mode = 0;
std::uint8_t nv_output_advance_mode = 0;
char* nv_repeat_pointer = nullptr;
std::int32_t nvrep_char_alloc = 0;
std::int32_t nv_repeat_length = 0;

namespace {

// Sets up the unit for a sequential READ. A preceding non-advancing statement leaves record_pos
// inside the record, so tab_origin starts there and nv_indnfa counts only this statement's
// characters.
void begin_sequential_read(Fcb* f) {
  if (f->console_flag) {
    f->eof_state = 0;
    nv_output_append_reset_by_input = 1;
  }
  f->continue_next_flag = 0;
  f->continue_plus_flag = 0;
  // Saved first, because the next line overwrites nonadvance_flag with this statement's mode.
  f->prev_nonadvance_flag = f->nonadvance_flag;
  f->nonadvance_flag = nv_input_advance_mode == kAdvanceNo ? 1 : 0;
  f->tab_origin = f->record_pos;
  f->record_number = add32(f->record_number, 1);
  // The length becomes known when a read meets the record's end and stores record_pos here.
  f->record_length = kRecordLengthUnknown;
  nv_set_read_mode();
  f->record_start_flag = 1;
}

}  // namespace

}  // namespace nv

using namespace nv;

extern "C" {

std::int32_t nv_intzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t, std::int32_t) {
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  nv_fmtflag[kFlagInput] = 1;
  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  nv_fndunit(unit);
  nv_ensure_tty(unit);
  Fcb* f = nv_curfcb;
  // A failed begin skips the set-up but still resets nv_rep_cnt and returns the status.
  if (nv_iostat == 0) {
    if (f == nullptr) {
      nv_set_iostat(kStatusNotConnected);
    } else {
      if (f->unformatted_flag) {
        nv_set_iostat(kStatusUnformatted);
      } else if (f->direct_flag) {
        nv_set_record(rec, kModeRead);
        if (nv_iostat == kStatusEof) nv_iostat = kStatusEofReported;
      } else if (rec != nullptr) {
        nv_set_iostat(kStatusNotOnThisUnit);
      } else {
        begin_sequential_read(f);
      }
      // Reached after the refusals above too: fmt_initialize returns at once on a nonzero status,
      // so the list-directed flag stays clear from the memset.
      fmt_initialize(fmt, fmt_len, &nv_input_fmt);
      if (nv_fmtflag[kFlagListDirected]) {
        if (f->direct_flag) {
          nv_set_iostat(kStatusListOnDirect);
        } else {
          nv_crrnt_char = kListLookAhead;
        }
      }
      // A leftover end-of-record state would make the first item read blanks instead of the
      // record.
      f->eor_state = 0;
    }
  }
  nv_rep_cnt = 0;
  return nv_iostat;
}

std::int32_t nv_intzfa(std::int32_t unit, std::int32_t flags, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2) {
  std::uint8_t mode = determine_advance_type(advance, advance_len);
  nv_input_advance_mode = mode;
  if (mode == kAdvanceInvalid) {
    nv_iostat = kStatusBadAdvance;
    return nv_iostat;
  }
  // SIZE= and EOR= are accepted only with ADVANCE='NO'.
  if (mode == kAdvanceYes && (flags & kSizeOrEorGiven)) {
    nv_iostat = kStatusSizeWithAdvance;
    return nv_iostat;
  }
  return nv_intzf(unit, fmt, fmt_len, rec, reserved1, reserved2);
}

std::int32_t nv_indnf(void) {
  // Every statement ends advancing, a failed begin included.
  nv_input_advance_mode = kAdvanceYes;
  if (nv_fmtflag[kFlagUnformatted]) return end_unformatted();
  Fcb* f = nv_curfcb;
  if (f == nullptr) return nv_iostat;
  nv_fmtflag[kFlagListExhausted] = 1;
  if (!nv_fmtflag[kFlagListDirected]) fmt_list_process(&nv_input_fmt);
  // A direct unit skips this step, which would otherwise move it on to the next record.
  if (f->sequential_flag || f->transparent_flag) end_input_record();
  // The repeat buffer lives no longer than the statement; clearing pointer and count keeps the
  // next end from freeing it again.
  if (nv_repeat_pointer != nullptr || nvrep_char_alloc != 0) {
    if (nv_repeat_pointer != nullptr) nv_free(nv_repeat_pointer);
    nv_repeat_pointer = nullptr;
    nvrep_char_alloc = 0;
  }
  nv_release_fcb();
  return nv_iostat;
}

// The size is taken before nv_indnf, whose end-of-record work resets record_pos and can reset
// record_length.
std::int32_t nv_indnfa(std::int32_t* size) {
  Fcb* f = nv_curfcb;
  if (size != nullptr && f != nullptr) {
    // Columns padded past the record's end don't count: with tab_origin 4, record_pos 12 and
    // record_length 9, the size is 9 - 4 = 5.
    std::int32_t end = f->record_pos < f->record_length ? f->record_pos : f->record_length;
    *size = static_cast<std::int32_t>(static_cast<std::uint32_t>(end) -
                                      static_cast<std::uint32_t>(f->tab_origin));
  }
  return nv_indnf();
}

}  // extern "C"
