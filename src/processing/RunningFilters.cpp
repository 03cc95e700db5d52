#include "processing/RunningFilters.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"

#include <algorithm>
#include <cstdint>
#include <vector>

void MovingAverageTrace(std::span<const float> input, std::span<float> output, int lo, int hi) {
  if (output.size() < 2 || input.size() < 2) return;
  // A buffer shorter than the full 65000 positions simply has fewer valid
  // positions; nothing is read or written outside the buffers.
  const std::int64_t lastValid =
      std::min<std::int64_t>(kMaxSamples, static_cast<std::int64_t>(input.size()) - 1);
  const std::int64_t count =
      std::min<std::int64_t>({static_cast<std::int64_t>(Header.SamplesPerTrace),
                              static_cast<std::int64_t>(output.size()) - 1, lastValid});
  if (count < 1) return;

  // Writing output[i] must not change the input samples still to be averaged.
  std::vector<float> copy;
  if (input.data() < output.data() + output.size() && output.data() < input.data() + input.size()) {
    copy.assign(input.begin(), input.begin() + lastValid + 1);
    input = copy;
  }

  for (std::int64_t i = 1; i <= count; ++i) {
    const std::int64_t first = std::max<std::int64_t>(1, i + lo);
    const std::int64_t last = std::min<std::int64_t>(lastValid, i + static_cast<std::int64_t>(hi));
    if (first > last) {
      output[static_cast<std::size_t>(i)] = input[static_cast<std::size_t>(i)];
      continue;
    }
    double sum = 0;
    for (std::int64_t p = first; p <= last; ++p)
      sum += input[static_cast<std::size_t>(p)];
    output[static_cast<std::size_t>(i)] = static_cast<float>(sum / static_cast<double>(last - first + 1));
  }
}
