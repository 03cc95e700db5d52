/*
 * Turns the picked straight lines of the shared adaptation items into layer depths and formats
 * them as table rows. UpdateInterceptTimes converts the velocities and hands them to the VSP or
 * the intercept calculation, which write their results back into X2 and T2. InterceptTableRows
 * only reads these fields, so the update has to run first, with the same mode.
 */
#include "analysis2d/InterceptTimeTable.h"

#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "platform/FloatText.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>

namespace {

double SafeArcSin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

std::string Number(double v) { return platform::FormatGeneral(v, 7); }

void UpdateVsp(std::vector<TAdaptationItemRecord>& items, const std::vector<double>& v) {
  // Each thickness is velocity times the time step from the item before, so items must be in order
  // of time. Velocities 2 and 3 with times 5 and 9 give thicknesses 10 and 12, and depths 10 and
  // 22 without a lateral offset.
  for (std::size_t d = 0; d < items.size(); ++d) {
    TAdaptationItemRecord& item = items[d];
    if (d == 0) {
      item.X2 = static_cast<float>(v[0] * item.T);
      item.T2 = item.X2 + Header.ShotLateralOffset;
    } else {
      item.X2 = static_cast<float>(v[d] * (item.T - items[d - 1].T));
      item.T2 = items[d - 1].T2 + item.X2;
    }
  }
}

void UpdateIntercept(std::vector<TAdaptationItemRecord>& items, const std::vector<double>& v) {
  std::vector<double> depth(items.size() + 1, 0.0); // depth[d] of item d (1-based), depth[0] = 0
  for (std::size_t d = 1; d <= items.size(); ++d) {
    TAdaptationItemRecord& item = items[d - 1];
    const double x = item.X - Header.ShotPosition;
    double tau = v[d - 1] > 0 ? std::fabs(item.T) - std::fabs(x) / v[d - 1] : 0;
    depth[d] = 0;
    if (d == 1) {
      tau = 0;
    } else {
      const double vd = v[d - 1];
      double s = 0;
      // Takes off the delay from layers above the one being solved. A layer at least as fast as
      // the refractor gives no real root and is left out.
      for (std::size_t j = 1; j + 2 <= d; ++j) {
        const double vj = v[j - 1];
        const double root = vd * vd - vj * vj;
        if (root <= 0) continue;
        const double k = vd * vj / std::sqrt(root);
        s += 2 * (depth[j] - depth[j - 1]) / k;
      }
      const double vUpper = v[d - 2];
      const double alpha = vd > 0 ? SafeArcSin(vUpper / vd) : 0;
      // With velocities 3 over 5 the cosine is 0.8, so an intercept time of 8 gives 8 * 0.5 * 3 /
      // 0.8 = 15. A refractor no faster than the layer above has a cosine near zero and yields
      // thickness 0.
      const double h = std::cos(alpha) > 1e-12 ? (tau - s) * 0.5 * vUpper / std::cos(alpha) : 0;
      depth[d - 1] = depth[d - 2] + h;
    }
    item.X2 = static_cast<float>(tau);
  }
  // Written after the loop because the bottom of a layer is known only once the next item is
  // handled; the last one stays 0.
  for (std::size_t d = 1; d <= items.size(); ++d)
    items[d - 1].T2 = static_cast<float>(depth[d]);
}

} // namespace

void UpdateInterceptTimes(bool vsp) {
  auto& items = VelocityFunctions.AdaptationItems;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  std::vector<double> v;
  for (TAdaptationItemRecord& item : items) {
    item.Velocity = std::fabs(item.Velocity);
    v.push_back(static_cast<double>(item.Velocity) * factor);
  }
  if (vsp)
    UpdateVsp(items, v);
  else
    UpdateIntercept(items, v);
}

std::vector<std::vector<std::string>> InterceptTableRows(bool vsp) {
  std::vector<std::vector<std::string>> rows;
  if (vsp)
    rows.push_back({"no.", "depth", "velocity", "thickness", "time"});
  else
    rows.push_back({"no.", "depth", "velocity", "intercepttime", "distance", "time"});
  const auto& items = VelocityFunctions.AdaptationItems;
  for (std::size_t d = 0; d < items.size(); ++d) {
    const TAdaptationItemRecord& item = items[d];
    std::vector<std::string> row{std::to_string(d + 1), Number(item.T2), Number(item.Velocity),
                                 Number(item.X2)};
    // VSP rows leave out the distance, to match their five titles.
    if (!vsp) row.push_back(Number(item.Mode1));
    row.push_back(Number(item.Mode2));
    rows.push_back(row);
  }
  return rows;
}
