/*
 * Reshapes the boundaries of a model in place: points are added, moved, averaged or dropped
 * directly in the layer records, whose first Count slots are in use. The topography, flat top and
 * extrapolation routines rely on ascending x and sort before they start, while point setting,
 * topography insertion and randomising append new points at the end and leave the order to a later
 * sort. State shared beyond the model passed in is Modelling, with the actual layer and the
 * template for new points, and ModellingHooks, whose callbacks may be unset and are tested before
 * a call.
 */
#include "modelling/LayerGeometry.h"

#include "base/NumericRoutines.h"
#include "modelling/PolynomialFit.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const std::string kMaxPoints = "max.number of 250 layerpoints reached";

void Refresh(bool resetMarks) {
  if (ModellingHooks.RefreshTable) ModellingHooks.RefreshTable(resetMarks);
}

// Points at exactly (0, 0) get special treatment: the descending sort does not let a larger x push
// them back in layers other than 1, and extrapolation does not take them as targets.
bool AtOrigin(const TModelPointRecord& p) { return p.X == 0 && p.Z == 0; }

// Needs Count below kLayerPoints, as the last point moves up one slot. The shift runs from the end
// so that no point is overwritten before it is copied. Slot 1 still holds the former first point
// afterwards, so the new point inherits its parameters and only x and z are replaced.
void InsertFirst(TModelLayerRecord& layer, float x, float z) {
  for (int i = layer.Count; i >= 1; --i) Pt(layer, i + 1) = Pt(layer, i);
  ++layer.Count;
  Pt(layer, 1).X = x;
  Pt(layer, 1).Z = z;
}

double Distance(double x1, double z1, double x2, double z2) { return std::hypot(x1 - x2, z1 - z2); }

} // namespace

// Expects i in 1..Count. A caller that loops over the points must look at slot i again after the
// call, since the next point has moved into it.
void RemoveLayerPoint(TModelLayerRecord& layer, int i) {
  for (int k = i; k < layer.Count; ++k) Pt(layer, k) = Pt(layer, k + 1);
  if (layer.Count >= 1) ClearModelPoint(Pt(layer, layer.Count));
  --layer.Count;
}

// Direction 1 sorts ascending, any other value descending. The exchange pass is not stable: points
// with x 5a, 5b, 3 come out as 3, 5b, 5a. Which of two points with equal x stands first, and so
// survives SortAndDeduplicateLayerPoints, can therefore change when a layer was out of order.
void SortLayerPointsByX(TModelRecord& m, int firstLayer, int direction) {
  for (int l = std::max(firstLayer, 1); l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    const int n = layer.Count;
    if (n < 2) continue;
    // A layer already in order gets no exchange from the pass below.
    bool ordered = true;
    for (int i = 2; i <= n && ordered; ++i)
      ordered = direction == 1 ? Pt(layer, i).X >= Pt(layer, i - 1).X : Pt(layer, i).X <= Pt(layer, i - 1).X;
    if (ordered) continue;
    for (int d = 1; d < n; ++d)
      for (int g = d + 1; g <= n; ++g) {
        const bool swap = direction == 1 ? Pt(layer, g).X < Pt(layer, d).X
                                         : Pt(layer, g).X > Pt(layer, d).X && (l == 1 || !AtOrigin(Pt(layer, d)));
        if (swap) std::swap(Pt(layer, g), Pt(layer, d));
      }
  }
}

// The sort brings equal x next to each other, so comparing neighbours is enough. The first point
// of each equal run stays, and the index stands still after a removal because the next candidate
// has moved into the same slot. Only exactly equal x count as repeated.
void SortAndDeduplicateLayerPoints(TModelRecord& m) {
  SortLayerPointsByX(m, 1, 1);
  for (int l = 1; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    for (int i = 2; i <= layer.Count;)
      if (Pt(layer, i).X == Pt(layer, i - 1).X)
        RemoveLayerPoint(layer, i);
      else
        ++i;
  }
}

// Gives each lower layer a point at every topography x strictly inside its own range, so that a
// later depth shift can follow the bends of the surface. Layers must be sorted ascending on entry,
// since slots 1 and original are taken as the ends. The new points go behind the old ones and need
// a sort afterwards.
void InsertTopographyPoints(TModelRecord& m) {
  const TModelLayerRecord& top = m.Layers[1];
  for (int l = 2; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    if (layer.Count < 1) continue;
    // Fixed before anything is appended: the segment search must run over the old, ordered points
    // only, as the appended ones are out of order.
    const int original = layer.Count;
    for (int t = 1; t <= top.Count; ++t) {
      const float xt = Pt(top, t).X;
      if (!(xt > Pt(layer, 1).X && xt < Pt(layer, original).X) || layer.Count >= kLayerPoints) continue;
      for (int k = 1; k < original; ++k) {
        const TModelPointRecord& a = Pt(layer, k);
        const TModelPointRecord& b = Pt(layer, k + 1);
        if (!(a.X < xt && xt < b.X)) continue;
        // Linear between the neighbours: from (0, 10) to (10, 20) a topography x of 4 gives z = 10
        // + 4 / 10 * 10 = 14, with the parameters of the first point, as 4 <= 6.
        const float z = a.Z + (xt - a.X) / (b.X - a.X) * (b.Z - a.Z);
        // The parameters of the nearer of the two points the new one lies
        // between, as the medium there is theirs.
        TModelPointRecord p = (xt - a.X <= b.X - xt) ? a : b;
        p.X = xt;
        p.Z = z;
        Pt(layer, ++layer.Count) = p;
        break;
      }
    }
  }
}

// Shifts layers 2 and up by the surface depth at each point, after adding points where the surface
// bends. The second sort puts those added points in their places, which matters below because the
// last slot is treated as the right end of the layer. Layer 1 supplies the depths and is not
// shifted itself.
void ApplyTopography(TModelRecord& m, int sign) {
  if (!m.Topography) return;
  SortLayerPointsByX(m, 1, 1);
  InsertTopographyPoints(m);
  SortLayerPointsByX(m, 1, 1);
  const TModelLayerRecord& top = m.Layers[1];
  if (top.Count < 2) return;
  for (int l = 2; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    for (int i = 1; i <= layer.Count; ++i) {
      TModelPointRecord& p = Pt(layer, i);
      bool found = false;
      float depth = 0;
      for (int k = 1; k < top.Count && !found; ++k) {
        const TModelPointRecord& a = Pt(top, k);
        const TModelPointRecord& b = Pt(top, k + 1);
        if (a.X <= p.X && p.X < b.X) {
          found = true;
          depth = a.X == b.X ? a.Z : a.Z + (p.X - a.X) / (b.X - a.X) * (b.Z - a.Z);
        }
      }
      // The intervals above are half open, so a point exactly at the last topography x matches
      // none of them. The last point of a layer is therefore evaluated on the line of the last
      // surface segment, also beyond its end; other points outside the surface keep their z.
      if (!found && i == layer.Count) {
        const TModelPointRecord& a = Pt(top, top.Count - 1);
        const TModelPointRecord& b = Pt(top, top.Count);
        found = true;
        depth = a.X == b.X ? b.Z : a.Z + (p.X - a.X) / (b.X - a.X) * (b.Z - a.Z);
      }
      if (!found) continue;
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires. Clamping loses depth: with ZMax 100 and a surface depth of 10, z 95 is added to
      // 100 and removing the topography then gives 90.
      p.Z = std::clamp(p.Z + static_cast<float>(sign) * depth, m.ZMin, std::max(m.ZMin, m.ZMax));
    }
  }
}

// Zero on the segment and growing away from it, also past its ends, which a plain perpendicular
// distance to the line would miss. For P (0, 3) and the segment (-4, 0) to (4, 0) it is 5 + 5 - 8
// = 2. The absolute value catches a tiny negative result from rounding.
double PointSegmentDetour(TXZ p, TXZ a, TXZ b) {
  const double ab = Distance(a.X, a.Z, b.X, b.Z);
  if (ab == 0) return 1e20;
  return std::fabs(Distance(p.X, p.Z, a.X, a.Z) + Distance(p.X, p.Z, b.X, b.Z) - ab);
}

// The model is only read; the result goes to the global Modelling.ActualLayer. Scaling applies
// only if both scales are positive, otherwise raw coordinates are compared. A layer of one point
// has no segment and cannot win, and on a tie the lower layer number stays.
void SelectLayerNearestToPoint(const TModelRecord& m, double x, double z, double xScale, int startLayer,
                               bool useScales, double zScale) {
  const bool scaled = useScales && xScale > 0 && zScale > 0;
  const double sx = scaled ? xScale : 1, sz = scaled ? zScale : 1;
  double best = 0;
  int bestLayer = 0;
  for (int l = std::max(1, startLayer); l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = m.Layers[l];
    if (layer.Count < 1 || layer.Count > kLayerPoints) continue;
    for (int i = 1; i < layer.Count; ++i) {
      const double d = PointSegmentDetour({x / sx, z / sz}, {Pt(layer, i).X / sx, Pt(layer, i).Z / sz},
                                          {Pt(layer, i + 1).X / sx, Pt(layer, i + 1).Z / sz});
      if (bestLayer == 0 || d < best) best = d, bestLayer = l;
    }
  }
  if (bestLayer > 0) Modelling.ActualLayer = bestLayer;
}

// Returns 0 for a layer number out of range or a layer without points, so callers must test before
// using the result as a slot. Ties go to the lower index, and the distance is in unscaled model
// units.
int FindNearestLayerPoint(const TModelRecord& m, int layer, double x, double z) {
  if (layer < 1 || layer > kModelLayers) return 0;
  const TModelLayerRecord& l = m.Layers[layer];
  int best = 0;
  double bestDistance = 0;
  for (int i = 1; i <= l.Count; ++i) {
    const double d = Distance(Pt(l, i).X, Pt(l, i).Z, x, z);
    if (best == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Scans all points, so the layer need not be sorted. A point exactly at x counts as left; 0 means
// none. The layer number is not checked here.
int FindLayerPointLeftOfX(const TModelRecord& m, double x, int layer) {
  const TModelLayerRecord& l = m.Layers[layer];
  int best = 0;
  for (int i = 1; i <= l.Count; ++i)
    if (Pt(l, i).X <= x && (best == 0 || x - Pt(l, i).X < x - Pt(l, best).X)) best = i;
  return best;
}

// The strict comparison complements FindLayerPointLeftOfX: a point at exactly x is reported there
// and not here.
int FindLayerPointRightOfX(const TModelRecord& m, double x, int layer) {
  const TModelLayerRecord& l = m.Layers[layer];
  int best = 0;
  for (int i = 1; i <= l.Count; ++i)
    if (Pt(l, i).X > x && (best == 0 || Pt(l, i).X - x < Pt(l, best).X - x)) best = i;
  return best;
}

// Works on unsorted layers by finding the closest point on either side. Both sides accept a point
// exactly at x, in which case left equals right and its depth is taken directly. Outside the layer
// the end depth is held: with (0, 10) and (10, 30), x = 5 gives 20, x = -3 gives 10 and x = 12
// gives 30.
void LayerDepthAtX(const TModelRecord& m, double x, float& z, int layer) {
  const TModelLayerRecord& l = m.Layers[layer];
  int left = 0, right = 0;
  for (int i = 1; i <= l.Count; ++i) {
    const double xi = Pt(l, i).X;
    if (xi <= x && (left == 0 || x - xi <= x - Pt(l, left).X)) left = i;
    if (xi >= x && (right == 0 || xi - x <= Pt(l, right).X - x)) right = i;
  }
  if (left > 0 && (right == 0 || left == right)) {
    z = Pt(l, left).Z;
  } else if (right > 0 && left == 0) {
    z = Pt(l, right).Z;
  } else if (left > 0 && right > 0) {
    const TModelPointRecord& a = Pt(l, left);
    const TModelPointRecord& b = Pt(l, right);
    if (a.X != b.X) z = static_cast<float>(a.Z + (x - a.X) / std::fabs(a.X - b.X) * (b.Z - a.Z));
  }
}

void EditLayerPoint(TModelRecord& m, TLayerEditMode mode, float x, float z, bool takeTable, bool redraw,
                    bool refreshTable) {
  const int a = Modelling.ActualLayer;
  if (a < 1 || a > kModelLayers) return;
  // The hook runs before the layer's points are read, so that anything it changes there is in
  // place for the count check and the nearest-point search.
  if (takeTable && ModellingHooks.TakeTableBack) ModellingHooks.TakeTableBack();
  TModelLayerRecord& layer = m.Layers[a];
  if (mode == TLayerEditMode::SetPoint) {
    if (layer.Count < kLayerPoints) {
      TModelPointRecord p = Modelling.ParameterTemplate;
      p.X = x;
      p.Z = z;
      // Appended without sorting, so the slot order is the order of entry until a sort runs.
      Pt(layer, ++layer.Count) = p;
    } else {
      platform::ShowError(kMaxPoints);
    }
  } else if (layer.Count > 0) {
    const int i = FindNearestLayerPoint(m, a, x, z);
    if (mode == TLayerEditMode::ChangePoint) {
      Pt(layer, i).X = x;
      Pt(layer, i).Z = z;
    } else {
      RemoveLayerPoint(layer, i);
    }
  }
  if (refreshTable) Refresh(false);
  if (redraw && ModellingHooks.RedrawModel) ModellingHooks.RedrawModel(false);
}

// Replaces each run of n points by its mean; 7 points with n = 3 leave three, the last being point
// 7 alone. Writing in place works because group g goes to slot g, which is not beyond the first
// point of that group, already summed by then.
void AverageLayerPoints(TModelRecord& m, int layer, int n) {
  if (layer < 1 || layer > kModelLayers || n < 1) return;
  TModelLayerRecord& l = m.Layers[layer];
  const int count = l.Count;
  const int groups = count / n + (count % n ? 1 : 0);
  for (int g = 1; g <= groups; ++g) {
    double sums[9] = {};
    int used = 0;
    for (int i = (g - 1) * n + 1; i <= std::min(g * n, count); ++i, ++used)
      for (int k = 0; k < 9; ++k) sums[k] += PointValue(Pt(l, i), k);
    TModelPointRecord& p = Pt(l, g);
    for (int k = 0; k < 9; ++k) SetPointValue(p, k, static_cast<float>(sums[k] / used));
  }
  for (int i = groups + 1; i <= count; ++i) ClearModelPoint(Pt(l, i));
  l.Count = static_cast<std::int16_t>(groups);
}

void RunningMeanLayerDepth(TModelRecord& m, int layer, int width) {
  if (layer < 1 || layer > kModelLayers) return;
  TModelLayerRecord& l = m.Layers[layer];
  // Integer halving makes the window odd: widths 2 and 3 both take one neighbour on each side. At
  // the ends the window shrinks to the points that exist.
  const int h = width / 2;
  for (int i = 1; i <= l.Count; ++i) {
    double sum = 0;
    int n = 0;
    for (int k = std::max(1, i - h); k <= std::min<int>(l.Count, i + h); ++k, ++n) sum += Pt(l, k).Z;
    // Written back at once, so later windows include depths already smoothed: z 0, 3, 6 with width
    // 3 gives 1.5 first and then (1.5 + 3 + 6) / 3 = 3.5.
    Pt(l, i).Z = static_cast<float>(sum / n);
  }
}

void RandomizeLayer(TModelRecord& m, int layer, float step, float amount, std::uint32_t seed) {
  if (layer < 1 || layer > kModelLayers) return;
  TModelLayerRecord& l = m.Layers[layer];
  if (l.Count <= 1 || !(step > 0)) return;
  if (seed)
    SetRandomSeed(seed);
  else
    RandomizeFromClock();
  float spare = 0;
  std::int32_t haveSpare = 0;
  // The loop covers the original segments only; points appended during the run must not be
  // subdivided again.
  const int original = l.Count;
  for (int k = 1; k < original; ++k) {
    const TModelPointRecord a = Pt(l, k), b = Pt(l, k + 1);
    // Number of points inside the segment, without its ends: from x 0 to 10 with step 2 it is 5 -
    // 1 = 4, placed at 2, 4, 6 and 8.
    const std::int64_t q = platform::Round((b.X - a.X) / step) - 1;
    if (q < 1) return;
    for (std::int64_t j = 1; j <= q; ++j) {
      if (l.Count >= kLayerPoints) {
        platform::ShowError(kMaxPoints);
        // Points added before the limit was reached stay in the layer.
        return;
      }
      TModelPointRecord p = a;
      const float fj = static_cast<float>(j), fq = static_cast<float>(q);
      p.X = a.X + fj * step;
      p.Z = a.Z + fj * (b.Z - a.Z) / fq + amount * GaussianRandom(spare, haveSpare);
      for (int v = 3; v <= 8; ++v)
        SetPointValue(p, v, PointValue(a, v) + fj * (PointValue(b, v) - PointValue(a, v)) / fq);
      Pt(l, ++l.Count) = p;
    }
  }
}

// Replaces the layer by intervals + 1 points, evenly spaced in x on the fitted curve. Every check
// that can fail comes before the first write, which is what leaves the layer unchanged on false.
// The range runs from the first to the last slot, so the layer should be in x order.
bool PolynomialLayerFit(TModelRecord& m, int layer, int intervals, int order) {
  if (layer < 1 || layer > kModelLayers) return false;
  TModelLayerRecord& l = m.Layers[layer];
  if (l.Count <= 1 || intervals <= 0 || order <= 0) return false;
  if (intervals > kLayerPoints - 1) {
    platform::ShowError(kMaxPoints);
    return false;
  }
  std::vector<double> x, z;
  for (int i = 1; i <= l.Count; ++i) x.push_back(Pt(l, i).X), z.push_back(Pt(l, i).Z);
  TPolynomial poly;
  if (!FitPolynomial(x, z, order, poly)) {
    platform::ShowError("polynomial could not constructed - maybe the order is too high");
    return false;
  }
  // The copy is needed because slots are overwritten from the front while the nearest-point search
  // still has to see the old points.
  const TModelLayerRecord before = l;
  const double x1 = Pt(before, 1).X, xc = Pt(before, before.Count).X;
  // Slot 1 keeps its x and parameters and gets only the fitted depth.
  Pt(l, 1).Z = static_cast<float>(poly(x1));
  for (int i = 2; i <= intervals + 1; ++i) {
    const double xi = x1 + (i - 1) * (xc - x1) / intervals;
    const float zi = static_cast<float>(poly(xi));
    // The parameters of the nearest point of the layer as it was.
    int nearest = 1;
    double best = -1;
    for (int k = 1; k <= before.Count; ++k) {
      const double d = Distance(Pt(before, k).X, Pt(before, k).Z, xi, zi);
      if (best < 0 || d < best) best = d, nearest = k;
    }
    TModelPointRecord p = Pt(before, nearest);
    p.X = static_cast<float>(xi);
    p.Z = zi;
    Pt(l, i) = p;
  }
  for (int i = intervals + 2; i <= kLayerPoints; ++i) ClearModelPoint(Pt(l, i));
  l.Count = static_cast<std::int16_t>(intervals + 1);
  return true;
}

namespace {

// Extends the first point of every layer of 1..249 points towards the
// nearest point of another layer or edge (side 1 left, -1 right).
void ExtendFirstPoints(TModelRecord& m, bool horizontal, bool linear, const TExtrapolationScales& s, int side) {
  // The scales are divisors below, so a zero in one of them ends the pass.
  if (s.XPerPixel == 0 || s.ZPerPixel == 0 || s.ModelXPerPixel == 0 || s.ModelZPerPixel == 0) return;
  for (int l = 1; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    // One slot must be free for InsertFirst.
    if (layer.Count < 1 || layer.Count > kLayerPoints - 1) continue;
    const TModelPointRecord p = Pt(layer, 1);
    double best = -1;
    float tx = p.X, tz = p.Z;
    for (int o = 1; o <= kModelLayers; ++o) {
      if (o == l) continue;
      const TModelLayerRecord& other = m.Layers[o];
      for (int i = 1; i <= other.Count; ++i) {
        const TModelPointRecord& q = Pt(other, i);
        if (AtOrigin(q)) continue;
        const double d = std::hypot((q.X - p.X) / s.XPerPixel, (q.Z - p.Z) / s.ZPerPixel);
        if (best < 0 || d < best) best = d, tx = q.X, tz = q.Z;
      }
    }
    // The edges compete with the points already found, each reached straight across or straight up
    // or down from p.
    const struct {
      float x, z;
      double d;
    } edges[4] = {{s.XMin, p.Z, std::fabs(p.X - s.XMin) / s.ModelXPerPixel},
                  {s.XMax, p.Z, std::fabs(p.X - s.XMax) / s.ModelXPerPixel},
                  {p.X, s.ZMin, std::fabs(p.Z - s.ZMin) / s.ModelZPerPixel},
                  {p.X, s.ZMax, std::fabs(p.Z - s.ZMax) / s.ModelZPerPixel}};
    for (const auto& e : edges)
      if (best < 0 || e.d < best) best = e.d, tx = e.x, tz = e.z;
    const bool differs = tx != p.X || tz != p.Z;
    if (!horizontal && !linear) {
      // A first point that already lies on an edge or on a point of another layer has distance 0
      // and needs no extension.
      if (differs) InsertFirst(layer, tx, tz);
      continue;
    }
    const float ex = side == 1 ? s.XMin : s.XMax;
    float ez = p.Z;
    if (linear && layer.Count >= 2) {
      const TModelPointRecord& q = Pt(layer, 2);
      // Continues the line through the first two points: (10, 20) and (20, 30) reach edge x 0 at
      // 20 + (0 - 10) * 10 / 10 = 10. With a single point or equal x the depth stays level.
      if (q.X != p.X) ez = p.Z + (ex - p.X) * (q.Z - p.Z) / (q.X - p.X);
    }
    // Layer 1 is extended even where it already touches its target; a repeated x this causes is
    // removed by the final step of ExtrapolateLayers.
    if (differs || l == 1) InsertFirst(layer, ex, ez);
  }
}

} // namespace

void ExtrapolateLayers(TModelRecord& m, bool extrapolate, bool horizontal, bool linear,
                       const TExtrapolationScales& s) {
  // Without extrapolation the two passes only sort, and the ascending sort
  // of the third step gives the same layers.
  if (extrapolate) {
    SortLayerPointsByX(m, 1, 1);
    ExtendFirstPoints(m, horizontal, linear, s, 1);
    // Descending order puts the rightmost point in slot 1, so the same routine, which only extends
    // first points, serves the right side.
    SortLayerPointsByX(m, 1, -1);
    ExtendFirstPoints(m, horizontal, linear, s, -1);
  }
  SortAndDeduplicateLayerPoints(m);
}

void SetFlatTopLayer(TModelRecord& m, float x1, float x2, float z, bool refreshTable) {
  if (m.Topography) return;
  SortLayerPointsByX(m, 1, 1);
  TModelLayerRecord& top = m.Layers[1];
  if (top.Count < 1) {
    Pt(top, 1) = Modelling.ParameterTemplate;
    Pt(top, 2) = Modelling.ParameterTemplate;
    top.Count = 2;
  }
  for (int i = 1; i <= top.Count; ++i) Pt(top, i).Z = z;
  Pt(top, 1).X = x1;
  Pt(top, top.Count).X = x2;
  if (refreshTable) Refresh(false);
}

bool RemovePointsOutsideModel(TModelRecord& m, float xmin, float xmax, float zmax, float zmin) {
  bool removed = false;
  for (int l = 1; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    for (int i = 1; i <= layer.Count;) {
      TModelPointRecord& p = Pt(layer, i);
      if (p.X < xmin && xmin - p.X < 0.001f) p.X = xmin;
      if (p.X > xmax && p.X - xmax < 0.001f) p.X = xmax;
      if (p.Z < zmin && zmin - p.Z < 0.001f) p.Z = zmin;
      if (p.Z > zmax && p.Z - zmax < 0.001f) p.Z = zmax;
      if (p.X < xmin || p.X > xmax || p.Z < zmin || p.Z > zmax) {
        RemoveLayerPoint(layer, i);
        removed = true;
      } else {
        ++i;
      }
    }
  }
  // Close up the empty layers between filled ones.
  int to = 1;
  for (int from = 1; from <= kModelLayers; ++from) {
    if (m.Layers[from].Count < 1) continue;
    // The target number is lower than the source number, so no layer is overwritten before it has
    // been moved.
    if (from != to) m.Layers[to] = m.Layers[from];
    ++to;
  }
  for (int l = to; l <= kModelLayers; ++l)
    ClearModelLayer(m.Layers[l]);
  if (removed) Refresh(false);
  return removed;
}

// Orders layers by their mean depth, smallest first. Layer 1 takes part only with the topography
// flag set, and empty layers keep their places: means of 30, none and 10 in layers 2 to 4 become
// 10, none and 30.
void SortLayersByDepth(TModelRecord& m) {
  double keys[kModelLayers + 1] = {};
  for (int l = 1; l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = m.Layers[l];
    double sum = 0;
    for (int i = 1; i <= layer.Count; ++i) sum += Pt(layer, i).Z;
    keys[l] = layer.Count > 0 ? sum / layer.Count : 0;
  }
  const int first = m.Topography ? 1 : 2;
  // The exchange pass over whole layers: the heap holds the one layer in
  // transit, as a layer is 10 kB.
  auto spare = std::make_unique<TModelLayerRecord>();
  for (int d = first; d < kModelLayers; ++d)
    for (int g = d + 1; g <= kModelLayers; ++g)
      if (m.Layers[d].Count > 0 && m.Layers[g].Count > 0 && keys[g] < keys[d]) {
        *spare = m.Layers[d];
        m.Layers[d] = m.Layers[g];
        m.Layers[g] = *spare;
        // The keys must travel with their layers, or later comparisons would use the depth of the
        // wrong one.
        std::swap(keys[d], keys[g]);
      }
  Refresh(false);
}
