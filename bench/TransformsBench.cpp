// The real transforms of one trace, forward and back, as the spectral steps
// run them, beside a plain copy of the same buffer in the same run: each
// iteration loads a fresh trace into the work buffer (the copy row does only
// that) and transforms it both ways, through the specified RealFFT or the
// tabled FastRealFFT.
#include "base/Transforms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace {

std::vector<float> Trace(std::int32_t n) {
  std::vector<float> x(static_cast<std::size_t>(n) + 1, 0.0f);
  for (std::int32_t i = 1; i <= n; ++i)
    x[static_cast<std::size_t>(i)] =
        static_cast<float>(800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011) + 300 * std::sin(i * 1.9));
  return x;
}

using TTransform = bool (*)(std::span<float>, std::int32_t, std::int32_t);

void ForwardAndBack(benchmark::State& state, TTransform transform) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<float> trace = Trace(n);
  std::vector<float> work(trace.size());
  for (auto _ : state) {
    std::copy(trace.begin(), trace.end(), work.begin());
    if (transform != nullptr) {
      transform(work, n, 1);
      transform(work, n, -1);
    }
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CopyOnly(benchmark::State& state) { ForwardAndBack(state, nullptr); }
void BM_RealFFT(benchmark::State& state) { ForwardAndBack(state, RealFFT); }
void BM_FastRealFFT(benchmark::State& state) { ForwardAndBack(state, FastRealFFT); }

BENCHMARK(BM_CopyOnly)->Arg(1024)->Arg(4096);
BENCHMARK(BM_RealFFT)->Arg(1024)->Arg(4096);
BENCHMARK(BM_FastRealFFT)->Arg(1024)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
