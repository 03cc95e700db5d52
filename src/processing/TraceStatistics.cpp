/*
 * Measures data files in passes over their traces: largest and mean amplitudes, averaged traces
 * and envelopes, phase times, and the traces or trace ranges that have some property. Sample
 * counts and increments come from the global Header, which has to describe the file being read.
 * Each trace passes through the shared TraceIo buffers, so a pass replaces whatever they held.
 * Many functions hand a visitor to ForEachTrace; those given an open file seek and read it
 * themselves. Results go back through reference parameters or into EditValueTable, which several
 * functions reset at their start, so entries needed later must be saved beforehand.
 */
#include "processing/TraceStatistics.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/OutputTraceHeader.h"
#include "processing/SpectraFilters.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace {

using Index = std::size_t;

// Samples count from 1 and both ends belong to the window, so 1..ns is the whole trace and the
// width is Hi - Lo + 1.
struct TWindow {
  std::int32_t Lo = 0;
  std::int32_t Hi = 0;
};

// Samples lo..hi of a window from two times (the smaller first), kept
// inside 1..SamplesPerTrace; 0..0 without a time increment.
TWindow TimeWindow(float a, float b) {
  TWindow w;
  if (Header.TimeIncrement <= 0) return w;
  const double first = std::min(a, b), last = std::max(a, b);
  const std::int32_t ns = Header.SamplesPerTrace;
  // No 1 is added here: with a start time of 0 and an increment of 0.5, the times 10 and 20 give
  // samples 20..40.
  w.Lo = platform::Round32((first - Header.StartTime) / Header.TimeIncrement);
  w.Hi = platform::Round32((last - Header.StartTime) / Header.TimeIncrement);
  // Lo is settled first, then Hi is raised to at least Lo and cut at ns. For a trace that has
  // samples the window therefore holds at least one, however far outside the times lie.
  if (w.Lo <= 0) w.Lo = 1;
  if (w.Lo > ns) w.Lo = ns;
  if (w.Hi < w.Lo) w.Hi = w.Lo;
  if (w.Hi > ns) w.Hi = ns;
  return w;
}

TWindow StepTimeWindow() { return TimeWindow(StepGlobals.StepFilterValue1, StepGlobals.StepFilterValue2); }

// Reads the next trace into TraceSamples / TraceHeader; false at a record
// that is missing or incomplete.
bool ReadNext(platform::TBinaryFile& file) {
  // Samples and header arrive together, so a visitor finds the header of its trace in
  // TraceIo.TraceHeader().
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  return !TraceIo.TraceReadShort;
}

// Calls visit(trace, samples) for traces 1..TraceCount of the data file;
// stops at the first trace that cannot be read whole.
template <typename Visit> void ForEachTrace(const std::string& dataFile, Visit visit) {
  // The pointer given to visit leads into the shared buffer and is good only until the next read;
  // a visitor that needs the trace later has to copy it. With an empty name, or a file that does
  // not open, visit is not called at all, so callers set their starting values beforehand.
  if (dataFile.empty()) return;
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (!ReadNext(file)) break;
    visit(t, TraceIo.TraceSamples.data());
  }
  file.Close();
  file.IOResult();
}

// Summed in double, as a long sum in float would lose small amplitudes. Callers rule out a time
// increment of 0 first, since the window 0..0 would read place 0, which is no sample.
double WindowAbsSum(const float* x, const TWindow& w) {
  double s = 0;
  for (std::int32_t j = w.Lo; j <= w.Hi; ++j)
    s += std::fabs(x[j]);
  return s;
}

// The cast makes the subtraction itself run in double, not just the sum.
double WindowDifferenceSum(const float* x, const float* y, const TWindow& w) {
  double s = 0;
  for (std::int32_t j = w.Lo; j <= w.Hi; ++j)
    s += std::fabs(static_cast<double>(x[j]) - y[j]);
  return s;
}

// Trace 1 lies at ProfileStart: with a start of 10 and an increment of 0.5, trace 5 lies at 12.
double TracePosition(std::int32_t trace) {
  return ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
}

// The run bookkeeping of the range collectors: entering a run appends
// (trace, trace); staying in it moves its end.
struct TRangeCollector {
  bool InRun = false;
  // For traces 4, 5 and 6 inside, the first call appends (4, 4) and the next two move the end to 5
  // and 6. The end is written to the table's last entry, so nothing else may append while a run is
  // open. With a full table an open run still grows, but no new one starts.
  void Visit(std::int32_t trace, bool inside) {
    TEditValueTable& t = EditValueTable;
    if (inside && InRun) {
      t.EditValueTimes[static_cast<Index>(t.EditValueCount - 1)] = static_cast<float>(trace);
    } else if (inside && t.EditValueCount < kEditValueCapacity) {
      AppendEditValue(trace, static_cast<float>(trace));
      InRun = true;
    } else {
      InRun = false;
    }
  }
};

// Stores the trace number and the header's marker code, the latter in the position column. last
// moves only when an entry was stored, so the minimum gap is counted from the last marker kept.
bool AppendMarkerEditValue(std::int32_t trace, std::int32_t& last) {
  TEditValueTable& t = EditValueTable;
  if (t.EditValueCount >= kEditValueCapacity) return false;
  const Index k = static_cast<Index>(t.EditValueCount);
  t.EditValueTraceNumbers[k] = trace;
  t.EditValuePositions[k] = static_cast<float>(TraceIo.TraceHeader().Marker);
  ++t.EditValueCount;
  last = trace;
  return true;
}

} // namespace

void GetMaxAbsAmplitudeOfFile(const std::string& dataFile, float& maximum) {
  maximum = 0;
  const std::int32_t ns = Header.SamplesPerTrace;
  ForEachTrace(dataFile, [&](std::int32_t, const float* x) {
    for (std::int32_t j = 1; j <= ns; ++j)
      maximum = std::max(maximum, std::fabs(x[j]));
  });
}

// The file must already be open for reading. It stays open and is wound back to its first record
// both before and after the scan.
void ScanFileMaxAmplitude(platform::TBinaryFile& file, float& maximum, std::int32_t mode) {
  maximum = 0;
  const std::int32_t ns = Header.SamplesPerTrace;
  Seek64(file, 0);
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (!ReadNext(file)) break;
    const float* x = TraceIo.TraceSamples.data();
    // Mode 1 looks for the largest step between neighbouring samples and so begins at sample 2;
    // any other mode looks for the largest absolute sample. For the samples 3, 5, -4 mode 1 gives
    // 9 and the others give 5.
    for (std::int32_t j = mode == 1 ? 2 : 1; j <= ns; ++j)
      maximum = std::max(maximum, mode == 1 ? std::fabs(x[j] - x[j - 1]) : std::fabs(x[j]));
  }
  Seek64(file, 0);
  file.IOResult();
}

// mean keeps the caller's value when the function returns early. The edit table is emptied in any
// case, which matters to callers that fill it.
void MeanAbsAmplitudeInTimeWindow(const std::string& dataFile, float& mean) {
  EditValueTable.EditValueCount = 0;
  if (dataFile.empty() || Header.TraceCount <= 0 || Header.TimeIncrement <= 0) return;
  const TWindow w = StepTimeWindow();
  double sum = 0;
  ForEachTrace(dataFile, [&](std::int32_t, const float* x) { sum += WindowAbsSum(x, w); });
  // The number of samples in the mean: 100 traces and a window 11..20 give 1000.
  const double n = static_cast<double>(Header.TraceCount) * (w.Hi - w.Lo + 1);
  if (n > 0) mean = static_cast<float>(sum / n);
}

void MeanAbsAmplitudePerEnsemble(const std::string& dataFile, float& mean, std::vector<float>& perEnsemble) {
  EditValueTable.EditValueCount = 0;
  if (Header.TimeIncrement <= 0 || dataFile.empty() || Header.TraceCount <= 0) return;
  const TWindow w = StepTimeWindow();
  const std::int32_t width = w.Hi - w.Lo + 1;
  std::vector<double> sums(kMaxEnsembleNumber + 1, 0.0);
  std::vector<std::int32_t> counts(kMaxEnsembleNumber + 1, 0);
  double sum = 0;
  ForEachTrace(dataFile, [&](std::int32_t, const float* x) {
    const double s = WindowAbsSum(x, w);
    sum += s;
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    // A number outside 0..kMaxEnsembleNumber has no place in the per-ensemble sums; its trace
    // still counts towards the overall mean.
    if (e < 0 || e > kMaxEnsembleNumber) return;
    sums[static_cast<Index>(e)] += s;
    ++counts[static_cast<Index>(e)];
  });
  const double n = static_cast<double>(Header.TraceCount) * width;
  if (n > 0) mean = static_cast<float>(sum / n);
  // Indexed directly by ensemble number. An ensemble without traces keeps 0, which also avoids
  // dividing by a count of 0; the others are divided by the traces found for them.
  perEnsemble.assign(kMaxEnsembleNumber + 1, 0.0f);
  for (Index e = 0; e <= kMaxEnsembleNumber; ++e)
    if (counts[e] > 0)
      perEnsemble[e] = static_cast<float>(sums[e] / (static_cast<double>(counts[e]) * width));
}

void ComputeEnsembleScaleFactors(const std::string& dataFile) {
  ClearEditValueTable();
  if (dataFile.empty() || Header.TraceCount <= 0 || Header.TimeIncrement <= 0) return;
  const TWindow w = StepTimeWindow();
  const double width = w.Hi - w.Lo + 1;
  float reference = 0;
  // Has to come before the first AppendEditValue, because it sets EditValueCount to 0 itself. It
  // reads the file through once, so the factors take two passes.
  MeanAbsAmplitudeInTimeWindow(dataFile, reference);
  std::int32_t ensemble = 0, traces = 0, lastTrace = 0;
  double sum = 0, start = ProfileRange.ProfileStart;
  auto close = [&](double endPosition) {
    // The factor brings the ensemble's mean to that of the file: a reference of 100 and an
    // ensemble mean of 50 give 2. A silent ensemble gets 1. The same factor goes to the ensemble's
    // first and last position, so it is constant between them.
    const double mu = traces > 0 ? sum / (traces * width) : 0;
    const float f = mu > 0 ? static_cast<float>(reference / mu) : 1.0f;
    // Both entries or neither: a half-recorded ensemble would read as a ramp.
    if (EditValueTable.EditValueCount + 2 > kEditValueCapacity) return;
    AppendEditValue(0, f, static_cast<float>(start));
    AppendEditValue(0, f, static_cast<float>(endPosition));
  };
  ForEachTrace(dataFile, [&](std::int32_t t, const float* x) {
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    if (t == 1) ensemble = e;
    // A new number closes the ensemble at the trace before. Only neighbouring traces are grouped:
    // a number that comes back later opens another pair of entries.
    if (e != ensemble) {
      close(TracePosition(t - 1));
      ensemble = e;
      start = TracePosition(t);
      sum = 0;
      traces = 0;
    }
    sum += WindowAbsSum(x, w);
    ++traces;
    lastTrace = t;
  });
  // No change of number follows the last ensemble, so it is closed here, at the last trace that
  // could be read.
  if (lastTrace > 0) close(TracePosition(lastTrace));
}

void AverageEnvelopeOfFile(const std::string& dataFile, std::vector<double>& result, std::int32_t lastTrace,
                           std::int32_t firstTrace, bool oneEnsemble, std::int32_t ensemble) {
  if (dataFile.empty() || Header.TraceCount <= 0) return;
  const std::int32_t ns = Header.SamplesPerTrace;
  result.assign(static_cast<Index>(std::max(ns, 0)) + 1, 0.0);
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  const std::int32_t first = std::max(firstTrace, 1);
  const std::int32_t last = std::min(lastTrace, Header.TraceCount);
  const std::int32_t n = NextPowerOfTwo(ns);
  std::vector<float> input(static_cast<Index>(std::max(n, kMaxSamples)) + 1, 0.0f);
  std::vector<float> envelope(input.size(), 0.0f);
  std::int32_t count = 0;
  // Records count from 0 and traces from 1, hence first - 1.
  Seek64(file, first - 1);
  for (std::int32_t t = first; t <= last; ++t) {
    if (!ReadNext(file)) break;
    if (oneEnsemble && TraceIo.TraceHeader().EnsembleNumber != ensemble) continue;
    // Clears the places behind sample ns: with 1000 samples and n = 1024, places 1001..1024 must
    // not keep values from an earlier round.
    std::fill(input.begin(), input.end(), 0.0f);
    std::copy(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.begin() + ns + 1, input.begin());
    bool failed = false;
    ComputeInstantaneousAttribute(input, envelope, n, failed, "envelope", Header.TimeIncrement * 1000.0f);
    // After a failure the traces already added still give the average, since the division goes by
    // count.
    if (failed) break;
    for (std::int32_t j = 1; j <= ns; ++j)
      result[static_cast<Index>(j)] += std::fabs(envelope[static_cast<Index>(j)]);
    ++count;
  }
  file.Close();
  file.IOResult();
  if (count > 0)
    for (double& v : result)
      v /= count;
}

void BuildAverageTraceOfRange(float* reference, platform::TBinaryFile& file, std::int32_t& length,
                              bool shifted, TTraceImage* image, float& meanAbs) {
  const std::int32_t ns = Header.SamplesPerTrace;
  if (Header.TimeIncrement <= 0 || (Header.TraceIncrement == 0 && StepGlobals.StepName != "crosscorrelation"))
    return;
  auto sampleOf = [&](float t) {
    // Sample 1 lies at the start time: with a start of 0 and an increment of 0.5, time 10 gives s
    // = 20 and sample 21. Times outside the trace end up at 1 or ns.
    const std::int32_t s = platform::Round32((t - Header.StartTime) / Header.TimeIncrement);
    return s < 0 ? 1 : (s >= ns ? ns : s + 1);
  };
  const std::int32_t e = sampleOf(StepGlobals.StepFilterValue1);
  const std::int32_t f = sampleOf(StepGlobals.StepFilterValue2);
  std::int32_t g, h;
  if (StepGlobals.StepName == "crosscorrelation") {
    // Here the value is a trace number, not a position, and a single trace is used. That is why
    // the check at the top lets this step pass with a trace increment of 0.
    g = h = platform::Round32(StepGlobals.StepFilterValue3);
  } else {
    // Rounded, then one added with saturation (a range typed far off the
    // line).
    g = platform::Round32Plus((StepGlobals.StepFilterValue3 - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
    h = platform::Round32Plus((StepGlobals.StepFilterValue4 - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
  }
  g = std::clamp(g, 1, std::max(Header.TraceCount, 1));
  h = std::clamp(h, 1, std::max(Header.TraceCount, 1));
  length = f - e + 1;
  std::fill(reference, reference + kMaxSamples + 1, 0.0f);
  Seek64(file, g - 1);
  std::int32_t m = 0;
  for (std::int32_t t = g; t <= h; ++t) {
    if (!ReadNext(file)) break;
    const float* x = TraceIo.TraceSamples.data();
    // With shifted the window moves to the front: for e = 21, x[21] is added to reference[1].
    // Otherwise samples keep their places and those outside the window stay 0.
    for (std::int32_t j = e; j <= f; ++j)
      reference[shifted ? j - e + 1 : j] += x[j];
    ++m;
  }
  // Without a trace read, or with an end time before the start time, meanAbs keeps the caller's
  // value.
  if (m >= 1 && length > 0) {
    double sum = 0;
    // Places outside the window are 0 and add nothing to the sum, so the loop may cover the whole
    // buffer while the mean is taken over the window length.
    for (std::int32_t j = 1; j <= kMaxSamples; ++j) {
      reference[j] /= static_cast<float>(m);
      sum += std::fabs(reference[j]);
    }
    meanAbs = static_cast<float>(sum / length);
  }
  Seek64(file, 0);
  file.IOResult();
  if (image) {
    float maxAbs = 0;
    DrawProcessingTrace(reference, *image, shifted ? std::max(length, 0) : ns, maxAbs, true, false, 5, false,
                        Header.TimeIncrement, 0);
  }
}

void FindMinOffsetTraceInEnsemble(std::int32_t& first, std::int32_t& last, std::int32_t& ensemble,
                                  platform::TBinaryFile& file, std::int32_t& minOffsetTrace,
                                  std::int32_t& firstOut) {
  Seek64(file, static_cast<std::int64_t>(first) - 1);
  firstOut = first;
  last = first;
  if (!ReadNext(file)) return;
  // h refers to the shared header that each ReadNext refills, so in the loop below it describes
  // the trace just read, not the first one.
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  ensemble = h.EnsembleNumber;
  double offset = std::fabs(h.ShotX - h.ReceiverX);
  for (std::int32_t t = first + 1; t <= Header.TraceCount; ++t) {
    // The end of the ensemble shows only when one trace too many is read: if it fills traces
    // 1..24, trace 25 is read and last stays 24. The file is therefore not left at the ensemble's
    // end.
    if (!ReadNext(file) || h.EnsembleNumber != ensemble) break;
    ++last;
    const double o = std::fabs(h.ShotX - h.ReceiverX);
    // With <= the later of two traces with equal offsets wins. Only the X coordinates enter the
    // offset.
    if (o <= offset) {
      minOffsetTrace = t;
      offset = o;
    }
  }
  file.IOResult();
}

namespace {

// Polarity 1 or -1 asks for the strongest sample of that sign in Lo..Hi; 0 asks for the first
// swing that reaches Threshold. DewowHalf matters only for polarity 0 together with ZeroCrossing.
struct TPhaseSearch {
  std::int32_t Lo = 1, Hi = 1, DewowHalf = 0, Polarity = 1;
  float Threshold = 0;
  bool ZeroCrossing = false;
};

// The pick of one trace (0 when it has none).
std::int32_t PickPhase(const float* x, const TPhaseSearch& s, std::vector<float>& dewowed) {
  std::int32_t p = 0, sign = 0;
  if (s.Polarity != 0) {
    // Lies below any absolute value, so the first sample of the wanted sign is taken whatever its
    // size. Among equal amplitudes the earliest stays.
    float best = -1;
    for (std::int32_t j = s.Lo; j <= s.Hi; ++j)
      if (SignOf(x[j]) == s.Polarity && std::fabs(x[j]) > best) {
        best = std::fabs(x[j]);
        p = j;
      }
    sign = s.Polarity;
  } else {
    // With a threshold of 100 and the samples 20, 120, 180, 90, -50, the search stops at 120,
    // follows the positive swing and picks 180; the sign change at -50 ends it. The sign of the
    // threshold does not matter.
    std::int32_t j = s.Lo;
    while (j <= s.Hi && std::fabs(x[j]) < std::fabs(s.Threshold))
      ++j;
    if (j > s.Hi) return 0;
    sign = SignOf(x[j]);
    p = j;
    for (; j <= s.Hi && SignOf(x[j]) == sign; ++j)
      if (std::fabs(x[j]) > std::fabs(x[p])) p = j;
  }
  if (p == 0 || !s.ZeroCrossing) return p;
  const float* y = x;
  // An offset in the raw trace could hide the sign change, so without a given polarity the walk
  // back uses the trace with its running mean subtracted, while sign still comes from the raw one.
  if (s.Polarity == 0) {
    const std::int32_t ns = Header.SamplesPerTrace;
    SubtractRunningMeanTrace(std::span<const float>(x, static_cast<Index>(kMaxSamples) + 1), dewowed, ns,
                             s.DewowHalf, -s.DewowHalf);
    y = dewowed.data();
  }
  // Walks back to the first sample of the same sign, at most to sample 1. For -2, 3, 8 with the
  // pick on 8, the result is the place of 3.
  while (p > 1 && SignOf(y[p - 1]) == sign)
    --p;
  return p;
}

} // namespace

// The first two numbers change their meaning with polarity: for 1 and -1 they are the start and
// end time of the search window, for 0 an amplitude threshold and a frequency. meanTime keeps the
// caller's value when no trace has a pick.
void FindMaxPhaseTimes(const std::string& dataFile, float windowOrThreshold, float windowEndOrFrequency,
                       bool quarter, bool sparse, float& meanTime, std::int32_t zeroCrossing,
                       std::int32_t polarity) {
  if (dataFile.empty() || Header.TraceCount <= 0 || Header.TimeIncrement <= 0) return;
  const std::int32_t ns = Header.SamplesPerTrace;
  TPhaseSearch s;
  s.Polarity = polarity == 0 || polarity == -1 ? polarity : 1;
  s.ZeroCrossing = zeroCrossing == 1;
  if (s.Polarity != 0) {
    // Cuts off instead of rounding: with a start of 0 and an increment of 0.5, time 10.4 gives
    // 20.8, cut to 20, and so sample 21.
    auto sampleOf = [&](float t) {
      return std::clamp(platform::Trunc32Plus((t - Header.StartTime) / Header.TimeIncrement, 1), 1,
                        std::max(ns, 1));
    };
    s.Lo = sampleOf(windowOrThreshold);
    s.Hi = std::max(sampleOf(windowEndOrFrequency), s.Lo);
  } else {
    s.Lo = 1;
    s.Hi = ns;
    s.Threshold = windowOrThreshold;
    std::int32_t w = 0;
    // One period in samples: a frequency of 100 and an increment of 0.5 give 1000 / 100 / 0.5 =
    // 20, so DewowHalf is 10. A frequency of 0 or below leaves w at 0, which is clamped to 1 and
    // halved to 0.
    if (windowEndOrFrequency > 0) w = platform::Round32(1000.0 / windowEndOrFrequency / Header.TimeIncrement);
    s.DewowHalf = std::clamp(w, 1, 2048) / 2;
  }
  // With sparse, 2500 traces are sampled at every 25th; below 200 traces the step is 1 and each
  // trace is used.
  const std::int32_t every = sparse ? std::max(Header.TraceCount / 100, 1) : 1;
  std::vector<float> dewowed(static_cast<Index>(kMaxSamples) + 1, 0.0f);
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  double sum = 0;
  std::int32_t count = 0;
  for (std::int32_t t = 1; t <= Header.TraceCount; t += every) {
    Seek64(file, t - 1);
    if (!ReadNext(file)) break;
    const std::int32_t p = PickPhase(TraceIo.TraceSamples.data(), s, dewowed);
    if (p == 0) continue;
    sum += (p - 1) * static_cast<double>(Header.TimeIncrement) + Header.StartTime;
    ++count;
  }
  file.Close();
  file.IOResult();
  if (count == 0) return;
  meanTime = static_cast<float>(sum / count);
  if (quarter) meanTime /= 4;
}

void CollectMarkerTraces(const std::string& dataFile, std::int32_t minimumGap, std::int32_t minimumCrossings,
                         bool withComments, float contrastFactor, float startTime, float endTime) {
  EditValueTable.EditValueCount = 0;
  // With marker flag 1 the header markers alone decide and no amplitudes are compared. Otherwise
  // marker traces are recognised by how strongly they differ from their surroundings.
  const bool headerMarkers = Header.MarkerFlag == 1;
  const std::int32_t ns = Header.SamplesPerTrace;
  TWindow w{1, ns};
  if (!headerMarkers) {
    if (Header.TimeIncrement <= 0 || endTime < startTime) return;
    auto sampleOf = [&](float t) {
      return std::clamp(platform::Round32Plus((t - Header.StartTime) / Header.TimeIncrement, 1), 1,
                        std::max(ns, 1));
    };
    w = {sampleOf(startTime), sampleOf(endTime)};
  }
  std::vector<float> before(static_cast<Index>(kMaxSamples) + 1, 0.0f), previous(before);
  double meanD = 0, meanA = 0;
  // The first pass finds the file's usual difference between neighbouring traces and its usual
  // amplitude sum; the second pass measures each trace against them.
  if (!headerMarkers && Header.TraceCount > 0) {
    ForEachTrace(dataFile, [&](std::int32_t t, const float* x) {
      if (t >= 2) {
        meanD += WindowDifferenceSum(x, previous.data(), w);
        meanA += WindowAbsSum(x, w);
      }
      std::copy(x, x + ns + 1, previous.begin());
    });
    meanD /= Header.TraceCount;
    meanA /= Header.TraceCount;
    // The first pass left the file's last trace here, which must not serve as a neighbour at the
    // start of the second.
    std::fill(previous.begin(), previous.end(), 0.0f);
  }
  // Far enough back for trace 1 to pass the gap test with any minimum gap up to 100, as 1 - (-100)
  // = 101.
  std::int32_t last = -100;
  ForEachTrace(dataFile, [&](std::int32_t i, const float* x) {
    const std::int32_t code = TraceIo.TraceHeader().Marker;
    const bool gap = i - last > minimumGap;
    if (headerMarkers) {
      // Codes above 100 are accepted only with withComments, here as in the search by contrast
      // below.
      if (code != 0 && (withComments || code < 101) && gap) AppendMarkerEditValue(i, last);
    } else if (i == 1) {
      // Trace 1 has nothing before it to differ from, so its own amplitude sum is held against
      // three times the mean.
      if (WindowAbsSum(x, w) > 3 * meanA) AppendMarkerEditValue(i, last);
    } else {
      const double contrast = WindowDifferenceSum(x, before.data(), w);
      std::int32_t crossings = 0;
      for (std::int32_t j = w.Lo + 1; j <= w.Hi; ++j)
        if (SignOf(x[j]) != SignOf(x[j - 1])) ++crossings;
      if (contrast > contrastFactor * meanD && crossings >= minimumCrossings && gap)
        AppendMarkerEditValue(i, last);
      else if (withComments && code > 100 && gap)
        AppendMarkerEditValue(i, last);
    }
    // After this before holds trace i - 1 and previous trace i, so the next trace is compared with
    // the one two places ahead of it in the file. For trace 2 that is still the zero fill.
    before.swap(previous);
    std::copy(x, x + ns + 1, previous.begin());
  });
}

// Note the parameter order: yMaximum comes before yMinimum. The receiver position decides and the
// borders belong to the rectangle. A profile that leaves the rectangle and enters it again gives
// two ranges.
void CollectTraceRangesInRectangle(const std::string& dataFile, double xMinimum, double xMaximum,
                                   double yMaximum, double yMinimum) {
  ClearEditValueTable();
  TRangeCollector ranges;
  ForEachTrace(dataFile, [&](std::int32_t t, const float*) {
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const double x = h.ReceiverX, y = h.ReceiverY;
    ranges.Visit(t, xMinimum <= x && x <= xMaximum && yMinimum <= y && y <= yMaximum);
  });
}

void CollectZeroTraceRanges(const std::string& dataFile) {
  ClearEditValueTable();
  const std::int32_t ns = Header.SamplesPerTrace;
  TRangeCollector ranges;
  ForEachTrace(dataFile, [&](std::int32_t t, const float* x) {
    // A single sample other than 0 is enough to keep a trace out of the ranges.
    ranges.Visit(t, std::all_of(x + 1, x + ns + 1, [](float v) { return v == 0.0f; }));
  });
}

void CollectIdleTraceRanges(const std::string& dataFile) {
  ClearEditValueTable();
  if (Header.TraceCount <= 1) return;
  const std::int32_t ns = Header.SamplesPerTrace;
  const TWindow all{1, ns};
  std::vector<double> difference(static_cast<Index>(Header.TraceCount) + 1, 0.0);
  std::vector<float> previous(static_cast<Index>(kMaxSamples) + 1, 0.0f);
  double sum = 0;
  std::int32_t traces = 0;
  ForEachTrace(dataFile, [&](std::int32_t t, const float* x) {
    // difference[t] compares trace t with the one before it, so trace 1 has none.
    if (t >= 2) {
      difference[static_cast<Index>(t)] = WindowDifferenceSum(x, previous.data(), all);
      sum += difference[static_cast<Index>(t)];
    }
    std::copy(x, x + ns + 1, previous.begin());
    traces = t;
  });
  // StepFilterValue1 acts as a percentage of the mean difference: 10 with a mean of 500 gives a
  // limit of 50.
  const double limit = StepGlobals.StepFilterValue1 * 0.01 * (sum / Header.TraceCount);
  TEditValueTable& table = EditValueTable;
  bool inRun = false;
  // Runs only to the last trace read. The differences of later traces are still 0 and would pass
  // as idle.
  for (std::int32_t i = 2; i <= traces; ++i) {
    // The comparison is strict, so a file of identical traces, where the limit is 0, has no idle
    // trace.
    const bool idle = limit > difference[static_cast<Index>(i)];
    if (idle && inRun) {
      table.EditValueTimes[static_cast<Index>(table.EditValueCount - 1)] = static_cast<float>(i);
    } else if (idle && table.EditValueCount < kEditValueCapacity - 1) {
      // A small difference at i means that traces i - 1 and i are alike, so the range begins one
      // trace earlier: small differences at 5 and 6 give the range 4..6.
      AppendEditValue(i - 1, static_cast<float>(i));
      inRun = true;
    } else {
      inRun = false;
    }
  }
}

// Leaves the first trace of each run of equal ensemble numbers in the edit table, with the trace
// count as the closing entry. Three ensembles of 50 traces give 1, 51, 101 and 150.
void CollectEnsembleStartTraces(const std::string& dataFile) {
  ClearEditValueTable();
  std::int32_t lastEnsemble = 0;
  ForEachTrace(dataFile, [&](std::int32_t t, const float*) {
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    if (t == 1) {
      AppendEditValue(1, 0);
      lastEnsemble = e;
    } else if (e != lastEnsemble && EditValueTable.EditValueCount < kEditValueCapacity) {
      AppendEditValue(t, 0);
      lastEnsemble = e;
    }
  });
  if (EditValueTable.EditValueCount > 0) AppendEditValue(Header.TraceCount, 0);
}
