// Throughput of the two band-pass filters of the one-trace library on a
// profile held in memory: 10000 traces of 1024 samples at 0.1 ns, filtered
// 50..250 MHz by the recursive Butterworth cascade (forward and backward
// pass) and by the four-corner frequency-domain band-pass (one real FFT
// pair of 1024 points per trace). Reported as traces per second.
#include "processing/ButterworthBandpass.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kTraces = 10000;
constexpr int kSamples = 1024;
constexpr float kTimeIncrementNs = 0.1f;

// The profile: every trace a few tones plus noise, one buffer per trace.
const std::vector<std::vector<float>>& Profile() {
  static const std::vector<std::vector<float>> traces = [] {
    std::mt19937 random(2024);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<std::vector<float>> t(kTraces, std::vector<float>(kSamples + 1, 0.0f));
    for (int k = 0; k < kTraces; ++k)
      for (int i = 1; i <= kSamples; ++i) {
        const double time = (i - 1) * kTimeIncrementNs * 0.001; // us
        t[k][i] = static_cast<float>(std::sin(2 * M_PI * 20 * time) + std::sin(2 * M_PI * 150 * time) +
                                     0.5 * std::sin(2 * M_PI * 700 * time)) +
                  noise(random);
      }
    return t;
  }();
  return traces;
}

void BM_ButterworthBandpass(benchmark::State& state) {
  const auto& profile = Profile();
  std::vector<float> input(kFilterArraySize), output(kFilterArraySize);
  const double dt = kTimeIncrementNs * 0.001;
  for (auto _ : state) {
    bool first = true;
    for (const auto& trace : profile) {
      std::copy(trace.begin(), trace.end(), input.begin()); // the forward pass overwrites its input
      ButterworthBandpassTrace(input, output, kSamples, false, first, dt, 0, 0, 250, 50);
      benchmark::DoNotOptimize(output.data());
    }
  }
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(kTraces), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FrequencyBandpass(benchmark::State& state) {
  const auto& profile = Profile();
  std::vector<float> input(kFilterArraySize), output(kFilterArraySize);
  for (auto _ : state) {
    for (const auto& trace : profile) {
      std::copy(trace.begin(), trace.end(), input.begin());
      BandpassTraceSpectrum(input, output, kSamples, 1, kBandpassCosTaper, false, 30, 50, 250, 300,
                            kTimeIncrementNs * 1000);
      benchmark::DoNotOptimize(output.data());
    }
  }
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(kTraces), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_ButterworthBandpass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrequencyBandpass)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
