#include "processing/GainEditSteps.h"

#include "base/NumericRoutines.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "graphics/TraceDrawing.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/GainFunction.h"
#include "processing/InverseQDeconvolution.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"
#include "signal/DisplayFilters.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace {

using Index = std::size_t;

constexpr std::int32_t kMaxHeaderGainPoints = 8;
constexpr int kMaxSmoothingWindow = 2048;

float* InputSamples() { return TraceIo.TraceSamples.data(); }
std::span<const float> InputSpan() { return {TraceIo.TraceSamples.data(), TraceIo.TraceSamples.size()}; }
std::span<float> OutputSpan(TraceEditRunState& state) {
  return {state.OutputSamples->data(), state.OutputSamples->size()};
}

// Samples of the output trace (SamplesPerTrace) and of the input trace
// (SavedSamples), kept inside the buffers.
std::int32_t OutputCount() { return std::clamp(Header.SamplesPerTrace, 0, kMaxSamples); }
std::int32_t InputCount(const TraceEditRunState& state) {
  return std::clamp(state.InputSamples, 0, kMaxSamples);
}

void CopyInputTrace(const TraceEditRunState& state, float* out) {
  const float* x = InputSamples();
  std::copy(x + 1, x + InputCount(state) + 1, out + 1);
}

// The trace-range restriction: with option 8 = 1 only the traces whose
// running number lies in options 3..4 are changed.
bool OutsideStepTraceRange(std::int32_t runningNumber) {
  const TStepGlobals& g = StepGlobals;
  return g.StepOption8 == 1 && (runningNumber < g.StepOption3 || runningNumber > g.StepOption4);
}

// The one-trace filter of the current step's name, on the current input trace.
void ApplyStepFilter(TraceEditRunState& state, float* out) {
  bool known = true;
  bool ownScale = false;
  float referenceNorm = 0;
  std::int32_t windowLength = 0;
  ApplyNamedTraceFilter(InputSamples(), out, state.AuxSamples->data(), state.TracesRead, known, ownScale,
                        state.TracesRead == 1, referenceNorm, windowLength);
}

// out(s) = x(s) x gain(s) over the output's samples.
void MultiplyByCurve(const float* gain, float* out) {
  const float* x = InputSamples();
  for (std::int32_t s = 1; s <= OutputCount(); ++s)
    out[s] = x[s] * gain[s];
}

// Mean of curve[a..b] (1-based, inside the curve); 0 for an empty window.
template <typename T> double CurveMean(const std::vector<T>& curve, std::int32_t a, std::int32_t b) {
  a = std::max(a, 1);
  b = std::min<std::int32_t>(b, static_cast<std::int32_t>(curve.size()) - 1);
  if (b < a) return 0;
  double sum = 0;
  for (std::int32_t s = a; s <= b; ++s)
    sum += curve[static_cast<Index>(s)];
  return sum / (b - a + 1);
}

// The sample of a time from the profile's start: round((t - T0) / dt) + 1.
std::int32_t SampleOfWindowTime(float time) {
  return platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
}

// Median smoothing of a curve over the normalize window of filter value 2
// (threshold 0: every sample), in place.
template <typename T> void SmoothCurve(std::vector<T>& curve, std::int32_t count) {
  int lo = 0, hi = 0;
  NormalizeSmoothingWindow(StepGlobals.StepFilterValue2, lo, hi);
  std::vector<float> input(kFilterArraySize, 0.0f), output(kFilterArraySize, 0.0f);
  const std::int32_t n = std::min<std::int32_t>(count, static_cast<std::int32_t>(curve.size()) - 1);
  for (std::int32_t s = 1; s <= n; ++s)
    input[static_cast<Index>(s)] = static_cast<float>(curve[static_cast<Index>(s)]);
  int filtered = n;
  ThresholdMedianFilterTrace(input, output, filtered, 0.0f, hi, lo);
  for (std::int32_t s = 1; s <= n; ++s)
    curve[static_cast<Index>(s)] = output[static_cast<Index>(s)];
}

// x(s) x reference(s) / curve(s) where both are non-zero, else x(s).
template <typename R, typename C>
void ScaleToReferenceCurve(const TraceEditRunState& state, const R& reference, const C& curve,
                           std::int32_t curveSize, float* out) {
  const float* x = InputSamples();
  for (std::int32_t s = 1; s <= InputCount(state); ++s) {
    const double r = s < curveSize ? static_cast<double>(reference(s)) : 0.0;
    const double c = s < curveSize ? static_cast<double>(curve(s)) : 0.0;
    // A curve of 0 where the reference is not would divide by zero.
    out[s] = r != 0 && c != 0 ? static_cast<float>(x[s] * r / c) : x[s];
  }
}

void ScaleTrace(const TraceEditRunState& state, double factor, float* out) {
  const float* x = InputSamples();
  for (std::int32_t s = 1; s <= InputCount(state); ++s)
    out[s] = static_cast<float>(x[s] * factor);
}

// ------------------------------------------------------------- the frame

// Every gain step: one output trace per input trace with the input's
// header; the steps marked for the trace range leave the traces outside it
// unchanged.
class TGainStep : public TTraceEditStep {
public:
  explicit TGainStep(bool traceRange) : traceRange_(traceRange) {}

  // Every gain works on times or samples of a time axis.
  bool Prepare(TraceEditRunState& state) override {
    if (Header.TimeIncrement > 0) return PrepareFromInput(state);
    platform::ShowError("timeincrement <= 0");
    state.Abort = true;
    return false;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    float* out = state.OutputSamples->data();
    if (traceRange_ && OutsideStepTraceRange(state.TracesRead)) {
      CopyInputTrace(state, out);
    } else {
      const TTraceStepResult result = Apply(state, out);
      if (result != TTraceStepResult::Continue) return result;
    }
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

protected:
  // Values from the whole input file, before anything is opened.
  virtual bool PrepareFromInput(TraceEditRunState&) { return true; }
  // The output trace of the current input trace.
  virtual TTraceStepResult Apply(TraceEditRunState& state, float* out) = 0;

private:
  bool traceRange_;
};

// ------------------------------------- steps that are one-trace filters

// "AGC-Gain", "div. compensation" and "x-distance decay(db)": the one-trace
// filter of the same name.
class TNamedFilterGainStep : public TGainStep {
public:
  TNamedFilterGainStep() : TGainStep(true) {}

protected:
  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    ApplyStepFilter(state, out);
    return TTraceStepResult::Continue;
  }
};

class TCompensateStripesStep : public TGainStep {
public:
  TCompensateStripesStep() : TGainStep(true) {}

protected:
  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    CompensateStripes(InputSpan(), OutputSpan(state), state.TracesRead, InputCount(state));
    return TTraceStepResult::Continue;
  }
};

// -------------------------------------------------------- gain curves

enum class TGainCurve { EnergyDecay, ManualY, RemoveHeaderGain };

// "energy decay", "manual gain (y)", "remove header gain": a gain per sample
// built before the loop, multiplied into every trace.
class TCurveGainStep : public TGainStep {
public:
  explicit TCurveGainStep(TGainCurve kind) : TGainStep(true), kind_(kind) {}

  // The energy-decay points replace the edit-value table; the curve is
  // made from them at once, before the dispatcher sorts the table.
  bool PrepareFromInput(TraceEditRunState&) override {
    if (kind_ != TGainCurve::EnergyDecay) return true;
    float scale = StepGlobals.StepFilterValue1;
    ComputeEnergyDecayCurve(Header.DataFileNames[1], scale);
    const TEditValueTable& t = EditValueTable;
    if (t.EditValueCount > 0)
      InterpolateEditCurve(gain_, t.EditValueTraceNumbers2, t.EditValuePositions, false);
    return true;
  }

  bool BeforeOutput(TraceEditRunState&) override {
    savedGainPointCount_ = Header.GainPointCount;
    savedGainPointTimes_ = Header.GainPointTimes;
    savedGainPointValues_ = Header.GainPointValues;
    if (kind_ == TGainCurve::ManualY) BuildManualCurve();
    if (kind_ == TGainCurve::RemoveHeaderGain) BuildHeaderGainRemoval();
    return true;
  }

  // The output's header carries the gain points; the input's are its own.
  void AfterRun(TraceEditRunState&) override {
    if (kind_ == TGainCurve::EnergyDecay) return;
    Header.GainPointCount = savedGainPointCount_;
    Header.GainPointTimes = savedGainPointTimes_;
    Header.GainPointValues = savedGainPointValues_;
  }

protected:
  TTraceStepResult Apply(TraceEditRunState&, float* out) override {
    MultiplyByCurve(gain_.data(), out);
    return TTraceStepResult::Continue;
  }

private:
  // The edit values are (sample, dB); the first eight become the header's
  // gain points. Without edit values the gain is 0 dB.
  void BuildManualCurve() {
    const TEditValueTable& t = EditValueTable;
    const std::int32_t n = std::clamp(t.EditValueCount, 0, kEditValueCapacity);
    Header.GainPointCount = std::min(n, kMaxHeaderGainPoints);
    for (std::int32_t k = 0; k < Header.GainPointCount; ++k) {
      const Index i = static_cast<Index>(k);
      Header.GainPointTimes[i] = static_cast<float>(
          (t.EditValueTraceNumbers[i] - 1) * static_cast<double>(Header.TimeIncrement) + Header.StartTime);
      Header.GainPointValues[i] = t.EditValueTimes[i];
    }
    if (n == 0) return;
    StepGlobals.StepFilterValue1 = t.EditValueTimes[0];
    StepGlobals.StepFilterValue2 = t.EditValueTimes[static_cast<Index>(n - 1)];
    InterpolateEditCurve(gain_, t.EditValueTraceNumbers, t.EditValueTimes, true);
  }

  // The opposite of the header's gain points; the output has none left.
  void BuildHeaderGainRemoval() {
    Header.GainPointCount = std::clamp(Header.GainPointCount, 0, kMaxHeaderGainPoints);
    TEditValueTable& t = EditValueTable;
    t.EditValueCount = Header.GainPointCount;
    for (std::int32_t k = 0; k < Header.GainPointCount; ++k) {
      const Index i = static_cast<Index>(k);
      // Sample 1 lies at the start time, as "manual gain (y)" records it.
      t.EditValueTraceNumbers[i] =
          platform::Round32Plus((Header.GainPointTimes[i] - Header.StartTime) / Header.TimeIncrement, 1);
      t.EditValueTimes[i] = -Header.GainPointValues[i];
    }
    // Without gain points there is nothing to remove (the curve stays 1).
    if (t.EditValueCount > 0) InterpolateEditCurve(gain_, t.EditValueTraceNumbers, t.EditValueTimes, true);
    Header.GainPointTimes.fill(0.0f);
    Header.GainPointValues.fill(0.0f);
    Header.GainPointCount = 0;
  }

  TGainCurve kind_;
  std::vector<float> gain_ = std::vector<float>(kFilterArraySize, 1.0f);
  std::int32_t savedGainPointCount_ = 0;
  std::array<float, 8> savedGainPointTimes_{};
  std::array<float, 8> savedGainPointValues_{};
};

// "manual gain (x)": the edit values are (trace, linear factor); the factor
// of the current trace is interpolated between them.
class TManualGainXStep : public TGainStep {
public:
  TManualGainXStep() : TGainStep(true) {}

protected:
  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    float factor = 1;
    std::int32_t sample = 0;
    // An empty table leaves the traces as they are.
    if (EditValueTable.EditValueCount > 0) EditTimeAtTrace(state, factor, sample, true);
    ScaleTrace(state, factor, out);
    return TTraceStepResult::Continue;
  }
};

// ------------------------------------------------------- normalization

// "trace normalize": every trace's largest magnitude becomes ten times the
// file's mean magnitude.
class TTraceNormalizeStep : public TGainStep {
public:
  TTraceNormalizeStep() : TGainStep(true) {}

protected:
  bool PrepareFromInput(TraceEditRunState&) override {
    ComputeFileAmplitudeScale(Header.DataFileNames[1], scale_, true);
    return true;
  }

  TTraceStepResult Apply(TraceEditRunState&, float* out) override {
    const float m = MaxAbsoluteValue(InputSpan(), OutputCount());
    if (m > 0) {
      const float* x = InputSamples();
      for (std::int32_t s = 1; s <= OutputCount(); ++s)
        out[s] = x[s] * scale_ / m;
    }
    return TTraceStepResult::Continue;
  }

private:
  float scale_ = 0;
};

// The mean |envelope| per sample of traces first..last of the input, 0 where
// no trace was used.
std::vector<double> FileEnvelopeCurve(std::int32_t first, std::int32_t last) {
  std::vector<double> curve(static_cast<Index>(OutputCount()) + 1, 0.0);
  AverageEnvelopeOfFile(Header.DataFileNames[1], curve, last, first, false, 0);
  curve.resize(static_cast<Index>(OutputCount()) + 1, 0.0);
  return curve;
}

// "normalize profiles": the traces are scaled so that the profile's mean
// envelope matches a reference: with option 1 = 0 by one factor (the target
// mean in filter value 4 over the window of filter values 2..3), otherwise
// per sample towards the dialog's reference curve.
class TNormalizeProfilesStep : public TGainStep {
public:
  TNormalizeProfilesStep() : TGainStep(false) {}

protected:
  bool PrepareFromInput(TraceEditRunState&) override {
    const TStepGlobals& g = StepGlobals;
    const bool range = g.StepOption2 == 1;
    curve_ = FileEnvelopeCurve(range ? g.StepOption3 : 1, range ? g.StepOption4 : Header.TraceCount);
    if (g.StepOption1 != 0) {
      SmoothCurve(curve_, OutputCount());
      return true;
    }
    const std::int32_t a = std::max(1, SampleOfWindowTime(g.StepFilterValue2));
    const std::int32_t b = std::min(OutputCount(), SampleOfWindowTime(g.StepFilterValue3));
    const double m = CurveMean(curve_, a, b);
    factor_ = g.StepFilterValue4 != 0 && m != 0 ? g.StepFilterValue4 / m : 1.0;
    return true;
  }

  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    if (StepGlobals.StepOption1 == 0) {
      ScaleTrace(state, factor_, out);
      return TTraceStepResult::Continue;
    }
    // The reference curve the dialog prepared: block 2 of the work buffer.
    const float* reference = TraceWorkBlock(2);
    ScaleToReferenceCurve(
        state, [&](std::int32_t s) { return reference[s]; },
        [&](std::int32_t s) { return curve_[static_cast<Index>(s)]; },
        static_cast<std::int32_t>(curve_.size()), out);
    return TTraceStepResult::Continue;
  }

private:
  std::vector<double> curve_;
  double factor_ = 1;
};

// "normalize 3D-file": every ensemble is brought to the mean envelope of the
// whole file, by one factor over the sample window of options 2..3 (option
// 1 = 0) or per sample.
class TNormalize3DFileStep : public TGainStep {
public:
  TNormalize3DFileStep() : TGainStep(false) {}

protected:
  bool PrepareFromInput(TraceEditRunState&) override {
    TStepGlobals& g = StepGlobals;
    g.StepOption2 = std::max(1, SampleOfWindowTime(g.StepFilterValue2));
    g.StepOption3 = std::max(std::min(OutputCount(), SampleOfWindowTime(g.StepFilterValue3)), g.StepOption2);
    curve_ = FileEnvelopeCurve(1, Header.TraceCount);
    if (g.StepOption1 == 0)
      g.StepFilterValue4 = static_cast<float>(CurveMean(curve_, g.StepOption2, g.StepOption3));
    else
      SmoothCurve(curve_, OutputCount());
    return true;
  }

  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
    if (!haveEnsemble_ || ensemble != ensemble_) {
      if (!ComputeEnsembleCurve(state, ensemble)) return TTraceStepResult::InputFailed;
      haveEnsemble_ = true;
      ensemble_ = ensemble;
    }
    const TStepGlobals& g = StepGlobals;
    if (g.StepOption1 == 0) {
      const double m = CurveMean(ensembleCurve_, g.StepOption2, g.StepOption3);
      ScaleTrace(state, m != 0 ? g.StepFilterValue4 / m : 1.0, out);
      return TTraceStepResult::Continue;
    }
    ScaleToReferenceCurve(
        state, [&](std::int32_t s) { return curve_[static_cast<Index>(s)]; },
        [&](std::int32_t s) { return ensembleCurve_[static_cast<Index>(s)]; },
        static_cast<std::int32_t>(std::min(curve_.size(), ensembleCurve_.size())), out);
    return TTraceStepResult::Continue;
  }

private:
  // The mean |envelope| of the traces from the current one to the end of its
  // ensemble; the current trace is read again afterwards.
  bool ComputeEnsembleCurve(TraceEditRunState& state, std::int32_t ensemble) {
    const std::int32_t ns = InputCount(state);
    const std::int32_t fft = NextPowerOfTwo(ns);
    const Index size = static_cast<Index>(std::max(fft, kMaxSamples)) + 1;
    std::vector<float> input(size, 0.0f), envelope(size, 0.0f);
    ensembleCurve_.assign(static_cast<Index>(ns) + 1, 0.0f);
    const std::int32_t current = state.TraceIndex;
    std::int32_t count = 0;
    Seek64(state.InputFile, current - 1);
    state.InputFile.IOResult();
    for (std::int32_t t = current; t <= state.InputTraceCount; ++t) {
      ReadTraceRecord(state.InputFile, InputSamples(), ns);
      if (TraceReadCutShort(Header.DataFileNames[1], t)) return false;
      if (TraceIo.TraceHeader().EnsembleNumber != ensemble) break;
      std::fill(input.begin(), input.end(), 0.0f);
      std::copy(InputSamples(), InputSamples() + ns + 1, input.begin());
      bool failed = false;
      ComputeInstantaneousAttribute(input, envelope, fft, failed, "envelope", Header.TimeIncrement * 1000.0f);
      for (std::int32_t s = 1; s <= ns; ++s)
        ensembleCurve_[static_cast<Index>(s)] += std::fabs(envelope[static_cast<Index>(s)]);
      ++count;
    }
    for (std::int32_t s = 1; s <= ns && count > 0; ++s)
      ensembleCurve_[static_cast<Index>(s)] /= static_cast<float>(count);
    // Smoothed like the file's curve it is compared with: a smoothed mean
    // against an unsmoothed one would bias the factor of the window mode.
    if (StepGlobals.StepOption1 != 0) SmoothCurve(ensembleCurve_, ns);
    return ReadInputTraceAt(state, current);
  }

  std::vector<double> curve_;
  std::vector<float> ensembleCurve_;
  bool haveEnsemble_ = false;
  std::int32_t ensemble_ = 0;
};

// ------------------------------------------------------- window gain

// Restores filter value 3 when the scope ends.
class TFilterValue3Override {
public:
  explicit TFilterValue3Override(float value) : saved_(StepGlobals.StepFilterValue3) {
    StepGlobals.StepFilterValue3 = value;
  }
  ~TFilterValue3Override() { StepGlobals.StepFilterValue3 = saved_; }
  TFilterValue3Override(const TFilterValue3Override&) = delete;
  TFilterValue3Override& operator=(const TFilterValue3Override&) = delete;

private:
  float saved_;
};

// "scaled windowgain(x)": every trace is scaled to a mean |amplitude| in the
// time window of filter values 1..2: the file's mean (or the fixed value of
// filter value 3 with option 5 = 1), with "line parts" (option 1 = 1) the
// level of the trace's ensemble.
class TScaledWindowGainStep : public TGainStep {
public:
  TScaledWindowGainStep() : TGainStep(false) {}

protected:
  bool PrepareFromInput(TraceEditRunState&) override {
    TStepGlobals& g = StepGlobals;
    if (g.StepOption5 != 0) return true;
    if (g.StepOption1 == 1) {
      ComputeEnsembleWindowFactors(Header.DataFileNames[1], g.StepFilterValue3, factors_);
      haveFactors_ = true;
    } else {
      MeanAbsAmplitudeInTimeWindow(Header.DataFileNames[1], g.StepFilterValue3);
    }
    return true;
  }

  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    float level = StepGlobals.StepFilterValue3;
    // With a fixed level no ensemble levels were computed: the fixed level
    // holds for every trace.
    if (StepGlobals.StepOption1 == 1 && haveFactors_ && e >= 0 && e <= kMaxEnsembleNumber)
      level = factors_[static_cast<Index>(e)];
    const TFilterValue3Override override(level);
    ApplyStepFilter(state, out);
    return TTraceStepResult::Continue;
  }

private:
  std::vector<float> factors_;
  bool haveFactors_ = false;
};

// ---------------------------------------------------- gain function

// "gain function": the constants of the gain come from the first trace (or
// the header's nominal frequency) once, before the loop.
class TGainFunctionStep : public TGainStep {
public:
  TGainFunctionStep() : TGainStep(true) {}

  bool BeforeOutput(TraceEditRunState& state) override {
    if (state.InputTraceCount < 1) return true;
    if (!ReadInputTraceAt(state, 1)) {
      state.Abort = true;
      return false;
    }
    EstimateDominantFrequency(InputSpan(), OutputSpan(state), k_, false, ff_);
    Seek64(state.InputFile, 0);
    state.InputFile.IOResult();
    return true;
  }

protected:
  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    ApplyGainFunction(InputSpan(), OutputSpan(state), ff_, k_);
    return TTraceStepResult::Continue;
  }

private:
  float k_ = 1;
  float ff_ = 1;
};

// ------------------------------------------------ timedependent decon.

// The most operator values kept for a run (128 MB); beyond it every trace
// builds its operators again.
constexpr std::int64_t kMaxKeptOperatorValues = std::int64_t{1} << 25;

// The operators of "timedependent decon." depend on the time axis and the
// step's values only, so they are built once for the run: for every output
// sample t the lags the convolution uses (0..L-1, or -(L-1)..L-1 for zero
// phase). Applying them gives the one-trace routine's result.
class TInverseQOperatorTable {
public:
  // False when the table would be too large to keep.
  bool Build(const TInverseQParameters& p, std::int32_t N) {
    n_ = N;
    zeroPhase_ = p.ZeroPhase;
    std::int32_t P = 0, K = 0;
    double df = 0;
    ChooseInverseQFftLength(N, p.Dt, p.FMax, P, K, df);
    std::int32_t Wn = 1;
    InverseQWindowLength(Wn, p, N);
    // The band of the last sample fixes the operator length.
    std::int32_t lastK = K;
    double epsilon = p.Noise;
    for (std::int32_t t = Wn + 1; t <= N; ++t)
      InverseQCutoffBin(t, lastK, P, df, p, epsilon);
    length_ = InverseQOperatorLength(lastK, P, p.Limit, p.ZeroPhase);
    width_ = zeroPhase_ ? 2 * length_ - 1 : length_;
    if (static_cast<std::int64_t>(N) * width_ > kMaxKeptOperatorValues) return false;
    lags_.assign(static_cast<Index>(N) * static_cast<Index>(width_), 0.0f);
    std::vector<float> spectrum(2 * static_cast<Index>(P) + 1), op(static_cast<Index>(P) + 1);
    std::vector<double> phase(static_cast<Index>(P));
    epsilon = p.Noise;
    for (std::int32_t t = 1; t <= N; ++t) {
      BuildInverseQOperator(op, spectrum, phase, t, Wn, K, df, p, epsilon, P);
      for (std::int32_t lag = FirstLag(); lag < length_; ++lag)
        At(t, lag) = lag >= 0 ? op[static_cast<Index>(lag + 1)] : op[static_cast<Index>(P + lag + 1)];
    }
    return true;
  }

  // output[1..N]: every sample convolved with its operator, then scaled to
  // the input's peak (a zero result stays zero).
  void Apply(const float* input, float* output) const {
    float largestIn = 0, largestOut = 0;
    for (std::int32_t t = 1; t <= n_; ++t) {
      double sum = 0.0;
      const std::int32_t firstLag = zeroPhase_ ? std::max(FirstLag(), t - n_) : 0;
      const std::int32_t lastLag = std::min(length_ - 1, t - 1);
      for (std::int32_t lag = firstLag; lag <= lastLag; ++lag)
        sum += static_cast<double>(At(t, lag)) * input[t - lag];
      output[t] = static_cast<float>(sum);
      largestIn = std::max(largestIn, std::fabs(input[t]));
      largestOut = std::max(largestOut, std::fabs(output[t]));
    }
    const float scale = largestOut > 0 ? largestIn / largestOut : 0.0f;
    for (std::int32_t t = 1; t <= n_; ++t)
      output[t] *= scale;
  }

private:
  std::int32_t FirstLag() const { return zeroPhase_ ? -(length_ - 1) : 0; }
  float& At(std::int32_t t, std::int32_t lag) {
    return lags_[static_cast<Index>(t - 1) * static_cast<Index>(width_) +
                 static_cast<Index>(lag - FirstLag())];
  }
  float At(std::int32_t t, std::int32_t lag) const {
    return lags_[static_cast<Index>(t - 1) * static_cast<Index>(width_) +
                 static_cast<Index>(lag - FirstLag())];
  }

  std::int32_t n_ = 0;
  std::int32_t length_ = 0;
  std::int32_t width_ = 0;
  bool zeroPhase_ = false;
  std::vector<float> lags_;
};

class TTimeVariantDeconStep : public TGainStep {
public:
  TTimeVariantDeconStep() : TGainStep(true) {}

  // The parameters are checked and the operators built before the output
  // is created.
  bool BeforeOutputGrid(TraceEditRunState& state) override {
    parameters_ = CurrentInverseQParameters();
    const std::int32_t n = InputCount(state);
    if (!InverseQParametersValid(parameters_)) {
      platform::ShowError("timedependent decon.: velocity, quality factor and upper cutoff must be > 0");
    } else if (static_cast<std::int64_t>(n) * FftLength(n) > kInverseQMaxWork) {
      platform::ShowError("timedependent decon.: at most 8192 samples per trace");
    } else {
      tableBuilt_ = n > 0 && table_.Build(parameters_, n);
      return true;
    }
    state.Abort = true;
    return false;
  }

protected:
  TTraceStepResult Apply(TraceEditRunState& state, float* out) override {
    if (tableBuilt_) {
      table_.Apply(InputSamples(), out);
    } else {
      float scale = 0;
      ApplyTimeVariantOperators(InputSpan(), OutputSpan(state), InputCount(state), parameters_, scale);
    }
    return TTraceStepResult::Continue;
  }

private:
  std::int32_t FftLength(std::int32_t n) const {
    std::int32_t P = 0, K = 0;
    double df = 0;
    ChooseInverseQFftLength(n, parameters_.Dt, parameters_.FMax, P, K, df);
    return P;
  }

  TInverseQParameters parameters_;
  TInverseQOperatorTable table_;
  bool tableBuilt_ = false;
};

template <typename TStep, typename... Args> TTraceEditStepFactory Factory(Args... args) {
  return [=]() -> std::unique_ptr<TTraceEditStep> { return std::make_unique<TStep>(args...); };
}

} // namespace

void NormalizeSmoothingWindow(float smoothRange, int& lo, int& hi) {
  const std::int32_t n =
      Header.TimeIncrement > 0
          ? std::clamp(platform::Round32Plus(smoothRange / Header.TimeIncrement, 1), 1, kMaxSmoothingWindow)
          : 1;
  lo = -(n / 2);
  hi = std::max(n / 2, 0);
}

void ComputeEnsembleWindowFactors(const std::string& dataFile, float target, std::vector<float>& factors) {
  factors.assign(static_cast<Index>(kMaxEnsembleNumber) + 1, 0.0f);
  float mean = 0;
  std::vector<float> perEnsemble;
  MeanAbsAmplitudePerEnsemble(dataFile, mean, perEnsemble);
  perEnsemble.resize(factors.size(), 0.0f);
  for (Index e = 0; e < factors.size(); ++e)
    factors[e] = mean > 0 ? static_cast<float>(static_cast<double>(target) * perEnsemble[e] / mean) : target;
}

void AddGainEditSteps(TTraceEditStepTable& table) {
  auto& t = table.Steps;
  t["AGC-Gain"] = Factory<TNamedFilterGainStep>();
  t["compensate stripes"] = Factory<TCompensateStripesStep>();
  t["energy decay"] = Factory<TCurveGainStep>(TGainCurve::EnergyDecay);
  t["manual gain (y)"] = Factory<TCurveGainStep>(TGainCurve::ManualY);
  t["remove header gain"] = Factory<TCurveGainStep>(TGainCurve::RemoveHeaderGain);
  t["manual gain (x)"] = Factory<TManualGainXStep>();
  t["trace normalize"] = Factory<TTraceNormalizeStep>();
  t["normalize profiles"] = Factory<TNormalizeProfilesStep>();
  t["normalize 3D-file"] = Factory<TNormalize3DFileStep>();
  t["scaled windowgain(x)"] = Factory<TScaledWindowGainStep>();
  t["gain function"] = Factory<TGainFunctionStep>();
  t["div. compensation"] = Factory<TNamedFilterGainStep>();
  t["x-distance decay(db)"] = Factory<TNamedFilterGainStep>();
  t["timedependent decon."] = Factory<TTimeVariantDeconStep>();
}
