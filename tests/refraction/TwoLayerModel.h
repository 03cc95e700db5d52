// First arrivals of a two-layer refraction model as a pick set: V1 over a
// refractor at depth H with V2, shots every 60 m over 240 m, each recorded
// to 120 m on either side (within the line), receivers every 5 m. Times in
// ms, distances in m: t = min(x / V1, x / V2 + ti) with the intercept time
// ti = 2 H sqrt(V2^2 - V1^2) / (V1 V2).
#pragma once
#include "model/PickSets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace twolayer {

inline constexpr double V1 = 0.5; // m/ms (500 m/s)
inline constexpr double V2 = 2.0; // m/ms (2000 m/s)
inline constexpr double H = 10;
inline const double Ti = 2 * H * std::sqrt(V2 * V2 - V1 * V1) / (V1 * V2);

inline double DirectTime(double offset) { return offset / V1; }
inline double HeadTime(double offset) { return offset / V2 + Ti; }
inline bool IsHeadWave(double offset) { return HeadTime(offset) < DirectTime(offset); }

// The set, shots numbered 1..5 from x = 0; codes 0, or with assign the
// layer of each arrival (1 direct, 2 head wave).
inline TotalLineGraphRecord Picks(std::int32_t& count, bool assign) {
  TotalLineGraphRecord set;
  StoreShortString(set.LineGraphHeader.DistanceDimension, 20, "METER");
  StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ms");
  for (int shot = 0; shot < 5; ++shot) {
    const double sx = 60.0 * shot;
    for (double rx = std::max(0.0, sx - 120); rx <= std::min(240.0, sx + 120) + 1e-9; rx += 5) {
      TPickRecord p{};
      p.ShotX = sx;
      p.RecX = rx;
      p.Distance = rx;
      const double x = std::fabs(rx - sx);
      p.Time = std::min(DirectTime(x), HeadTime(x));
      p.ShotNo = shot + 1;
      if (assign && x > 0) p.Code = IsHeadWave(x) ? 2 : 1;
      set.LineGraphValues.push_back(p);
    }
  }
  count = static_cast<std::int32_t>(set.LineGraphValues.size());
  set.LineGraphHeader.NoOfPoints = count;
  return set;
}

} // namespace twolayer
