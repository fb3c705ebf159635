// The OPEN statement: connects a unit to a file, a scratch file or caller-supplied routines,
// changes a connected unit's properties, or sets up the two console units.
#include "lifecycle/settings.h"
#include "units/units.h"

namespace nv {

OpenArgs nv_open_args;
OpenFlags nv_open_flags;

namespace {

void check_buffer_size() {
  if (nv_open_args.buffer_size != nullptr) {
    std::int32_t size = *nv_open_args.buffer_size;
    if (size < 1 || size > kMaxBufferSize) {
      nv_set_iostat(kStatusBufferSize);
      return;
    }
    nv_buffer_size_default = size;
  } else if (nv_buffer_size_default < 0 || nv_buffer_size_default > kMaxBufferSize) {
    nv_set_iostat(kStatusBufferSize);
  }
}

// OPEN of * or the console codes: only the line width, carriage control, BLANK=, PAD= and
// DELIM= apply, each to the console unit it concerns.
void open_console_units() {
  nv_fndunit(kUnitStdout);
  nv_ensure_tty(kUnitStdout);
  if (Fcb* out = nv_curfcb) {
    if (nv_open_recl_given()) {
      out->line_width = static_cast<std::int16_t>(*nv_open_args.recl);
      out->recl_given = 1;
    }
    nv_open_carriage();
    nv_release_fcb();
  }
  nv_fndunit(kUnitStdin);
  nv_ensure_tty(kUnitStdin);
  if (nv_curfcb != nullptr) {
    nv_open_blank();
    nv_open_pad();
    nv_open_delim();
    nv_release_fcb();
  }
}

// Makes the unit's fcb current: the old one kept (re-open), replaced, or a new one.
void connect(Fcb* old) {
  NameDesc& file = nv_open_args.file;
  std::int32_t unit = nv_open_args.unit;
  if (old != nullptr) {
    if (file.length == 0 || nv_same_file(old, &file)) {
      nv_open_flags.reopen = 1;
      return;
    }
    nv_7_close();
    if (nv_iostat != 0) {
      // The report names the old connection; no new fcb is made.
      nv_err_fcb = old;
      nv_tag_fcb();
      return;
    }
    nv_delfcb();
    nv_curfcb = nullptr;
    if (nv_alocfcb(unit, static_cast<std::uint32_t>(file.length)) != nullptr) nv_set_name(file);
    return;
  }
  if (nv_alocfcb(unit, static_cast<std::uint32_t>(file.length)) == nullptr) return;
  nv_set_name(file);
  if (nv_qel_conforming_flag != 0 && file.length == 0 && !nv_open_status_is_scratch()) {
    nv_set_iostat(kStatusNoFileConforming);
  }
}

OpenChoice open_choice() {
  if (nv_open_flags.old_file != 0) return kChoiceOld;
  if (nv_open_flags.new_file != 0) return kChoiceNew;
  return kChoiceOther;
}

void open_third_party(Fcb* f) {
  if (nv_iostat != 0) return;
  f->buffer_size = kCallbackBufferSize;
  f->line_width =
      nv_open_recl_given() ? static_cast<std::int16_t>(*nv_open_args.recl) : kDefaultLineWidth;
  f->recl_given = nv_open_recl_given() ? 1 : 0;
  nv_alloc_buffer();
}

// The OPEN in progress made its file itself: a failure may remove it again. A file that
// was there before the OPEN is never removed by its failure.
bool g_made_file = false;

// The unit that holds the file the OPEN in progress names, when that refused it.
Fcb* g_holder = nullptr;

// A sharing violation that a unit of this program causes names that unit, where the lock
// alone would only say that someone holds the file. A REPLACE cannot remove a file any
// opener holds; another OPEN is refused only by a share mode that excludes it.
void name_the_holding_unit(Fcb* f, bool any_share) {
  if (nv_iostat != kStatusSharing || f->name_length == 0) return;
  Fcb* holder = nv_disk_unit_of_file(fcb_name(f), f, any_share);
  if (holder == nullptr) return;
  nv_iostat = kStatusConnectedElsewhere;
  g_holder = holder;
}

// STATUS= "REPLACE": a rejected specifier is found before the old file is touched, and the
// old file is only moved aside until the OPEN has succeeded, so a refused OPEN leaves it
// as it was. True when no file had the name.
bool replace_old_file(Fcb* f) {
  nv_open_blank();
  nv_open_carriage();
  nv_open_check_new_file();
  if (nv_iostat != 0 || f->name_length == 0) return false;
  nvcheck_device_names();  // the name as it will be opened ("LPT1:" is "LPT1")
  bool absent = nv_replace_aside();
  name_the_holding_unit(nv_curfcb, true);
  return absent;
}

void open_new_connection(Fcb* f) {
  nv_open_status();
  nv_open_pad();
  nv_open_delim();
  nv_open_position();
  nv_open_action();
  if (nv_open_flags.third_party != 0) {
    open_third_party(f);
    return;
  }
  if (nv_open_flags.replace != 0) {
    g_made_file = replace_old_file(f);
  } else if (f->name_length == 0) {
    g_made_file = nv_iostat == 0;  // the run-time's own scratch file
  } else if (f->scratch_flag != 0 && nv_iostat == 0) {
    nvcheck_device_names();  // the name as it will be opened
    g_made_file = !os_name_exists(fcb_name(nv_curfcb));
  }
  nvsure_the_file(open_choice());
  name_the_holding_unit(nv_curfcb, false);
  nv_open_setup_unit();
}

void reopen_recl(Fcb* f) {
  if (nv_iostat != 0 || !nv_open_recl_given()) return;
  std::int32_t recl = *nv_open_args.recl;
  if (f->sequential_flag != 0 && (f->form_flags & kFormFormatted) != 0) {
    f->line_width = static_cast<std::int16_t>(recl);
    f->recl_given = 1;
  } else if (f->direct_flag == 0 || recl != f->record_length) {
    nv_set_iostat(kStatusBadRecl);
  }
}

// A failed OPEN closes what it opened and leaves the fcb tagged for the report. It removes
// only a file it made itself: a scratch mark never deletes a file that was there before.
void fail_connection() {
  Fcb* f = nv_curfcb;  // the scratch file's name may have moved the fcb
  f->scratch_flag = g_made_file && f->handle != kNoHandle ? 1 : 0;
  nv_7_close();
  nv_err_fcb = f;
  nv_tag_fcb();
}

void open_unit(Fcb* old) {
  if (nv_iostat != 0) return;
  connect(old);
  Fcb* f = nv_curfcb;
  if (f == nullptr || f->unit == kUnitTagged) return;
  g_made_file = false;
  g_holder = nullptr;
  nv_open_form();
  nv_open_access();
  if (nv_open_flags.reopen == 0) open_new_connection(f);
  f = nv_curfcb;
  if (nv_open_flags.reopen != 0) reopen_recl(f);
  nv_open_blank();
  nv_open_carriage();
  nv_open_pad();
  nv_open_delim();
  if (nv_iostat != 0) fail_connection();
  // The report names the unit that holds the file.
  if (nv_iostat == kStatusConnectedElsewhere && g_holder != nullptr) nv_err_fcb = g_holder;
  // The old file of a REPLACE goes now, or comes back over what the failed OPEN made.
  os_finish_aside(nv_iostat == 0);
}

}  // namespace

}  // namespace nv

extern "C" std::int32_t nv_open(std::int32_t unit, const char* file, std::int32_t file_len,
                                const char* status, std::int32_t status_len, const char* access,
                                std::int32_t access_len, const char* form, std::int32_t form_len,
                                const std::int32_t* recl, const char* blank, std::int32_t blank_len,
                                const char* carriage, std::int32_t carriage_len,
                                const char* position, std::int32_t position_len, const char* pad,
                                std::int32_t pad_len, const char* delim, std::int32_t delim_len,
                                const char* action, std::int32_t action_len,
                                const std::int32_t* buffer_size) {
  using namespace nv;
  nv_open_args = {unit,
                  {file, file_len},
                  {status, status_len},
                  {access, access_len},
                  {form, form_len},
                  recl,
                  {blank, blank_len},
                  {carriage, carriage_len},
                  {position, position_len},
                  {pad, pad_len},
                  {delim, delim_len},
                  {action, action_len},
                  buffer_size};
  nv_open_flags = {};

  nv_set_iostat(nv_check_for_io());
  nv_unit_check(unit);
  Fcb* found = nv_fndunit(unit);
  check_buffer_size();
  if (unit < 0) {
    open_console_units();
  } else {
    open_unit(found);
  }
  nv_release_fcb();
  nv_buffer_size_default = nv_default_fcb_buffer_size;
  return nv_iostat;
}
