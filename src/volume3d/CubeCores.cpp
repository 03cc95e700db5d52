/*
 * Draws cores as coloured lines along z into a cube picture, leaving out the parts hidden behind
 * the data. The layers of each core are walked from the top down with running sums that turn
 * thickness and velocity into a bottom time or depth, and each layer becomes a segment from the
 * previous bottom to its own. The segments are tested pixel by pixel against the depth buffer, so
 * the data must be rendered before. Velocities, mean velocities and bottom times are written back
 * into the core records.
 */
#include "volume3d/CubeCores.h"

#include "model/LayerCodeTable.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

struct TPosition {
  float x = 0, y = 0, z = 0;
};

// Sample 1 lies at s, not at 0: with s = 2, origin 0 and increment 0.5 the coordinate 3 is sample
// 7 and gives 12 + 2 = 14. An increment of 0 counts as 1 to avoid the division by zero.
float Place(double c, double origin, float increment, std::int32_t s) {
  const double inc = increment != 0 ? increment : 1;
  return static_cast<float>(platform::Round(s * (c - origin) / inc) + s);
}

} // namespace

std::int32_t PlotCoresIntoCube(TCubeRenderContext& c, const TCubeCoreInput& in) {
  if (in.Cores == nullptr || c.Image == nullptr || c.DepthBuffer.empty()) return 0;
  const auto& d = CubeDisplay;
  const TCubeControls& k = c.C;
  const double m = k.Magnification / 100.0;
  if (m <= 0) return 0;
  const auto& g = c.Grid;
  TCanvas& canvas = c.Image->Canvas();
  const float zLow = static_cast<float>(c.sz * (d.CubeZMin - 1)), zHigh = static_cast<float>(c.sz * d.CubeZMax);
  const auto inside = [&](const TPosition& p) {
    return p.x >= c.sx * (d.CubeXMin - 1) && p.x <= c.sx * d.CubeXMax && p.y >= c.sy * (d.CubeYMin - 1) &&
           p.y <= c.sy * d.CubeYMax && p.z >= zLow && p.z <= zHigh;
  };
  // Rotated point, its pixel and its depth-buffer cell (DIB cells: cube
  // pixels times the fill factor, bounded by the buffer).
  const auto project = [&](TPosition p, TPoint& pixel, float& depth, std::int32_t& i, std::int32_t& j) {
    if (k.FlipZ) p.z = static_cast<float>((k.ZMin + d.CubeZMax) * c.sz) - p.z;
    RotateCubePoint(d.CubeRotation, p.x, p.y, p.z);
    depth = p.y;
    pixel = TPoint{platform::Round32((p.x - d.CubeOffsetX) * m) + d.CubeImageRect.Left,
                   platform::Round32((p.z - d.CubeOffsetZ) * m) + d.CubeImageRect.Top};
    i = platform::Round32((p.x - d.CubeOffsetX) * c.FillFactor);
    j = platform::Round32((p.z - d.CubeOffsetZ) * c.FillFactor);
    // Pixel and depth are set even when this is false; the result guards the access to the depth
    // buffer.
    return i >= 1 && j >= 1 && i < c.BufferColumns && j < c.BufferRows;
  };
  std::int32_t pieces = 0;
  for (TCoreRecord& core : in.Cores->CoreTable) {
    const std::int32_t layers = std::min<std::int32_t>(core.CoreLayerCount, kMaxCoreLayers);
    if (layers < 1) continue;
    double q = 0, sumThickness = 0, sumSlowness = 0;
    const float cx = Place(core.CorePosition, g.OriginX, g.IncrementX, c.sx);
    const float cy = Place(core.CoreY, g.OriginY, g.IncrementY, c.sy);
    TPosition previous{cx, cy, std::clamp(Place(g.OriginZ, g.OriginZ, g.IncrementZ, c.sz), zLow, zHigh)};
    TPoint start;
    float depth = 0;
    std::int32_t i = 0, j = 0;
    project(previous, start, depth, i, j);
    for (std::int32_t layer = 0; layer < layers; ++layer) {
      const std::size_t l = static_cast<std::size_t>(layer);
      // Keeps the index code - 1 within 0 to 99.
      const std::int32_t code = std::clamp<std::int32_t>(in.QualityClasses ? core.QualityClass[l] : core.LayerClass[l], 1, 100);
      canvas.Pen.Color = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(code - 1)];
      q += core.LayerThickness[l];
      // Added once, with the first layer, because q carries it on to the deeper ones.
      if (layer == 0 && in.ShowDepthAxis && core.CoreElevation != 0)
        q += in.ElevationAxis && !in.Rotate90 ? in.ElevationReference - core.CoreElevation : core.CoreElevation;
      // Stored in the record, so a later call finds it as the layer's own velocity.
      if (core.LayerVelocity[l] == 0) core.LayerVelocity[l] = in.AdaptationVelocity;
      if (core.LayerVelocity[l] != 0) {
        sumThickness += core.LayerThickness[l];
        sumSlowness += core.LayerThickness[l] / core.LayerVelocity[l];
      }
      // Total thickness over total travel time: 1 at velocity 0.1 and 1 at 0.05 give 2 / 30. With
      // a factor of 1 the two-way time below is then 2 x 2 / (2 / 30) = 60.
      const double mean = sumSlowness != 0 ? sumThickness / sumSlowness : 0;
      core.LayerMeanVelocity[l] = static_cast<float>(mean);
      // Without a positive velocity the layer has no time: it keeps the
      // bottom of the layer above (drawn as nothing).
      double b = previous.z;
      bool placed = false;
      if (mean * in.VelocityFactor > 0) {
        const double t = 2 * q / (mean * in.VelocityFactor);
        core.LayerBottomTime[l] = static_cast<float>(t);
        b = t;
        placed = true;
      } else {
        core.LayerBottomTime[l] = 0;
      }
      if (!in.TimeAxisIsTime) b = q, placed = true;
      // start and previous stay as they are, so the next placed layer begins at the last drawn
      // bottom.
      if (!placed) continue;
      if (in.UseReductionVelocity && in.PlotVelocity * in.VelocityFactor != 0)
        b -= std::fabs(core.CorePosition - in.ShotPosition) / (in.PlotVelocity * in.VelocityFactor);
      const TPosition bottom{cx, cy, std::clamp(Place(b, g.OriginZ, g.IncrementZ, c.sz), zLow, zHigh)};
      TPoint end;
      if (project(bottom, end, depth, i, j)) {
        // One step per pixel; a layer clamped to zero length gives n = 0, and the loop with its
        // division is skipped.
        const std::int32_t n = platform::Round32(std::hypot(double(end.x - start.x), double(end.y - start.y)));
        canvas.Pen.Width = 3;
        canvas.MoveTo(start.x, start.y);
        for (std::int32_t v = 1; v <= n; ++v) {
          const double t = double(v) / n;
          const TPoint step{start.x + platform::Round32((end.x - start.x) * t), start.y + platform::Round32((end.y - start.y) * t)};
          const TPosition p{previous.x + float((bottom.x - previous.x) * t), previous.y + float((bottom.y - previous.y) * t),
                            previous.z + float((bottom.z - previous.z) * t)};
          TPoint ignored;
          // Drawn only where the buffer holds something farther away than the core.
          if (inside(p) && project(p, ignored, depth, i, j) && c.Depth(i, j) > depth) {
            canvas.LineTo(step.x, step.y);
            ++pieces;
          }
          // Moves on after hidden steps too, otherwise the next visible one would draw a line
          // across the gap.
          canvas.MoveTo(step.x, step.y);
        }
        canvas.Pen.Width = 1;
      }
      start = end;
      previous = bottom;
    }
  }
  canvas.Pen.Color = clBlack;
  return pieces;
}
