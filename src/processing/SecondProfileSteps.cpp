#include "processing/SecondProfileSteps.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr std::int32_t kMaxMixedSamples = 65000;

std::int32_t RangeCount() { return std::clamp(EditValueTable.EditRangeCount, 0, kEditValueCapacity); }
std::int32_t RangeFirst(std::int32_t r) {
  return EditValueTable.EditCurveTraceIndex[0][static_cast<std::size_t>(r - 1)];
}
std::int32_t RangeLast(std::int32_t r) {
  return EditValueTable.EditCurveTraceIndex[2][static_cast<std::size_t>(r - 1)];
}

// True when the current trace lies in a range of the range table; the
// cursor first passes the ranges that end before it.
bool InsideCurrentRange(TraceEditRunState& state) {
  const std::int32_t count = RangeCount();
  if (count == 0) return false;
  std::int32_t& r = state.RangeCursor;
  r = std::clamp(r, 1, count);
  while (r < count && RangeLast(r) < state.TracesRead)
    ++r;
  return RangeFirst(r) <= state.TracesRead && state.TracesRead <= RangeLast(r);
}

// What all three steps share: the last trace read from the second profile,
// held beside the input trace.
class TSecondProfileStep : public TTraceEditStep {
public:
  bool UsesSecondProfile() const override { return true; }

protected:
  // Reads second trace t into the held trace (zero beyond its samples, up to
  // the output's); TraceHeader keeps the input's header.
  bool ReadSecond(TraceEditRunState& state, std::int32_t t) {
    const std::size_t clear = static_cast<std::size_t>(
        std::clamp(std::max(Header.SamplesPerTrace, state.SecondSamples), 0, kMaxSamples));
    std::fill(second_.begin(), second_.begin() + clear + 1, 0.0f);
    const TTraceHeaderRecord input = TraceIo.TraceHeader();
    const bool read = ReadSecondProfileTrace(state, t, second_.data());
    secondHeader_ = TraceIo.TraceHeader();
    TraceIo.TraceHeader() = input;
    haveSecond_ = haveSecond_ || read;
    return read;
  }

  // Writes the held second trace with its own header values (renumbered).
  TTraceWrite WriteSecond(TraceEditRunState& state) {
    const TTraceHeaderRecord input = TraceIo.TraceHeader();
    if (haveSecond_) TraceIo.TraceHeader() = secondHeader_;
    const TTraceWrite written = WriteOutputTrace(state, second_.data());
    TraceIo.TraceHeader() = input;
    return written;
  }

  std::vector<float> second_ = std::vector<float>(kMaxSamples + 1, 0.0f);
  TTraceHeaderRecord secondHeader_{};
  bool haveSecond_ = false;
};

// ---------------------------------------------------------------- replace

class TReplaceStep : public TSecondProfileStep {
public:
  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    // The second profile is read in step with the input; behind its last
    // trace the last one read stands in.
    if (state.TracesRead <= state.SecondTraces && !ReadSecond(state, state.TracesRead))
      return TTraceStepResult::InputFailed;
    if (!InsideCurrentRange(state))
      return AfterPlainWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
    ++StepGlobals.StepOption1;
    return AfterPlainWrite(state, WriteSecond(state));
  }
};

// --------------------------------------------------------- insert profile

class TInsertProfileStep : public TSecondProfileStep {
public:
  // Where the second profile goes: after input trace P (P <= 0: before
  // trace 1; beyond the last input trace: after zero traces up to P).
  bool BeforeRangeTable(TraceEditRunState&) override {
    position_ = EditValueTable.EditValueTraceNumbers[0];
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    if (state.TracesRead == 1 && position_ <= 0) {
      const TTraceStepResult inserted = InsertSecondProfile(state);
      if (inserted != TTraceStepResult::Continue) return inserted;
    }
    const TTraceStepResult plain =
        AfterPlainWrite(state, WriteOutputTrace(state, TraceIo.TraceSamples.data()));
    if (plain != TTraceStepResult::Continue) return plain;
    const bool last = state.TraceIndex >= state.InputTraceCount;
    if (state.TracesRead == position_) return InsertSecondProfile(state);
    if (last && position_ > state.TracesRead) {
      const TTraceStepResult padded = PadUpToPosition(state);
      if (padded != TTraceStepResult::Continue) return padded;
      return InsertSecondProfile(state);
    }
    return TTraceStepResult::Continue;
  }

private:
  // Zero traces without marker, with the last input trace's other header
  // values, until the output holds P traces.
  TTraceStepResult PadUpToPosition(TraceEditRunState& state) {
    static const std::vector<float> zeros(kMaxSamples + 1, 0.0f);
    const std::int16_t marker = TraceIo.TraceHeader().Marker;
    TraceIo.TraceHeader().Marker = 0;
    TTraceStepResult result = TTraceStepResult::Continue;
    while (result == TTraceStepResult::Continue && state.OutputTraceCount < position_)
      result = AfterExtraWrite(state, WriteOutputTrace(state, zeros.data()));
    TraceIo.TraceHeader().Marker = marker;
    return result;
  }

  TTraceStepResult InsertSecondProfile(TraceEditRunState& state) {
    for (std::int32_t t = 1; t <= state.SecondTraces; ++t) {
      if (!ReadSecond(state, t)) return TTraceStepResult::InputFailed;
      ++StepGlobals.StepOption1;
      const TTraceStepResult result = AfterExtraWrite(state, WriteSecond(state));
      if (result != TTraceStepResult::Continue) return result;
    }
    return TTraceStepResult::Continue;
  }

  std::int32_t position_ = 0;
};

// ------------------------------------------------------------ mix profile

enum TMixOperation : std::int32_t { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3, kOverlay = 4 };

class TMixProfileStep : public TSecondProfileStep {
public:
  // The output lies on the common time axis of both profiles: from the
  // earlier start time to the later end, so that the samples of both keep
  // their times.
  bool BeforeOutputGrid(TraceEditRunState& state) override {
    const double dt = Header.TimeIncrement;
    firstSamples_ = Header.SamplesPerTrace;
    if (!(dt > 0)) return true;
    const double t1 = Header.StartTime;
    const double t2 = state.SecondStartTime;
    const double start = state.MixStartTime;
    const double end = std::max(t1 + firstSamples_ * dt, t2 + state.SecondSamples * dt);
    const std::int64_t count = platform::Round((end - start) / dt);
    if (count > kMaxMixedSamples) {
      platform::ShowError("resulting number of samples too big");
      state.Cancel = true;
      return false;
    }
    Header.SamplesPerTrace = static_cast<std::int32_t>(std::max<std::int64_t>(count, 1));
    Header.StartTime = start;
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const TTraceHeaderRecord input = TraceIo.TraceHeader();
    const bool withSecond = state.TracesRead <= state.SecondTraces;
    if (withSecond) {
      if (!ReadSecond(state, state.TracesRead)) return TTraceStepResult::InputFailed;
      AverageTraceHeadersToOutput(state, secondHeader_, input);
    } else {
      CopyTraceHeaderToOutput(state);
    }
    state.OutputTraceHeader->Header.TimeDelay = state.MixStartTime;
    float* out = state.OutputSamples->data();
    const std::int32_t op = StepGlobals.StepOption1;
    const bool inFrequency = StepGlobals.StepOption8 == 1 && (op == kAdd || op == kSubtract);
    if (inFrequency)
      MixInFrequency(state, withSecond, out);
    else
      MixInTime(state, withSecond, out);
    return AfterPlainWrite(state, WriteOutputTraceAsPrepared(state, out));
  }

private:
  // a: the input sample at output sample s (0 outside the input).
  float FirstAt(const TraceEditRunState& state, std::int32_t s) const {
    const std::int32_t k = s - state.FirstOffset;
    return k >= 1 && k <= firstSamples_ ? TraceIo.TraceSamples[static_cast<std::size_t>(k)] : 0.0f;
  }
  // b: the second sample at output sample s; false where it has none.
  bool SecondAt(const TraceEditRunState& state, bool withSecond, std::int32_t s, float& b) const {
    const std::int32_t k = s - state.SecondOffset;
    if (!withSecond || k < 1 || k > state.SecondSamples) return false;
    b = second_[static_cast<std::size_t>(k)];
    return true;
  }

  void MixInTime(const TraceEditRunState& state, bool withSecond, float* out) const {
    const std::int32_t op = StepGlobals.StepOption1;
    const float sign = op == kSubtract ? -1.0f : 1.0f;
    for (std::int32_t s = 1; s <= Header.SamplesPerTrace; ++s) {
      const float a = FirstAt(state, s);
      float b = 0;
      if (!SecondAt(state, withSecond, s, b)) {
        out[s] = a;
        continue;
      }
      switch (op) {
      case kMultiply:
        out[s] = a * b;
        break;
      case kDivide:
        out[s] = b == 0 ? 0.0f : a / b;
        break;
      case kOverlay:
        out[s] = std::fabs(b) > std::fabs(a) ? b : a;
        break;
      default:
        out[s] = a + sign * b;
        break;
      }
    }
  }

  // The first spectrum plus (or minus) the second, transformed back (the
  // traces on the common axis, zero-padded to a power of two).
  void MixInFrequency(const TraceEditRunState& state, bool withSecond, float* out) const {
    const std::int32_t count = Header.SamplesPerTrace;
    const std::int32_t n = NextPowerOfTwo(count);
    std::vector<float>& a = spectrumA_;
    std::vector<float>& b = spectrumB_;
    a.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    b.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    for (std::int32_t s = 1; s <= count; ++s) {
      a[static_cast<std::size_t>(s)] = FirstAt(state, s);
      float y = 0;
      if (SecondAt(state, withSecond, s, y)) b[static_cast<std::size_t>(s)] = y;
    }
    const float sign = !withSecond ? 0.0f : StepGlobals.StepOption1 == kSubtract ? -1.0f : 1.0f;
    RealFFT(std::span<float>(a), n, 1);
    RealFFT(std::span<float>(b), n, 1);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k)
      a[k] += sign * b[k];
    RealFFT(std::span<float>(a), n, -1);
    for (std::int32_t s = 1; s <= count; ++s)
      out[s] = 2.0f * a[static_cast<std::size_t>(s)] / static_cast<float>(n);
  }

  std::int32_t firstSamples_ = 0;
  // Work traces of the frequency-range mix, kept from trace to trace.
  mutable std::vector<float> spectrumA_;
  mutable std::vector<float> spectrumB_;
};

template <typename TStep> TTraceEditStepFactory Factory() {
  return []() -> std::unique_ptr<TTraceEditStep> { return std::make_unique<TStep>(); };
}

} // namespace

bool ReadSecondProfileTrace(TraceEditRunState& state, std::int32_t trace, float* samples) {
  // The record layout of the second profile: its own format and sample count.
  const std::int32_t format = Header.DataFormatCode;
  const std::int32_t count = Header.SamplesPerTrace;
  Header.DataFormatCode = state.SecondFormat;
  Header.SamplesPerTrace = state.SecondSamples;
  Seek64(state.SecondFile, static_cast<std::int64_t>(trace) - 1);
  state.SecondFile.IOResult();
  ReadTraceRecord(state.SecondFile, samples, state.SecondSamples);
  Header.DataFormatCode = format;
  Header.SamplesPerTrace = count;
  state.SecondTraceIndex = trace + 1;
  return !TraceReadCutShort(ProjectNameInputs.SecondDataFileName, trace);
}

void AddSecondProfileSteps(TTraceEditStepTable& table) {
  table.Steps["replace"] = Factory<TReplaceStep>();
  table.Steps["insert profile"] = Factory<TInsertProfileStep>();
  table.Steps["mix profile"] = Factory<TMixProfileStep>();
}
