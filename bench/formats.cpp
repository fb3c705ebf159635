// Formats that come as text at run time, through the statement layer: one constant format
// run again and again (the usual loop, found as the cache's last entry), a few formats in
// turn (found in the table), and a stream of distinct formats (each encoded once, the table
// replacing its least recently used entries). Each statement is an internal WRITE of one
// integer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format_cache.h"
#include "lifecycle/lifecycle.h"
#include "statement.h"

namespace {

constexpr std::size_t kDistinct = 300000;
constexpr std::size_t kFew = 8;

void start() {
  static bool started = false;
  if (!started) nv::nv_prepare_runtime(nv::kStandardOptions);
  started = true;
}

void write_once(const std::string& format, char* record, std::int32_t value) {
  nvbridge::Transfer t;
  t.internal = true;
  t.internal_data = record;
  t.internal_record_length = 16;
  t.internal_records = 1;
  t.list_directed = false;
  t.format = nvbridge::Text{format.data(), static_cast<std::int64_t>(format.size())};
  nvbridge::begin(t);
  nvbridge::item(t, nvbridge::ItemType::kInteger, 4, &value, 0, 1);
  if (nvbridge::end(t) != nvbridge::Outcome::kOk) std::abort();
}

std::vector<std::string> formats(std::size_t n) {
  std::vector<std::string> f;
  f.reserve(n);
  for (std::size_t i = 0; i < n; ++i) f.push_back("(I6, 1X, '" + std::to_string(i) + "')");
  return f;
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["cache_bytes"] = static_cast<double>(nvbridge::format_cache_bytes());
}

void BM_ConstantFormat(benchmark::State& state) {
  start();
  // A character variable holding the format, blank-padded as programs have it.
  const std::string format = "(I6, 1X, 'value')" + std::string(23, ' ');
  char record[16];
  std::int32_t v = 0;
  for (auto _ : state) write_once(format, record, ++v);
  report(state);
}
BENCHMARK(BM_ConstantFormat);

void BM_FewFormatsInTurn(benchmark::State& state) {
  start();
  const std::vector<std::string> f = formats(kFew);
  char record[16];
  std::size_t i = 0;
  for (auto _ : state) {
    write_once(f[i], record, static_cast<std::int32_t>(i));
    if (++i == f.size()) i = 0;
  }
  report(state);
}
BENCHMARK(BM_FewFormatsInTurn);

void BM_DistinctFormats(benchmark::State& state) {
  start();
  const std::vector<std::string> f = formats(kDistinct);
  char record[16];
  std::size_t i = 0;
  for (auto _ : state) {
    write_once(f[i], record, static_cast<std::int32_t>(i));
    if (++i == f.size()) i = 0;
  }
  report(state);
}
BENCHMARK(BM_DistinctFormats);

}  // namespace
