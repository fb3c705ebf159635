// List-directed output: editing one REAL*8 or INTEGER*4 value into a record of a file unit,
// as an item of a running WRITE and as a whole WRITE statement of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "transfer/transfer.h"

namespace {

constexpr std::int32_t kUnit = 2;
constexpr std::int32_t kReopenEvery = 1 << 16;  // keeps the file small
// Bounds the length of one record: after this many items the running WRITE is ended and a new one
// begun.
constexpr std::int32_t kItemsPerStatement = 4096;

struct Output {
  std::string dir;
  std::string path;
  std::int32_t written = 0;

  Output() {
    nv::nv_prepare_runtime(nv::kStandardOptions);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/nvbench.XXXXXX";
    dir = mkdtemp(pattern);
    path = dir + "/out.dat";
    open();
  }
  ~Output() {
    // DELETE removes the file as the unit closes. It has to come first, because rmdir only removes
    // an empty directory.
    nv_close(kUnit, "DELETE", 6);
    rmdir(dir.c_str());
  }
  void open() {
    nv_open(kUnit, path.data(), static_cast<std::int32_t>(path.size()), "REPLACE", 7, nullptr, 0,
            nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
            nullptr, 0, nullptr);
  }
  // Starts the file again now and then, outside the timing and outside any statement.
  void count(benchmark::State& state, bool in_statement) {
    // The count lives on from one benchmark to the next. After a first run of 1000000 values it
    // stands at 16960, so the next run starts the file again after 48576 values, possibly in the
    // middle of a statement.
    if (++written < kReopenEvery) return;
    state.PauseTiming();
    // A running WRITE is ended before its unit is closed and a new one is begun after the
    // reopening, so that the caller's next item again finds a statement to belong to.
    if (in_statement) nv_otdnf();
    nv_close(kUnit, nullptr, 0);
    open();
    if (in_statement) nv_ontzf(kUnit, nullptr, 0, nullptr, 0, 0);
    written = 0;
    state.ResumeTiming();
  }
};

// Built on first use and shared by the benchmarks, so the run-time is prepared once and unit 2
// stays open between them. The destructor cleans up at exit.
Output& output() {
  static Output o;
  return o;
}

// Values of every size, so that both the fixed and the exponent forms are timed.
std::vector<double> real_values() {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<double> v(4096);
  for (double& x : v) x = mantissa(random) * std::pow(10.0, exponent(random));
  return v;
}

std::vector<std::int32_t> int_values() {
  std::mt19937 random(54321);
  std::vector<std::int32_t> v(4096);
  // Shifting right by 0 to 30 bits keeps the sign and spreads the sizes: no shift leaves up to ten
  // digits, a shift by 30 leaves only -2 to 1.
  for (std::int32_t& x : v) x = static_cast<std::int32_t>(random()) >> (random() % 31);
  return v;
}

// The item routine is a template argument, so the loop calls it directly and not through a pointer
// held at run time.
template <typename T, std::int32_t (*Item)(const T*, std::int32_t)>
void items_in_one_statement(benchmark::State& state, const std::vector<T>& values) {
  Output& out = output();
  std::size_t i = 0;
  std::int32_t in_statement = 0;
  nv_ontzf(kUnit, nullptr, 0, nullptr, 0, 0);
  for (auto _ : state) {
    Item(&values[i], 1);
    i = (i + 1) % values.size();
    if (++in_statement == kItemsPerStatement) {
      nv_otdnf();
      nv_ontzf(kUnit, nullptr, 0, nullptr, 0, 0);
      in_statement = 0;
    }
    out.count(state, true);
  }
  // A statement is open whenever the loop ends, perhaps one without items yet, and it is ended
  // here so that the next benchmark can begin its own.
  nv_otdnf();
  state.SetItemsProcessed(state.iterations());
}

template <typename T, std::int32_t (*Item)(const T*, std::int32_t)>
void one_statement_per_value(benchmark::State& state, const std::vector<T>& values) {
  Output& out = output();
  std::size_t i = 0;
  for (auto _ : state) {
    nv_ontzf(kUnit, nullptr, 0, nullptr, 0, 0);
    Item(&values[i], 1);
    nv_otdnf();
    i = (i + 1) % values.size();
    // The statement has already ended, so a restart only closes and reopens the file.
    out.count(state, false);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Real8Item(benchmark::State& state) {
  static const std::vector<double> v = real_values();
  nv::nv_decimal_mode = kNvDecimalLegacy;
  items_in_one_statement<double, nv_otrel8>(state, v);
}
BENCHMARK(BM_Real8Item)->Iterations(1000000);

// The same values with correctly rounded digits.
void BM_Real8ItemNearest(benchmark::State& state) {
  static const std::vector<double> v = real_values();
  nv::nv_decimal_mode = kNvDecimalNearest;
  items_in_one_statement<double, nv_otrel8>(state, v);
  // Puts the mode back because BM_Real8Statement does not set one and takes whatever is in force.
  nv::nv_decimal_mode = kNvDecimalLegacy;
}
BENCHMARK(BM_Real8ItemNearest)->Iterations(1000000);

void BM_Real8Statement(benchmark::State& state) {
  static const std::vector<double> v = real_values();
  one_statement_per_value<double, nv_otrel8>(state, v);
}
BENCHMARK(BM_Real8Statement)->Iterations(1000000);

void BM_Int4Item(benchmark::State& state) {
  static const std::vector<std::int32_t> v = int_values();
  items_in_one_statement<std::int32_t, nv_otint4>(state, v);
}
BENCHMARK(BM_Int4Item)->Iterations(1000000);

void BM_Int4Statement(benchmark::State& state) {
  static const std::vector<std::int32_t> v = int_values();
  one_statement_per_value<std::int32_t, nv_otint4>(state, v);
}
BENCHMARK(BM_Int4Statement)->Iterations(1000000);

}  // namespace
