// The run-time's public entry points: what compiled programs call.
// Integers are 32-bit; character data comes as an address and a length (no NUL).
#ifndef NVRT_H
#define NVRT_H

#include <cstdint>

extern "C" {

// ---- Array descriptors -------------------------------------------------------------------
struct _DIM_T {
  std::int32_t _FROM;
  std::int32_t _TO;
  std::int32_t _MULTIPLIER;
};

struct _ARRAY_DESCRIPTOR {
  char* _DATA;                 // null: not allocated; (char*)-2: allocated with zero size
  _ARRAY_DESCRIPTOR* _THREAD;  // association ring; null: in no ring
  std::int32_t _RANK;
  std::int32_t _CORRECTION;
  std::int32_t _SIZE;
  _DIM_T _DIMS[7];
};

// ---- Application -------------------------------------------------------------------------
void nv_main(void);
extern std::int32_t _FLG2RT_ARRAY[16];

// ---- Start-up, stop and exit -------------------------------------------------------------
void nv_check_stack(std::uint32_t size);
std::int32_t nv_stop1(const char* code, std::int32_t length);
std::int32_t nv_stop(void);
// Returns only while a host's shutdown is closing the run-time (nv_atexit_f_shutdown).
void nv_exitdos(std::int32_t code);
std::int32_t nv_pause1(const char* text, std::int32_t length);
void nv_display(const char* text, std::int32_t length);
void nv_show_prompt(const char* text, std::int32_t length);
void nv_atexit_f_shutdown(void);
void nv_exit(const std::int32_t* code);

// ---- Heap --------------------------------------------------------------------------------
void* nv_malloc(std::uint32_t n);
void* nv_calloc(std::int32_t count, std::int32_t size);
void* nv_realloc(void* p, std::uint32_t n);
void nv_free(void* p);
void nv_initialize_heap_manager(void);

// ---- ALLOCATE, DEALLOCATE, pointers ------------------------------------------------------
// nv_agetmem(n, {descriptor*, int32 size, int32 check, int32 zero_fill, int32 kind} x n/5)
std::int32_t nv_agetmem(std::int32_t n, ...);
// nv_afremem(n, {descriptor*, int32 kind} x n/2)
std::int32_t nv_afremem(std::int32_t n, ...);
void nv_ptr_asgn(_ARRAY_DESCRIPTOR* p, _ARRAY_DESCRIPTOR* t, std::int32_t copy);
void nv_nullify_targets(_ARRAY_DESCRIPTOR* d);
std::int32_t nv_alocerr(void);

// ---- OPEN, CLOSE, unit services ----------------------------------------------------------
std::int32_t nv_open(std::int32_t unit, const char* file, std::int32_t file_len, const char* status,
                     std::int32_t status_len, const char* access, std::int32_t access_len,
                     const char* form, std::int32_t form_len, const std::int32_t* recl,
                     const char* blank, std::int32_t blank_len, const char* carriage,
                     std::int32_t carriage_len, const char* position, std::int32_t position_len,
                     const char* pad, std::int32_t pad_len, const char* delim,
                     std::int32_t delim_len, const char* action, std::int32_t action_len,
                     const std::int32_t* buffer_size);
std::int32_t nv_close(std::int32_t unit, const char* status, std::int32_t status_len);
std::int32_t nv_flush_unit(std::int32_t unit);
// REWIND: what was written goes out; the unit goes to its file's start. No effect on a device.
std::int32_t nv_rewind(std::int32_t unit);
// BACKSPACE: to the start of the previous record (of the current one inside a record).
std::int32_t nv_backspace(std::int32_t unit);
// ENDFILE: the file is cut at the position and the unit stands after its end.
std::int32_t nv_endfile(std::int32_t unit);
// FLUSH: what was written goes out to the file.
std::int32_t nv_flush(std::int32_t unit);
// INQUIRE's results: an address per specifier (and a length for each text), null where the
// statement does not ask. Texts are blank-padded; logicals are LOGICAL*4 (1 true, 0 false).
struct nv_inquire_t {
  std::int32_t* exist;
  std::int32_t* opened;
  std::int32_t* number;
  std::int32_t* named;
  char* name;
  std::int32_t name_len;
  char* access;
  std::int32_t access_len;
  char* sequential;
  std::int32_t sequential_len;
  char* direct;
  std::int32_t direct_len;
  char* form;
  std::int32_t form_len;
  char* formatted;
  std::int32_t formatted_len;
  char* unformatted;
  std::int32_t unformatted_len;
  std::int32_t* recl;
  std::int32_t* nextrec;
  char* blank;
  std::int32_t blank_len;
  char* position;
  std::int32_t position_len;
  char* action;
  std::int32_t action_len;
  char* read;
  std::int32_t read_len;
  char* write;
  std::int32_t write_len;
  char* readwrite;
  std::int32_t readwrite_len;
  char* delim;
  std::int32_t delim_len;
  char* pad;
  std::int32_t pad_len;
};
// INQUIRE by unit; the results are stored only when the status is 0.
std::int32_t nv_inquire_unit(std::int32_t unit, const nv_inquire_t* results);
// INQUIRE by file name: the unit connected to it, and whether it exists.
std::int32_t nv_inquire_file(const char* file, std::int32_t file_len, const nv_inquire_t* results);
std::int32_t nv_set_device(std::int32_t unit);
std::int32_t nv_set_unbuffered(std::int32_t unit);
typedef std::int32_t (*nv_write_proc_t)(std::int32_t unit, const void* buffer, std::int32_t count);
typedef std::int32_t (*nv_read_proc_t)(std::int32_t unit, void* buffer, std::int32_t size);
void nv_set_io_callback(std::int32_t unit, nv_read_proc_t read_proc, nv_write_proc_t write_proc);
std::int32_t nv_tidewell_open(std::int32_t unit, const char* name, std::int32_t name_len,
                              std::int32_t choice, std::int32_t width);
std::int32_t nv_tidewell_close(std::int32_t unit);
std::int32_t nv_tidewell_unit(void);

// ---- READ and WRITE ----------------------------------------------------------------------
std::int32_t nv_intzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
std::int32_t nv_intzfa(std::int32_t unit, std::int32_t flags, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
std::int32_t nv_ontzf(std::int32_t unit, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
std::int32_t nv_ontzfa(std::int32_t unit, std::int32_t ignored, const char* advance,
                       std::int32_t advance_len, const std::uint8_t* fmt, std::int32_t fmt_len,
                       const std::int32_t* rec, std::int32_t reserved1, std::int32_t reserved2);
std::int32_t nv_dcode(std::int32_t reserved, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* records, char* storage, std::int32_t record_length);
std::int32_t nv_ncode(std::int32_t reserved, const std::uint8_t* fmt, std::int32_t fmt_len,
                      const std::int32_t* records, char* storage, std::int32_t record_length);
std::int32_t nv_indnf(void);
std::int32_t nv_indnfa(std::int32_t* size);
std::int32_t nv_otdnf(void);

std::int32_t nv_inint1(std::int8_t* p, std::int32_t count);
std::int32_t nv_inint2(std::int16_t* p, std::int32_t count);
std::int32_t nv_inint4(std::int32_t* p, std::int32_t count);
std::int32_t nv_inint8(std::int64_t* p, std::int32_t count);
std::int32_t nv_inrel4(float* p, std::int32_t count);
std::int32_t nv_inrel8(double* p, std::int32_t count);
std::int32_t nv_inlog1(std::uint8_t* p, std::int32_t count);
std::int32_t nv_inlog4(std::int32_t* p, std::int32_t count);
std::int32_t nv_incmx8(float* p, std::int32_t count);
std::int32_t nv_incmx16(double* p, std::int32_t count);
std::int32_t nv_inchr(char* p, std::int32_t length, std::int32_t count);

std::int32_t nv_otint1(const std::int8_t* p, std::int32_t count);
std::int32_t nv_otint2(const std::int16_t* p, std::int32_t count);
std::int32_t nv_otint4(const std::int32_t* p, std::int32_t count);
std::int32_t nv_otint8(const std::int64_t* p, std::int32_t count);
std::int32_t nv_otrel4(const float* p, std::int32_t count);
std::int32_t nv_otrel8(const double* p, std::int32_t count);
std::int32_t nv_otcmx8(const float* p, std::int32_t count);
std::int32_t nv_otcmx16(const double* p, std::int32_t count);
std::int32_t nv_otlog1(const std::uint8_t* p, std::int32_t count);
std::int32_t nv_otlog4(const std::int32_t* p, std::int32_t count);
std::int32_t nv_otchr(const char* p, std::int32_t length, std::int32_t count);

// ---- Source position, errors and traps ---------------------------------------------------
void nv_intrin_stat(std::int32_t line, const char* file);
void nv_clear_intrin_stat(void);
void nv_error_intrin(void);
void nv_ioerr(std::int32_t status);
[[noreturn]] void nv_altreta(std::int32_t line, const char* file);
[[noreturn]] void nv_subbnda(std::int32_t line, const char* file);
[[noreturn]] void nv_refbnda(std::int32_t line, const char* file);
[[noreturn]] void nv_doinc0a(std::int32_t line, const char* file);
[[noreturn]] void nv_negdima(std::int32_t line, const char* file);
[[noreturn]] void nv_ptr_asgn_len_error(std::int32_t line, const char* file);
[[noreturn]] void nv_shape_error(std::int32_t line, const char* file);
[[noreturn]] void nv_assign_goto_error(std::int32_t line, const char* file);
[[noreturn]] void nv_emit_error(std::int32_t status);
[[noreturn]] void nv_absolute_error(std::int32_t status);
[[noreturn]] void nv_intrin_error(std::int32_t status);
[[noreturn]] void nv_exception(std::int32_t status, const void* call_site, const void* frame);
// Returns only for a status whose low 16 bits are 0 (nothing to report).
void nv_rt_io_error(std::int32_t status, const void* call_site, const void* frame);
std::int32_t nv_io_emit_err(std::int32_t status);
[[noreturn]] void nv_stack_error(const void* call_site, const void* frame);
[[noreturn]] void nv_fmalloc_error(void);
[[noreturn]] void nv_vect_len_error(void);
[[noreturn]] void nv_vect_len_error_193(void);
[[noreturn]] void nv_vect_len_error_194(void);
[[noreturn]] void nvcabs_error(void);
[[noreturn]] void nvsqrt_error(void);
[[noreturn]] void nvcsqrt_error(void);
[[noreturn]] void nvlog_error(void);
[[noreturn]] void nvclog_error(void);
[[noreturn]] void nvlog10_error(void);
[[noreturn]] void nvcexp_error(void);
[[noreturn]] void nvexp_error(void);
[[noreturn]] void nvpower_error(void);
[[noreturn]] void nvcsin_error(void);
[[noreturn]] void nvccos_error(void);
[[noreturn]] void nvcosh_error(void);
[[noreturn]] void nvsinh_error(void);
[[noreturn]] void nvasin_error(void);
[[noreturn]] void nvacos_error(void);
[[noreturn]] void nvc_div_c_error(void);
[[noreturn]] void nvz_div_z_error(void);
[[noreturn]] void nvrc_div_error(void);
[[noreturn]] void nvdz_div_error(void);
void nvno_exp_error(void);
void nv_iostat_msg_subroutine(const std::int32_t* status, char* buffer, std::int32_t length);
void nv_emit_message_string_c(const char* text);
void nv_emit_message_string_f(const char* text, std::int32_t n);
void nv_finish_message(void);
std::int32_t nv_MessageBox(void* owner, const char* text, const char* caption, std::uint32_t style);
void nv_newmodule(const void* module, const void* code_start);
void nv_trace_back(void);

}  // extern "C"

#endif
