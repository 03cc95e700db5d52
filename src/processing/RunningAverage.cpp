/*
 * Averages neighbouring traces of a section in a single pass and writes either that mean or the
 * trace less the mean. The entry routine checks the header, turns the arguments into a plan and
 * opens ring and files. The streaming loop then keeps one running sum per sample position, adding
 * the trace that enters the window and removing the one that leaves, so the work per trace does
 * not grow with the width. Samples and traces are counted from 1. Errors travel through the Cancel
 * flag of the arguments, which the stages share by reference.
 */
#include "processing/RunningAverage.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kMaxSamplesOfRunningMean = 32500;
constexpr std::int32_t kMaxHalfWidth = 512;

struct TRunningPlan {
  bool Subtract = false;
  bool SlowMean = false;
  std::int32_t H = 1;
  std::int32_t J1 = 0, J2 = 0;
  std::int32_t TaperStart = 0, TaperEnd = 0;
};

// Divides by the time increment, so the entry routine has to reject a zero increment first. With
// start 0 and increment 0.5, time 10 gives 20; the start time itself gives 0, which FilterTrace
// later raises to 1.
std::int32_t SampleOfTime(double time) {
  return platform::Round32((time - Header.StartTime) / Header.TimeIncrement);
}

// Corrects the values as the history records them.
TRunningPlan PlanOf(TTwoDStepArgs& a) {
  // The limits are written back into the arguments because RecordAppliedStep receives the same
  // object after the run.
  a.Option2 = std::max(a.Option2, 0);
  a.Option3 = std::max(a.Option3, 0);
  a.FilterValue1 = std::max(a.FilterValue1, 0.0f);
  TRunningPlan p;
  p.Subtract = a.StepName == "subtracting average";
  p.SlowMean = p.Subtract && a.Option1 != 0;
  // Half width in whole traces, at least 1: a width of 0 gives 1, and widths 4 and 5 both give 2,
  // a window of five traces.
  p.H = std::max(platform::Round32(a.FilterValue1), 2) / 2;
  p.J1 = SampleOfTime(a.FilterValue2);
  // An end time before the start time leaves a window of one sample.
  p.J2 = std::max(SampleOfTime(a.FilterValue3), p.J1);
  p.TaperStart = a.Option2;
  p.TaperEnd = a.Option3;
  return p;
}

bool PlanAccepted(const TRunningPlan& p, bool& stop) {
  if (p.H <= kMaxHalfWidth) return true;
  platform::ShowError("width of " + std::to_string(2 * p.H) + " too big (" +
                      std::to_string(2 * kMaxHalfWidth) + " allowed)");
  stop = true;
  return false;
}

// The window's running sum over the traces that exist, its mean and the
// slow mean that follows it.
class TRunningMean {
public:
  explicit TRunningMean(std::int32_t samples)
      : ns_(samples), sum_(static_cast<std::size_t>(samples) + 1, 0.0),
        slow_(static_cast<std::size_t>(samples) + 1, 0.0) {}

  // A null trace changes neither sum nor count, so the mean covers the traces actually added. A
  // trace has to be removed with the same samples it was added with, or the sum drifts.
  void Add(const float* x, double sign) {
    if (!x) return;
    for (std::int32_t j = 1; j <= ns_; ++j)
      sum_[static_cast<std::size_t>(j)] += sign * x[j];
    count_ += sign > 0 ? 1 : -1;
  }
  double Reciprocal() const { return count_ > 0 ? 1.0 / count_ : 0.0; }
  double Mean(std::int32_t j) const { return sum_[static_cast<std::size_t>(j)] * Reciprocal(); }
  double Sum(std::int32_t j) const { return sum_[static_cast<std::size_t>(j)]; }
  // Moves the slow mean a fraction 1/min(k, h) towards the window mean. With h = 4, trace 1 takes
  // over the mean entirely, trace 2 moves by half, trace 3 by a third and later traces by a
  // quarter. It builds on its previous state, so it runs once per trace, in order, after the
  // window is updated.
  void FollowSlowly(std::int32_t k, std::int32_t h) {
    const double d = k < h ? k : h;
    for (std::int32_t j = 1; j <= ns_; ++j)
      slow_[static_cast<std::size_t>(j)] += (Mean(j) - slow_[static_cast<std::size_t>(j)]) / d;
  }
  double Slow(std::int32_t j) const { return slow_[static_cast<std::size_t>(j)]; }

private:
  std::int32_t ns_;
  std::int32_t count_ = 0;
  std::vector<double> sum_;
  std::vector<double> slow_;
};

// The fade towards the unfiltered trace at the ends of the window.
float Tapered(const TRunningPlan& p, std::int32_t j, float centre, float out) {
  // Weight of the unfiltered sample: 1 at the window's edge, nearly 0 where the fade ends. With
  // TaperStart 10, the fifth sample after J1 gets cos(0.785), about 0.71. Where both fades
  // overlap, the start fade wins.
  double w = 0;
  if (p.TaperStart >= 1 && j < p.J1 + p.TaperStart)
    w = std::cos(static_cast<double>(j - p.J1) / p.TaperStart * 1.5707);
  else if (p.TaperEnd >= 1 && j > p.J2 - p.TaperEnd)
    w = std::cos(static_cast<double>(p.J2 - j) / p.TaperEnd * 1.5707);
  else
    return out;
  return static_cast<float>(w * centre + (1 - w) * out);
}

void FilterTrace(const TRunningPlan& p, const TRunningMean& m, const float* centre, std::int32_t ns,
                 float* out) {
  const std::int32_t first = std::max(p.J1, 1), last = std::min(p.J2, ns);
  // Copying the whole trace first leaves samples outside the time window unchanged; if the window
  // misses the trace, first exceeds last and the copy is the result.
  std::copy(centre + 1, centre + 1 + ns, out + 1);
  const double r = m.Reciprocal();
  if (!p.Subtract) {
    for (std::int32_t j = first; j <= last; ++j)
      out[j] = static_cast<float>(m.Sum(j) * r);
    return;
  }
  for (std::int32_t j = first; j <= last; ++j) {
    const double mean = p.SlowMean ? m.Slow(j) : m.Sum(j) * r;
    out[j] = Tapered(p, j, centre[j], static_cast<float>(centre[j] - mean));
  }
}

void StreamSection(TTwoDStepArgs& a, const TRunningPlan& p, TTraceRing& ring, TTwoDStepFiles& files) {
  bool& stop = a.Cancel;
  const std::int32_t n = Header.TraceCount, ns = files.InputSamples;
  TRunningMean mean(ns);
  TSampleArray out{};
  std::int32_t read = 0;
  // Reads the first H traces ahead, so that the main loop needs at most one read per output trace.
  // With H = 2, trace 1 is averaged over 1..3, trace 3 over 1..5, and trace 4 takes in 6 and drops
  // 1.
  for (; read < std::min(p.H, n); ++read) {
    if (!ring.Read(files, read + 1, stop)) return;
    mean.Add(ring.Trace(read + 1), 1.0);
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    // The window is traces k - H .. k + H of those that exist.
    if (read < n && read < k + p.H) {
      if (!ring.Read(files, ++read, stop)) return;
      mean.Add(ring.Trace(read), 1.0);
    }
    if (k - p.H - 1 >= 1) mean.Add(ring.Trace(k - p.H - 1), -1.0);
    if (p.SlowMean) mean.FollowSlowly(k, p.H);
    FilterTrace(p, mean, ring.Trace(k), ns, out.data());
    // Reading has run up to H traces ahead, so the centre trace's header is selected before
    // writing.
    ring.UseHeaderOf(k, k);
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, ns, ns, out.data());
    if (stop) return;
  }
}

} // namespace

void RunningAverageFilter2D(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  // The negated test also turns away a NaN increment.
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  if (Header.SamplesPerTrace > kMaxSamplesOfRunningMean) {
    platform::ShowError("run./sub.average filter only available for data with a max.number of samples " +
                        std::to_string(kMaxSamplesOfRunningMean));
    stop = true;
    return;
  }
  // Planning comes before the ring and the files, so a width that is too big is refused with
  // nothing opened.
  const TRunningPlan plan = PlanOf(a);
  if (!PlanAccepted(plan, stop)) return;
  // The ring holds one trace more than the window: the trace leaving it is
  // subtracted after the one entering is stored.
  TTraceRing ring(plan.H + 1, InputSampleCount(), Header.TraceCount);
  if (!ring.Allocate(stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  StreamSection(a, plan, ring, files);
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

void AddRunningAverageRoutines(TTwoDRoutineTable& table) {
  table.Routines["RunningAverageFilter2D"] = RunningAverageFilter2D;
}
