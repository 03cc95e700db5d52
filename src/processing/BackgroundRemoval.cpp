/*
 * Subtracts a background trace from a data trace, and builds that background either by averaging a
 * run of file traces or by copying one loaded beforehand. Both builders leave zeros where they
 * have no data, so the subtraction changes nothing there. The window and the taper lengths come
 * from StepGlobals. The registered step takes the background from the call's Aux buffer, which has
 * to be filled before the step runs.
 */
#include "processing/BackgroundRemoval.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"
#include "processing/OutputTraceHeader.h"

#include <algorithm>
#include <cmath>

namespace {

// The quarter period the tapers are written with (not pi / 2 exactly).
constexpr double kTaperQuarter = 1.5707;
constexpr int kReferenceImageSlot = 5;

// Sample 1 lies at the start time: a time two increments later rounds to 2 and gives sample 3.
// Earlier times give 1, later ones stop at the last sample. The time increment must be checked
// before the call, since it divides.
std::int32_t SampleOfTime(float t) {
  const std::int32_t s = platform::Round32((t - Header.StartTime) / Header.TimeIncrement);
  return s < 0 ? 1 : std::min(s + 1, Header.SamplesPerTrace);
}

} // namespace

void BackgroundRemovalTrace(std::span<const float> input, std::span<float> output,
                            std::span<const float> background, std::int32_t count) {
  const TStepGlobals& g = StepGlobals;
  // Index 0 holds no sample, so each span has one sample fewer than its size, and the shortest
  // sets the limit.
  const std::int64_t n = std::min<std::int64_t>({count, static_cast<std::int64_t>(input.size()) - 1,
                                                 static_cast<std::int64_t>(output.size()) - 1,
                                                 static_cast<std::int64_t>(background.size()) - 1});
  if (n < 1 || !(Header.TimeIncrement > 0)) return;
  const std::int64_t s1 = platform::Round((g.StepFilterValue1 - Header.StartTime) / Header.TimeIncrement);
  const std::int64_t s2 =
      std::max(s1, platform::Round((g.StepFilterValue2 - Header.StartTime) / Header.TimeIncrement));
  const std::int32_t top = g.StepOption2, bottom = g.StepOption3;
  for (std::int64_t i = 1; i <= n; ++i) {
    const double x = input[static_cast<std::size_t>(i)];
    double y = x - background[static_cast<std::size_t>(i)];
    double w = 0;
    bool taper = false;
    // With s1 = 100 and top = 10, w is 1 at sample 100 (input kept), about 0.71 at 105, and sample
    // 110 is past the taper. This zone is tested first, so it wins where the two overlap.
    if (top > 0 && i < s1 + top) {
      w = std::cos(static_cast<double>(i - s1) / top * kTaperQuarter);
      taper = true;
    } else if (bottom >= 1 && i > s2 - bottom) {
      w = std::cos(static_cast<double>(s2 - i) / bottom * kTaperQuarter);
      taper = true;
    }
    if (taper) y = w * x + (1 - w) * y;
    output[static_cast<std::size_t>(i)] = static_cast<float>(y);
  }
}

// Overwrites TraceIo.TraceSamples and moves the file position, so a caller must not rely on either
// afterwards. On false the reference is all zeros.
bool AverageTracesInWindow(platform::TBinaryFile& file, std::int32_t first, std::int32_t last,
                           std::span<float> reference, TTraceImage* image) {
  const std::int64_t size =
      std::min<std::int64_t>(kMaxSamples, static_cast<std::int64_t>(reference.size()) - 1);
  std::fill(reference.begin(), reference.begin() + size + 1, 0.0f);
  if (!(Header.TimeIncrement > 0) || Header.TraceCount < 1) return false;
  const std::int32_t e = SampleOfTime(StepGlobals.StepFilterValue1);
  const std::int32_t f = std::min<std::int32_t>(SampleOfTime(StepGlobals.StepFilterValue2), size);
  first = std::clamp(first, 1, Header.TraceCount);
  last = std::clamp(last, 1, Header.TraceCount);
  Seek64(file, first - 1);
  std::int32_t m = 0;
  for (std::int32_t t = first; t <= last; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // A short record ends the run before it is added, so m counts just the traces in the sum.
    if (TraceIo.TraceReadShort) break;
    for (std::int32_t j = std::max(e, 1); j <= f; ++j)
      reference[static_cast<std::size_t>(j)] += TraceIo.TraceSamples[static_cast<std::size_t>(j)];
    ++m;
  }
  file.IOResult();
  if (m < 1) return false;
  for (std::int64_t j = 1; j <= size; ++j)
    reference[static_cast<std::size_t>(j)] /= static_cast<float>(m);
  if (image) {
    float maxAbs = 0;
    DrawProcessingTrace(reference.data(), *image, Header.SamplesPerTrace, maxAbs, true, false,
                        kReferenceImageSlot, false, Header.TimeIncrement, 0);
  }
  return true;
}

void CopyExternalBackground(std::span<float> reference) {
  const TBackgroundRemovalGlobals& b = BackgroundRemoval;
  std::fill(reference.begin(), reference.end(), 0.0f);
  // With no external trace loaded n is below 1, and the reference stays zero.
  const std::int64_t n = std::min<std::int64_t>(
      {b.ExternalBackgroundLength, static_cast<std::int64_t>(b.ExternalBackgroundSamples.size()) - 1,
       static_cast<std::int64_t>(reference.size()) - 1, kMaxSamples});
  for (std::int64_t j = 1; j <= n; ++j)
    reference[static_cast<std::size_t>(j)] =
        static_cast<float>(b.ExternalBackgroundSamples[static_cast<std::size_t>(j)]);
}

namespace {

// The spans are made from bare pointers, so the buffers must really have these sizes.
void BackgroundRemovalStep(TTraceFilterCall& c) {
  BackgroundRemovalTrace({c.Input, static_cast<std::size_t>(kMaxSamples) + 1}, {c.Output, kFilterArraySize},
                         {c.Aux, kFilterArraySize}, Header.SamplesPerTrace);
}

} // namespace

void AddBackgroundRemovalTraceFilter(TTraceFilterTable& table) {
  table.Names["background removal"] = {BackgroundRemovalStep};
}
