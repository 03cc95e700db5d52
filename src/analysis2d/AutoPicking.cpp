#include "analysis2d/AutoPicking.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "graphics/PickDrawing.h"
#include "graphics/PickEditing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "analysis2d/InteractionModes.h"
#include "interpretation/PickOperations.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "signal/ComplexTrace.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <string_view>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kParameterFileError = "error during assigning autopick parameterfile ";

double SlopeShift(const TAutoPickParameterRecord& p, double dx) {
  if (p.Slope == 0 || std::fabs(p.Slope) >= 90) return 0;
  return std::tan(p.Slope * kPi / 180.0) * dx;
}

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The integers the record's sizes stand for on the current profile.
struct TDerived {
  std::int32_t XSizeTraces = 0;
  std::int32_t HalfObject = 0;
  std::int32_t PolarityRun = 0;
  std::int32_t XIntervalTraces = 0;
};

TDerived Derive(const TAutoPickParameterRecord& p) {
  TDerived d;
  const double dx = Header.TraceIncrement, dt = Header.TimeIncrement;
  d.XSizeTraces = dx != 0 ? platform::Round32(p.XSize / dx) : 0;
  const std::int32_t ySamples = dt != 0 ? platform::Round32(p.YSize / dt) : 0;
  if (p.AutoPickType == kAutoPickSingleObjects) {
    d.HalfObject = std::max(0, d.XSizeTraces / 2);
    d.PolarityRun = std::max(0, ySamples / 3);
  }
  if (p.AutoPickType != kAutoPickFirstArrivals && dx != 0)
    d.XIntervalTraces = std::max(0, platform::Round32(p.XInterval / dx));
  return d;
}

// The traces of a run, read through one open file. A trace is read when
// first asked for and kept while the run may still ask for it (the trace
// and its two neighbours move forward together).
class TTraceSource {
public:
  bool Open(const std::string& dataFile) {
    name_ = dataFile;
    file_.Assign(dataFile);
    recordLength_ = TraceRecordLength();
    const bool opened = file_.OpenRead(recordLength_);
    file_.IOResult();
    samples_ = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
    return opened;
  }
  void Close() { file_.Close(); }
  bool Failed() const { return failed_; }
  std::int32_t Samples() const { return samples_; }

  // Trace t (1..TraceCount), samples indexed 1..Samples(); empty after a
  // failed read.
  const std::vector<float>& Trace(std::int32_t t) {
    for (const auto& c : cache_)
      if (c.Number == t) return c.Samples;
    TCached c;
    c.Number = t;
    // The buffers of forgotten traces are used again: a run reads each of
    // thousands of traces twice and should not allocate for every one.
    if (!spare_.empty()) {
      c.Samples = std::move(spare_.back());
      spare_.pop_back();
    }
    c.Samples.assign(static_cast<std::size_t>(samples_) + 1, 0.0f);
    if (!failed_) {
      if (t != next_) file_.SeekBytes(static_cast<std::int64_t>(t - 1) * recordLength_);
      ReadTraceRecord(file_, c.Samples.data(), samples_);
      c.Header = TraceIo.TraceHeader();
      next_ = t + 1;
      if (TraceReadCutShort(name_, t)) failed_ = true;
    }
    cache_.push_back(std::move(c));
    return cache_.back().Samples;
  }
  const TTraceHeaderRecord& HeaderOf(std::int32_t t) {
    Trace(t);
    for (const auto& c : cache_)
      if (c.Number == t) return c.Header;
    return cache_.back().Header;
  }
  // Traces below t are not asked for again.
  void Forget(std::int32_t t) {
    while (!cache_.empty() && cache_.front().Number < t) {
      spare_.push_back(std::move(cache_.front().Samples));
      cache_.pop_front();
    }
  }
  void Restart() {
    for (TCached& c : cache_)
      spare_.push_back(std::move(c.Samples));
    cache_.clear();
    next_ = 0;
  }

private:
  struct TCached {
    std::int32_t Number = 0;
    std::vector<float> Samples;
    TTraceHeaderRecord Header{};
  };
  platform::TBinaryFile file_;
  std::string name_;
  std::int64_t recordLength_ = 0;
  std::int32_t samples_ = 0;
  std::int32_t next_ = 0;
  bool failed_ = false;
  std::deque<TCached> cache_;
  std::vector<std::vector<float>> spare_;
};

double TraceDistance(TTraceSource& source, std::int32_t i) {
  if (PlotSettings.UseTraceHeaderDistances) return source.HeaderOf(i).Distance;
  return ProfileRange.ProfileStart + (i - 1) * static_cast<double>(Header.TraceIncrement);
}

bool TakesPart(const TAutoPickParameterRecord& p, double x) {
  return p.TotalDistanceRange != 0 || (p.SearchStartDistance <= x && x <= p.SearchEndDistance);
}

struct TNeighbours {
  const std::vector<float>* S = nullptr;
  const std::vector<float>* L = nullptr;
  const std::vector<float>* R = nullptr;
};

TNeighbours NeighboursOf(TTraceSource& source, std::int32_t i, std::int32_t half) {
  TNeighbours n;
  n.S = &source.Trace(i);
  const std::int32_t l = i - half - 1, r = i + half + 1;
  n.L = l >= 1 ? &source.Trace(l) : n.S;
  n.R = r <= Header.TraceCount ? &source.Trace(r) : n.S;
  return n;
}

// What pass 1 learns of the whole profile.
struct TStatistics {
  double MeanAmp = 0;
  double MeanContrast = 0;
  double MeanFreq = 0;
  float OverallMax = 0;
  std::vector<float> TraceMax; // [trace]
};

float WantedMax(const TAutoPickParameterRecord& p, const std::vector<float>& s, std::int32_t first,
                std::int32_t last) {
  float best = 0;
  for (std::int32_t k = first; k <= last; ++k)
    if (Sign(s[k]) == p.Polarity) best = std::max(best, std::fabs(s[k]));
  return best;
}

// The smoothed frequency of the traces of a run over their sample windows.
// "first arrivals" asks for every trace in both passes, but only at the
// samples strong enough to be an onset: each trace's raw frequency over its
// window (and the reach of the median) is computed once, and the median of
// a sample is taken when it is asked for. What pass 1 computed is kept for
// pass 2 as long as the windows fit the budget; beyond it pass 2 computes
// again (the same numbers).
class TFrequencies {
public:
  // Over first..last of trace i (indexed by sample number).
  struct TView {
    // Raw frequencies over From..To, or smoothed ones over First..Last.
    const float* Data = nullptr;
    std::int32_t From = 0, To = 0;
    bool Smoothed = false;
    float operator[](std::int32_t k) const { return Smoothed ? Data[k - From] : MedianAt(Data, From, To, k); }
  };

  TView Of(TTraceSource& source, std::int32_t i, std::int32_t first, std::int32_t last) {
    const std::size_t t = static_cast<std::size_t>(i);
    if (t < kept_.size() && kept_[t].Length > 0 && kept_[t].First == first && kept_[t].Last == last)
      return {values_.data() + kept_[t].Offset, kept_[t].From, kept_[t].To, kept_[t].Smoothed};
    const std::int32_t count = source.Samples();
    const std::vector<float>* raw = work_.Raw(source.Trace(i), count, Header.TimeIncrement);
    if (raw && count >= 1) {
      first = std::clamp(first, 1, count);
      last = std::clamp(last, first, count);
      const std::int32_t from = std::max(1, first - TAutoPickFrequencyWork::kMedianReach);
      const std::int32_t to = std::min(count, last + TAutoPickFrequencyWork::kMedianReach);
      const float* data = raw->data();
      if (std::none_of(data + from, data + to + 1, [](float v) { return std::isnan(v); }))
        return {data + from, from, to, false};
    }
    // No transform, or NaN in the trace: the filter library's own rules.
    const std::vector<float>& f = work_.Compute(source.Trace(i), count, Header.TimeIncrement, first, last);
    return {f.data() + first, first, last, true};
  }

  // Pass 1 keeps what it computed for trace i, all traces in one buffer.
  void Keep(std::int32_t i, std::int32_t first, std::int32_t last, TView f) {
    const std::size_t length = static_cast<std::size_t>(f.To - f.From + 1);
    if (values_.size() + length > kBudget) return;
    const std::size_t t = static_cast<std::size_t>(i);
    if (kept_.size() <= t) {
      kept_.resize(static_cast<std::size_t>(Header.TraceCount) + 1);
      values_.reserve(std::min(kBudget, length * static_cast<std::size_t>(std::max(Header.TraceCount, 1))));
    }
    kept_[t] = {values_.size(), length, first, last, f.From, f.To, f.Smoothed};
    values_.insert(values_.end(), f.Data, f.Data + length);
  }

private:
  // The median of samples k - r .. k + r (raw[0] is sample from) with the
  // indexes clamped to from..to (r = kMedianReach). from..to reaches r samples beyond the window unless
  // the trace ends first, so inside the window this is the clamp to the
  // whole trace. The values hold no NaN and are magnitudes (no -0): equal
  // values are equal bits, and the median is the one a sort gives.
  static float MedianAt(const float* raw, std::int32_t from, std::int32_t to, std::int32_t k) {
    constexpr std::int32_t r = TAutoPickFrequencyWork::kMedianReach, size = 2 * r + 1;
    static_assert(size == 11, "the sorting network below sorts eleven values");
    float w[size];
    for (std::int32_t o = 0; o < size; ++o)
      w[o] = raw[std::clamp(k - r + o, from, to) - from];
    // A sorting network: the same comparisons whatever the values, without
    // the branches a sort mispredicts on noise.
    static constexpr std::int8_t kPairs[][2] = {
        {0, 1},  {2, 3}, {4, 5},  {6, 7}, {8, 9}, {1, 3}, {5, 7},  {0, 2}, {4, 6}, {8, 10}, {1, 2}, {5, 6},
        {9, 10}, {1, 5}, {6, 10}, {5, 9}, {2, 6}, {1, 5}, {6, 10}, {0, 4}, {3, 7}, {4, 8},  {0, 4}, {1, 4},
        {7, 10}, {3, 8}, {2, 3},  {8, 9}, {2, 4}, {7, 9}, {3, 5},  {6, 8}, {3, 4}, {5, 6},  {7, 8}};
    for (const auto& pair : kPairs) {
      float& a = w[pair[0]];
      float& b = w[pair[1]];
      const float low = std::min(a, b), high = std::max(a, b);
      a = low;
      b = high;
    }
    return w[r];
  }

  struct TKept {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    std::int32_t First = 0, Last = 0, From = 0, To = 0;
    bool Smoothed = false;
  };
  // 128 MB of kept values at most.
  static constexpr std::size_t kBudget = std::size_t{32} << 20;
  TAutoPickFrequencyWork work_;
  std::vector<TKept> kept_;
  std::vector<float> values_;
};

TStatistics GatherStatistics(const TAutoPickParameterRecord& p, const TDerived& d, TTraceSource& source,
                             TFrequencies& frequencies) {
  TStatistics st;
  st.TraceMax.assign(static_cast<std::size_t>(Header.TraceCount) + 1, 0.0f);
  double ampSum = 0, contrastSum = 0, freqSum = 0;
  std::int64_t ampN = 0, contrastN = 0, freqN = 0;
  for (std::int32_t i = 1; i <= Header.TraceCount && !source.Failed(); ++i) {
    const double x = TraceDistance(source, i);
    if (!TakesPart(p, x)) continue;
    std::int32_t first = 0, last = 0;
    GetAutoPickSampleWindow(p, x, first, last);
    if (p.AutoPickType == kAutoPickFirstArrivals) {
      const std::vector<float>& s = source.Trace(i);
      const float traceMax = WantedMax(p, s, first, last);
      st.TraceMax[static_cast<std::size_t>(i)] = traceMax;
      st.OverallMax = std::max(st.OverallMax, traceMax);
      const TFrequencies::TView f = frequencies.Of(source, i, first, last);
      for (std::int32_t k = first; k <= last; ++k)
        // The amplitude first: the frequency of a sample is a median to take.
        if (std::fabs(s[k]) / p.AmpScale > traceMax && f[k] > 0) {
          freqSum += f[k];
          ++freqN;
        }
      frequencies.Keep(i, first, last, f);
    } else {
      const TNeighbours n = NeighboursOf(source, i, d.HalfObject);
      for (std::int32_t k = first; k <= last; ++k) {
        ampSum += std::fabs((*n.S)[k]);
        ++ampN;
        if (i >= d.HalfObject) {
          contrastSum += (std::fabs((*n.R)[k] - (*n.S)[k]) + std::fabs((*n.L)[k] - (*n.S)[k])) / 2;
          ++contrastN;
        }
      }
    }
    source.Forget(i - d.HalfObject - 1);
  }
  st.MeanAmp = ampN > 0 ? ampSum / static_cast<double>(ampN) : 0;
  st.MeanContrast = contrastN > 0 ? contrastSum / static_cast<double>(contrastN) : 0;
  st.MeanFreq = freqN > 0 ? freqSum / static_cast<double>(freqN) : 0;
  return st;
}

struct TRun {
  const TAutoPickParameterRecord& P;
  TDerived D;
  TStatistics St;
  TTraceSource& Source;
  TFrequencies& Frequencies;
  TImage* Display;
  TImage* Work;
  int Window;
  std::int32_t OldCount;
  std::int32_t& Count;
  TotalLineGraphRecord& Picks;
  bool FirstPick = true;
  bool Found = false;
  std::int32_t FoundTrace = 0;
  double PreviousTime = 0;
};

double SampleTime(std::int32_t s) {
  return Header.StartTime + (s - 1) * static_cast<double>(Header.TimeIncrement);
}

bool AddPick(TRun& r, std::int32_t i, std::int32_t s, float quality) {
  TPickAtMouse at;
  at.Trace = i;
  at.Distance = TraceDistance(r.Source, i);
  at.Time = SampleTime(s);
  at.Amplitude = r.Source.Trace(i)[s];
  at.TraceHeader = r.Source.HeaderOf(i);
  TPickEditRequest q;
  q.Action = TPickEditAction::Set;
  q.Code = PickSets.PickCode;
  q.Velocity = quality;
  q.Display = r.Display && r.Work ? r.Display : nullptr;
  q.Work = r.Display && r.Work ? r.Work : nullptr;
  q.Window = r.Window;
  return EditPickAtMouse(at, q, r.Count, r.Picks);
}

bool PolarityRunHolds(const TRun& r, const std::vector<float>& s, std::int32_t k) {
  const int sign = Sign(s[k]);
  for (std::int32_t j = k - r.D.PolarityRun; j <= k + r.D.PolarityRun; ++j)
    if (j >= 1 && j <= r.Source.Samples() && Sign(s[j]) != sign) return false;
  return true;
}

// A single object found at (i, k) with quality q: it replaces a weaker pick
// of this run that lies within the object width, or waits out XInterval.
void PlaceSingleObject(TRun& r, std::int32_t i, std::int32_t k, float q) {
  if (r.Count > r.OldCount) {
    const TPickRecord& last = PickAt(r.Picks, r.Count);
    if (last.TraceNo + r.D.XSizeTraces >= i && last.Velocity < q) {
      r.Picks.LineGraphValues.erase(r.Picks.LineGraphValues.begin() + (r.Count - 1));
      --r.Count;
    } else if (i < last.TraceNo + r.D.XIntervalTraces) {
      return;
    }
  }
  AddPick(r, i, k, q);
}

// Single objects and first arrivals: the first qualifying sample from the top.
bool ScanForOnset(TRun& r, std::int32_t i, std::int32_t first, std::int32_t last) {
  const TAutoPickParameterRecord& p = r.P;
  const bool single = p.AutoPickType == kAutoPickSingleObjects;
  const TNeighbours n = NeighboursOf(r.Source, i, r.D.HalfObject);
  const std::vector<float>& S = *n.S;
  TFrequencies::TView f;
  double threshold = r.St.MeanAmp, w = r.St.MeanContrast;
  if (!single) {
    f = r.Frequencies.Of(r.Source, i, first, last);
    threshold = p.UseOverallMaxValue ? r.St.OverallMax : r.St.TraceMax[static_cast<std::size_t>(i)];
    w = -r.St.MeanFreq;
  }
  for (std::int32_t k = first; k <= last; ++k) {
    const double ratio = std::fabs(S[k]) / p.AmpScale;
    double c1 = 0, c2 = 0;
    int sign1 = 0, sign2 = 0;
    if (single) {
      c1 = std::fabs((*n.L)[k] - S[k]) / p.AmpDiffScale;
      c2 = std::fabs((*n.R)[k] - S[k]) / p.AmpDiffScale;
      sign1 = Sign((*n.L)[k] - S[k]);
      sign2 = Sign((*n.R)[k] - S[k]);
    } else {
      // The frequency is asked only of a sample that passes the rest.
      if (!(ratio > threshold && Sign(S[k]) == p.Polarity && !r.Found)) continue;
      c1 = c2 = -std::fabs(r.St.MeanFreq - f[k]) / p.AmpDiffScale;
    }
    if (!(ratio > threshold && sign1 == sign2 && c1 > w && c2 > w && Sign(S[k]) == p.Polarity && !r.Found))
      continue;
    if (!PolarityRunHolds(r, S, k)) continue;
    if (single) {
      const double q = threshold > 0 && w > 0
                           ? std::fabs(ratio) + std::fabs((c1 - w) + (c2 - w)) * 0.5 * p.AmpDiffScale
                           : 0;
      PlaceSingleObject(r, i, k, static_cast<float>(q));
    } else if (AddPick(r, i, k, 0)) {
      r.Found = true;
      r.FoundTrace = i;
    }
    r.FirstPick = false;
    return true;
  }
  return false;
}

// Continuous reflector: the strongest sample of the wanted polarity that
// stays near the previous pick.
bool ScanForReflector(TRun& r, std::int32_t i, std::int32_t first, std::int32_t last, double x) {
  const TAutoPickParameterRecord& p = r.P;
  const std::vector<float>& S = r.Source.Trace(i);
  float best = 0;
  std::int32_t at = 0;
  for (std::int32_t k = first; k <= last; ++k) {
    if (Sign(S[k]) != p.Polarity || !(std::fabs(S[k]) > best)) continue;
    const bool near = std::fabs(SampleTime(k) - r.PreviousTime) <= p.AmpScale || r.FirstPick ||
                      p.ControlPreviousPick == 0 || x < p.XSize;
    if (!near) continue;
    best = std::fabs(S[k]);
    at = k;
  }
  if (at == 0 || !AddPick(r, i, at, 0)) return false;
  r.PreviousTime = SampleTime(at);
  r.FirstPick = false;
  return true;
}

void PickTraces(TRun& r) {
  const TAutoPickParameterRecord& p = r.P;
  const std::int32_t n = Header.TraceCount;
  for (std::int32_t i = 1; i <= n && !r.Source.Failed(); ++i) {
    if (i % 100 == 0)
      ProcessingStatus.ReportProgress("autopick trace " + std::to_string(i) + " from " + std::to_string(n));
    const double x = TraceDistance(r.Source, i);
    if (!TakesPart(p, x) || i < r.D.HalfObject) continue;
    if (p.AutoPickType == kAutoPickContinuousReflector) r.Found = false;
    if (p.AutoPickType == kAutoPickFirstArrivals && r.Found &&
        static_cast<double>(PickMode.PhaseFollowerNthTrace - 1) <
            (i - r.FoundTrace) * static_cast<double>(Header.TraceIncrement))
      r.Found = false;
    std::int32_t first = 0, last = 0;
    GetAutoPickSampleWindow(p, x, first, last);
    if (p.AutoPickType == kAutoPickContinuousReflector) {
      if (ScanForReflector(r, i, first, last, x)) i += r.D.XIntervalTraces;
    } else {
      ScanForOnset(r, i, first, last);
    }
    r.Source.Forget(i - r.D.HalfObject - 1);
  }
}

void Correct(TRun& r, std::int32_t type, float maxTimeDiff, float averageRange, float period = 0) {
  if (!AutoPickHooks.CorrectPicks || r.Count <= r.OldCount) return;
  TAutoPickCorrection c;
  c.Type = type;
  c.First = r.OldCount + 1;
  c.Last = r.Count;
  c.MaxTimeDiff = maxTimeDiff;
  c.AverageRange = averageRange;
  c.Period = period;
  c.UpDownTendency = r.P.UpDownTendency != 0;
  AutoPickHooks.CorrectPicks(c, r.Count, r.Picks);
}

void FinishRun(TRun& r) {
  const TAutoPickParameterRecord& p = r.P;
  if (p.AutoPickType == kAutoPickSingleObjects && AutoPickHooks.ReplotLine) AutoPickHooks.ReplotLine();
  if (p.AutoPickType == kAutoPickFirstArrivals) Correct(r, -3, p.XSize, p.YSize);
  if (p.AutoPickType == kAutoPickContinuousReflector) {
    if (p.ControlPhase) Correct(r, -4, p.AmpScale, p.AmpDiffScale, p.YSize);
    Correct(r, -3, p.AmpScale, p.AmpDiffScale);
  }
  if (p.CorrectMode > 0) Correct(r, p.CorrectMode - 1, 0, 0);
  if (p.Interpolate && AutoPickHooks.InterpolateBetween) {
    const std::int32_t lastNew = r.Count;
    for (std::int32_t k = r.OldCount + 2; k <= lastNew; ++k)
      AutoPickHooks.InterpolateBetween(k - 1, k, r.Count, r.Picks);
    SortPicksByTraceNumber(false, r.Count, r.Picks);
  }
}

// The phase follower started on the strongest sample of the first trace of
// the range; it may not leave more picks than the range has traces.
void RunPhaseFollower(TRun& r) {
  const TAutoPickParameterRecord& p = r.P;
  std::int32_t firstTrace = 1, lastTrace = Header.TraceCount;
  if (p.TotalDistanceRange == 0 && Header.TraceIncrement != 0) {
    const double dx = Header.TraceIncrement;
    firstTrace = platform::Round32Plus((p.SearchStartDistance - ProfileRange.ProfileStart) / dx, 1);
    lastTrace = platform::Round32Plus((p.SearchEndDistance - ProfileRange.ProfileStart) / dx, 1);
    firstTrace = std::clamp(firstTrace, 1, std::max(1, Header.TraceCount));
    lastTrace = std::clamp(lastTrace, 1, std::max(1, Header.TraceCount));
  }
  if (Header.TraceCount < 1) return;
  std::int32_t first = 0, last = 0;
  GetAutoPickSampleWindow(p, TraceDistance(r.Source, firstTrace), first, last);
  const std::vector<float>& s = r.Source.Trace(firstTrace);
  if (r.Source.Failed()) return;
  std::int32_t start = first;
  float best = 0;
  for (std::int32_t k = first; k <= last; ++k)
    if (Sign(s[k]) == p.Polarity && std::fabs(s[k]) > best) {
      best = std::fabs(s[k]);
      start = k;
    }
  r.Source.Close();
  if (AutoPickHooks.FollowPhase) AutoPickHooks.FollowPhase(firstTrace, start);
  r.Count = UsablePickCount(r.Picks, r.Count);
  const std::int32_t most = lastTrace - firstTrace + 1;
  if (r.Count - r.OldCount + 1 > most) {
    r.Count = std::max(r.OldCount, r.OldCount + most - 1);
    r.Picks.LineGraphValues.resize(static_cast<std::size_t>(r.Count));
  }
  if (p.CorrectMode > 0) Correct(r, p.CorrectMode - 1, 0, 0);
}

void RedrawPicks(TRun& r) {
  if (!r.Display || !r.Work) return;
  TPickDrawOptions o;
  o.RestoreFirst = true;
  PlotPicksIntoImage(*r.Display, *r.Work, r.Window, r.Count, r.Picks, 1, std::max(r.Count, 1), o);
  r.Display->Repaint();
}

// The instantaneous frequency of the filter library
// (ComputeInstantaneousAttribute "instant.frequency") on a trace that is
// already zero-padded to the transform length n in x[1..n] (x is kept):
// the same routines, so the same numbers, with the quadrature trace in a
// buffer that lives between the traces.
bool InstantaneousFrequencyOfPadded(const std::vector<float>& x, std::vector<float>& h,
                                    std::vector<float>& out, std::int32_t n, float dt1000) {
  if (!(dt1000 > 0) || n < 2 || (n & (n - 1)) != 0) return false;
  QuadratureTraceInto(x, h, n);
  InstantaneousFrequencyOfComplexTrace(x, h, out, n, dt1000);
  return true;
}

// out[k] := the median of v[k - r .. k + r] (indexes clamped to 1..count,
// r = kMedianReach) for k = first..last. The window is kept sorted while
// it moves: the leaving value goes, the entering one takes its place in
// the order. The values hold no NaN and are magnitudes (no -0), so equal
// values are equal bits and the median is the one a full sort gives.
void SlidingMedian(const float* v, std::int32_t count, std::int32_t first, std::int32_t last, float* out) {
  constexpr std::int32_t r = TAutoPickFrequencyWork::kMedianReach, size = 2 * r + 1;
  const auto at = [&](std::int32_t k) { return v[std::clamp(k, 1, count)]; };
  float w[size];
  for (std::int32_t o = 0; o < size; ++o)
    w[o] = at(first - r + o);
  std::sort(w, w + size);
  out[first] = w[r];
  for (std::int32_t k = first + 1; k <= last; ++k) {
    const float leaving = at(k - 1 - r), entering = at(k + r);
    float* const gone = std::lower_bound(w, w + size, leaving);
    float* const place = std::upper_bound(w, w + size, entering);
    if (place > gone) {
      std::copy(gone + 1, place, gone);
      place[-1] = entering;
    } else {
      std::copy_backward(place, gone, gone + 1);
      *place = entering;
    }
    out[k] = w[r];
  }
}

} // namespace

void InitAutoPickParameters(TAutoPickParameterRecord& p) {
  std::memset(&p, 0, sizeof p);
  p.Polarity = 1;
  p.UpDownTendency = 1;
}

bool GetAutoPickStartLine(const TAutoPickParameterRecord& p, int corner, double& distance, double& time) {
  const double d = SlopeShift(p, static_cast<double>(p.SearchEndDistance) - p.SearchStartDistance);
  switch (corner) {
  case 1:
    distance = p.SearchStartDistance;
    time = p.SearchStartTime;
    return true;
  case 2:
    distance = p.SearchEndDistance;
    time = p.SearchStartTime + d;
    return true;
  case 3:
    distance = p.SearchEndDistance;
    time = p.SearchEndTime + d;
    return true;
  case 4:
    distance = p.SearchStartDistance;
    time = p.SearchEndTime;
    return true;
  default:
    return false;
  }
}

void GetAutoPickSampleWindow(const TAutoPickParameterRecord& p, double x, std::int32_t& first,
                             std::int32_t& last) {
  const double shift = SlopeShift(p, x - p.SearchStartDistance);
  const double dt = Header.TimeIncrement != 0 ? Header.TimeIncrement : 1.0;
  first = platform::Round32((shift + p.SearchStartTime - Header.StartTime) / dt);
  last = platform::Round32((shift + p.SearchEndTime - Header.StartTime) / dt);
  first = std::max(first, 1);
  last = std::max(last, first);
  last = std::min(last, std::max(1, std::min(Header.SamplesPerTrace, kMaxSamples)));
  first = std::min(first, last);
}

const std::vector<float>* TAutoPickFrequencyWork::Raw(const std::vector<float>& samples, std::int32_t count,
                                                      float dtNs) {
  std::int32_t n = 1;
  while (n < count)
    n *= 2;
  const std::int32_t given = std::max(0, std::min(count, static_cast<std::int32_t>(samples.size()) - 1));
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  padded_.resize(size);
  padded_[0] = 0.0f;
  std::copy(samples.begin() + 1, samples.begin() + given + 1, padded_.begin() + 1);
  std::fill(padded_.begin() + given + 1, padded_.end(), 0.0f);
  frequency_.resize(size);
  return InstantaneousFrequencyOfPadded(padded_, quadrature_, frequency_, n, dtNs * 1000.0f) ? &frequency_
                                                                                             : nullptr;
}

const std::vector<float>& TAutoPickFrequencyWork::Compute(const std::vector<float>& samples,
                                                          std::int32_t count, float dtNs, std::int32_t first,
                                                          std::int32_t last) {
  const bool computed = Raw(samples, count, dtNs) != nullptr;
  smoothed_.assign(static_cast<std::size_t>(std::max({count, last, 0})) + 1, 0.0f);
  if (!computed || count < 1) return smoothed_;
  first = std::clamp(first, 1, count);
  last = std::clamp(last, first, count);
  const std::int32_t from = std::max(1, first - kMedianReach), to = std::min(count, last + kMedianReach);
  if (!std::any_of(frequency_.begin() + from, frequency_.begin() + to + 1,
                   [](float v) { return std::isnan(v); })) {
    SlidingMedian(frequency_.data(), count, first, last, smoothed_.data());
    return smoothed_;
  }
  // NaN has no place in an order: the filter library's own rules decide.
  // The median of sample k reaches five samples either side: only the part
  // of the trace the window needs is filtered, ends clamped as for the
  // whole trace.
  int part = to - from + 1;
  const std::size_t offset = static_cast<std::size_t>(from - 1);
  ThresholdMedianFilterTrace(
      std::span<const float>(frequency_.data() + offset, static_cast<std::size_t>(part) + 1),
      std::span<float>(smoothed_.data() + offset, static_cast<std::size_t>(part) + 1), part, 0.0f,
      kMedianReach, -kMedianReach);
  return smoothed_;
}

std::vector<float> AutoPickFrequencyTrace(const std::vector<float>& samples, std::int32_t count, float dtNs) {
  TAutoPickFrequencyWork work;
  return work.Compute(samples, count, dtNs, 1, count);
}

bool SaveAutoPickParameterFile(const std::string& fileName, const TAutoPickParameterRecord& p) {
  const std::string_view bytes(reinterpret_cast<const char*>(&p), sizeof p);
  if (fileName.empty() || !platform::WriteFileSafely(fileName, bytes)) {
    platform::ShowError(kParameterFileError + fileName);
    return false;
  }
  return true;
}

bool LoadAutoPickParameterFile(const std::string& fileName, TAutoPickParameterRecord& p) {
  std::ifstream in(fileName, std::ios::binary);
  TAutoPickParameterRecord read{};
  char extra = 0;
  // Only a whole record is taken: a shorter or longer file is not one.
  const bool whole = in && in.read(reinterpret_cast<char*>(&read), sizeof read) && !in.read(&extra, 1);
  if (!whole) {
    platform::ShowError(kParameterFileError + fileName);
    return false;
  }
  p = read;
  return true;
}

void AutoPickTraces(int caller, const std::string& dataFile, const TAutoPickParameterRecord& p,
                    TImage* display, TImage* work, int window, std::int32_t& count,
                    TotalLineGraphRecord& picks) {
  (void)caller;
  if (dataFile.empty()) return;
  const bool amplitudeTypes =
      p.AutoPickType == kAutoPickSingleObjects || p.AutoPickType == kAutoPickFirstArrivals;
  if (amplitudeTypes && !(p.AmpScale > 0 && p.AmpDiffScale > 0)) {
    platform::ShowError("autopick parameters wrong - please check");
    return;
  }
  const bool quiet = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  const bool headerRead = ReadParameterFileOf(dataFile);
  Header.ShowHeaderReadErrors = quiet;
  TTraceSource source;
  if (!headerRead || !source.Open(dataFile)) {
    platform::ShowError("error during opening file " + dataFile);
    return;
  }
  count = UsablePickCount(picks, count);
  TFrequencies frequencies;
  TRun r{p, Derive(p), {}, source, frequencies, display, work, window, count, count, picks};
  ProcessingStatus.Show();
  if (p.AutoPickType == kAutoPickPhaseFollower) {
    RunPhaseFollower(r);
  } else {
    r.St = GatherStatistics(p, r.D, source, frequencies);
    source.Restart();
    if (!source.Failed()) PickTraces(r);
  }
  source.Close();
  ProcessingStatus.Close();
  if (source.Failed()) {
    // A profile cut short gives no picks rather than picks of part of it.
    picks.LineGraphValues.resize(static_cast<std::size_t>(r.OldCount));
    count = r.OldCount;
    RedrawPicks(r);
    return;
  }
  if (p.AutoPickType != kAutoPickPhaseFollower) FinishRun(r);
  RedrawPicks(r);
}
