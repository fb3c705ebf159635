// PAIRTAB: the program unit's statements as calls into the run-time, in source order.
// Line numbers are those of pairtab.f90.
#include <climits>
#include <cstdint>

#include "nvrt.h"

namespace {

const char kSourceFile[] = "pairtab.f90";

// "trial_in.dat" runs straight into "n=": the texts are told apart by their lengths only.
const char kInputNameAndPrefix[] = "trial_in.datn=";
const char* const kInputName = kInputNameAndPrefix;
const char* const kEchoPrefix = kInputNameAndPrefix + 12;
const char kUnknown[] = "UNKNOWN";
const char kOutputName[] = "trial_out.dat";
const char kReplace[] = "REPLACE";
const char kStopCode[] = "";

constexpr std::int32_t kInputUnit = 3;
constexpr std::int32_t kOutputUnit = 2;
constexpr std::int32_t kConsole = -32762;  // the default unit * of WRITE

std::int32_t N;
std::int32_t I = 1;

std::int32_t open_unit(std::int32_t unit, const char* file, std::int32_t file_len,
                       const char* status, std::int32_t status_len) {
  return nv_open(unit, file, file_len, status, status_len, nullptr, 0, nullptr, 0, nullptr, nullptr,
                 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
}

// The element of a rank-1 array at subscript i, from the descriptor's current fields.
double* element(const _ARRAY_DESCRIPTOR& a, std::int32_t i) {
  std::intptr_t offset = static_cast<std::intptr_t>(a._CORRECTION) +
                         static_cast<std::intptr_t>(a._DIMS[0]._MULTIPLIER) * i;
  return reinterpret_cast<double*>(a._DATA + offset);
}

// Inlined even unoptimised: the trap must be called from nv_main itself, whose frame the
// trace-back names.
[[gnu::always_inline]] inline void check(const _ARRAY_DESCRIPTOR& a, std::int32_t i,
                                         std::int32_t line) {
  if (i < a._DIMS[0]._FROM || i > a._DIMS[0]._TO) nv_refbnda(line, kSourceFile);
}

void describe(_ARRAY_DESCRIPTOR& a, std::int32_t n) {
  a._RANK = 1;
  a._DIMS[0]._FROM = 1;
  a._DIMS[0]._TO = n;
  a._DIMS[0]._MULTIPLIER = 8;
  // (N - 1 + 1) * 8 without overflow: a size beyond 32 bits saturates, and the heap refuses
  // it (status 168), so the arrays are never allocated shorter than their bounds.
  std::int64_t size = std::int64_t{n} * 8;
  a._SIZE = size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
  a._CORRECTION = -8;
}

}  // namespace

extern "C" void nv_main(void) {
  _ARRAY_DESCRIPTOR seq_in;
  _ARRAY_DESCRIPTOR seq_out;
  nv_check_stack(sizeof seq_in + sizeof seq_out);
  seq_in._DATA = nullptr;
  seq_in._THREAD = nullptr;
  seq_out._DATA = nullptr;
  seq_out._THREAD = nullptr;

  // 9: OPEN(3, FILE='trial_in.dat', STATUS='UNKNOWN')
  nv_intrin_stat(9, kSourceFile);
  nv_ioerr(open_unit(kInputUnit, kInputName, 12, kUnknown, 7));

  // 10: READ(3,*) N
  nv_intrin_stat(10, kSourceFile);
  nv_intzf(kInputUnit, nullptr, 0, nullptr, 0, 0);
  nv_inint4(&N, 1);
  nv_ioerr(nv_indnf());

  // 11: WRITE(*,*) 'n=', N
  nv_intrin_stat(11, kSourceFile);
  nv_ontzf(kConsole, nullptr, 0, nullptr, 0, 0);
  if (nv_otchr(kEchoPrefix, 2, 1) == 0) nv_otint4(&N, 1);
  nv_ioerr(nv_otdnf());

  // 12: ALLOCATE(SEQ_IN(N), SEQ_OUT(N))
  describe(seq_in, N);
  describe(seq_out, N);
  nv_intrin_stat(12, kSourceFile);
  nv_ioerr(nv_agetmem(10, &seq_in, seq_in._SIZE, 1, 0, 1, &seq_out, seq_out._SIZE, 1, 0, 1));
  nv_clear_intrin_stat();

  // 14-19: a loop tested at the bottom, from the current I.
  for (;;) {
    // 15: READ(3,*) SEQ_IN(I)
    nv_intrin_stat(15, kSourceFile);
    nv_intzf(kInputUnit, nullptr, 0, nullptr, 0, 0);
    check(seq_in, I, 15);
    nv_inrel8(element(seq_in, I), 1);
    nv_ioerr(nv_indnf());

    // 16: WRITE(*,*) I, SEQ_IN(I)
    nv_intrin_stat(16, kSourceFile);
    nv_ontzf(kConsole, nullptr, 0, nullptr, 0, 0);
    if (nv_otint4(&I, 1) == 0) {
      check(seq_in, I, 16);
      nv_otrel8(element(seq_in, I), 1);
    }
    nv_ioerr(nv_otdnf());

    if (I == N) break;                                                  // 17
    I = static_cast<std::int32_t>(static_cast<std::uint32_t>(I) + 1u);  // 18
  }

  // 21: CLOSE(3)
  nv_intrin_stat(21, kSourceFile);
  nv_ioerr(nv_close(kInputUnit, nullptr, 0));

  // 23: SEQ_OUT = SEQ_IN * 2.0
  {
    std::int64_t extent_in = std::int64_t{seq_in._DIMS[0]._TO} - seq_in._DIMS[0]._FROM + 1;
    std::int64_t extent_out = std::int64_t{seq_out._DIMS[0]._TO} - seq_out._DIMS[0]._FROM + 1;
    if (extent_in != extent_out) nv_shape_error(23, kSourceFile);
    std::int64_t j = seq_out._DIMS[0]._FROM;
    for (std::int64_t i = seq_in._DIMS[0]._FROM; i <= seq_in._DIMS[0]._TO; ++i, ++j) {
      *element(seq_out, static_cast<std::int32_t>(j)) =
          *element(seq_in, static_cast<std::int32_t>(i)) * 2.0;
    }
  }

  // 25: OPEN(2, FILE='trial_out.dat', STATUS='REPLACE')
  nv_intrin_stat(25, kSourceFile);
  nv_ioerr(open_unit(kOutputUnit, kOutputName, 13, kReplace, 7));

  // 26: WRITE(2,*) N
  nv_intrin_stat(26, kSourceFile);
  nv_ontzf(kOutputUnit, nullptr, 0, nullptr, 0, 0);
  nv_otint4(&N, 1);
  nv_ioerr(nv_otdnf());

  // 27-29: DO I = 1, N; the bound is taken once.
  I = 1;
  const std::int32_t bound = N;
  for (std::int64_t trips = std::int64_t{bound} - I + 1; trips > 0; --trips) {
    // 28: WRITE(2,*) SEQ_IN(I), SEQ_OUT(I)
    nv_intrin_stat(28, kSourceFile);
    nv_ontzf(kOutputUnit, nullptr, 0, nullptr, 0, 0);
    check(seq_in, I, 28);
    if (nv_otrel8(element(seq_in, I), 1) == 0) {
      check(seq_out, I, 28);
      nv_otrel8(element(seq_out, I), 1);
    }
    nv_ioerr(nv_otdnf());
    I = static_cast<std::int32_t>(static_cast<std::uint32_t>(I) + 1u);
  }

  // 30: CLOSE(2)
  nv_intrin_stat(30, kSourceFile);
  nv_ioerr(nv_close(kOutputUnit, nullptr, 0));

  // 32: DEALLOCATE(SEQ_IN, SEQ_OUT)
  nv_intrin_stat(32, kSourceFile);
  nv_ioerr(nv_afremem(4, &seq_in, 1, &seq_out, 1));
  nv_clear_intrin_stat();

  // 34: END
  nv_ioerr(nv_stop1(kStopCode, 0));
  nv_exitdos(0);
}
