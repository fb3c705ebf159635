// Edited REAL*8 values in both decimal modes: one WRITE with ES25.17 into an internal record,
// and one READ of such a record, per value. Time per iteration = per value.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "encoder.h"
#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "transfer/transfer.h"

namespace {

// Must equal the field width in the ES25.17 format below, since one record holds exactly one
// edited value.
constexpr std::int32_t kWidth = 25;
constexpr std::size_t kValues = 4096;

// Finite doubles of every size, from random bit patterns.
std::vector<double> values() {
  // The fixed seed gives the same values in each run and in both modes, so the Legacy and Nearest
  // times can be compared.
  std::mt19937_64 random(2024);
  std::vector<double> v;
  while (v.size() < kValues) {
    const double d = std::bit_cast<double>(random());
    // A pattern whose exponent bits are all ones is an infinity or a NaN. About 1 in 2048 is
    // dropped and the loop draws again until 4096 are kept.
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

const nvfmt::Encoded& format() {
  // Encoded on the first call and kept, so at most one iteration pays for reading the format text.
  static const nvfmt::Encoded e = nvfmt::encode("(ES25.17)");
  return e;
}

void write_values(benchmark::State& state, std::int32_t mode) {
  nv::nv_prepare_runtime(nv::kStandardOptions);
  // A global of the run-time that the benchmarks share, so each run sets its own mode, and does so
  // after the run-time has been prepared.
  nv::nv_decimal_mode = static_cast<std::uint8_t>(mode);
  static const std::vector<double> v = values();
  std::string record(kWidth, ' ');
  std::int32_t one = 1;
  std::size_t i = 0;
  for (auto _ : state) {
    nv_ncode(0, nvfmt::data(format()), nvfmt::size(format()), &one, record.data(), kWidth);
    nv_otrel8(&v[i], 1);
    if (nv_otdnf() != 0) state.SkipWithError("WRITE failed");
    benchmark::DoNotOptimize(record.data());
    // Wraps around after the last value: 1000000 iterations make 244 full passes over the 4096
    // values and 576 of the next.
    i = (i + 1) % v.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void read_values(benchmark::State& state, std::int32_t mode) {
  nv::nv_prepare_runtime(nv::kStandardOptions);
  // The records as the same mode writes them.
  nv::nv_decimal_mode = static_cast<std::uint8_t>(mode);
  static std::vector<std::string> records[2];
  // The mode is the index here, so the mode constants must stay 0 and 1.
  std::vector<std::string>& texts = records[mode];
  std::int32_t one = 1;
  // The records are built before the timed loop and kept for a later call in the same mode, so
  // only the READ is timed.
  if (texts.empty()) {
    for (double d : values()) {
      std::string record(kWidth, ' ');
      nv_ncode(0, nvfmt::data(format()), nvfmt::size(format()), &one, record.data(), kWidth);
      nv_otrel8(&d, 1);
      nv_otdnf();
      texts.push_back(record);
    }
  }
  double value = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    nv_dcode(0, nvfmt::data(format()), nvfmt::size(format()), &one, texts[i].data(), kWidth);
    nv_inrel8(&value, 1);
    if (nv_indnf() != 0) state.SkipWithError("READ failed");
    benchmark::DoNotOptimize(value);
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteES25_17Legacy(benchmark::State& state) {
  write_values(state, kNvDecimalLegacy);
}
BENCHMARK(BM_WriteES25_17Legacy)->Iterations(1000000);

void BM_WriteES25_17Nearest(benchmark::State& state) {
  write_values(state, kNvDecimalNearest);
}
BENCHMARK(BM_WriteES25_17Nearest)->Iterations(1000000);

void BM_ReadES25_17Legacy(benchmark::State& state) {
  read_values(state, kNvDecimalLegacy);
}
BENCHMARK(BM_ReadES25_17Legacy)->Iterations(1000000);

void BM_ReadES25_17Nearest(benchmark::State& state) {
  read_values(state, kNvDecimalNearest);
}
BENCHMARK(BM_ReadES25_17Nearest)->Iterations(1000000);

}  // namespace
