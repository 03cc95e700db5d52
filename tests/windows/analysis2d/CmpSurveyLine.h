// A multichannel seismic line as a survey records it: 24 shots 25 m apart
// (the first at 12.5 m), each into 48 channels 25 m apart on an end-on
// spread 75 m ahead of the shot, in shot order; three flat reflectors with
// Gaussian pulses on their hyperbolae. Midpoints lie on a 12.5 m grid from
// 50 m, so CMP n lies at 37.5 + 12.5 n and its offsets step by 50 m.
#pragma once
#include "WindowTestFixture.h"

#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace cmpsurvey {

constexpr int kShots = 24, kChannels = 48, kSamples = 251;
constexpr double kDt = 4;                                        // ms
constexpr double kShotStart = 12.5, kShotStep = 25, kNearOffset = 75, kChannelStep = 25; // m
// t0 in ms and v_rms in m/ms.
constexpr std::array<std::pair<double, double>, 3> kReflectors{{{200, 1.6}, {500, 2.0}, {800, 2.4}}};

inline double ShotX(int t) { return kShotStart + kShotStep * ((t - 1) / kChannels); }
inline double Offset(int t) { return kNearOffset + kChannelStep * ((t - 1) % kChannels); }
inline double CmpPosition(int cmp) { return 37.5 + 12.5 * cmp; }

// The offsets of CMP n, ascending.
inline std::vector<double> CmpOffsets(int cmp) {
  std::vector<double> out;
  for (int t = 1; t <= kShots * kChannels; ++t)
    if (std::fabs(ShotX(t) + Offset(t) / 2 - CmpPosition(cmp)) < 1e-6) out.push_back(Offset(t));
  std::sort(out.begin(), out.end());
  return out;
}

inline window2dtest::TLine Line() {
  window2dtest::TLine l;
  l.FormatCode = 3;
  l.Traces = kShots * kChannels;
  l.Samples = kSamples;
  l.TimeIncrement = static_cast<float>(kDt);
  // The trace numbering of a line as it came in, not its geometry.
  l.TraceIncrement = 1.02f;
  l.Sample = [](int t, int i) {
    const double x = Offset(t), time = (i - 1) * kDt;
    double s = 0;
    for (const auto& [t0, v] : kReflectors) {
      const double d = (time - std::sqrt(t0 * t0 + x * x / (v * v))) / 6;
      s += std::exp(-d * d);
    }
    return static_cast<float>(s);
  };
  l.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = ShotX(t);
    h.ReceiverX = ShotX(t) + Offset(t);
    h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    h.FieldRecordNumber = 1 + (t - 1) / kChannels;
  };
  l.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  };
  return l;
}

} // namespace cmpsurvey
