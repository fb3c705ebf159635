// Internal files: character variables read and written as files of fixed-length records
// through the pseudo-unit -32768.
#include <cstring>

#include "transfer/statement.h"

namespace nv {

namespace {

// Opens a character variable as a file for one formatted READ or WRITE. Each entry point clears
// the statement flags, sets the direction and calls init_internal, which aims a control block at
// the caller's storage and starts the format. That one block serves every internal statement, so
// its position and record state is reset each time.
constexpr char kInternalName[] = "<INTERNAL>";
constexpr std::int32_t kInternalNameLength = sizeof(kInternalName) - 1;

Fcb* internal_fcb() {
  Fcb* f = nv_fndunit(kUnitInternal);
  // A failed lookup leaves here too, so the caller has to test both the pointer and the status.
  if (f != nullptr || nv_iostat != 0) return f;
  // Created on first use and kept until the stop; no statement can name it.
  f = nv_alocfcb(kUnitInternal, kInternalNameLength);
  if (f == nullptr) return nullptr;
  nv_set_name(NameDesc{kInternalName, kInternalNameLength});
  f = nv_curfcb;
  if (f == nullptr || nv_iostat != 0) return f;
  f->direct_flag = kDirectAccess;
  f->internal_flag = 1;
  f->form_flags = kFormFormatted;
  return f;
}

}  // namespace

void init_internal(const InternalFile* file, EditFmt* state) {
  nv_set_iostat(nv_check_for_io());
  Fcb* f = internal_fcb();
  if (f == nullptr || nv_iostat != 0) return;
  const bool input = nv_fmtflag[kFlagInput] != 0;
  f->file_size = *file->records;
  f->record_length = file->record_length;
  f->buffer_size = static_cast<WindowCount>(file->record_length);
  // The caller's storage is itself the record buffer, so it must stay valid while the statement
  // runs.
  f->buffer = reinterpret_cast<std::uint8_t*>(file->storage);
  f->record_number = 1;
  f->record_pos = 0;
  f->buffer_pos = 0;
  f->buffer_end = 0;
  f->eor_state = 0;
  f->dirty_flag = 0;
  f->tab_origin = 0;
  f->record_start_flag = 0;
  f->nonadvance_flag = 0;
  f->prev_nonadvance_flag = 0;
  // A variable without records has nothing to read and no room to write.
  if (f->file_size < 1 || f->record_length < 0) {
    f->buffer = nullptr;
    nv_set_iostat(input ? kStatusEof : kStatusEofReported);
    return;
  }
  // Only the first record is blanked here: with 3 records of 10 characters, 10 bytes. It stands
  // after the size test because a negative length would become a huge size_t.
  if (!input) std::memset(f->buffer, ' ', static_cast<std::size_t>(f->record_length));
  fmt_initialize(file->fmt, file->fmt_len, state);
}

}  // namespace nv

extern "C" std::int32_t nv_dcode(std::int32_t reserved, const std::uint8_t* fmt,
                                 std::int32_t fmt_len, const std::int32_t* records, char* storage,
                                 std::int32_t record_length) {
  using namespace nv;
  // Cleared before init_internal, which reads the direction from kFlagInput.
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  nv_fmtflag[kFlagInput] = 1;
  const InternalFile file{reserved, fmt, fmt_len, records, storage, record_length};
  init_internal(&file, &nv_input_fmt);
  nv_crrnt_char = ',';
  // A repeat count left by an earlier statement must not supply values to this one.
  nv_rep_cnt = 0;
  return nv_iostat;
}

extern "C" std::int32_t nv_ncode(std::int32_t reserved, const std::uint8_t* fmt,
                                 std::int32_t fmt_len, const std::int32_t* records, char* storage,
                                 std::int32_t record_length) {
  using namespace nv;
  std::memset(nv_fmtflag, 0, sizeof nv_fmtflag);
  const InternalFile file{reserved, fmt, fmt_len, records, storage, record_length};
  init_internal(&file, &nv_output_fmt);
  return nv_iostat;
}
