// List-directed READ of one value per statement from a disk file of many records: REAL*8
// values of 17 significant digits (with the legacy's conversion and correctly rounded), and
// INTEGER*4 values. Time per iteration = per value.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "transfer/transfer.h"

namespace {

constexpr std::int32_t kUnit = 3;
constexpr std::uint32_t kRecords = 1000000;

void start_runtime() {
  nv::nv_prepare_runtime(nv::kStandardOptions);
}

// A file of kRecords records, each value built by make(i), ended by CR LF; removed at exit.
class Fixture {
 public:
  template <typename Make>
  Fixture(const char* name, Make make) {
    const char* tmp = std::getenv("TMPDIR");
    path_ =
        std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "." + std::to_string(::getpid());
    std::ofstream out(path_, std::ios::binary);
    for (std::uint32_t i = 0; i < kRecords; ++i) out << make(i) << "\r\n";
  }
  ~Fixture() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void open_fixture(const std::string& path) {
  nv_open(kUnit, path.data(), static_cast<std::int32_t>(path.size()), "OLD", 3, nullptr,
          0,           // ACCESS=
          nullptr, 0,  // FORM=
          nullptr,     // RECL=
          nullptr, 0,  // BLANK=
          nullptr, 0,  // CARRIAGECONTROL=
          nullptr, 0,  // POSITION=
          nullptr, 0,  // PAD=
          nullptr, 0,  // DELIM=
          nullptr, 0,  // ACTION=
          nullptr);    // buffer size
}

template <typename T, typename Item>
void read_values(benchmark::State& state, const std::string& path, Item item,
                 std::int32_t mode = kNvDecimalLegacy) {
  start_runtime();
  nv::nv_decimal_mode = static_cast<std::uint8_t>(mode);
  open_fixture(path);
  T value{};
  std::uint32_t left = kRecords;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      nv_close(kUnit, nullptr, 0);
      open_fixture(path);
      left = kRecords;
      state.ResumeTiming();
    }
    nv_intzf(kUnit, nullptr, 0, nullptr, 0, 0);
    item(&value, 1);
    if (nv_indnf() != 0) state.SkipWithError("READ failed");
    benchmark::DoNotOptimize(value);
    --left;
  }
  nv_close(kUnit, nullptr, 0);
  state.SetItemsProcessed(state.iterations());
}

std::string real8_digits(int i) {
  // 1.xxxxxxxxxxxxxxxx: 17 significant digits that change from record to record.
  std::uint64_t frac =
      (static_cast<std::uint64_t>(i) * 6364136223846793005u + 1442695040888963407u) %
      10000000000000000u;
  std::string digits = std::to_string(frac);
  return "1." + std::string(16 - digits.size(), '0') + digits;
}

void BM_ListReadReal8(benchmark::State& state) {
  static const Fixture fixture("nv_bench_real8", real8_digits);
  read_values<double>(state, fixture.path(), nv_inrel8);
}
BENCHMARK(BM_ListReadReal8)->Iterations(kRecords);

void BM_ListReadReal8Nearest(benchmark::State& state) {
  static const Fixture fixture("nv_bench_real8_nearest", real8_digits);
  read_values<double>(state, fixture.path(), nv_inrel8, kNvDecimalNearest);
}
BENCHMARK(BM_ListReadReal8Nearest)->Iterations(kRecords);

void BM_ListReadInt4(benchmark::State& state) {
  static const Fixture fixture("nv_bench_int4", [](std::uint32_t i) {
    return std::to_string(static_cast<std::int64_t>((i * 7919u) % 2000000u) - 1000000);
  });
  read_values<std::int32_t>(state, fixture.path(), nv_inint4);
}
BENCHMARK(BM_ListReadInt4)->Iterations(kRecords);

}  // namespace
