#include "processing/ButterworthBandpass.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

std::int64_t ButterworthRunOutOf(std::int32_t N) {
  const std::int64_t room = kMaxSamples - static_cast<std::int64_t>(N);
  return std::clamp<std::int64_t>(std::min<std::int64_t>(kButterworthRunOut, room), 0,
                                  std::max<std::int64_t>(room, 0));
}

namespace {

// One lane per trace; the operations on a lane are those of TSectionPass.
typedef double TLanesD __attribute__((vector_size(8 * kButterworthLanes)));
typedef float TLanesF __attribute__((vector_size(4 * kButterworthLanes)));

// The helpers of FilterLanes are inlined into each of its clones: they take
// that clone's instructions, and no vector crosses between the two kinds.
[[gnu::always_inline]] inline TLanesD Broadcast(double v) {
  TLanesD r;
  for (int k = 0; k < kButterworthLanes; ++k)
    r[k] = v;
  return r;
}

[[gnu::always_inline]] inline TLanesD LoadLanes(const float* at) {
  TLanesF f;
  std::memcpy(&f, at, sizeof f);
  return __builtin_convertvector(f, TLanesD);
}

[[gnu::always_inline]] inline void StoreLanes(float* at, TLanesD v) {
  const TLanesF f = __builtin_convertvector(v, TLanesF);
  std::memcpy(at, &f, sizeof f);
}

// One pass of TSectionPass over the samples 1..T of the lanes, with the
// same operations on each value. Two things keep the floating-point units
// busy where the plain cascade waits on itself: the sections run skewed, so
// that in step n section k takes sample n - k + 1 and the five sections of a
// step do not wait on each other; and the history is kept in place instead
// of shifted: row r at sample m is in slot m mod 5, which a loop unrolled
// over five steps addresses by constants.
class TLanePass {
public:
  [[gnu::always_inline]] explicit TLanePass(const TButterworthState& s) {
    for (int k = 0; k <= kButterworthSections; ++k) {
      Gain[k] = Broadcast(s.Gain[k]);
      B1[k] = Broadcast(s.B1[k]);
      B2[k] = Broadcast(s.B2[k]);
      B3[k] = Broadcast(s.B3[k]);
      B4[k] = Broadcast(s.B4[k]);
    }
  }

  // Sample m of the pass is read from from[at(m)] (zero where m > readable)
  // and written to to[at(m)], at(m) = (origin + (m - 1) step) lanes.
  [[gnu::always_inline]] void Run(const float* from, float* to, std::int64_t origin, std::int64_t step,
                                  std::int64_t T, std::int64_t readable) {
    from_ = from;
    to_ = to;
    origin_ = origin;
    step_ = step;
    T_ = T;
    readable_ = readable;
    History = {};
    std::int64_t n = 1;
    for (; n < 5 && n <= T + kLag; ++n)
      StepAt(n);
    for (; n + 4 <= T; n += 5) {
      Step<0, false>(n);
      Step<1, false>(n + 1);
      Step<2, false>(n + 2);
      Step<3, false>(n + 3);
      Step<4, false>(n + 4);
    }
    for (; n <= T + kLag; ++n)
      StepAt(n);
  }

  // The history of lane `lane` as TSectionPass leaves it after the pass.
  [[gnu::always_inline]] void StoreHistory(TButterworthState& s, int lane) const {
    for (std::size_t r = 0; r < History.size(); ++r)
      for (int age = 0; age < kSlots; ++age)
        s.History[r][static_cast<std::size_t>(age)] =
            History[r][static_cast<std::size_t>(SlotOf(T_ - age))][lane];
  }

private:
  static constexpr int kSlots = 5;
  static constexpr int kLag = kButterworthSections - 1;
  static int SlotOf(std::int64_t m) { return static_cast<int>(((m % kSlots) + kSlots) % kSlots); }

  // Step n, n mod 5 = J: section k (from the last, which reads what the one
  // before it is about to replace) takes sample n - k + 1.
  template <int J, bool Edge> [[gnu::always_inline]] void Step(std::int64_t n) {
    const TLanesD two = Broadcast(2.0);
    if (!Edge || n <= T_) {
      const std::int64_t at = (origin_ + (n - 1) * step_) * kButterworthLanes;
      History[1][J] = n <= readable_ ? LoadLanes(from_ + at) : TLanesD{};
    }
    auto section = [&]<int k>() __attribute__((always_inline)) {
      const std::int64_t m = n - k + 1;
      if (Edge && (m < 1 || m > T_)) return;
      // Slots of sample m - age.
      constexpr int s0 = (J - k + 1 + 2 * kSlots) % kSlots;
      constexpr int s1 = (s0 + 4) % kSlots, s2 = (s0 + 3) % kSlots, s3 = (s0 + 2) % kSlots,
                    s4 = (s0 + 1) % kSlots;
      const auto& in = History[k];
      auto& out = History[k + 1];
      out[s0] = Gain[k] * (in[s0] - two * in[s2] + in[s4]) - B1[k] * out[s1] - B2[k] * out[s2] -
                B3[k] * out[s3] - B4[k] * out[s4];
      if constexpr (k == kButterworthSections)
        StoreLanes(to_ + (origin_ + (m - 1) * step_) * kButterworthLanes, out[s0]);
    };
    static_assert(kButterworthSections == 5);
    section.template operator()<5>();
    section.template operator()<4>();
    section.template operator()<3>();
    section.template operator()<2>();
    section.template operator()<1>();
  }

  [[gnu::always_inline]] void StepAt(std::int64_t n) {
    switch (SlotOf(n)) {
    case 0:
      return Step<0, true>(n);
    case 1:
      return Step<1, true>(n);
    case 2:
      return Step<2, true>(n);
    case 3:
      return Step<3, true>(n);
    default:
      return Step<4, true>(n);
    }
  }

  std::array<TLanesD, kButterworthSections + 1> Gain, B1, B2, B3, B4;
  std::array<std::array<TLanesD, kSlots>, kButterworthSections + 2> History{};
  const float* from_ = nullptr;
  float* to_ = nullptr;
  std::int64_t origin_ = 0, step_ = 1, T_ = 0, readable_ = 0;
};

// x, f and o hold sample i of lane k at [i * lanes + k]; the history of lane
// `last` after the backward pass goes to the thread's state, as the last
// trace filtered alone leaves it.
// The AVX copy keeps the plain arithmetic (no fused multiply-add), so both
// copies give the same bytes; other processors build the plain one only.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVEX_LANE_CLONES __attribute__((target_clones("avx", "default")))
#else
#define KORVEX_LANE_CLONES
#endif
KORVEX_LANE_CLONES void FilterLanes(const float* x, float* f, float* o, std::int64_t N, std::int64_t total,
                                    int last) {
  TLanePass pass(ButterworthState);
  pass.Run(x, f, 1, 1, total, N);
  pass.Run(f, o, total, -1, total, total);
  pass.StoreHistory(ButterworthState, last);
}

} // namespace

void ButterworthBandpassTraces(std::int32_t traces, const float* const* input, float* const* forward,
                               float* const* output, std::int32_t N, std::int64_t stored, double dt,
                               double fUpper, double fLower) {
  constexpr int L = kButterworthLanes;
  traces = std::clamp(traces, 0, L);
  if (traces == 0 || N <= 0) return;
  if (!DesignedFor(dt, fUpper, fLower)) Design(dt, fUpper, fLower);
  const std::int64_t total = N + ButterworthRunOutOf(N);
  const std::size_t size = static_cast<std::size_t>(total + 1) * L;
  // Kept per thread from group to group: a profile's traces share one length.
  thread_local std::vector<float> x, f, o;
  x.assign(size, 0.0f);
  f.resize(size);
  o.resize(size);
  for (int k = 0; k < traces; ++k)
    for (std::int64_t i = 1; i <= N; ++i)
      x[static_cast<std::size_t>(i * L + k)] = input[k][i];
  FilterLanes(x.data(), f.data(), o.data(), N, total, traces - 1);
  const std::int64_t last = std::min(stored, total);
  for (int k = 0; k < traces; ++k)
    for (std::int64_t i = 1; i <= last; ++i) {
      forward[k][i] = f[static_cast<std::size_t>(i * L + k)];
      output[k][i] = o[static_cast<std::size_t>(i * L + k)];
    }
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
