/*
 * Builds trace orders as lists or single lookups of input trace numbers counted from 1, without
 * touching any file. The two key orders narrow the keys to float before comparing, so keys that
 * differ only in double precision count as ties and stay in input order. The group order is
 * computed for one output trace at a time and divides by the block count, so the counts have to
 * pass through CorrectResortGroups first.
 */
#include "processing/ProfileResort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr float kNoKey = 1e20f;

bool Placeable(float key) { return key < kNoKey; } // false for NaN as well

} // namespace

std::vector<std::int32_t> ResortTraceOrder(const std::vector<double>& keys) {
  std::vector<float> k32(keys.size());
  std::transform(keys.begin(), keys.end(), k32.begin(), [](double v) { return static_cast<float>(v); });
  std::vector<std::int32_t> order;
  order.reserve(keys.size());
  for (std::size_t i = 0; i < k32.size(); ++i)
    if (Placeable(k32[i])) order.push_back(static_cast<std::int32_t>(i + 1));
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return k32[static_cast<std::size_t>(a - 1)] < k32[static_cast<std::size_t>(b - 1)];
  });
  return order;
}

std::vector<std::int32_t> ResortTraceOrderBySearch(const std::vector<double>& keys) {
  const std::size_t n = keys.size();
  std::vector<std::int32_t> order;
  float lastKey = -kNoKey;
  std::size_t lastIndex = 0;
  for (std::size_t k = 0; k < n; ++k) {
    float best = kNoKey;
    std::size_t chosen = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      const float key = static_cast<float>(keys[i - 1]);
      // The next trace in (key, index) order: for keys 5, 3, 5 the passes choose traces 2, 1 and
      // 3.
      const bool after = key > lastKey || (key == lastKey && i > lastIndex);
      if (after && key < best) {
        best = key;
        chosen = i;
      }
    }
    if (chosen == 0) {
      lastIndex = 0;
      continue;
    }
    order.push_back(static_cast<std::int32_t>(chosen));
    lastKey = best;
    lastIndex = chosen;
  }
  return order;
}

// With 0 blocks of 4 traces and 12 traces in all, the block count becomes 3; if both counts are 0,
// each ends as 1.
TResortGroups CorrectResortGroups(std::int32_t blocks, std::int32_t tracesPerBlock, std::int32_t traceCount) {
  if (blocks < 2 && tracesPerBlock >= 1)
    blocks = traceCount / tracesPerBlock;
  else if (tracesPerBlock < 2 && blocks >= 1)
    tracesPerBlock = traceCount / blocks;
  return TResortGroups{std::max(blocks, 1), std::max(tracesPerBlock, 1)};
}

// With 3 blocks of 4 traces, outputs 1, 2, 3 take inputs 1, 5, 9 as ensemble 1 and output 4 takes
// input 2. A source beyond traceCount falls back to trace g.
std::int32_t ResortGroupSource(std::int32_t k, const TResortGroups& groups, std::int32_t traceCount,
                               std::int32_t& ensemble) {
  const std::int64_t t = (k - 1) % groups.Blocks;
  const std::int64_t g = (k - 1) / groups.Blocks + 1;
  ensemble = static_cast<std::int32_t>(g);
  const std::int64_t source = static_cast<std::int64_t>(groups.TracesPerBlock) * t + g;
  if (t != 0 && source >= 1 && source <= traceCount) return static_cast<std::int32_t>(source);
  return static_cast<std::int32_t>(g);
}
