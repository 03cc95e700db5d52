/*
 * Changes how many traces a section has, or how they are grouped into ensembles, by dropping,
 * repeating, zero-padding or renumbering traces while the input is read. Each step is a
 * TTraceEditStep whose hooks set up the run and whose ProcessTrace decides for one input trace
 * what is written. The segment step and the ensemble numbering take their positions from the
 * shared edit value table, which must be in ascending trace order. Step options, filter values and
 * the profile header are globals that the hooks also rewrite, so the set-up has to precede the
 * first ProcessTrace call.
 */
#include "processing/TraceResamplingSteps.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "model/EditValues.h"
#include "model/PickSets.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/SequenceExecutor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------ table access

std::int32_t EditCount() { return std::clamp(EditValueTable.EditValueCount, 0, kEditValueCapacity); }
// Table rows are counted from 1 here and in the cursors of the steps; the caller keeps r within 1
// to EditCount().
std::int32_t EntryTrace(std::int32_t r) {
  return EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(r - 1)];
}
float& EntryValue(std::int32_t r) { return EditValueTable.EditValueTimes[static_cast<std::size_t>(r - 1)]; }

// Built once on first use and shared by every padding write, so no step has to clear a trace
// buffer of its own.
const std::vector<float>& Zeros() {
  static const std::vector<float> zeros(kMaxSamples + 1, 0.0f);
  return zeros;
}

// Returns true when the run may go on. Increments are divisors in the steps, so zero, negative and
// NaN values all end here with Abort set.
bool RefuseWithoutIncrement(TraceEditRunState& state, double increment) {
  if (increment > 0) return true;
  platform::ShowError("traceincrement <= 0");
  state.Abort = true;
  return false;
}

// Markers 1 to 100 are dropped or kept by the marker rules of the segment step; those above 100
// are carried along regardless of its options.
bool IsDistanceMarker(std::int32_t m) { return m >= 1 && m <= 100; }

// n zero traces with the current input trace's header and the given
// ensemble number.
TTraceStepResult WriteZeroTraces(TraceEditRunState& state, std::int64_t n, std::int32_t ensemble) {
  for (std::int64_t k = 0; k < n; ++k) {
    CopyTraceHeaderToOutput(state);
    // The header comes from the current input trace, which may already belong to the next
    // ensemble; padding behind a line therefore needs its number set explicitly.
    state.OutputTraceHeader->Header.EnsembleNumber = ensemble;
    const TTraceStepResult result = AfterExtraWrite(state, WriteOutputTraceAsPrepared(state, Zeros().data()));
    if (result != TTraceStepResult::Continue) return result;
  }
  return TTraceStepResult::Continue;
}

// ------------------------------------------------- resampling by segments

enum class TSegmentKind { Resampling, MarkerInterpol, ThreeDFile };

// The input read as segments of the edit table (first trace, length); each
// segment becomes N output traces by selecting (thinning) or repeating
// whole input traces.
class TSegmentResampleStep : public TTraceEditStep {
public:
  explicit TSegmentResampleStep(TSegmentKind kind) : kind_(kind) {}

  bool Prepare(TraceEditRunState& state) override {
    return RefuseWithoutIncrement(state, StepGlobals.StepFilterValue1);
  }

  // The resampling and 3D kinds build the segment table themselves; a marker interpolation works
  // on the entries it is given and only adds end ranges later, in AfterRangeTable.
  bool BeforeRangeTable(TraceEditRunState& state) override {
    if (kind_ == TSegmentKind::Resampling) SetUpResampling();
    if (kind_ == TSegmentKind::ThreeDFile) return CollectEnsembleStarts(state);
    return true;
  }

  bool AfterRangeTable(TraceEditRunState&) override {
    if (kind_ == TSegmentKind::MarkerInterpol) AddFixedEnds();
    return true;
  }

  bool BeforeOutputGrid(TraceEditRunState&) override {
    // Plain resampling has its n_ already. Taking SegmentCount(1) instead would lose a trace: 101
    // traces going from increment 1 to 0.8 give n_ = 126, but the length 100 / 0.8 gives 125.
    if (kind_ == TSegmentKind::Resampling) return true;
    // Must follow AddFixedEnds, because the added end ranges count towards the expected total.
    if (kind_ == TSegmentKind::MarkerInterpol) CountExpectedTraces();
    const TStepGlobals& g = StepGlobals;
    Header.TraceIncrement = g.StepFilterValue1;
    TraceResampling.MarkerInterpolTraceIncrement = g.StepFilterValue1;
    TraceResampling.MarkerInterpolLineLength = g.StepFilterValue2;
    n_ = SegmentCount(1);
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    if (kind_ == TSegmentKind::ThreeDFile && StepGlobals.StepOption1 == 1) return PadEnsembles(state);
    return Resample(state);
  }

  // With filter value 4 rounding to 1 the profile keeps its end coordinate and the start is moved
  // to fit the new trace count: end 60, 101 traces and increment 0.5 give a length of 50 and a
  // start of 10.
  void AdjustOutputHeader(TraceEditRunState&) override {
    if (kind_ != TSegmentKind::MarkerInterpol || platform::Round(StepGlobals.StepFilterValue4) != 1) return;
    const double length = (static_cast<double>(Header.TraceCount) - 1) * Header.TraceIncrement;
    const char d =
        Header.ProfileDirection.empty()
            ? ' '
            : static_cast<char>(std::toupper(static_cast<unsigned char>(Header.ProfileDirection[0])));
    // The tests run in this order, so a data type of 1 or 2 selects X even if the direction letter
    // is Y; whatever matches neither X nor Y moves the Z start.
    if (d == 'X' || Header.DataType == 1 || Header.DataType == 2)
      Header.XStart = Header.XEnd - length;
    else if (d == 'Y' || Header.DataType == 5 || Header.DataType == 6)
      Header.YStart = Header.YEnd - length;
    else
      Header.ZStart = Header.ZEnd - length;
  }

  // Compares the trace count reached by rounding every segment separately with the count from the
  // undivided distance. Two segments of 1.4 at increment 1 give 1 + 1 + 1 = 3 traces, but (2.8 +
  // 1) / 1 rounds to 4, so the warning appears.
  void ShowResultMessages(TraceEditRunState&) override {
    if (kind_ != TSegmentKind::MarkerInterpol || Header.TraceCount == expected_) return;
    platform::ShowWarning(
        "all markerincrements should be multiples of the traceincrement to avoid rounding "
        "errors in distance - in your case the calculated tracenumber based on the total of "
        "the markerincrements: " +
        std::to_string(expected_) +
        " <> actual tracenumber defined by markerinterpol: " + std::to_string(Header.TraceCount));
  }

  // The picks gathered during the run replace the actual ones only now, after the last trace has
  // been handled.
  void AfterRun(TraceEditRunState&) override {
    if (!updatePicks_) return;
    PickSets.ActualPicks = PickSets.SecondaryPicks;
    PickSets.ActualPickCount = PickSets.SecondaryPickCount;
    if (TraceResamplingHooks.SavePicks) TraceResamplingHooks.SavePicks();
  }

private:
  // The output traces of segment r.
  std::int32_t SegmentCount(std::int32_t r) const {
    // The result may be 0 for a segment shorter than half an increment; Resample then writes
    // nothing for it.
    return platform::Round32(static_cast<long double>(EntryValue(r)) / StepGlobals.StepFilterValue1);
  }

  // One segment over the whole profile with the new increment.
  void SetUpResampling() {
    TStepGlobals& g = StepGlobals;
    // The old increment is needed for the length and for q below, and the header field is
    // overwritten further down.
    const double saved = Header.TraceIncrement;
    const std::int32_t traces = Header.TraceCount;
    // Option 1 keeps the trace count and lets the line length change: 101 traces at a new
    // increment of 0.5 make a line of 50. Otherwise the length is kept and the count changes.
    if (g.StepOption1 == 1) {
      g.StepFilterValue2 = static_cast<float>((traces - 1) * static_cast<double>(g.StepFilterValue1));
      n_ = traces;
    } else {
      g.StepFilterValue2 = static_cast<float>((traces - 1) * saved);
      n_ = platform::Round32Plus(static_cast<long double>(g.StepFilterValue2) / g.StepFilterValue1, 1);
      const double q = saved / g.StepFilterValue1;
      // If old and new increment differ by at most a quarter of the new one, the count is scaled
      // directly: 101 traces with q = 1.25 become 126.
      if (std::fabs(1 - q) <= 0.25) n_ = platform::Round32(traces * q);
    }
    Header.TraceIncrement = g.StepFilterValue1;
    EditValueTable.EditValueCount = 0;
    AppendEditValue(1, g.StepFilterValue2);
    // The closing entry lies one behind the last trace, so the segment length in input traces
    // comes out as exactly the trace count.
    AppendEditValue(traces + 1, g.StepFilterValue2);
    expectedTotal_ = n_;
  }

  // One segment per ensemble of the 3D file, each of the line length.
  bool CollectEnsembleStarts(TraceEditRunState& state) {
    const float length = StepGlobals.StepFilterValue2;
    EditValueTable.EditValueCount = 0;
    AppendEditValue(1, length);
    std::int32_t previous = 0;
    for (std::int32_t t = 1; t <= state.InputTraceCount; ++t) {
      if (!ReadInputTraceAt(state, t)) {
        state.Abort = true;
        return false;
      }
      const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
      if (t > 1 && e != previous) AppendEditValue(t, length);
      previous = e;
    }
    // The last line ends behind the last trace, so that it is resampled
    // from all of its traces like every other line.
    if (StepGlobals.StepOption1 != 1) AppendEditValue(state.InputTraceCount + 1, length);
    // The scan has moved the file position to the end; the run itself starts again from the first
    // trace.
    Seek64(state.InputFile, 0);
    state.InputFile.IOResult();
    return true;
  }

  // The ranges behind the last and before the first marker.
  void AddFixedEnds() {
    const TStepGlobals& g = StepGlobals;
    const std::int32_t fix = static_cast<std::int32_t>(platform::Round(g.StepFilterValue3));
    const std::int32_t m = EditCount();
    const std::int32_t traces = Header.TraceCount;
    if ((fix == 1 || fix == 3) && m >= 1 && m < kEditValueCapacity) {
      const float length = EntryValue(m) == 0 || m == 1 ? g.StepFilterValue2 : EntryValue(m);
      // The last marker's value now measures the way to the profile end, scaled by the
      // neighbouring segment's trace spacing: markers at 60 and 80, value 10 and 90 traces give 10
      // * 10 / 20 = 5.
      if (m > 1 && EntryTrace(m) != EntryTrace(m - 1))
        EntryValue(m) *= static_cast<float>(traces - EntryTrace(m)) /
                         static_cast<float>(EntryTrace(m) - EntryTrace(m - 1));
      AppendEditValue(traces, length);
    }
    const std::int32_t n = EditCount();
    if ((fix == 2 || fix == 3) && n >= 1 && n < kEditValueCapacity) {
      float length = EntryValue(1) == 0 || n == 1 ? g.StepFilterValue2 : EntryValue(1);
      // The same scaling at the front: markers at 30 and 50 with value 10 give 10 * 30 / 20 = 15.
      // The test also keeps the divisor above zero.
      if (n > 1 && EntryTrace(2) > EntryTrace(1))
        length *= static_cast<float>(EntryTrace(1)) / static_cast<float>(EntryTrace(2) - EntryTrace(1));
      AppendEditValue(1, length);
    }
    // The picks go along with the traces only when there are picks, and
    // never in a sequence: its line is not the one the window shows.
    updatePicks_ = TraceEditDialogControls.MarkerInterpolUpdatePicks && PickSets.ActualPickCount > 0 &&
                   !SequenceExecutor.SequenceRunActive;
    // The dialog's flag is cleared as well, so that it agrees with what this run does.
    if (!updatePicks_) TraceEditDialogControls.MarkerInterpolUpdatePicks = false;
    if (!updatePicks_) return;
    if (TraceResamplingHooks.PressSecondaryPicks) TraceResamplingHooks.PressSecondaryPicks();
    // The secondary set must start empty, since it receives the picks of the written traces and
    // replaces the actual set in AfterRun.
    ClearPickSet(PickSets.SecondaryPicks, PickSets.SecondaryPickCount);
  }

  void CountExpectedTraces() {
    const float increment = StepGlobals.StepFilterValue1;
    double distance = 0;
    std::int64_t total = 0;
    // The last entry only closes the segment before it, so its value is not counted.
    for (std::int32_t k = 1; k < EditCount(); ++k) {
      distance += EntryValue(k);
      total += platform::Round(EntryValue(k) / increment);
    }
    // One more trace closes the line at the last marker, except for data type 3; Resample writes
    // it through WriteFinalTrace.
    if (Header.DataType != 3) {
      distance += increment;
      ++total;
    }
    expectedTotal_ = total;
    expected_ = platform::Round32(distance / increment);
  }

  // Keeps the marker of a trace that is left out. If several are left out in a row, the latest
  // nonzero marker wins.
  void RememberMarker() {
    const std::int16_t m = TraceIo.TraceHeader().Marker;
    if (m != 0) remembered_ = m;
  }

  // The marker of a written trace: the segment's first trace of a marker
  // interpolation is its marker; distance markers of the input stay only
  // where the step keeps them and never on repeated copies; a marker of a
  // trace left out goes to the next trace without one.
  void SetOutputMarker(bool repeatedCopy) {
    const bool keepAll = kind_ == TSegmentKind::Resampling ||
                         (kind_ == TSegmentKind::MarkerInterpol && StepGlobals.StepOption1 == 1);
    std::int16_t m = state_->OutputTraceHeader->Header.Marker;
    if (kind_ == TSegmentKind::MarkerInterpol && j_ == 1) {
      m = 1;
    } else {
      if (IsDistanceMarker(m) && !keepAll) m = 0;
      if (IsDistanceMarker(m) && repeatedCopy) m = 0;
    }
    // A remembered marker fills only an empty place. Distance markers return this way only where
    // the step keeps them, others in any case.
    if (m == 0 && remembered_ != 0 && (keepAll || remembered_ > 100)) m = remembered_;
    state_->OutputTraceHeader->Header.Marker = m;
    // Cleared even if it was not used, so an old marker cannot turn up on a much later trace.
    remembered_ = 0;
  }

  // The header copy has to come first, because SetOutputMarker reads and changes the marker in the
  // output header. Picks go with the first copy only, so repeats do not duplicate them.
  TTraceWrite WriteSelected(TraceEditRunState& state, bool repeatedCopy) {
    state_ = &state;
    CopyTraceHeaderToOutput(state);
    SetOutputMarker(repeatedCopy);
    const TTraceWrite written = WriteOutputTraceAsPrepared(state, TraceIo.TraceSamples.data());
    if (written == TTraceWrite::Written && updatePicks_ && !repeatedCopy) CopyPicksOfTraceToSecondary(state);
    return written;
  }

  // Writes the trace at the last marker as the end of the line, with marker 1 like the start of a
  // segment.
  TTraceStepResult WriteFinalTrace(TraceEditRunState& state) {
    CopyTraceHeaderToOutput(state);
    state.OutputTraceHeader->Header.Marker = 1;
    const TTraceWrite written = WriteOutputTraceAsPrepared(state, TraceIo.TraceSamples.data());
    if (written == TTraceWrite::Written && updatePicks_) CopyPicksOfTraceToSecondary(state);
    return AfterPlainWrite(state, written);
  }

  // Finds the segment of the trace just read and passes the trace to Thin or Repeat. Traces before
  // the first entry and from the last entry on belong to no segment and are not written, apart
  // from the closing trace of a marker interpolation.
  TTraceStepResult Resample(TraceEditRunState& state) {
    const std::int32_t count = EditCount();
    const std::int32_t read = state.TracesRead;
    if (r_ >= count) return RememberMarker(), TTraceStepResult::Continue;
    // The trace opens the next segment, so both positions restart at 1 and the output count is
    // taken from the new entry.
    if (EntryTrace(r_ + 1) == read) {
      j_ = 1;
      p_ = 1;
      ++r_;
      n_ = SegmentCount(r_);
      // One trace short of the total at a segment start means that only the closing trace is left.
      if (kind_ == TSegmentKind::MarkerInterpol && state.OutputTraceCount == expectedTotal_ - 1)
        return WriteFinalTrace(state);
    }
    // Checked again because r_ may just have moved to the last entry, which has no successor to
    // measure a segment with.
    if (r_ >= count || EntryTrace(r_) > read) return RememberMarker(), TTraceStepResult::Continue;
    const std::int32_t nIn = EntryTrace(r_ + 1) - EntryTrace(r_);
    // With n_ = 0 the ratio is unused: the call goes to Thin, where j_ <= n_ fails for every
    // trace.
    const double ratio = n_ > 0 ? static_cast<double>(nIn) / n_ : 0.0;
    if (nIn >= n_) return Thin(state, nIn, ratio);
    return Repeat(state, nIn, ratio);
  }

  // Picks n_ of nIn traces at even spacing. For 10 traces in and 3 out the ratio is 3.33, so j_ =
  // 1, 2, 3 select input traces 3, 7 and 10; the others only leave their markers behind.
  TTraceStepResult Thin(TraceEditRunState& state, std::int32_t nIn, double ratio) {
    TTraceStepResult result = TTraceStepResult::Continue;
    if ((platform::Round(j_ * ratio) == p_ || p_ == nIn) && j_ <= n_) {
      result = AfterPlainWrite(state, WriteSelected(state, false));
      ++j_;
    } else {
      RememberMarker();
    }
    ++p_;
    return result;
  }

  // Writes the trace as often as output positions fall to it. For 2 traces in and 5 out the ratio
  // is 0.4: the first trace is written for j_ = 1 and 2 (0.8 <= 1), the second for 3 to 5. The
  // last input trace takes all that remain, whatever the floating-point rounding.
  TTraceStepResult Repeat(TraceEditRunState& state, std::int32_t nIn, double ratio) {
    bool repeated = false;
    while (j_ <= n_ && (j_ * ratio <= p_ || j_ == 1 || p_ == nIn)) {
      const TTraceStepResult result = AfterExtraWrite(state, WriteSelected(state, repeated));
      ++j_;
      repeated = true;
      if (result != TTraceStepResult::Continue) return result;
    }
    ++p_;
    return TTraceStepResult::Continue;
  }

  // "Traceinterpol-3DFile" with option 1: every line cut or padded with
  // zero traces to N traces; no padding before the first line, the last
  // line completed behind its last trace.
  TTraceStepResult PadEnsembles(TraceEditRunState& state) {
    const std::int32_t read = state.TracesRead;
    // The previous line is completed before anything of the new line is written, while the output
    // header still holds that line's last trace.
    if (r_ < EditCount() && EntryTrace(r_ + 1) == read) {
      const TTraceStepResult padded = CompleteLine(state);
      if (padded != TTraceStepResult::Continue) return padded;
      j_ = 1;
      ++r_;
    }
    // Traces beyond n_ are dropped. With n_ = 100 a line of 120 loses its last 20, and one of 80
    // gets 20 zero traces.
    if (j_ <= n_) {
      const TTraceStepResult result =
          AfterPlainWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
      ++j_;
      if (result != TTraceStepResult::Continue) return result;
    }
    // No further line start follows the last input trace, so its line is completed here.
    if (state.TraceIndex >= state.InputTraceCount) return CompleteLine(state);
    return TTraceStepResult::Continue;
  }

  // Zero traces with the header of the line's last written trace.
  TTraceStepResult CompleteLine(TraceEditRunState& state) {
    for (; j_ <= n_; ++j_) {
      const TTraceStepResult result =
          AfterExtraWrite(state, WriteOutputTraceAsPrepared(state, Zeros().data()));
      if (result != TTraceStepResult::Continue) return result;
    }
    return TTraceStepResult::Continue;
  }

  TSegmentKind kind_;
  // Set by WriteSelected just before SetOutputMarker uses it.
  TraceEditRunState* state_ = nullptr;
  // Table row of the current segment, which reaches up to the trace before row r_ + 1.
  std::int32_t r_ = 1;
  std::int32_t n_ = 0;
  // Next output position within the segment, from 1; n_ + 1 means the segment is complete.
  std::int32_t j_ = 1;
  // Position of the current input trace within the segment, from 1.
  std::int32_t p_ = 1;
  // Sum of the separately rounded segment counts, whereas expected_ is rounded once from the whole
  // distance.
  std::int64_t expectedTotal_ = 0;
  std::int32_t expected_ = 0;
  std::int16_t remembered_ = 0;
  bool updatePicks_ = false;
};

// ---------------------------------------------------- create 3D-ensembles

class TCreateEnsemblesStep : public TTraceEditStep {
public:
  bool BeforeOutput(TraceEditRunState&) override {
    // At least 1, since ProcessTrace divides by it.
    StepGlobals.StepOption2 = std::max(1, platform::Round32(StepGlobals.StepFilterValue1));
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t read = state.TracesRead;
    // Option 0 starts an ensemble at fixed distances: with 3 traces per ensemble, at traces 1, 4,
    // 7 and so on. Otherwise the table lists the first traces; trace 1 counts even if it is not
    // listed, so numbering begins at 1.
    if (StepGlobals.StepOption1 == 0) {
      if ((read - 1) % StepGlobals.StepOption2 == 0) ++counter_;
    } else if (IsListed(state) || read == 1) {
      ++counter_;
    }
    CopyTraceHeaderToOutput(state);
    state.OutputTraceHeader->Header.EnsembleNumber = counter_;
    return AfterPlainWrite(state, WriteOutputTraceAsPrepared(state, TraceIo.TraceSamples.data()));
  }

private:
  static bool IsListed(TraceEditRunState& state) {
    std::int32_t& r = state.RangeCursor;
    // The cursor only moves forward, which relies on ascending entries; repeated entries for one
    // trace count once.
    while (r <= EditCount() && EntryTrace(r) < state.TracesRead)
      ++r;
    return r <= EditCount() && EntryTrace(r) == state.TracesRead;
  }

  std::int32_t counter_ = 0;
};

// ---------------------------------------------------------- Shift-3DFile

class TShift3DFileStep : public TTraceEditStep {
public:
  bool BeforeRangeTable(TraceEditRunState& state) override {
    if (!RefuseWithoutIncrement(state, Header.TraceIncrement)) return false;
    TStepGlobals& g = StepGlobals;
    g.StepOption1 = platform::Round32(g.StepFilterValue1);
    if (g.StepOption1 < 0 || g.StepOption1 > 2) g.StepOption1 = 1;
    // The shift distance becomes whole traces, e.g. 1.0 at increment 0.25 gives 4; its sign is
    // kept and decides the side of the padding.
    g.StepOption2 = platform::Round32(static_cast<long double>(g.StepFilterValue2) / Header.TraceIncrement);
    return true;
  }

  // In mode 0 a positive shift puts n zero traces before every ensemble and a negative one puts
  // them behind. In modes 1 and 2 a padded ensemble gets n in front and the ensemble before it n
  // behind, so that with alternating even and odd numbers neighbouring lines are displaced against
  // each other.
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t mode = StepGlobals.StepOption1;
    const std::int32_t s = StepGlobals.StepOption2;
    // Widened before abs, which would overflow for the smallest 32-bit value.
    const std::int64_t n = std::abs(static_cast<std::int64_t>(s));
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    const bool first = state.TracesRead == 1;
    // The separate test for the first trace is needed because previous_ starts at 0: a first
    // ensemble numbered 0 would not look like a change.
    const bool starts = (e != previous_ && Padded(mode, s, e)) || (mode == 0 && s > 0 && first);
    if (starts) {
      if (!(mode == 0 && s >= 0) && !first) {
        const TTraceStepResult r = WriteZeroTraces(state, n, previous_);
        if (r != TTraceStepResult::Continue) return r;
      }
      if (!(mode == 0 && s <= 0)) {
        const TTraceStepResult r = WriteZeroTraces(state, n, e);
        if (r != TTraceStepResult::Continue) return r;
      }
    }
    previous_ = e;
    const TTraceStepResult plain =
        AfterPlainWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
    if (plain != TTraceStepResult::Continue) return plain;
    // Padding behind an ensemble is normally written when the next one starts; the last ensemble
    // has none after it.
    if (mode == 0 && s < 0 && state.TraceIndex >= state.InputTraceCount) return WriteZeroTraces(state, n, e);
    return TTraceStepResult::Continue;
  }

private:
  // Modes 1 and 2 choose opposite parities, and a negative shift swaps them: mode 1 takes even
  // ensembles for s > 0 and odd ones for s < 0.
  static bool Padded(std::int32_t mode, std::int32_t s, std::int32_t e) {
    const bool even = e % 2 == 0;
    if (mode == 0) return true;
    if (s == 0) return false;
    if (mode == 1) return s > 0 ? even : !even;
    return s > 0 ? !even : even;
  }

  std::int32_t previous_ = 0;
};

// ---------------------------------------------------------- shift_3D-cuts

class TShift3DCutsStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override {
    return RefuseWithoutIncrement(state, Header.TraceIncrement);
  }

  // The shift is looked up at the first trace of an ensemble. If it is not zero, ShiftEnsemble
  // consumes the whole ensemble; if it is zero, the remaining traces pass through here one by one.
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    const bool starts = state.TracesRead == 1 || e != previous_;
    previous_ = e;
    const std::int32_t s = starts ? ShiftOf(e) : 0;
    if (s == 0) return AfterPlainWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
    return ShiftEnsemble(state, e, s);
  }

private:
  // The shift in traces of the first row that holds the ensemble.
  static std::int32_t ShiftOf(std::int32_t e) {
    for (const TShift3DCutRow& row : TraceResampling.Shift3DCutTable) {
      // Without flag 1 a row covers every second ensemble: 10 to 14 means 10, 12 and 14. The first
      // matching row decides, even if its shift is zero.
      if (row.First <= e && e <= row.Last && ((e - row.First) % 2 == 0 || row.Flag == 1))
        return platform::Round32(static_cast<long double>(row.Shift) / Header.TraceIncrement);
    }
    return 0;
  }

  // The whole ensemble shifted by s traces within its own trace count.
  TTraceStepResult ShiftEnsemble(TraceEditRunState& state, std::int32_t e, std::int32_t s) {
    const std::int32_t first = state.TraceIndex;
    std::int32_t n = 1;
    // Reads ahead to count the ensemble's traces, as the number to drop depends on it.
    while (first + n <= state.InputTraceCount) {
      if (!ReadInputTraceAt(state, first + n)) return TTraceStepResult::InputFailed;
      if (TraceIo.TraceHeader().EnsembleNumber != e) break;
      ++n;
    }
    // A shift beyond the ensemble's length leaves zero traces only, still n of them.
    const std::int32_t shift = std::clamp(s, -n, n);
    // The look-ahead has replaced the current trace, and WriteZeroTraces copies its header from
    // there.
    if (!ReadInputTraceAt(state, first)) return TTraceStepResult::InputFailed;
    TTraceStepResult result = shift > 0 ? WriteZeroTraces(state, shift, e) : TTraceStepResult::Continue;
    for (std::int32_t d = 1; d <= n && result == TTraceStepResult::Continue; ++d) {
      // Drops what is pushed out: of 10 traces a shift of 3 keeps 1 to 7 behind 3 zero traces, a
      // shift of -3 keeps 4 to 10 before 3 zero traces.
      if ((shift > 0 && d > n - shift) || (shift < 0 && d < 1 - shift)) continue;
      if (!ReadInputTraceAt(state, first + d - 1)) return TTraceStepResult::InputFailed;
      result = AfterExtraWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
    }
    if (result == TTraceStepResult::Continue && shift < 0) result = WriteZeroTraces(state, -shift, e);
    // The loop goes on behind the ensemble.
    Seek64(state.InputFile, static_cast<std::int64_t>(first) + n - 1);
    state.InputFile.IOResult();
    state.TraceIndex = first + n - 1;
    // The first trace of the ensemble was already counted when it was read, hence n - 1.
    state.TracesRead += n - 1;
    state.CurrentTrace = state.TraceIndex;
    return result;
  }

  std::int32_t previous_ = 0;
};

// The arguments are captured by value and each call makes a new step, so cursors and counters
// start afresh with every object made.
template <typename TStep, typename... Args> TTraceEditStepFactory Factory(Args... args) {
  return [=]() -> std::unique_ptr<TTraceEditStep> { return std::make_unique<TStep>(args...); };
}

} // namespace

// The three resampling steps share one class and differ only in the kind passed to it. The strings
// are the keys under which the steps are found, so their spelling and case matter.
void AddTraceResamplingSteps(TTraceEditStepTable& table) {
  auto& t = table.Steps;
  t["traceincr-resampling"] = Factory<TSegmentResampleStep>(TSegmentKind::Resampling);
  t["markerinterpol"] = Factory<TSegmentResampleStep>(TSegmentKind::MarkerInterpol);
  t["Traceinterpol-3DFile"] = Factory<TSegmentResampleStep>(TSegmentKind::ThreeDFile);
  t["create 3D-ensembles"] = Factory<TCreateEnsemblesStep>();
  t["Shift-3DFile"] = Factory<TShift3DFileStep>();
  t["shift_3D-cuts"] = Factory<TShift3DCutsStep>();
}
