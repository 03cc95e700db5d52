/*
 * Builds the first layer of a velocity model from the picks whose code is 1 or -1. The walk over
 * the picks splits each used shot into forward and reverse branches, fits a velocity to each
 * branch and places a layer point at its middle receiver. With topography the points are then
 * sorted, gaps in velocity filled, and the layer rebuilt along the receiver elevations with
 * velocities taken from the points just made. Receivers and shots are measured as positions along
 * the line, so the line start in the plot state must be set beforehand.
 */
#include "refraction/TravelTimeFirstLayer.h"

#include "model/HeaderGlobals.h"
#include "modelling/LayerGeometry.h"
#include "processing/RegressionFits.h"
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::size_t kMaxBranchPicks = 65536;
constexpr std::size_t kMaxSideEntries = 65000;

// A line start at (0, 0) with start distance 10 puts the point (3, 4) at 5 + 10 = 15.
double LinePosition(double x, double y) {
  const auto& p = TravelTimeAnalysis.Plot;
  return std::sqrt((x - p.LineStartX) * (x - p.LineStartX) + (y - p.LineStartY) * (y - p.LineStartY)) +
         p.LineStartDistance;
}

// One branch of a shot: position, time and elevation of its picks.
struct TBranch {
  std::vector<float> Position, Time, Elevation;
  std::size_t Size() const { return Position.size(); }
  // Picks beyond the cap are dropped from all three lists together, which keeps their entries
  // matched by index.
  void Add(double position, double time, double elevation) {
    if (Size() >= kMaxBranchPicks) return;
    Position.push_back(static_cast<float>(position));
    Time.push_back(static_cast<float>(time));
    Elevation.push_back(static_cast<float>(elevation));
  }
  void Clear() { Position.clear(), Time.clear(), Elevation.clear(); }
  std::size_t Middle() const { return Size() / 2; } // entry n div 2 + 1, from 0
};

// The line fit over a branch's surface distances with the shot as offset,
// and with smooth the grid search of start velocity and gradient (kept
// from the search before when the branch has fewer than two picks).
struct TFit {
  float Velocity = 0, Start = 0, Gradient = 0;
};

void FitBranch(const TBranch& b, const TFirstLayerOptions& o, float shot, TFit& fit) {
  std::vector<double> pos(b.Position.begin(), b.Position.end()), elev(b.Elevation.begin(), b.Elevation.end());
  const std::vector<double> d = ConvertToSurfaceDistances(pos, elev, o);
  std::vector<float> x{0}, t{0};
  for (std::size_t i = 0; i < b.Size(); ++i) x.push_back(static_cast<float>(d[i])), t.push_back(b.Time[i]);
  const auto n = static_cast<std::int32_t>(b.Size());
  float correlation = 0, intercept = 0;
  RegressionFit(x.data(), t.data(), 1, fit.Velocity, correlation, intercept, n, shot);
  if (!o.SmoothInversion || n < 2) return;
  // A reverse branch runs towards smaller positions: mirrored about the
  // shot it becomes a forward one, so the model times stay positive.
  if (fit.Velocity < 0)
    for (std::int32_t i = 1; i <= n; ++i) x[static_cast<std::size_t>(i)] = 2 * shot - x[static_cast<std::size_t>(i)];
  float gradientTimesTen = 0;
  FitGradientVelocityGridSearch(x.data(), t.data(), 1, gradientTimesTen, fit.Start, std::fabs(fit.Velocity), n,
                                shot);
  fit.Gradient = gradientTimesTen / 10;
}

} // namespace

// Thins out the shots to limit the number of layer points. 300 shots with two velocities each give
// 600 / 250 + 1 = 3, so every third shot is used; with one velocity per shot the step is 2.
std::int32_t FirstLayerShotStep(std::int32_t shots, bool oneVelocityPerShot) {
  return (oneVelocityPerShot ? shots : 2 * shots) / 250 + 1;
}

// Replaces each position by its length along the ground measured from 0, walked outwards
// separately on the positive and the negative side. The result keeps the order and signs of the
// input; without topography it is an unchanged copy.
std::vector<double> ConvertToSurfaceDistances(const std::vector<double>& positions,
                                              const std::vector<double>& elevations, const TFirstLayerOptions& o) {
  std::vector<double> out = positions;
  if (!o.Topography) return out;
  std::vector<std::pair<double, double>> plus, minus;
  bool origin = false;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    double p = positions[i];
    if (std::fabs(p) <= 1e-20) p = 0, origin = true;
    if (p >= 0 && plus.size() < kMaxSideEntries) plus.emplace_back(p, elevations[i]);
    if (p <= 0 && minus.size() < kMaxSideEntries) minus.emplace_back(p, elevations[i]);
  }
  // The minus side is sorted downwards, so both lists lead away from 0, where each walk starts.
  const auto sortSides = [&] {
    std::stable_sort(plus.begin(), plus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(minus.begin(), minus.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  };
  sortSides();
  // Without a receiver at 0 a start point is made up: the mean elevation of the nearest one on
  // each side, or that of the only side present.
  if (!origin) {
    double z0 = 0;
    if (!plus.empty() && !minus.empty())
      z0 = (plus.front().second + minus.front().second) / 2;
    else if (plus.empty() && !minus.empty())
      z0 = minus.front().second;
    else if (!plus.empty())
      z0 = plus.front().second;
    plus.emplace_back(0, z0);
    minus.emplace_back(0, z0);
    sortSides();
  }
  const std::int32_t w = o.MeanTopographyWidth;
  if (o.MeanTopography && w > 0) {
    // Averages in place, so elevations already smoothed enter the later means. The first and last
    // entries never count in a sum: with w = 1 and at least three entries, the first takes the
    // elevation of the second.
    const auto smooth = [w](std::vector<std::pair<double, double>>& side, std::size_t last) {
      const auto n = static_cast<std::int32_t>(side.size());
      for (std::int32_t i = 1; i <= static_cast<std::int32_t>(last); ++i) {
        double sum = 0;
        std::int32_t k = 0;
        for (std::int32_t j = i - w; j <= i + w; ++j)
          if (j > 1 && j < n) sum += side[static_cast<std::size_t>(j - 1)].second, ++k;
        if (k > 0) side[static_cast<std::size_t>(i - 1)].second = sum / k;
      }
    };
    smooth(plus, plus.size());
    if (!minus.empty()) smooth(minus, minus.size() - 1);
  }
  for (double& x : out) {
    const auto& side = x >= 0 ? plus : minus;
    const double a = std::fabs(x);
    double length = 0, previous = 0, result = 0;
    for (std::size_t k = 0; k < side.size(); ++k) {
      if (k > 0) {
        const double dp = side[k].first - side[k - 1].first, dz = side[k].second - side[k - 1].second;
        length = previous + std::sqrt(dp * dp + dz * dz);
      }
      const double pk = std::fabs(side[k].first);
      if (pk >= a) {
        // Linear between the neighbours: with points at 0 and 3 and an elevation difference of 4
        // the piece is 5 long, so a = 1.5 gives 5 - 5 * 1.5 / 3 = 2.5. Coinciding points take the
        // length as it is, which avoids dividing by zero.
        const double pj = k > 0 ? std::fabs(side[k - 1].first) : pk;
        if (k == 0 || a == length || pk == pj)
          result = length;
        else
          result = length + (previous - length) * (pk - a) / (pk - pj);
        break;
      }
      if (k + 1 == side.size()) result = length + (a - pk);
      previous = length;
    }
    x = x < 0 ? -result : result;
  }
  return out;
}

// Zero means no velocity. Velocities 0, 0, 500, 0 become 500 throughout: the first point looks
// ahead, each later one copies its left neighbour. The points must be sorted by x for that
// neighbour to be the nearest on the left; if all are zero they stay so.
void FillMissingLayerVelocities(TModelRecord& model) {
  TModelLayerRecord& l = model.Layers[1];
  for (int i = 1; i <= l.Count; ++i) {
    if (Pt(l, i).Par[0] != 0) continue;
    if (i > 1) {
      Pt(l, i).Par[0] = Pt(l, i - 1).Par[0];
      continue;
    }
    for (int j = 2; j <= l.Count; ++j)
      if (Pt(l, j).Par[0] != 0) {
        Pt(l, 1).Par[0] = Pt(l, j).Par[0];
        break;
      }
  }
}

void BuildSurfaceLayerFromPicks(TModelRecord& model, const TFirstLayerOptions& o) {
  const TotalLineGraphRecord& set = WorkingSet();
  const std::int32_t count = UsablePickCount(set, WorkingCount());
  std::vector<std::pair<float, float>> points;
  for (std::int32_t i = 1; i <= count && points.size() < kMaxSideEntries; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const auto x = static_cast<float>(LinePosition(p.RecX, p.RecY));
    // One point per position: the first pick found there supplies the elevation.
    if (std::any_of(points.begin(), points.end(), [x](const auto& q) { return q.first == x; })) continue;
    const double z = o.Altitude ? o.AltitudeReference - p.RecZ : p.RecZ;
    points.emplace_back(x, static_cast<float>(z));
  }
  // 600 points give k = 3 and 200 kept ones plus the last, so at most 250 remain.
  const std::size_t k = points.size() / 250 + 1;
  if (k > 1) {
    std::vector<std::pair<float, float>> kept;
    for (std::size_t i = 0; i < points.size() && kept.size() < 249; i += k) kept.push_back(points[i]);
    kept.push_back(points.back());
    points = std::move(kept);
  }
  // The new points go to a copy, because the loop still reads velocities from the old layer in
  // model.
  auto scratch = std::make_unique<TModelRecord>(model);
  TModelLayerRecord& layer = scratch->Layers[1];
  Modelling.ActualLayer = 1;
  float zmax = model.ZMax;
  int n = 0;
  for (const auto& [x, z] : points) {
    if (n >= kLayerPoints) break;
    TModelPointRecord point{};
    point.X = x;
    point.Z = z;
    if (z > zmax) zmax = z * 1.1f;
    const int left = FindLayerPointLeftOfX(model, x, 1), right = FindLayerPointRightOfX(model, x, 1);
    const TModelLayerRecord& v = model.Layers[1];
    const auto take = [&point](const TModelPointRecord& from, double weight, bool add) {
      for (int j = 0; j < 3; ++j) {
        point.Par[j] = static_cast<float>((add ? point.Par[j] : 0) + weight * from.Par[j]);
        point.Grad[j] = static_cast<float>((add ? point.Grad[j] : 0) + weight * from.Grad[j]);
      }
    };
    if (left != 0 && right != 0) {
      // The nearer neighbour weighs more: with points at 10 and 20, x = 12 takes 0.8 of the left
      // and 0.2 of the right. At d = 0 both coincide and the left one is used alone.
      const double dl = x - Pt(v, left).X, dr = Pt(v, right).X - x, d = dl + dr;
      if (d > 0) {
        take(Pt(v, left), (d - dl) / d, false);
        take(Pt(v, right), (d - dr) / d, true);
      } else {
        take(Pt(v, left), 1, false);
      }
    } else if (left != 0) {
      take(Pt(v, left), 1, false);
    } else if (right != 0) {
      take(Pt(v, right), 1, false);
    }
    Pt(layer, ++n) = point;
    layer.Count = static_cast<std::int16_t>(n);
  }
  scratch->ZMax = zmax;
  model = *scratch;
}

// Expects the picks of one shot to lie together in the working set, since a change of ShotNo
// closes a shot. shotStep must be at least 1; q scales each velocity and gradient taken from a
// fit.
void BuildFirstLayerModel(TModelRecord& model, const TFirstLayerOptions& o, float q, std::int32_t shotStep) {
  const TotalLineGraphRecord& set = WorkingSet();
  const std::int32_t count = UsablePickCount(set, WorkingCount());
  const auto& plot = TravelTimeAnalysis.Plot;
  const bool electromagnetic = Header.TimeDimension == "ns";
  model.XMin = plot.SavedLineStartX;
  model.XMax = plot.SavedReceiverXMax;
  model.WaveCode = electromagnetic ? 0 : 10;
  model.Topography = o.Topography ? 1 : 0;
  model.Altitude = o.Topography && o.Altitude ? 1 : 0;
  model.AltitudeReference = o.AltitudeReference;
  float zmin = 0, zmax = o.Topography ? 0.0f : 10.0f;
  TModelLayerRecord& layer = model.Layers[1];
  int m = 0;
  const auto elevation = [&o](float z) { return o.Topography && o.Altitude ? o.AltitudeReference - z : z; };
  const auto finish = [&](TModelPointRecord& p) {
    if (o.Topography) zmin = std::min(zmin, p.Z), zmax = std::max(zmax, p.Z);
    // For times in ns, values up to 0.3 are passed through VelocityToPermittivity and larger ones
    // kept.
    if (model.WaveCode < 5) {
      float v = std::fabs(p.Par[0]);
      if (v <= 0.3f) VelocityToPermittivity(v);
      p.Par[0] = v;
    }
  };
  TBranch forward, reverse;
  TFit fitF, fitR;
  std::int32_t lastCollected = 0, prevShot = -1, c = 0;
  // A pick at side 0 belongs to both branches.
  const auto collect = [&](const TPickRecord& p) {
    const double position = LinePosition(p.RecX, p.RecY), side = PickSide(p);
    if (side >= 0) forward.Add(position, p.Time, p.RecZ);
    if (side <= 0) reverse.Add(position, p.Time, p.RecZ);
  };
  const auto process = [&](const TPickRecord& shotPick, std::int32_t last) {
    const auto shot = static_cast<float>(LinePosition(shotPick.ShotX, shotPick.ShotY));
    bool forwardWritten = false;
    // With topography, a single pick is enough when the last one collected is the first or last of
    // the set. The velocity may then be 0, since FillMissingLayerVelocities runs later.
    if (forward.Size() > 1 || (o.Topography && (last == 1 || last == count))) {
      FitBranch(forward, o, shot, fitF);
      // An empty list has no middle receiver to place a point at.
      if (m < 249 && forward.Size() > 0 && (fitF.Velocity != 0 || o.Topography)) {
        TModelPointRecord& p = Pt(layer, ++m);
        p = TModelPointRecord{};
        p.X = forward.Position[forward.Middle()];
        if (o.Topography) p.Z = elevation(forward.Elevation[forward.Middle()]);
        p.Par[0] = std::fabs(o.SmoothInversion ? fitF.Start : fitF.Velocity) * q;
        if (o.SmoothInversion) p.Grad[0] = std::fabs(fitF.Gradient) * q;
        finish(p);
        forwardWritten = true;
        if (m == 1 && p.X > model.XMin) Pt(layer, ++m) = p;
      }
    }
    if (reverse.Size() > 1) {
      FitBranch(reverse, o, shot, fitR);
      if (m < 248 && fitR.Velocity != 0) {
        const bool merge = o.OneVelocityPerShot && forwardWritten;
        if (!merge) Pt(layer, ++m) = TModelPointRecord{};
        TModelPointRecord& p = Pt(layer, m);
        const float middle = reverse.Position[reverse.Middle()];
        const float vr = o.SmoothInversion ? fitR.Start : fitR.Velocity;
        if (merge) {
          const float vf = o.SmoothInversion ? fitF.Start : fitF.Velocity;
          p.X = (p.X + middle) / 2;
          // Computed from the fits, not from the point, because finish may already have changed
          // Par[0]. Fits of 1000 and -1200 give 1100 with q = 1.
          p.Par[0] = (std::fabs(vf) * q + std::fabs(vr) * q) / 2;
          if (o.SmoothInversion) p.Grad[0] = (std::fabs(fitF.Gradient) * q + std::fabs(fitR.Gradient) * q) / 2;
        } else {
          p.X = middle;
          p.Par[0] = std::fabs(vr) * q;
          if (o.SmoothInversion) p.Grad[0] = std::fabs(fitR.Gradient) * q;
        }
        p.Y = 0;
        p.Z = o.Topography ? elevation(reverse.Elevation[reverse.Middle()]) : 0;
        finish(p);
      }
    }
    layer.Count = static_cast<std::int16_t>(m);
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const bool direct = std::abs(p.Code) == 1;
    if (direct && (p.ShotNo == prevShot || i == 1) && c % shotStep == 0) {
      collect(p);
      lastCollected = i;
    }
    // The shot that has just ended is processed, with the pick before this one supplying the shot
    // position. Then c moves on before the current pick is tested, so this pick opens the next
    // shot; a shotStep of 3 uses shots 0, 3, 6.
    if ((p.ShotNo != prevShot && i != 1) || i == count) {
      if (c % shotStep == 0) process(PickAt(set, i > 1 ? i - 1 : i), lastCollected);
      ++c;
      forward.Clear();
      reverse.Clear();
      if (direct && c % shotStep == 0) collect(p);
    }
    prevShot = p.ShotNo;
  }
  if (!o.Topography && m > 0) {
    Pt(layer, m + 1) = Pt(layer, m);
    layer.Count = static_cast<std::int16_t>(m + 1);
  }
  model.ZMin = zmin;
  model.ZMax = o.Topography ? zmax + 10.0f : 10.0f;
  if (o.Topography) {
    // The order matters: filling relies on sorted neighbours, and the surface layer interpolates
    // from the filled velocities and starts from the ZMax set above.
    SortLayerPointsByX(model, 1, 1);
    FillMissingLayerVelocities(model);
    BuildSurfaceLayerFromPicks(model, o);
  }
}
