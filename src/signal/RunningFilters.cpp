/*
 * Smooths one trace at a time over a sliding window and sorts a sample buffer in place. Each
 * filter cuts its sample count to what the buffers hold, detaches the input if the output overlaps
 * it, then walks the output from sample 1 upwards. They differ in how the window moves: the moving
 * average sums it anew, the running mean updates a sum, and the median filter keeps a short window
 * sorted or selects from an unsorted long one. All of them leave element 0 of the output alone.
 */
#include "signal/RunningFilters.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

void MovingAverageTrace(std::span<const float> input, std::span<float> output, int lo, int hi) {
  if (output.size() < 2 || input.size() < 2) return;
  // A buffer shorter than the full 65000 positions simply has fewer valid
  // positions; nothing is read or written outside the buffers.
  const std::int64_t lastValid =
      std::min<std::int64_t>(kMaxSamples, static_cast<std::int64_t>(input.size()) - 1);
  // The count limits only the samples written. The window itself may reach on to lastValid, so
  // input samples behind SamplesPerTrace still enter the last averages.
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
    // At the edges the window shrinks and the divisor with it: for lo = -2, hi = 2 sample 1
    // averages positions 1..3 and divides by 3.
    const std::int64_t first = std::max<std::int64_t>(1, i + lo);
    const std::int64_t last = std::min<std::int64_t>(lastValid, i + static_cast<std::int64_t>(hi));
    if (first > last) {
      output[static_cast<std::size_t>(i)] = input[static_cast<std::size_t>(i)];
      continue;
    }
    // Summing afresh in double for every sample costs time for wide windows, but no rounding error
    // is carried from one sample to the next.
    double sum = 0;
    for (std::int64_t p = first; p <= last; ++p)
      sum += input[static_cast<std::size_t>(p)];
    output[static_cast<std::size_t>(i)] = static_cast<float>(sum / static_cast<double>(last - first + 1));
  }
}

namespace {

// A copy of the input when writing the output would change samples the
// input still has to give.
std::span<const float> UnaliasedInput(std::span<const float> input, std::span<float> output,
                                      std::vector<float>& copy) {
  // A partial overlap counts as well. The span returned may point into copy, so the caller's
  // vector has to live as long as the span is used.
  if (input.data() < output.data() + output.size() && output.data() < input.data() + input.size()) {
    copy.assign(input.begin(), input.end());
    return copy;
  }
  return input;
}

// Ascending, equal values in their order (an insertion sort: the windows
// are short).
void SortStably(std::vector<float>& w) {
  for (std::size_t j = 1; j < w.size(); ++j) {
    const float v = w[j];
    std::size_t k = j;
    // The strict comparison stops behind an equal value, which keeps equals in order of position;
    // SlideSorted relies on this to find the oldest first.
    for (; k > 0 && v < w[k - 1]; --k)
      w[k] = w[k - 1];
    w[k] = v;
  }
}

// Compares representations, not values: 0.0 and -0.0 are equal for == but differ here, so the zero
// removed from the window is the one that really leaves it.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The sorted window without the oldest copy of leaving and with entering
// behind its equals; false when leaving is not in it.
bool SlideSorted(std::vector<float>& w, float leaving, float entering) {
  const auto at = std::find_if(w.begin(), w.end(), [leaving](float v) { return SameBits(v, leaving); });
  if (at == w.end()) return false;
  w.erase(at);
  // Erasing first and inserting second keeps the window's size, so the index of the centre stays
  // valid. The binary search needs a sorted window without NaN.
  w.insert(std::upper_bound(w.begin(), w.end(), entering), entering);
  return true;
}

// A NaN has no place in an ascending order, so the sliding window may be used only when none can
// enter it.
bool HasNaN(std::span<const float> input, std::int64_t last) {
  for (std::int64_t p = 1; p <= last; ++p)
    if (std::isnan(input[static_cast<std::size_t>(p)])) return true;
  return false;
}

} // namespace

void SubtractRunningMeanTrace(std::span<const float> input, std::span<float> output, int count, int hi,
                              int lo) {
  if (input.size() < 2 || output.size() < 2) return;
  const std::int64_t n =
      std::min<std::int64_t>({static_cast<std::int64_t>(count), static_cast<std::int64_t>(input.size()) - 1,
                              static_cast<std::int64_t>(output.size()) - 1});
  if (n < 1) return;
  std::vector<float> copy;
  input = UnaliasedInput(input, output, copy);
  auto at = [&](std::int64_t p) { return input[static_cast<std::size_t>(p)]; };
  auto inside = [&](std::int64_t p) { return p >= 1 && p <= n; };

  float sum = 0;
  std::int64_t m = 0;
  // Builds the window of sample 1; m counts the positions inside 1..n. With n = 5, lo = -1, hi = 1
  // these are positions 1 and 2, so m = 2.
  for (std::int64_t p = 1 + static_cast<std::int64_t>(lo); p <= 1 + static_cast<std::int64_t>(hi); ++p)
    if (inside(p)) sum += at(p), ++m;
  for (std::int64_t i = 1; i <= n; ++i) {
    if (i > 1) {
      // Going from sample i - 1 to i, position i + hi comes in and i - 1 + lo drops out. Both pass
      // the same range test as the first window, so that m follows the sum. In the example sample
      // 2 gains position 3, loses nothing, and m becomes 3.
      const std::int64_t entering = i + hi, leaving = i - 1 + lo;
      if (inside(entering)) sum += at(entering), ++m;
      if (inside(leaving)) sum -= at(leaving), --m;
    }
    const float mean = m < 1 ? 0.0f : sum / static_cast<float>(m);
    output[static_cast<std::size_t>(i)] = at(i) - mean;
  }
}

void ThresholdMedianFilterTrace(std::span<const float> input, std::span<float> output, int& count,
                                float threshold, int hi, int lo) {
  // The input needs positions 1 and 2, because the jump of the first sample is taken between them.
  if (count <= 0 || input.size() < 3 || output.size() < 2) return;
  const std::int64_t n =
      std::min<std::int64_t>({static_cast<std::int64_t>(count), static_cast<std::int64_t>(input.size()) - 1,
                              static_cast<std::int64_t>(output.size()) - 1});
  std::vector<float> copy;
  input = UnaliasedInput(input, output, copy);
  const std::int64_t lastBuffer =
      std::min<std::int64_t>(kMaxSamples, static_cast<std::int64_t>(input.size()) - 1);
  auto value = [&](std::int64_t p) {
    if (p < 1) return input[1];
    if (p > lastBuffer) return input[static_cast<std::size_t>(n)];
    return input[static_cast<std::size_t>(p)];
  };
  if (lo > hi) {
    // An empty window: every filtered sample becomes 0.
    for (std::int64_t i = 1; i <= n; ++i) {
      const float jump = i == 1 ? std::fabs(value(2) - value(1)) : std::fabs(value(i) - value(i - 1));
      output[static_cast<std::size_t>(i)] = jump < threshold ? value(i) : 0.0f;
    }
    return;
  }
  const std::size_t size = static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1);
  // After sorting the value at offset 0 (index -lo) is taken.
  const std::size_t centre =
      static_cast<std::size_t>(std::clamp<std::int64_t>(-lo, 0, static_cast<std::int64_t>(size) - 1));
  // With lo = -2 and hi = 2 the centre is index 2 of 5, the median. The clamp matters for windows
  // wholly on one side of the sample, where -lo would fall outside.
  std::vector<float> window(size);
  const auto fill = [&](std::int64_t i) {
    for (std::int64_t o = lo; o <= hi; ++o)
      window[static_cast<std::size_t>(o - lo)] = value(i + o);
    SortStably(window);
  };
  if (size <= 32 && !HasNaN(input, std::min<std::int64_t>(lastBuffer, n + std::max(hi, 0)))) {
    // A short window stays sorted while it moves on by one sample: the
    // leaving value goes, the entering one joins behind its equals, as a
    // stable sort of the new window would order them.
    fill(1);
    for (std::int64_t i = 1; i <= n; ++i) {
      // The window has to move on even when the sample passes unchanged, or the next leaving value
      // would not match. If that value is not found, the window is built again from scratch.
      if (i > 1 && !SlideSorted(window, value(i - 1 + lo), value(i + hi))) fill(i);
      const float jump = i == 1 ? std::fabs(value(2) - value(1)) : std::fabs(value(i) - value(i - 1));
      output[static_cast<std::size_t>(i)] = jump < threshold ? value(i) : window[centre];
    }
    return;
  }
  for (std::int64_t i = 1; i <= n; ++i) {
    const float jump = i == 1 ? std::fabs(value(2) - value(1)) : std::fabs(value(i) - value(i - 1));
    if (jump < threshold) {
      output[static_cast<std::size_t>(i)] = value(i);
      continue;
    }
    for (std::int64_t o = lo; o <= hi; ++o)
      window[static_cast<std::size_t>(o - lo)] = value(i + o);
    // Only the element at the centre has to be in its sorted place, so a selection replaces the
    // full sort. The window is left partly ordered, which does no harm as it is refilled for each
    // filtered sample.
    std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(centre), window.end());
    output[static_cast<std::size_t>(i)] = window[centre];
  }
}

void ShellSortFloats(std::span<float> values, int n) {
  if (n < 1) return;
  n = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(n), values.size() > 0 ? values.size() - 1 : 0));
  if (n < 1) return;
  // The factor is 1 / ln 2, so this is floor(log2 n). The small addend keeps powers of two from
  // being truncated one too low: n = 8 must give 3 passes with the gaps 4, 2, 1, since without the
  // pass of gap 1 the order would not be complete.
  const int passes = static_cast<int>(std::trunc(std::log(static_cast<double>(n)) * 1.442695022 + 0.00001));
  int gap = n;
  for (int pass = 0; pass < passes; ++pass) {
    gap /= 2;
    if (gap < 1) break;
    for (int b = 1; b <= n - gap; ++b) {
      // Moves the new value down its chain of elements one gap apart. Equal values are swapped
      // too, so their order is not kept.
      for (int j = b;
           j >= 1 && values[static_cast<std::size_t>(j)] >= values[static_cast<std::size_t>(j + gap)];
           j -= gap)
        std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(j + gap)]);
    }
  }
}
