#include "processing/MutingSteps.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

// The surgical-muting modes (the dialog's SurgicalMuteGroupBox).
enum TSurgicalMode : std::int32_t { kInside = 0, kTop = 1, kBottom = 2, kAround = 3, kOutside = 4 };

// A length given in time units, in whole samples (never negative).
std::int32_t SamplesOfLength(float length) {
  return std::max(0, platform::Round32(static_cast<long double>(length) / Header.TimeIncrement));
}

// The sample of a time on the profile's time axis.
std::int32_t SampleOfTime(double time) {
  return platform::Round32((time - Header.StartTime) / Header.TimeIncrement);
}

// Muting reads its window and taper in samples: without a time increment
// there are none.
bool RefuseWithoutTimeIncrement(TraceEditRunState& state) {
  if (Header.TimeIncrement > 0) return true;
  platform::ShowError("timeincrement <= 0");
  state.Abort = true;
  return false;
}

// Factor of a sample inside the zone n - W < s < n + W: tapered within w
// samples of an edge (by its distance to the nearer edge), 0 elsewhere.
double AroundZoneFactor(std::int32_t s, std::int32_t n, std::int32_t w, std::int32_t W) {
  if (s <= n - W || s >= n + W) return 1.0;
  const std::int32_t edge = std::min(s - (n - W), (n + W) - s);
  return edge < w ? MuteTaperFactor(edge, w) : 0.0;
}

// Mode 0: muted between the curves nb < s < na, tapered towards na first.
void MuteInside(const float* x, float* out, std::int32_t count, std::int32_t na, std::int32_t nb,
                std::int32_t w) {
  for (std::int32_t s = 1; s <= count; ++s) {
    if (s >= na || s <= nb)
      out[s] = x[s];
    else if (w > 0 && s >= na - w)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(na - s, w));
    else if (w > 0 && s <= nb + w)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(s - nb, w));
    else
      out[s] = 0;
  }
}

// Mode 4: kept between the curves nb <= s <= na, muted outside them.
void MuteOutside(const float* x, float* out, std::int32_t count, std::int32_t na, std::int32_t nb,
                 std::int32_t w) {
  for (std::int32_t s = 1; s <= count; ++s) {
    if (s >= nb && s <= na)
      out[s] = x[s];
    else if (w > 0 && s > na && s <= na + w && s >= nb)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(s - na, w));
    else if (w > 0 && s < nb && s >= nb - w && s <= na)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(nb - s, w));
    else
      out[s] = 0;
  }
}

// Mode 3: muted around both curves; where the zones overlap the factors of
// both multiply, so two close curves give one zone tapered at its outer edges.
void MuteAround(const float* x, float* out, std::int32_t count, std::int32_t na, std::int32_t nb,
                std::int32_t w, std::int32_t W) {
  for (std::int32_t s = 1; s <= count; ++s)
    out[s] = static_cast<float>(x[s] * AroundZoneFactor(s, na, w, W) * AroundZoneFactor(s, nb, w, W));
}

// ---------------------------------------------------------------- muting

class TMutingStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override { return RefuseWithoutTimeIncrement(state); }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = TraceIo.TraceSamples.data();
    float* out = state.OutputSamples->data();
    const std::int32_t count = Header.SamplesPerTrace;
    // Without a picked curve there is nothing to follow: the trace stays as
    // it is (the slots of an empty table hold no curve).
    if (EditValueTable.EditValueCount <= 0) {
      std::copy(x + 1, x + count + 1, out + 1);
      return AfterPlainWrite(state, WriteOutputTrace(state, out));
    }
    float time = 0;
    std::int32_t n = 0;
    EditTimeAtTrace(state, time, n, false);
    const std::int32_t w = SamplesOfLength(StepGlobals.StepFilterValue1);
    const std::int32_t W = SamplesOfLength(StepGlobals.StepFilterValue2);
    if (StepGlobals.StepOption1 == 1)
      MuteBelow(x, out, count, n, w, W);
    else
      MuteAbove(x, out, count, n, w, W);
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }
};

// ------------------------------------------------------- surgical muting

class TSurgicalMutingStep : public TTraceEditStep {
public:
  bool Prepare(TraceEditRunState& state) override { return RefuseWithoutTimeIncrement(state); }

  bool BeforeOutput(TraceEditRunState&) override {
    float timeUnits = 1;
    std::string unit;
    GetVelocityUnitFactor(velocityFactor_, timeUnits, unit, true);
    return true;
  }

  TTraceStepResult ProcessTrace(TraceEditRunState& state) override {
    const float* x = TraceIo.TraceSamples.data();
    float* out = state.OutputSamples->data();
    const std::int32_t count = Header.SamplesPerTrace;
    if (OutsideStepTraceRange(state.TracesRead)) {
      std::copy(x + 1, x + state.InputSamples + 1, out + 1);
      return AfterPlainWrite(state, WriteOutputTrace(state, out));
    }
    const TStepGlobals& g = StepGlobals;
    const std::int32_t mode = g.StepOption1;
    double va = static_cast<double>(g.StepFilterValue3) * velocityFactor_;
    double vb = static_cast<double>(g.StepFilterValue4) * velocityFactor_;
    if ((mode == kInside || mode == kAround) && va > vb) std::swap(va, vb);
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const double dx = h.ShotX - h.ReceiverX;
    const double dy = h.ShotY - h.ReceiverY;
    const double d = std::sqrt(dx * dx + dy * dy);
    std::int32_t na = SampleOfTime(va > 0 ? d / va : 0.0);
    const std::int32_t nb = SampleOfTime(vb > 0 ? d / vb : 0.0);
    const std::int32_t w = SamplesOfLength(g.StepFilterValue1);
    const std::int32_t W = SamplesOfLength(g.StepFilterValue2);
    if (mode == kInside || mode == kAround) na = std::max(na + W, nb);
    switch (mode) {
    case kBottom:
      MuteBelow(x, out, count, na, w, W);
      break;
    case kTop:
      MuteAbove(x, out, count, na, w, W);
      break;
    case kInside:
      MuteInside(x, out, count, na, nb, w);
      break;
    case kOutside:
      MuteOutside(x, out, count, na, nb, w);
      break;
    case kAround:
      MuteAround(x, out, count, na, nb, w, W);
      break;
    default:
      // A mode the dialog does not offer mutes nothing.
      std::copy(x + 1, x + count + 1, out + 1);
      break;
    }
    return AfterPlainWrite(state, WriteOutputTrace(state, out));
  }

private:
  float velocityFactor_ = 1;
};

template <typename TStep> TTraceEditStepFactory Factory() {
  return []() -> std::unique_ptr<TTraceEditStep> { return std::make_unique<TStep>(); };
}

} // namespace

double MuteTaperFactor(std::int32_t k, std::int32_t w) {
  if (w <= 0 || k >= w) return 0.0;
  if (k <= 0) return 1.0;
  const double c = std::cos(std::numbers::pi / 2 * static_cast<double>(k) / w);
  return c * c;
}

void MuteBelow(const float* x, float* out, std::int32_t count, std::int32_t n, std::int32_t w,
               std::int32_t W) {
  for (std::int32_t s = 1; s <= count; ++s) {
    if (s <= n || s >= static_cast<std::int64_t>(n) + W)
      out[s] = x[s];
    else if (s - n <= w)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(s - n, w));
    else
      out[s] = 0;
  }
}

void MuteAbove(const float* x, float* out, std::int32_t count, std::int32_t n, std::int32_t w,
               std::int32_t W) {
  for (std::int32_t s = 1; s <= count; ++s) {
    if (s >= n || s <= static_cast<std::int64_t>(n) - W)
      out[s] = x[s];
    else if (n - s <= w)
      out[s] = static_cast<float>(x[s] * MuteTaperFactor(n - s, w));
    else
      out[s] = 0;
  }
}

bool OutsideStepTraceRange(std::int32_t runningTrace) {
  const TStepGlobals& g = StepGlobals;
  return g.StepOption8 == 1 && (runningTrace < g.StepOption3 || runningTrace > g.StepOption4);
}

void AddMutingSteps(TTraceEditStepTable& table) {
  table.Steps["muting"] = Factory<TMutingStep>();
  table.Steps["surgical muting"] = Factory<TSurgicalMutingStep>();
}
