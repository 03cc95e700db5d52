#include "processing/ButterworthBandpass.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// tan(pi x), 0 where the cosine vanishes.
double WarpedCorner(double x) {
  const double angle = kPi * x;
  return std::cos(angle) == 0 ? 0.0 : std::tan(angle);
}

// The cascade of one pass, with the coefficients and the history in locals
// so that they stay in registers rather than being reloaded from the state
// after every store into a trace buffer. The arithmetic is that of the state
// itself, in the same order.
struct TSectionPass {
  std::array<double, kButterworthSections + 1> Gain, B1, B2, B3, B4;
  std::array<std::array<double, 5>, kButterworthSections + 2> History{};

  void LoadCoefficients() {
    const TButterworthState& s = ButterworthState;
    Gain = s.Gain;
    B1 = s.B1;
    B2 = s.B2;
    B3 = s.B3;
    B4 = s.B4;
  }

  static void Push(std::array<double, 5>& row, double value) {
    for (int k = 4; k >= 1; --k)
      row[k] = row[k - 1];
    row[0] = value;
  }

  // One sample through the five sections.
  double Sample(double x) {
    Push(History[1], x);
    for (int k = 1; k <= kButterworthSections; ++k) {
      const auto& in = History[k];
      auto& out = History[k + 1];
      const double y = Gain[k] * (in[0] - 2.0 * in[2] + in[4]) - B1[k] * out[0] - B2[k] * out[1] -
                       B3[k] * out[2] - B4[k] * out[3];
      Push(out, y);
    }
    return History[kButterworthSections + 1][0];
  }
};

void Design(double dt, double fUpper, double fLower) {
  TButterworthState& s = ButterworthState;
  DesignButterworthSections(kButterworthSections, s.Gain, s.B1, s.B4, s.B3, s.B2, dt, fUpper, fLower);
  s.Designed = true;
  s.DesignedDt = dt;
  s.DesignedUpper = fUpper;
  s.DesignedLower = fLower;
}

bool DesignedFor(double dt, double fUpper, double fLower) {
  const TButterworthState& s = ButterworthState;
  return s.Designed && s.DesignedDt == dt && s.DesignedUpper == fUpper && s.DesignedLower == fLower;
}

} // namespace

void DesignButterworthSections(std::int32_t count, std::span<double> gain, std::span<double> b1,
                               std::span<double> b4, std::span<double> b3, std::span<double> b2, double dt,
                               double fUpper, double fLower) {
  fLower = std::max(fLower, 0.0);
  fUpper = std::max(fUpper, fLower);
  const double wl = WarpedCorner(std::min(dt * fLower, 0.499999));
  const double wh = WarpedCorner(std::min(dt * fUpper, 0.4999999));
  const std::size_t last = std::min({gain.size(), b1.size(), b2.size(), b3.size(), b4.size()});
  for (std::int32_t k = 1; k <= count && static_cast<std::size_t>(k) < last; ++k) {
    // Section k holds the k-th conjugate pole pair of the low-pass prototype
    // (pole angle (2 (count + k) - 1) pi / (4 count)), mapped onto the band.
    const double c = std::cos((2.0 * (count + k) - 1.0) * kPi / (4.0 * count));
    const double t = wh * wh * wl * wl;
    const double o = -2.0 * (wh - wl) * c;
    const double u = wh * wl * o;
    const double v = (wh - wl) * (wh - wl);
    const double w = v + 2.0 * wh * wl;
    const double B = t + u + w + o + 1.0;
    if (B == 0) {
      gain[k] = b1[k] = b2[k] = b3[k] = b4[k] = 0.0;
      continue;
    }
    gain[k] = v / B;
    b1[k] = (-4.0 - 2.0 * o + 2.0 * u + 4.0 * t) / B;
    b2[k] = (6.0 - 2.0 * w + 6.0 * t) / B;
    b3[k] = (4.0 * t + 2.0 * o - 4.0 - 2.0 * u) / B;
    b4[k] = (t + w + 1.0 - o - u) / B;
  }
}

void ButterworthBandpassTrace(std::span<float> input, std::span<float> output, std::int32_t N,
                              bool timeDependent, bool& firstTrace, double dt, double f4, double f3,
                              double f2, double f1) {
  const std::int64_t room = std::min(input.size(), output.size()) - 1;
  N = static_cast<std::int32_t>(std::min<std::int64_t>(N, room));
  if (N <= 0) {
    firstTrace = false;
    return;
  }
  // Long traces run out only up to the last sample a trace buffer holds.
  std::int64_t p = std::min<std::int64_t>(kButterworthRunOut, kMaxSamples - N);
  p = std::clamp<std::int64_t>(p, 0, room - N);
  const std::int64_t total = N + p;

  if (!timeDependent && (firstTrace || !DesignedFor(dt, f2, f1))) Design(dt, f2, f1);
  auto redesignAt = [&](std::int64_t position) {
    const double r = static_cast<double>(position) / N;
    Design(dt, f2 + (f4 - f2) * r, f1 + (f3 - f1) * r);
  };

  TSectionPass pass;
  pass.LoadCoefficients();
  for (std::int64_t i = 1; i <= total; ++i) {
    if (timeDependent) {
      redesignAt(i);
      pass.LoadCoefficients();
    }
    input[i] = static_cast<float>(pass.Sample(i <= N ? input[i] : 0.0f));
  }
  pass.History = {};
  for (std::int64_t position = total; position >= 1; --position) {
    if (timeDependent) {
      redesignAt(position);
      pass.LoadCoefficients();
    }
    output[position] = static_cast<float>(pass.Sample(input[position]));
  }
  ButterworthState.History = pass.History;
  firstTrace = false;
}

namespace {

void ButterworthStep(TTraceFilterCall& c, bool timeDependent) {
  const TStepGlobals& g = StepGlobals;
  bool first = c.FirstTrace;
  ButterworthBandpassTrace({c.Input, static_cast<std::size_t>(kMaxSamples) + 1}, {c.Output, kFilterArraySize},
                           c.N, timeDependent, first, Header.TimeIncrement * 0.001, g.StepFilterValue4,
                           g.StepFilterValue3, g.StepFilterValue2, g.StepFilterValue1);
}

void FixedCornersStep(TTraceFilterCall& c) { ButterworthStep(c, false); }
void MovingCornersStep(TTraceFilterCall& c) { ButterworthStep(c, true); }

} // namespace

void AddButterworthTraceFilters(TTraceFilterTable& table) {
  table.Names["bandpassbutterworth"] = {FixedCornersStep, TTraceRangeRule::SkipStep};
  table.Names["filter/timedependent"] = {MovingCornersStep, TTraceRangeRule::SkipStep};
}
