// Default arguments of the 3D benchmarks. On a shared machine one run of
// each case after the other follows the load as it changes; unless told
// otherwise, each case runs five times in a random order among the others
// and the median is reported, so that the baseline and the work meet the
// same load.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

inline std::vector<char*> WithRepeatedInterleavedRuns(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const auto given = [&](std::string_view flag) {
    return std::any_of(args.begin(), args.end(), [&](const char* a) { return std::string_view(a).starts_with(flag); });
  };
  static char repetitions[] = "--benchmark_repetitions=5", interleaving[] = "--benchmark_enable_random_interleaving=true",
              aggregates[] = "--benchmark_display_aggregates_only=true";
  if (!given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaving);
  if (!given("--benchmark_display_aggregates_only")) args.push_back(aggregates);
  return args;
}

// Runs the registered benchmarks with those defaults.
inline int RunBenchmarksWithRepeatedInterleavedRuns(int argc, char** argv) {
  std::vector<char*> args = WithRepeatedInterleavedRuns(argc, argv);
  argc = static_cast<int>(args.size());
  benchmark::Initialize(&argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(argc, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
