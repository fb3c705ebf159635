// The heap's linear walks with a run-time's worth of live blocks (units, buffers, arrays).
#include <benchmark/benchmark.h>

#include <vector>

#include "nvrt.h"

namespace {

// Live blocks alternate between 300 and 8192 bytes and stay allocated throughout the timing, so
// each timed pair runs beside state.range(0) of them.
void BM_MallocFreeAmongLiveBlocks(benchmark::State& state) {
  std::vector<void*> live;
  for (int i = 0; i < state.range(0); ++i) live.push_back(nv_malloc(i % 2 ? 8192 : 300));
  for (auto _ : state) {
    void* p = nv_malloc(8 * 1000);
    benchmark::DoNotOptimize(p);
    nv_free(p);
  }
  for (void* p : live) nv_free(p);
}
BENCHMARK(BM_MallocFreeAmongLiveBlocks)->Arg(4)->Arg(64)->Arg(512);

void BM_ReallocGrowInPlace(benchmark::State& state) {
  for (auto _ : state) {
    void* p = nv_malloc(16);
    // Makes eight calls, from 32 to 4096 bytes, keeping each returned pointer because the block
    // may move.
    for (std::uint32_t n = 32; n <= 4096; n *= 2) p = nv_realloc(p, n);
    benchmark::DoNotOptimize(p);
    nv_free(p);
  }
}
BENCHMARK(BM_ReallocGrowInPlace);

}  // namespace
