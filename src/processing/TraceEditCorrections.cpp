/*
 * Moves the samples of each trace earlier or later, cuts or pads the trace, and adjusts start time
 * and trace delays to match. A step first checks its input in Prepare; BeforeOutputGrid then turns
 * the range of the edit or pick times into the output's sample count, ProcessTrace shifts and
 * writes one trace, and AdjustOutputHeader sets the start time after the loop. Steps that change
 * the length keep the input's count in n_, because Header.SamplesPerTrace then describes the
 * output. Trace buffers count from index 1, so element 0 holds no sample.
 */
#include "processing/TraceEditCorrections.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/EditValueFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SuppressMultiples.h"
#include "processing/PhaseAlignment.h"
#include "processing/TimeAxisSteps.h"
#include "processing/TraceStatistics.h"
#include "datafile/File64.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/PickSets.h"
#include "processing/TraceEditShared.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

// A plain function per step type, to be stored as its table factory. It suits only steps with a
// default constructor.
template <typename T> std::unique_ptr<TTraceEditStep> Make() { return std::make_unique<T>(); }

// The input's sample count is in the run state once the loop input is open; before that the header
// still describes the input. Reading it here keeps n_ independent of the output count that
// SetOutputSamples writes to the header.
std::int32_t InputCount(const TraceEditRunState& state) {
  return state.InputSamples > 0 ? state.InputSamples : Header.SamplesPerTrace;
}

// The output's sample count, or a refusal (message, stop flag) when the
// correction would leave none; counts above the format's limit are cut to it.
bool SetOutputSamples(TraceEditRunState& state, std::int64_t count) {
  // The count comes in as 64 bits, so a sum such as n_ + m0_ cannot wrap before it is tested and
  // cut.
  if (count <= 0) {
    platform::ShowError(kNoSamplesLeftMessage);
    state.Abort = true;
    return false;
  }
  Header.SamplesPerTrace = static_cast<std::int32_t>(std::min<std::int64_t>(count, kMaxSamples));
  return true;
}

// SampleOfTime and several grid calculations divide by the time increment, so steps that use them
// call this in Prepare, before any output is named.
bool RefuseWithoutTimeIncrement(TraceEditRunState& state) {
  if (Header.TimeIncrement > 0) return true;
  platform::ShowError(kNoSamplesLeftMessage);
  state.Abort = true;
  return false;
}

// An offset from the first sample, not a buffer index: with start time 2 and increment 0.5, time
// 12 gives 20, which is the sample at index 21.
std::int32_t SampleOfTime(double time) {
  return platform::Round32((time - Header.StartTime) / Header.TimeIncrement);
}

// out(s) = x(s + shift) for the output's samples, 0 outside the input.
void Shifted(const float* x, std::int32_t n, float* out, std::int64_t shift) {
  // A positive shift moves data to earlier times: shift 3 puts x[4] into out[1]. With shift -3 the
  // first three outputs are 0 and out[4] is x[1]. The 64-bit index keeps large shifts from
  // wrapping, and n must be the input's count, not the output's.
  for (std::int64_t s = 1; s <= Header.SamplesPerTrace; ++s) {
    const std::int64_t j = s + shift;
    out[s] = j >= 1 && j <= n ? x[j] : 0.0f;
  }
}

// Adds to the delay the trace already carries. It has to run before WriteOutputTrace, which takes
// the current trace header over into the output.
void AddDelay(float seconds) {
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  const float delay = h.TimeDelay;
  h.TimeDelay = delay + seconds;
}

// ------------------------------------------------------ static correction

class TStaticCorrectionStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override {
    if (!RefuseWithoutTimeIncrement(state)) return false;
    // Without option 2 the curve already in the edit table is used. Otherwise it is read from
    // "correct.<LINE>" in the project directory, where the line name is that of the sequence's
    // input while a sequence runs, not that of the current step's input.
    if (StepGlobals.StepOption2 != 1) return true;
    const std::string& line =
        SequenceExecutor.SequenceRunActive && !SequenceExecutor.InputDataFileName.empty()
            ? SequenceExecutor.InputDataFileName
            : Header.DataFileNames[1];
    const std::string name = ExtractFileNameUpper(platform::ChangeFileExt(line, ""));
    // A correction file that cannot be read must not give an unchanged copy
    // named as corrected.
    if (!ReadEditValueFile(platform::JoinPath(Settings.ProjectDirectory, "correct." + name))) {
      state.Abort = true;
      return false;
    }
    return true;
  }

  // Sizes the output from the extremes of the curve, with 1e20 and -1e20 marking a curve without
  // values. Take 1000 samples and curve offsets from 20 to 50. Mode 0 moves each trace up by its
  // own offset and keeps 980, the most that any trace has left. Mode 1 delays the traces to the
  // latest offset and needs 1000 + 30. Mode 2 delays each by its own offset and needs 1050.
  bool BeforeOutputGrid(TraceEditRunState& state) override {
    n_ = InputCount(state);
    float lo = 0, hi = 0;
    GetEditValueRange(lo, hi);
    const std::int32_t mode = StepGlobals.StepOption1;
    std::int64_t count = n_;
    m0_ = 0;
    if (mode == 0 && lo < 1e20f) {
      m0_ = SampleOfTime(lo);
      count = n_ - m0_;
    } else if (mode == 1 && hi > -1e20f) {
      m0_ = SampleOfTime(hi);
      count = n_ + (m0_ - SampleOfTime(lo));
    } else if (mode == 2) {
      m0_ = hi > -1e20f ? SampleOfTime(hi) : 0;
      count = n_ + m0_;
    }
    return SetOutputSamples(state, count);
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = TraceIo.TraceSamples.data();
    float* out = state.OutputSamples->data();
    float time = 0;
    std::int32_t k = 0;
    if (EditValueTable.EditValueCount > 0) EditTimeAtTrace(state, time, k, false);
    // Offsets before the start time count as 0, so mode 0 never moves a trace later and mode 2
    // never moves one earlier.
    k = std::max(k, 0);
    const std::int32_t mode = StepGlobals.StepOption1;
    // In mode 1 the trace with the latest offset stays in place: with m0_ = 50, an offset of 20
    // gives shift -30, that is 30 zeros in front.
    const std::int64_t shift = mode == 0 ? k : mode == 1 ? k - m0_ : -static_cast<std::int64_t>(k);
    Shifted(x, n_, out, shift);
    // The delay takes up what was removed in front: 20 samples of 0.5 add 10, and a shift to later
    // times reduces it. Option 3 leaves the delays as they were.
    if (StepGlobals.StepOption3 != 1) AddDelay(static_cast<float>(shift * Header.TimeIncrement));
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

private:
  std::int32_t n_ = 0, m0_ = 0;
};

// ------------------------------------------------- correct picked phase

// Picks the edit table can hold; beyond that the picks are read directly.
constexpr std::int32_t kPickedPhaseTableLimit = kEditValueCapacity;

// The values of StepOption1. The step below also handles the value 4, which has no name here: it
// moves each trace earlier by its distance to the latest pick and keeps the length.
enum TPickedPhaseMode : std::int32_t { kFlatten = 0, kLowpass = 1, kHighpass = 2, kMovePositive = 3 };

// The line's pick file: LINEDATA/<line>.PCK, else the travel times <line>.TRV
// (during a flow named after the flow's input).
std::string PickedPhaseFile() { return LinePickFile(); }

// Shifts traces along picked times. Up to kPickedPhaseTableLimit picks go through the edit table;
// a larger set is looked up in PickSets directly, so each test of ActualPickCount against the
// limit must choose the same source.
class TPickedPhaseStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override {
    if (!RefuseWithoutTimeIncrement(state)) return false;
    const std::string file = PickedPhaseFile();
    TPickSetGlobals& p = PickSets;
    bool error = false;
    ReadPickFile(p.ActualPickCount, p.ActualPicks, error, file, true, false, false, kPickKindBinary, false);
    if (!error && UsablePickCount(p.ActualPicks, p.ActualPickCount) < 1) {
      // A curve of no picks has no times to flatten to: the copy would be
      // written as corrected although nothing was.
      platform::ShowError("no picks in " + file);
      error = true;
    }
    if (error) {
      state.Abort = true;
      return false;
    }
    if (p.ActualPickCount > kPickedPhaseTableLimit)
      SortPicksByTraceNumber(false, p.ActualPickCount, p.ActualPicks);
    // SmoothPickedTimes clears the flag when it has left smoothed times in TemporaryPicks;
    // otherwise the picks are used as read. Flattening always uses them as read.
    bool unsmoothed = true;
    if (StepGlobals.StepOption1 != kFlatten) SmoothPickedTimes(unsmoothed);
    if (!unsmoothed) {
      CopyPicksToEditValues(p.TemporaryPickCount, p.TemporaryPicks, false);
      // Above the limit the traces are looked up in ActualPicks, so the smoothed times have to be
      // carried over there before the temporary set is cleared.
      if (p.ActualPickCount > kPickedPhaseTableLimit)
        p.ActualPicks.LineGraphValues = p.TemporaryPicks.LineGraphValues;
      ClearPickSet(p.TemporaryPicks, p.TemporaryPickCount);
    } else {
      CopyPicksToEditValues(p.ActualPickCount, p.ActualPicks, false);
    }
    return true;
  }

  bool BeforeOutputGrid(TraceEditRunState& state) override {
    n_ = InputCount(state);
    float lo = 0, hi = 0;
    GetEditValueRange(lo, hi);
    const bool values = hi > -1e20f;
    const std::int32_t mode = StepGlobals.StepOption1;
    std::int64_t count = n_;
    m0_ = 0;
    // With 1000 samples and pick offsets from 20 to 50, kMovePositive lengthens the output to
    // 1050, while flatten and highpass need 1030, as early picks are delayed to the latest one.
    // Lowpass and mode 4 keep 1000, and lowpass leaves m0_ at 0 so that the offset itself is the
    // shift.
    if (mode == kMovePositive || mode == 4) {
      m0_ = values ? SampleOfTime(hi) : 0;
      if (mode == kMovePositive) count = n_ + m0_;
    } else if (mode != kLowpass && values) {
      m0_ = SampleOfTime(hi);
      count = n_ + (m0_ - SampleOfTime(lo));
    }
    maxTime_ = values ? hi : 0;
    t0_ = Header.StartTime;
    // Set only now, after the table has been sorted and the ranges built. The count can exceed the
    // table's capacity, so a loop over the table has to clamp it, as those in the dispatcher do.
    if (PickSets.ActualPickCount > kPickedPhaseTableLimit)
      EditValueTable.EditValueCount = PickSets.ActualPickCount;
    return SetOutputSamples(state, count);
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    float time = 0;
    std::int32_t k = 0;
    const bool negative = StepGlobals.StepOption1 != kFlatten;
    if (PickSets.ActualPickCount > kPickedPhaseTableLimit)
      PickTimeAtTrace(state, time, k, negative);
    else if (EditValueTable.EditValueCount > 0)
      EditTimeAtTrace(state, time, k, negative);
    const std::int32_t mode = StepGlobals.StepOption1;
    // For flatten with m0_ = 50, a pick at 20 gives shift -30 and lands at 50 like the latest one.
    // Mode 4 reverses the sign: the same pick gives +30, and the latest again stays in place.
    const std::int64_t shift = mode == kMovePositive ? -static_cast<std::int64_t>(k)
                               : mode == 4           ? -(static_cast<std::int64_t>(k) - m0_)
                                                     : static_cast<std::int64_t>(k) - m0_;
    float* out = state.OutputSamples->data();
    Shifted(TraceIo.TraceSamples.data(), n_, out, shift);
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

  // After flattening, the picks lie at the latest pick's time. Moving the start time makes that
  // time read as filter value 1: start 0, latest pick 40 and value 10 give -30. It waits until the
  // loop is over, because times are converted to samples with the input's start time.
  void AdjustOutputHeader(TraceEditRunState&) override {
    const std::int32_t mode = StepGlobals.StepOption1;
    if (mode == kFlatten || mode == kHighpass)
      Header.StartTime = t0_ - (maxTime_ - StepGlobals.StepFilterValue1);
    if (mode == 4) Header.StartTime = 0;
  }

  // The table holds picks here, not a curve the user entered; a later step must not take them for
  // one.
  void AfterRun(TraceEditRunState&) override { EditValueTable.EditValueCount = 0; }

private:
  std::int32_t n_ = 0, m0_ = 0;
  double maxTime_ = 0, t0_ = 0;
};

// ------------------------------------------------- correct for 2 layers

class TTwoLayerStep : public TTraceEditStep {
public:
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = TraceIo.TraceSamples.data();
    float* out = state.OutputSamples->data();
    const std::int32_t count = Header.SamplesPerTrace;
    float time = 0;
    std::int32_t sample = 0;
    if (EditValueTable.EditValueCount > 0) EditTimeAtTrace(state, time, sample, true);
    const TStepGlobals& g = StepGlobals;
    // The time beyond filter value 1 is scaled by one minus the ratio of values 2 and 3. Time 30,
    // value 1 = 10 and ratio 0.6 give 20 * 0.4 = 8, or 16 samples at increment 0.5. Without a
    // positive value 3 the full 20 is removed.
    const double t1 = EditValueTable.EditValueCount > 0 ? time - g.StepFilterValue1 : 0;
    const double shift = g.StepFilterValue3 > 0 ? t1 * (1 - g.StepFilterValue2 / g.StepFilterValue3) : t1;
    std::int32_t k = Header.TimeIncrement > 0 ? platform::Round32(shift / Header.TimeIncrement) : 0;
    // A shift of a whole trace length already leaves only zeros, so cutting it there changes no
    // result.
    k = std::clamp(k, -count, count);
    Shifted(x, count, out, k);
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }
};

// ------------------------------------------------------- move starttime

class TMoveStartTimeStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override { return RefuseWithoutTimeIncrement(state); }

  bool BeforeOutputGrid(TraceEditRunState& state) override {
    n_ = InputCount(state);
    // A negative value drops samples in front, a positive one inserts zeros: -5 at increment 0.5
    // gives m_ = -10, so the output starts at input sample 11 and is 10 samples shorter.
    m_ = platform::Round32(StepGlobals.StepFilterValue1 / Header.TimeIncrement);
    return SetOutputSamples(state, static_cast<std::int64_t>(n_) + m_);
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    float* out = state.OutputSamples->data();
    Shifted(TraceIo.TraceSamples.data(), n_, out, -static_cast<std::int64_t>(m_));
    // The first output sample becomes time zero for the whole file, hence the trace delay is
    // cleared here and the start time in AdjustOutputHeader.
    TraceIo.TraceHeader().TimeDelay = 0;
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

  void AdjustOutputHeader(TraceEditRunState&) override { Header.StartTime = 0; }

private:
  std::int32_t n_ = 0, m_ = 0;
};

// ------------------------------------------------------------ time cut

class TTimeCutStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override {
    if (!RefuseWithoutTimeIncrement(state)) return false;
    if (StepGlobals.StepFilterValue1 > 0) return true;
    platform::ShowError(kNoSamplesLeftMessage);
    state.Abort = true;
    return false;
  }

  bool BeforeOutputGrid(TraceEditRunState& state) override {
    n_ = InputCount(state);
    // One more sample than intervals, since the first lies at time zero: 100 at increment 0.5
    // keeps 201. A time beyond the input lengthens the traces instead.
    return SetOutputSamples(state, static_cast<std::int64_t>(platform::Round32(StepGlobals.StepFilterValue1 /
                                                                               Header.TimeIncrement)) +
                                       1);
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = TraceIo.TraceSamples.data();
    float* out = state.OutputSamples->data();
    const bool last = platform::Round32(StepGlobals.StepFilterValue2) != 0;
    // Samples past the input's end repeat its last value when filter value 2 rounds to nonzero,
    // and are 0 otherwise.
    for (std::int32_t s = 1; s <= Header.SamplesPerTrace; ++s)
      out[s] = s <= n_ ? x[s] : last && n_ > 0 ? x[n_] : 0.0f;
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

private:
  std::int32_t n_ = 0;
};

// -------------------------------------------------- dynamic correction

class TDynamicCorrectionStep : public TTraceEditStep {
public:
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t count = Header.SamplesPerTrace;
    float* out = state.OutputSamples->data();
    DynamicCorrectionTrace(
        std::span<const float>(TraceIo.TraceSamples.data(), static_cast<std::size_t>(count) + 1),
        std::span<float>(out, static_cast<std::size_t>(count) + 1), count);
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }
};

// ------------------------------------------------- correct max. phase

// The trace-edit form of the max-phase steps: the same per-trace alignment
// as the named filter, the median over neighbouring traces, the start time
// of "auto" and "manual", and the polarity warning.
class TMaxPhaseStep : public TTraceEditStep {
public:
  explicit TMaxPhaseStep(bool wrap) : wrap_(wrap) {}

  // Scans the whole input once before the loop. The mean time found is passed on to every
  // per-trace alignment and later moves the start time, which is why the input's start time is
  // stored as well.
  bool Prepare(TraceEditRunState& state) override {
    const TStepGlobals& g = StepGlobals;
    mean_ = 0;
    ensembleLast_ = 0;
    FindMaxPhaseTimes(Header.DataFileNames[1], g.StepFilterValue1, g.StepFilterValue2, wrap_, false, mean_,
                      g.StepOption4, g.StepOption1);
    startTime_ = Header.StartTime;
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const TStepGlobals& g = StepGlobals;
    float* out = state.OutputSamples->data();
    const std::int32_t average = platform::Round32(g.StepFilterValue4);
    // Option 3 selects the route: 2 gives one shift per ensemble, 0 with an average above 1 takes
    // the median of the neighbours, and the rest aligns each trace on its own. An average of 5
    // gives q = 2, so trace 10 uses traces 8 to 12.
    if (g.StepOption3 == 2) {
      if (state.CurrentTrace > ensembleLast_) MeasureEnsembleShift(state);
      ShiftTraceByTime(std::span<const float>(TraceIo.TraceSamples.data(), TraceIo.TraceSamples.size()),
                       std::span<float>(out, kFilterArraySize), ensembleShift_);
    } else if (average > 1 && g.StepOption3 == 0) {
      const std::int32_t c = state.CurrentTrace, q = average / 2;
      float meanShift = 0;
      MedianPhaseShiftTrace(state.InputFile, std::span<float>(out, kFilterArraySize), g.StepFilterValue1, 1,
                            c + q, c - q, c, meanShift, mean_, g.StepOption4, g.StepOption1,
                            g.StepFilterValue2, &ring_);
      // The loop reads on from the trace after the current one.
      Seek64(state.InputFile, c);
    } else {
      std::int32_t polarity = 0;
      CorrectMaxPhaseTrace(std::span<const float>(TraceIo.TraceSamples.data(), TraceIo.TraceSamples.size()),
                           std::span<float>(out, kFilterArraySize), g.StepFilterValue1, wrap_, polarity,
                           mean_, g.StepOption4, g.StepOption3, g.StepOption1, g.StepFilterValue2);
      // The first trace has nothing to compare with. One change between successive traces is
      // enough for the warning, and only this route collects polarities.
      if (traces_++ > 0 && polarity != lastPolarity_) polaritiesDiffer_ = true;
      lastPolarity_ = polarity;
    }
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

  void AdjustOutputHeader(TraceEditRunState&) override {
    const TStepGlobals& g = StepGlobals;
    // Makes the mean phase time read 0, or filter value 3: start 0, mean 12 and value 5 give -12
    // or -7.
    if (g.StepOption2 == 1) Header.StartTime = startTime_ - mean_;
    if (g.StepOption2 == 2) Header.StartTime = startTime_ - mean_ + g.StepFilterValue3;
  }

  void ShowResultMessages(TraceEditRunState&) override {
    if (polaritiesDiffer_ && TraceEditDialogControls.ShowWarningMessages)
      platform::ShowWarning(kPolaritiesDifferMessage);
  }

private:
  // "lineparts": one shift for all traces of an ensemble, the median over
  // the ensemble centred on its middle trace. The input is read ahead to
  // the ensemble's last trace and set back to the current one.
  void MeasureEnsembleShift(TraceEditRunState& state) {
    const TStepGlobals& g = StepGlobals;
    platform::TBinaryFile& file = state.InputFile;
    const std::int32_t first = state.CurrentTrace, n = Header.SamplesPerTrace;
    // Taken before reading ahead, since each read replaces the samples and header in TraceIo.
    const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
    std::int32_t last = first;
    for (std::int32_t k = first + 1; k <= Header.TraceCount; ++k) {
      Seek64(file, k - 1);
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), n);
      if (TraceIo.TraceReadShort || TraceIo.TraceHeader().EnsembleNumber != ensemble) break;
      last = k;
    }
    file.IOResult();
    std::vector<float> centre(kFilterArraySize, 0.0f);
    float meanShift = 0;
    // Traces 11 to 16 are centred on 11 + 5 / 2 = 13. The shifted centre trace is thrown away;
    // only ensembleShift_ is wanted.
    MedianPhaseShiftTrace(file, std::span<float>(centre.data(), centre.size()), g.StepFilterValue1, 1, last,
                          first, first + (last - first) / 2, meanShift, mean_, g.StepOption4, g.StepOption1,
                          g.StepFilterValue2, nullptr, &ensembleShift_);
    // Back to the current trace, its samples and header, and on from the
    // trace after it.
    Seek64(file, first - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), n);
    Seek64(file, first);
    file.IOResult();
    ensembleLast_ = last;
  }

  bool wrap_;
  // The last trace ensembleShift_ applies to. At 0 the first trace is measured, and after that
  // only a trace beyond this one.
  std::int32_t ensembleLast_ = 0;
  float ensembleShift_ = 0;
  float mean_ = 0;
  double startTime_ = 0;
  std::int32_t traces_ = 0, lastPolarity_ = 0;
  bool polaritiesDiffer_ = false;
  TPhasePickRing ring_;
};

} // namespace

// The keys must match StepGlobals.StepName exactly. The max-phase rows use lambdas because their
// constructor takes the wrap choice. A factory makes a new object, so no step's fields survive
// into the next run.
void AddTraceEditCorrectionSteps(TTraceEditStepTable& table) {
  table.Steps["correct max. phase"] = [] { return std::make_unique<TMaxPhaseStep>(false); };
  table.Steps["corr.max.phase/wrap"] = [] { return std::make_unique<TMaxPhaseStep>(true); };
  table.Steps["static correction"] = Make<TStaticCorrectionStep>;
  table.Steps["correct picked phase"] = Make<TPickedPhaseStep>;
  table.Steps["correct for 2 layers"] = Make<TTwoLayerStep>;
  table.Steps["move starttime"] = Make<TMoveStartTimeStep>;
  table.Steps["time cut"] = Make<TTimeCutStep>;
  table.Steps["dynamic correction"] = Make<TDynamicCorrectionStep>;
}
