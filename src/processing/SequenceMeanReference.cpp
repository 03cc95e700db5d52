/*
 * Averages the amplitude envelopes of the run's profiles into one reference trace and passes it on
 * through shared state: the curve in TraceWorkBlock(2) and its mean level in the flow entry. The
 * profiles become the current input one after another, their mean envelopes go into per-sample
 * sums, and the sums are divided once the loop has ended. Since the header globals change with
 * each profile, values that belong to the caller's input are taken before the first one is read.
 */
#include "processing/SequenceMeanReference.h"

#include "datafile/FileHeader.h"
#include "graphics/TraceDrawing.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/SequenceStepPreparation.h"
#include "processing/TraceStatistics.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Index 0 is unused, so samples 1..65000 fit; the summing loop and the final range are both cut to
// this limit.
constexpr std::size_t kReferenceSamples = 65001;

// ReadFileHeaderRecord is given no file name, so the globals must name the new profile before the
// call.
void MakeInput(const std::string& name, int mode) {
  Header.DataFileNames[1] = Settings.ImportDirectory + "/" + name;
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, mode, 3);
}

} // namespace

void BuildMeanReferenceTrace(std::int32_t k, TMeanReferenceMode mode, const bool& abort) {
  TStepGlobals& g = StepGlobals;
  TProcessingStepRecord& entry = g.SequenceProcessingFlow[static_cast<std::size_t>(k - 1)];
  const bool curve = entry.Options[0] != 0;
  const double dt = Header.TimeIncrement;
  const double t0 = Header.StartTime;
  g.StepFilterValue1 = 1.0f;
  float* reference = TraceWorkBlock(2);
  std::fill(reference, reference + kReferenceSamples, 0.0f);
  std::vector<double> sum(kReferenceSamples, 0.0);
  std::vector<std::int32_t> count(kReferenceSamples, 0);

  // For a curve, filter value 2 is the smoothing length in time units: 10 at dt 0.5 gives w = 21
  // and offsets -10..10.
  const std::int32_t w = std::clamp<std::int32_t>(
      static_cast<std::int32_t>(platform::Round(dt > 0 ? entry.FilterValues[1] / dt : 0)) + 1, 1, 2048);
  const std::int32_t lo = -(w / 2);
  const std::int32_t hi = std::max(0, w / 2);
  std::int32_t first = 1;
  std::int32_t last = Header.SamplesPerTrace;
  // For a level, filter values 2 and 3 bound a time window, with sample 1 at t0: 10..20 at t0 = 0
  // and dt 0.5 gives samples 21..41.
  if (!curve && dt > 0) {
    first = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(platform::Round((entry.FilterValues[1] - t0) / dt)) + 1);
    last = static_cast<std::int32_t>(platform::Round((entry.FilterValues[2] - t0) / dt)) + 1;
  }

  const auto& files = SequenceRunFiles.FileNames;
  std::int32_t longest = 0;
  for (std::size_t j = 0; j < files.size(); ++j) {
    MakeInput(files[j], j == 0 ? 0 : 2);
    // Tested before the averaging, so the profile at which a cancel is seen still enters the sums.
    const bool lastProfile = abort || ProcessingStatus.CancelRequested;
    std::vector<double> mean(static_cast<std::size_t>(Header.SamplesPerTrace) + 1, 0.0);
    const bool range = g.StepOption2 == 1;
    AverageEnvelopeOfFile(Header.DataFileNames[1], mean, range ? entry.Options[3] : Header.TraceCount,
                          range ? entry.Options[2] : 1, false, 0);
    const std::int32_t n = std::min<std::int32_t>(Header.SamplesPerTrace, kReferenceSamples - 1);
    for (std::int32_t p = 1; p <= n && static_cast<std::size_t>(p) < mean.size(); ++p) {
      sum[static_cast<std::size_t>(p)] += mean[static_cast<std::size_t>(p)];
      count[static_cast<std::size_t>(p)] += 1;
    }
    longest = std::max(longest, n);
    if (lastProfile) break;
  }

  entry.FilterValues[3] = 0;
  if (files.empty()) return;
  if (curve && mode == TMeanReferenceMode::PerSampleCount)
    last = longest;
  else
    last = std::min(last, Header.SamplesPerTrace);
  last = std::min<std::int32_t>(last, kReferenceSamples - 1);
  double level = 0;
  const auto profiles = static_cast<double>(files.size());
  for (std::int32_t p = first; p <= last; ++p) {
    const auto s = static_cast<std::size_t>(p);
    if (mode == TMeanReferenceMode::PerSampleCount) {
      if (count[s] > 0) reference[s] = static_cast<float>(sum[s] / count[s]);
    } else {
      reference[s] = static_cast<float>(sum[s] / profiles);
    }
    level += reference[s];
  }
  if (last >= first) level /= (last - first + 1);
  entry.FilterValues[3] = static_cast<float>(level);
  if (!curve) return;
  int n = Header.SamplesPerTrace;
  // The median filter reads from a copy, so values already smoothed do not feed into later ones.
  // The former content of TraceWorkBlock(3) is lost.
  float* copy = TraceWorkBlock(3);
  std::copy(reference, reference + kReferenceSamples, copy);
  ThresholdMedianFilterTrace(std::span<const float>(copy, kReferenceSamples),
                             std::span<float>(reference, kReferenceSamples), n, 0.0f, hi, lo);
}
