/*
 * Drops, copies, blends, shifts or pads the traces of a profile, with one step class for each kind
 * of change. Input arrives in the shared TraceIo buffer, and a ProcessTrace call writes none, one
 * or several output traces for the trace just read; some steps read further ahead themselves.
 * Which traces are touched mostly comes from EditValueTable, seen as ranges or as single entries.
 * state.RangeCursor only moves forward through that table, so its rows have to be in ascending
 * trace order. Failed reads and requests to stop travel back as the TTraceStepResult.
 */
#include "processing/TraceSelectionSteps.h"

#include "processing/TraceStatistics.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// ------------------------------------------------------------ table access

std::int32_t EditCount() { return std::clamp(EditValueTable.EditValueCount, 0, kEditValueCapacity); }
// Entries and ranges are numbered from 1 and the arrays from 0, hence r - 1 here and in the three
// accessors like it. None of them checks r, so a caller has to keep it within 1..EditCount() or
// 1..RangeCount().
std::int32_t EntryTrace(std::int32_t r) {
  return EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(r - 1)];
}
float EntryValue(std::int32_t r) { return EditValueTable.EditValueTimes[static_cast<std::size_t>(r - 1)]; }

// Clamped to the capacity, as EditCount() is, so that a count out of step with the arrays cannot
// lead the cursor past their end.
std::int32_t RangeCount() { return std::clamp(EditValueTable.EditRangeCount, 0, kEditValueCapacity); }
// Row 0 of EditCurveTraceIndex holds the first trace of each range and row 2 the last; both ends
// belong to the range.
std::int32_t RangeFirst(std::int32_t r) {
  return EditValueTable.EditCurveTraceIndex[0][static_cast<std::size_t>(r - 1)];
}
std::int32_t RangeLast(std::int32_t r) {
  return EditValueTable.EditCurveTraceIndex[2][static_cast<std::size_t>(r - 1)];
}

// True when the current trace lies in a range of the range table. The cursor
// first moves past every range that ends before the trace, so it can never
// stay behind on a range that no trace reaches.
bool InsideCurrentRange(TraceEditRunState& state) {
  // With ranges 3..5 and 9..10 and trace 7 read, the cursor moves from 1 to 2 because 5 < 7, and
  // the answer is false because 9 > 7. The cursor halts at the last range, so after a true result
  // DropRange and SkipRange can use it as the number of the range that holds the trace.
  const std::int32_t count = RangeCount();
  if (count == 0) return false;
  std::int32_t& r = state.RangeCursor;
  r = std::clamp(r, 1, count);
  const std::int32_t read = state.TracesRead;
  while (r < count && RangeLast(r) < read)
    ++r;
  return RangeFirst(r) <= read && read <= RangeLast(r);
}

// The edit entry of the current trace, with the cursor moved past the
// entries of earlier traces (and of no trace); 0 when there is none.
std::int32_t EntryOfCurrentTrace(TraceEditRunState& state) {
  // Unlike the range cursor, this one may run to EditCount() + 1, which means that no entry is
  // left. A matching entry is not consumed here: the caller steps the cursor itself, after using
  // the entry's value, and so decides whether a second entry of the same trace counts.
  const std::int32_t count = EditCount();
  std::int32_t& r = state.RangeCursor;
  while (r <= count && EntryTrace(r) < state.TracesRead)
    ++r;
  return r <= count && EntryTrace(r) == state.TracesRead ? r : 0;
}

float* InputSamples() { return TraceIo.TraceSamples.data(); }

// For steps that divide a length by Header.TraceIncrement; they call it from Prepare, before the
// first division. The refusal is both returned and recorded in state.Abort.
bool RefuseWithoutTraceIncrement(TraceEditRunState& state) {
  if (Header.TraceIncrement > 0) return true;
  platform::ShowError("traceincrement <= 0");
  state.Abort = true;
  return false;
}

// The plain copy of the current input trace.
TTraceStepResult CopyTrace(TraceEditRunState& state) {
  return AfterPlainWrite(state, WriteOutputTrace(state, InputSamples()));
}

// n zero traces with the header of the current input trace.
TTraceStepResult WriteZeroTraces(TraceEditRunState& state, std::int64_t n) {
  // One shared buffer of zeros, long enough for samples 1..kMaxSamples with place 0 in front. A
  // count of zero or below writes nothing and returns Continue, so callers may pass a plain
  // difference.
  static const std::vector<float> zeros(kMaxSamples + 1, 0.0f);
  for (std::int64_t k = 0; k < n; ++k) {
    const TTraceStepResult result = AfterExtraWrite(state, WriteOutputTrace(state, zeros.data()));
    if (result != TTraceStepResult::Continue) return result;
  }
  return TTraceStepResult::Continue;
}

// ---------------------------------------------------------------- remove

class TRemoveStep : public TTraceEditStep {
public:
  // byRanges marks the variant that makes its ranges from lengths; ensembleMode lets StepOption2
  // switch the ensemble mode on. The step table sets just one of the two for each name.
  TRemoveStep(bool byRanges, bool ensembleMode) : byRanges_(byRanges), ensembleMode_(ensembleMode) {}

  bool Prepare(TraceEditRunState& state) override { return !byRanges_ || RefuseWithoutTraceIncrement(state); }

  // "remove range": the front and back ranges given as lengths become the
  // edit values; with "upd.coord." 0 the profile coordinates follow.
  bool BeforeRangeTable(TraceEditRunState&) override {
    if (!byRanges_) return true;
    const TStepGlobals& g = StepGlobals;
    const double increment = Header.TraceIncrement;
    double start = 0, end = 0;
    GetProfileCoordinateRange(start, end);
    // Entries left in the table would otherwise be removed along with the two ranges made here.
    EditValueTable.EditValueCount = 0;
    if (g.StepFilterValue1 > 0) {
      // From length to number of traces: 10 at an increment of 0.5 gives n = 20 and the entry
      // 1..20. A length that rounds to 0 traces adds no entry.
      const std::int32_t n = platform::Round32(g.StepFilterValue1 / increment);
      if (n >= 1) AppendEditValue(1, static_cast<float>(n));
    }
    if (g.StepFilterValue2 > 0) {
      // The back range ends at the last trace: with 100 traces and n = 10 it is 91..100. It is
      // appended after the front range, which keeps the entries in ascending order.
      const std::int32_t n = platform::Round32(g.StepFilterValue2 / increment);
      if (n >= 1) AppendEditValue(Header.TraceCount - (n - 1), static_cast<float>(Header.TraceCount));
    }
    if (platform::Round(g.StepFilterValue3) == 0)
      SetProfileCoordinateRange(start + g.StepFilterValue1, end - g.StepFilterValue2);
    return true;
  }

  bool UsesEnsembleMode() const override { return ensembleMode_ && StepGlobals.StepOption2 == 1; }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    if (InsideCurrentRange(state)) return DropRange(state);
    // A kept trace with a marker of its own is not overwritten; the pending marker waits for the
    // next kept trace whose marker is 0.
    if (markerKept_ && StepGlobals.StepOption3 == 1 && TraceIo.TraceHeader().Marker == 0) {
      // The header is copied first because the marker has to replace the copied value; a later
      // copy would put the 0 back.
      CopyTraceHeaderToOutput(state);
      state.OutputTraceHeader->Header.Marker = marker_;
      markerKept_ = false;
      return AfterPlainWrite(state, WriteOutputTraceAsPrepared(state, InputSamples()));
    }
    return CopyTrace(state);
  }

private:
  // A marker of 0 leaves the pending one alone, so of several markers in a dropped stretch the
  // last one survives.
  void KeepMarker() {
    const std::int16_t m = TraceIo.TraceHeader().Marker;
    if (m == 0) return;
    markerKept_ = true;
    marker_ = m;
  }

  // The current trace and the rest of its range are dropped; the marker of
  // a dropped trace goes to the next trace kept (the first dropped trace's
  // marker too, so that a range of a single trace keeps its marker).
  TTraceStepResult DropRange(TraceEditRunState& state) {
    // Needs the cursor on the range that holds the current trace, as InsideCurrentRange leaves it.
    // For a range 4..6 entered at trace 4, the loop reads traces 5 and 6 and adds 2 to
    // StepOption1, and nothing is written. The second loop condition covers a range that reaches
    // beyond the input.
    KeepMarker();
    const std::int32_t last = RangeLast(state.RangeCursor);
    while (state.TracesRead < last && state.TracesRead < state.InputTraceCount) {
      if (!ReadNextInputTrace(state)) return TTraceStepResult::InputFailed;
      ++StepGlobals.StepOption1;
      KeepMarker();
    }
    if (state.RangeCursor < RangeCount()) ++state.RangeCursor;
    return TTraceStepResult::Continue;
  }

  bool byRanges_;
  bool ensembleMode_;
  bool markerKept_ = false;
  std::int16_t marker_ = 0;
};

// --------------------------------------------------------------- extract

class TExtractStep : public TTraceEditStep {
public:
  bool UsesEnsembleMode() const override { return StepGlobals.StepOption2 == 1; }

  // With option 3 = 1 the profile starts at the first extracted trace.
  void OutputOpened(TraceEditRunState&) override {
    if (StepGlobals.StepOption3 != 1 || RangeCount() == 0) return;
    TProfileRangeGlobals& p = ProfileRange;
    const double increment = Header.TraceIncrement;
    // The start moves by the traces in front of the first range: a first trace of 11 at an
    // increment of 0.5 shifts it by 5. A range that begins below 1 counts as beginning at trace 1
    // and shifts nothing.
    p.ProfileStart += (std::max(RangeFirst(1), 1) - 1) * increment;
    p.ProfileEnd = p.ProfileStart + (Header.TraceCount - 1) * increment;
    SetProfileCoordinateRange(p.ProfileStart, p.ProfileEnd);
  }

  // An empty range table copies the profile, as every range step does.
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    if (RangeCount() == 0 || InsideCurrentRange(state)) return CopyTrace(state);
    return TTraceStepResult::Continue;
  }

  void AdjustOutputHeader(TraceEditRunState&) override {
    if (Header.DataType != 3) return;
    // Both starts can only be raised: an XStart of 2 becomes 5 with a StepFilterValue1 of 5, but
    // stays 2 with a value of 1.
    Header.XStart = std::max<double>(Header.XStart, StepGlobals.StepFilterValue1);
    Header.YStart = std::max<double>(Header.YStart, StepGlobals.StepFilterValue3);
  }
};

// ----------------------------------------------------------- interpolate

class TInterpolateStep : public TTraceEditStep {
public:
  // Each trace outside the ranges is copied and remembered, so that on entering a range left_
  // holds the trace just before it.
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    // A range that begins at trace 1 keeps trace 1 as its left neighbour.
    if (!InsideCurrentRange(state) || state.TracesRead == 1) return KeepAsLeftNeighbour(state);
    return InterpolateRange(state);
  }

private:
  TTraceStepResult KeepAsLeftNeighbour(TraceEditRunState& state) {
    const float* x = InputSamples();
    // The samples are copied because the next read overwrites the input buffer that x points to.
    left_.assign(x, x + state.InputSamples + 1);
    leftTrace_ = state.TracesRead;
    return CopyTrace(state);
  }

  // Reads over the rest of the range, and over ranges that follow without
  // a gap (their right neighbour would lie inside the next range). Returns
  // false when the input ended early.
  bool SkipRange(TraceEditRunState& state) {
    // For ranges 4..6 and 7..9 the inner loop reads to trace 6 and the cursor moves on; as 7 is
    // not greater than 6 + 1, last becomes 9 and reading continues. The test RangeLast(r) <= last
    // also ends the loop when the cursor had no further range to move to, since it then still
    // names the range just read.
    std::int32_t last = RangeLast(state.RangeCursor);
    for (;;) {
      while (state.TracesRead < last && state.TracesRead < state.InputTraceCount) {
        if (!ReadNextInputTrace(state)) return false;
        ++StepGlobals.StepOption1;
      }
      if (state.RangeCursor < RangeCount()) ++state.RangeCursor;
      const std::int32_t r = state.RangeCursor;
      if (RangeFirst(r) > last + 1 || RangeLast(r) <= last || state.TracesRead >= state.InputTraceCount)
        return true;
      last = RangeLast(r);
    }
  }

  // Traces a+1 .. through (of a range without a right neighbour) unchanged.
  TTraceStepResult KeepTraces(TraceEditRunState& state, std::int32_t through) {
    // The traces are fetched again by number because SkipRange has already read past them. With
    // 100 traces and a range 96..100, the left neighbour is 95 and traces 96..100 are written with
    // their own samples.
    for (std::int32_t t = leftTrace_ + 1; t <= through; ++t) {
      if (!ReadInputTraceAt(state, t)) return TTraceStepResult::InputFailed;
      const TTraceStepResult result = AfterExtraWrite(state, WriteOutputTrace(state, InputSamples()));
      if (result != TTraceStepResult::Continue) return result;
    }
    return TTraceStepResult::Continue;
  }

  TTraceStepResult InterpolateRange(TraceEditRunState& state) {
    if (!SkipRange(state)) return TTraceStepResult::InputFailed;
    // Without a trace behind the range (or before it) there is nothing to
    // interpolate towards: its traces stay as they are.
    if (state.TracesRead >= state.InputTraceCount || leftTrace_ < 1)
      return KeepTraces(state, state.TracesRead);
    if (!ReadNextInputTrace(state)) return TTraceStepResult::InputFailed;
    const std::int32_t b = state.TracesRead;
    const float* x = InputSamples();
    // Copied before the loop goes back into the range, as each ReadInputTraceAt replaces the input
    // buffer.
    const std::vector<float> right(x, x + state.InputSamples + 1);
    const std::int32_t a = leftTrace_;
    float* out = state.OutputSamples->data();
    // Each trace of the range is read again although its samples are replaced, because
    // WriteOutputTrace takes the header from the current input trace.
    for (std::int32_t t = a + 1; t <= b - 1; ++t) {
      if (!ReadInputTraceAt(state, t)) return TTraceStepResult::InputFailed;
      // Weight of the right neighbour: for a = 3, b = 7 and trace 4 it is 0.25, so samples 10 and
      // 20 give 12.5. At least one trace lies between a and b, so the divisor is 2 or more.
      const double w = static_cast<double>(t - a) / (b - a);
      for (std::int32_t s = 1; s <= state.InputSamples; ++s)
        out[s] = static_cast<float>(left_[s] + (right[s] - left_[s]) * w);
      const TTraceStepResult result = AfterExtraWrite(state, WriteOutputTrace(state, out));
      if (result != TTraceStepResult::Continue) return result;
    }
    // The loop goes on with the right neighbour, written as it is.
    if (!ReadInputTraceAt(state, b)) return TTraceStepResult::InputFailed;
    return KeepAsLeftNeighbour(state);
  }

  std::vector<float> left_;
  std::int32_t leftTrace_ = 0;
};

// ------------------------------------------------ duplicate, insert, move

class TDuplicateStep : public TTraceEditStep {
public:
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const TTraceStepResult first = CopyTrace(state);
    if (first != TTraceStepResult::Continue) return first;
    if (EntryOfCurrentTrace(state) == 0) return first;
    // Steps past the used entry. A second entry for the same trace has no effect, as the cursor
    // passes it when the next trace comes.
    ++state.RangeCursor;
    return AfterExtraWrite(state, WriteOutputTrace(state, InputSamples()));
  }
};

// An entry's value is a length along the profile, turned into a number of zero traces that go
// behind the entry's trace. Several entries at one trace add up.
class TInsertZeroTracesStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override { return RefuseWithoutTraceIncrement(state); }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t count = EditCount();
    std::int32_t& r = state.RangeCursor;
    // Entries at trace 0 go in front of trace 1, with trace 1's header.
    if (state.TracesRead == 1) {
      for (; r <= count && EntryTrace(r) < 1; ++r) {
        // Entries with a negative trace number are stepped over without output.
        if (EntryTrace(r) != 0) continue;
        const TTraceStepResult result = WriteZeroTraces(state, ZeroTraceCount(r));
        if (result != TTraceStepResult::Continue) return result;
      }
    }
    const TTraceStepResult plain = CopyTrace(state);
    if (plain != TTraceStepResult::Continue) return plain;
    while (EntryOfCurrentTrace(state) != 0) {
      const TTraceStepResult result = WriteZeroTraces(state, ZeroTraceCount(r));
      // r refers to state.RangeCursor, so this step lets the loop condition find the next entry;
      // without it the same entry would be used again and again.
      ++r;
      if (result != TTraceStepResult::Continue) return result;
    }
    return TTraceStepResult::Continue;
  }

private:
  // A length of 2.5 at an increment of 0.5 gives 5 traces, a negative length none. Prepare has
  // already ruled out an increment of 0.
  static std::int64_t ZeroTraceCount(std::int32_t r) {
    return std::max<std::int64_t>(platform::Round32(EntryValue(r) / Header.TraceIncrement), 0);
  }
};

class TMoveStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override {
    if (Header.TimeIncrement > 0) return true;
    platform::ShowError("timeincrement <= 0");
    state.Abort = true;
    return false;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = InputSamples();
    float* out = state.OutputSamples->data();
    const std::int32_t n = state.InputSamples;
    const std::int32_t r = EntryOfCurrentTrace(state);
    if (r == 0) {
      std::copy(x + 1, x + n + 1, out + 1);
    } else {
      // The shift in samples, positive towards later times: with n = 5 and k = 2, out[1] and
      // out[2] become 0 and out[3] takes x[1]. Samples pushed past either end are lost. k has 64
      // bits so that s - k cannot overflow for a very large entry.
      const std::int64_t k = platform::Round32(EntryValue(r) / Header.TimeIncrement);
      for (std::int32_t s = 1; s <= n; ++s)
        out[s] = s - k >= 1 && s - k <= n ? x[s - k] : 0.0f;
      ++state.RangeCursor;
    }
    return AfterPlainWrite(state, WriteOutputTraceWithInputHeader(state, out));
  }
};

// ------------------------------------- set to zero, reverse polarity, swap

enum class TTraceChange { SetToZero, ReversePolarity, SwapTimeBlocks };

// The three changes share the range test and the write and differ only in how out[s] is formed.
// The result goes to a buffer of its own, which the block swap needs: its second half still reads
// input samples whose places were filled by the first.
class TChangeTraceStep : public TTraceEditStep {
public:
  explicit TChangeTraceStep(TTraceChange change) : change_(change) {}

  bool UsesEnsembleMode() const override {
    return change_ == TTraceChange::ReversePolarity && StepGlobals.StepOption2 == 1;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    if (!InsideCurrentRange(state)) return CopyTrace(state);
    const float* x = InputSamples();
    float* out = state.OutputSamples->data();
    const std::int32_t n = state.InputSamples;
    // Length of the first block: for n = 6 it is 3, so out[1..3] takes x[4..6] and out[4..6] takes
    // x[1..3].
    const std::int32_t h = n / 2;
    for (std::int32_t s = 1; s <= n; ++s) {
      switch (change_) {
      case TTraceChange::SetToZero:
        out[s] = 0;
        break;
      case TTraceChange::ReversePolarity:
        out[s] = -x[s];
        break;
      case TTraceChange::SwapTimeBlocks:
        out[s] = s <= h ? x[s + h] : x[s - h];
        break;
      }
    }
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

private:
  TTraceChange change_;
};

// ----------------------------------------- remove zero and idle traces

class TRemoveCollectedTracesStep : public TTraceEditStep {
public:
  explicit TRemoveCollectedTracesStep(bool idle) : idle_(idle) {}

  // The collectors read through the data file and leave ranges in the edit table, the first trace
  // as the trace number and the last trace as the value. This has to be done before the trace
  // loop, where ProcessTrace only looks them up.
  bool BeforeOutput(TraceEditRunState&) override {
    if (idle_)
      CollectIdleTraceRanges(Header.DataFileNames[1]);
    else
      CollectZeroTraceRanges(Header.DataFileNames[1]);
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const std::int32_t count = EditCount();
    std::int32_t& r = state.RangeCursor;
    const std::int32_t read = state.TracesRead;
    // With entries 3..5 and 8..8, trace 6 moves the cursor to the second entry and is copied
    // because 8 > 6. Rounding turns the range end, stored as a float, back into a trace number. An
    // empty table copies every trace.
    while (r < count && platform::Round32(EntryValue(r)) < read)
      ++r;
    const bool inside = r <= count && EntryTrace(r) <= read && read <= platform::Round32(EntryValue(r));
    return inside ? TTraceStepResult::Continue : CopyTrace(state);
  }

private:
  bool idle_;
};

// ---------------------------------------------------- fix profile length

class TFixProfileLengthStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override { return RefuseWithoutTraceIncrement(state); }

  bool BeforeOutput(TraceEditRunState&) override {
    // A line of n intervals needs n + 1 traces: a length of 10 at an increment of 0.5 gives 21.
    // Adding in 64 bits keeps the 1 from overflowing the largest rounded value.
    target_ =
        static_cast<std::int64_t>(platform::Round32(StepGlobals.StepFilterValue1 / Header.TraceIncrement)) +
        1;
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    // With a target of 21, a profile of 50 traces stops with EndLoop at the 21st output trace, and
    // one of 15 gets 6 zero traces behind its last trace. An exact fit asks for 0 zero traces.
    if (state.OutputTraceCount < target_) {
      const TTraceStepResult result = CopyTrace(state);
      if (result != TTraceStepResult::Continue) return result;
    }
    if (state.TraceIndex < state.InputTraceCount)
      return state.OutputTraceCount >= target_ ? TTraceStepResult::EndLoop : TTraceStepResult::Continue;
    // Behind the last input trace the profile is padded with zero traces.
    return WriteZeroTraces(state, target_ - state.OutputTraceCount);
  }

private:
  std::int64_t target_ = 0;
};

// --------------------------------------------------------- YFlipProfile

class TYFlipStep : public TTraceEditStep {
public:
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    bool known = true;
    bool ownScale = false;
    float referenceNorm = 0;
    std::int32_t windowLength = 0;
    float* out = state.OutputSamples->data();
    // The samples are computed by ApplyNamedTraceFilter, which is told which call carries the
    // first trace. known, ownScale, referenceNorm and windowLength are not looked at afterwards.
    ApplyNamedTraceFilter(InputSamples(), out, state.AuxSamples->data(), state.TracesRead, known, ownScale,
                          state.TracesRead == 1, referenceNorm, windowLength);
    return AfterPlainWrite(state, WriteOutputTraceWithInputHeader(state, out));
  }
};

// The arguments are captured by value and each call builds a new step, so a pending marker, a left
// neighbour or a target length never carries over from an earlier object.
template <typename TStep, typename... Args> TTraceEditStepFactory Factory(Args... args) {
  return [=]() -> std::unique_ptr<TTraceEditStep> { return std::make_unique<TStep>(args...); };
}

} // namespace

// Steps is keyed by name, so a row set here replaces one already stored under the same name. Where
// names share a class, the constructor arguments make the difference.
void AddTraceSelectionSteps(TTraceEditStepTable& table) {
  auto& t = table.Steps;
  t["remove"] = Factory<TRemoveStep>(false, true);
  t["remove range"] = Factory<TRemoveStep>(true, false);
  t["extract"] = Factory<TExtractStep>();
  t["interpolate"] = Factory<TInterpolateStep>();
  t["duplicate"] = Factory<TDuplicateStep>();
  t["insert zero traces"] = Factory<TInsertZeroTracesStep>();
  t["set to zero"] = Factory<TChangeTraceStep>(TTraceChange::SetToZero);
  t["reverse polarity"] = Factory<TChangeTraceStep>(TTraceChange::ReversePolarity);
  t["swap 2 timeblocks"] = Factory<TChangeTraceStep>(TTraceChange::SwapTimeBlocks);
  t["move"] = Factory<TMoveStep>();
  t["remove zero traces"] = Factory<TRemoveCollectedTracesStep>(false);
  t["remove idle traces"] = Factory<TRemoveCollectedTracesStep>(true);
  t["fix profile length"] = Factory<TFixProfileLengthStep>();
  t["YFlipProfile"] = Factory<TYFlipStep>();
}
