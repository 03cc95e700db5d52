/*
 * Turns a closed outline of vertices into a grid of byte weights. The edges are drawn into cells
 * first, then the regions between them are labelled from the border inwards, and finally the
 * labels give way to the pass value, 0 or a falling taper weight. Each step reads the labels the
 * step before left in the same grid, so their order is fixed. The edge points gathered while
 * drawing drive both the labelling and the taper. Vertices come from the shared edit-value table,
 * and the result stays in the global mask.
 */
#include "processing/PolygonMask.h"

#include "model/EditValues.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Working labels of the cells while the grid is built; the pass value marks
// an edge cell visited once.
constexpr std::uint8_t kUnlabelled = 0;
constexpr std::uint8_t kEdgeShared = 1; // every vertex, every crossing
constexpr std::uint8_t kOutside = 2;
constexpr std::uint8_t kInside = 3;
constexpr std::uint8_t kFilling = 4;

// Stands in for the infinite slope of the perpendicular to an edge of constant second index. Being
// finite, it can be divided by in Walk, where one step along the second index moves the first by
// 1/99999 of a cell and rounds away.
constexpr float kHorizontalEdgeSlope = 99999.0f;
constexpr double kMaskPi = 3.14159265;

struct TCell {
  std::int32_t X, Y;
};

struct TEdgePoint {
  std::int32_t X, Y;
  // Slope of the edge's perpendicular.
  float Slope;
};

// The frontier lists and the edge points grow as needed: a fixed list that
// overwrote its last entry when full would silently leave regions unfilled
// on large spectra.
class TMaskBuilder {
public:
  TMaskBuilder(TByteGrid& grid, std::int32_t nx, std::int32_t ny, std::uint8_t pass)
      : grid_(grid), nx_(nx), ny_(ny), pass_(pass) {}

  void RasterEdges(std::int32_t vertexCount);
  void FloodOutside();
  void LabelAlternately();
  void FinalLabels(bool passInside);
  void Taper(TByteGrid& taper, std::int32_t type, std::int32_t halfX, std::int32_t halfY);
  void WithoutTaper();

private:
  bool InGrid(std::int32_t x, std::int32_t y) const {
    return x >= 0 && x <= nx_ + 1 && y >= 0 && y <= ny_ + 1;
  }
  std::uint8_t& Cell(std::int32_t x, std::int32_t y) { return grid_(x, y); }
  void Mark(std::int32_t x, std::int32_t y, float slope);
  void Flood(std::vector<TCell> frontier, std::uint8_t label);
  bool Pass(std::uint8_t from, std::uint8_t to);
  void Walk(TByteGrid& taper, const TEdgePoint& p, std::int32_t type, double halfX, double halfY);
  void VertexZone(TByteGrid& taper, const TEdgePoint& p, std::int32_t type, std::int32_t halfX,
                  std::int32_t halfY);

  TByteGrid& grid_;
  std::int32_t nx_, ny_;
  std::uint8_t pass_;
  // One entry per visit, not per cell: a vertex joining two edges appears twice, each time with
  // the slope of its own edge.
  std::vector<TEdgePoint> edgePoints_;
};

// The first visit leaves the pass value, any later one makes the cell shared for good. Consecutive
// edges both draw their common end point, so vertices become shared without special treatment.
void TMaskBuilder::Mark(std::int32_t x, std::int32_t y, float slope) {
  std::uint8_t& c = Cell(x, y);
  c = c == kUnlabelled ? pass_ : kEdgeShared;
  edgePoints_.push_back({x, y, slope});
}

void TMaskBuilder::RasterEdges(std::int32_t vertexCount) {
  const auto& columns = EditValueTable.EditCurveTraceIndex[0];
  const auto& rows = EditValueTable.EditCurveTraceIndex[1];
  const std::int32_t count = std::min<std::int32_t>(vertexCount, static_cast<std::int32_t>(columns.size()));
  const auto vertex = [&](std::int32_t i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // The clamping keeps the ring at 0, nx + 1 and ny + 1 free of edge cells, which FloodOutside
    // needs to get all the way round the polygon.
    return TCell{std::clamp(columns[k], 1, nx_), std::clamp(rows[k], 1, ny_)};
  };
  for (std::int32_t i = 1; i <= count - 1; ++i) {
    const TCell a = vertex(i), b = vertex(i + 1);
    // A repeated vertex has no direction. Marked as shared at once, it is passed over by the
    // labelling and never walked along its dummy slope.
    if (a.X == b.X && a.Y == b.Y) {
      Cell(a.X, a.Y) = kEdgeShared;
      edgePoints_.push_back({a.X, a.Y, 0.0f});
    } else if (a.X == b.X) {
      for (std::int32_t y = std::min(a.Y, b.Y); y <= std::max(a.Y, b.Y); ++y)
        Mark(a.X, y, 0.0f);
    } else if (a.Y == b.Y) {
      for (std::int32_t x = std::min(a.X, b.X); x <= std::max(a.X, b.X); ++x)
        Mark(x, a.Y, kHorizontalEdgeSlope);
    } else {
      const double m = static_cast<double>(a.Y - b.Y) / static_cast<double>(a.X - b.X);
      const double c = a.Y - m * a.X;
      const float slope = static_cast<float>(-1.0 / m);
      // Stepping along the longer axis leaves no gaps in the line. The edge (1,1) to (4,2) has m =
      // 1/3 and c = 2/3: x = 2 gives 1.33, row 1, and x = 3 gives 1.67, row 2; its perpendicular
      // has slope -3.
      if (std::abs(m) > 1) {
        for (std::int32_t y = std::min(a.Y, b.Y); y <= std::max(a.Y, b.Y); ++y)
          Mark(std::clamp(static_cast<std::int32_t>(platform::Round((y - c) / m)), 1, nx_), y, slope);
      } else {
        for (std::int32_t x = std::min(a.X, b.X); x <= std::max(a.X, b.X); ++x)
          Mark(x, std::clamp(static_cast<std::int32_t>(platform::Round(c + m * x)), 1, ny_), slope);
      }
    }
  }
}

// Breadth-first over the 4-neighbours that hold 0; the cells of the
// frontier already carry the label.
void TMaskBuilder::Flood(std::vector<TCell> frontier, std::uint8_t label) {
  std::vector<TCell> next;
  // No diagonal steps: neighbouring edge cells may touch only at their corners, and a diagonal
  // step would leak through such a line.
  static constexpr TCell kSteps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  while (!frontier.empty()) {
    next.clear();
    for (const TCell& c : frontier)
      for (const TCell& s : kSteps) {
        const std::int32_t x = c.X + s.X, y = c.Y + s.Y;
        if (!InGrid(x, y) || Cell(x, y) != kUnlabelled) continue;
        Cell(x, y) = label;
        next.push_back({x, y});
      }
    frontier.swap(next);
  }
}

void TMaskBuilder::FloodOutside() {
  std::vector<TCell> frontier;
  for (std::int32_t x = 0; x <= nx_ + 1; ++x) {
    Cell(x, 0) = kOutside;
    frontier.push_back({x, 0});
  }
  Flood(std::move(frontier), kOutside);
}

// From every edge point that touches a region labelled `from` and an
// unlabelled region, the unlabelled region is the next one across the
// outline; it takes the label `to`.
bool TMaskBuilder::Pass(std::uint8_t from, std::uint8_t to) {
  bool changed = false;
  // The neighbours in the order the first index, then the second runs
  // from -1 to +1; the last unlabelled one seeds the flood.
  static constexpr TCell kNeighbours[4] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  for (const TEdgePoint& p : edgePoints_) {
    // Where edges meet or coincide, the regions on either side may lie an even number of crossings
    // apart, so such a cell cannot tell which label comes next.
    if (Cell(p.X, p.Y) == kEdgeShared) continue;
    bool touchesFrom = false;
    const TCell* seed = nullptr;
    TCell seedCell{};
    for (const TCell& s : kNeighbours) {
      const std::int32_t x = p.X + s.X, y = p.Y + s.Y;
      if (!InGrid(x, y)) continue;
      if (Cell(x, y) == from) touchesFrom = true;
      if (Cell(x, y) == kUnlabelled) {
        seedCell = {x, y};
        seed = &seedCell;
      }
    }
    if (!touchesFrom || !seed) continue;
    // Filling at once uses up the region's unlabelled cells, so further edge points along it find
    // no seed there and do not flood it again.
    Cell(seed->X, seed->Y) = kFilling;
    Flood({*seed}, kFilling);
    changed = true;
  }
  if (!changed) return false;
  for (std::int32_t x = 0; x <= nx_ + 1; ++x)
    for (std::int32_t y = 0; y <= ny_ + 1; ++y)
      if (Cell(x, y) == kFilling) Cell(x, y) = to;
  return true;
}

// With two nested squares the first pass labels the ring between them inside, the second labels
// the inner square outside, and the third finds nothing and ends the loop. Each successful pass
// uses up unlabelled cells, so the loop must end.
void TMaskBuilder::LabelAlternately() {
  while (Pass(kOutside, kInside) && Pass(kInside, kOutside)) {
  }
}

// Afterwards kOutside means the reject side, whichever side passes; both taper steps rely on that.
void TMaskBuilder::FinalLabels(bool passInside) {
  for (std::int32_t x = 0; x <= nx_ + 1; ++x)
    for (std::int32_t y = 0; y <= ny_ + 1; ++y) {
      std::uint8_t& c = Cell(x, y);
      if (passInside) {
        if (c == kInside) c = pass_;
      } else if (c == kInside) {
        c = kOutside;
      } else if (c == kOutside) {
        c = pass_;
      }
    }
}

// Distance in units of the band's half widths, 1 on the ellipse where the taper ends. With half
// widths 4 and 2, an offset of (2, 1) gives sqrt(0.25 + 0.25) = 0.71.
double Distance(std::int32_t j, std::int32_t k, const TEdgePoint& p, double halfX, double halfY) {
  const double dx = j - p.X, dy = k - p.Y;
  return std::sqrt(dx * dx / (halfX * halfX) + dy * dy / (halfY * halfY));
}

// The walk from an edge point along its perpendicular into the reject side,
// a line of three cells per step, until the centre is farther than the band
// or the border is reached.
void TMaskBuilder::Walk(TByteGrid& taper, const TEdgePoint& p, std::int32_t type, double halfX,
                        double halfY) {
  const double s = p.Slope;
  const double c = p.Y - s * p.X;
  // Walking along the axis on which the perpendicular runs steeper keeps the sideways move to one
  // cell per step at most.
  const bool alongSecond = std::abs(s) >= 1;
  std::int32_t direction = -1;
  if (alongSecond ? (InGrid(p.X, p.Y + 1) && Cell(p.X, p.Y + 1) == kOutside)
                  : (InGrid(p.X + 1, p.Y) && Cell(p.X + 1, p.Y) == kOutside))
    direction = 1;
  // For a vertical edge at x = 10 with its reject side to the right and halfX = 4, the centre
  // distance is 0.25 at x = 11 and 1 at x = 14; at x = 15 it is 1.25 and the walk ends.
  for (std::int32_t t = (alongSecond ? p.Y : p.X) + direction;; t += direction) {
    const auto u = static_cast<std::int32_t>(alongSecond ? platform::Round32((t - c) / s)
                                                         : platform::Round32(c + s * t));
    double centre = 0;
    bool border = false;
    for (std::int32_t k = -1; k <= 1; ++k) {
      const std::int32_t x = alongSecond ? u + k : t;
      const std::int32_t y = alongSecond ? t : u + k;
      if (!InGrid(x, y)) {
        border = true;
        break;
      }
      const double d = Distance(x, y, p, halfX, halfY);
      if (k == 0) centre = d;
      const std::uint8_t label = Cell(x, y);
      if (label == kEdgeShared || label == pass_) continue;
      std::uint8_t& w = taper(x, y);
      // Bands of neighbouring edge points overlap; the larger weight wins, so the order of the
      // points does not matter.
      w = std::max(w, MaskTaperWeight(type, d, pass_));
    }
    if (border || centre > 1) return;
  }
}

// Covers the wedge at a corner that the perpendicular walks of its edges leave open. Setting the
// vertex to the pass value also means its other entries in the list no longer count as shared, so
// the zone is drawn once.
void TMaskBuilder::VertexZone(TByteGrid& taper, const TEdgePoint& p, std::int32_t type, std::int32_t halfX,
                              std::int32_t halfY) {
  Cell(p.X, p.Y) = pass_;
  for (std::int32_t x = p.X - halfX; x <= p.X + halfX; ++x)
    for (std::int32_t y = p.Y - halfY; y <= p.Y + halfY; ++y) {
      if (!InGrid(x, y) || Cell(x, y) != kOutside) continue;
      const double d = Distance(x, y, p, halfX, halfY);
      if (d > 1) continue;
      std::uint8_t& w = taper(x, y);
      w = std::max(w, MaskTaperWeight(type, d, pass_));
    }
}

// The walks must come first: VertexZone turns shared cells into pass cells, which would then be
// walked as well. Weights collect in their own grid because the labels are still being read and a
// small weight could be taken for one.
void TMaskBuilder::Taper(TByteGrid& taper, std::int32_t type, std::int32_t halfX, std::int32_t halfY) {
  taper.Fill(0);
  for (const TEdgePoint& p : edgePoints_)
    if (Cell(p.X, p.Y) != kEdgeShared) Walk(taper, p, type, halfX, halfY);
  for (const TEdgePoint& p : edgePoints_)
    if (Cell(p.X, p.Y) == kEdgeShared) VertexZone(taper, p, type, halfX, halfY);
  for (std::int32_t x = 0; x <= nx_ + 1; ++x)
    for (std::int32_t y = 0; y <= ny_ + 1; ++y) {
      std::uint8_t& c = Cell(x, y);
      if (taper(x, y) > 0)
        c = taper(x, y);
      else if (c == kOutside)
        c = 0;
    }
}

void TMaskBuilder::WithoutTaper() {
  for (std::int32_t x = 0; x <= nx_ + 1; ++x)
    for (std::int32_t y = 0; y <= ny_ + 1; ++y) {
      std::uint8_t& c = Cell(x, y);
      if (c == kOutside)
        c = 0;
      else if (c == kEdgeShared)
        c = pass_;
    }
}

// An exact match is asked for, so a larger grid is refused too.
bool HasBounds(const TByteGrid& g, std::int32_t nx, std::int32_t ny) {
  return g.Low1() == 0 && g.High1() == nx + 1 && g.Low2() == 0 && g.High2() == ny + 1;
}

} // namespace

// With d = 0.25 and a pass value of 200, the linear ramp gives 150 and the Hanning ramp 171. An
// unknown type gives 0.
std::uint8_t MaskTaperWeight(std::int32_t taperType, double d, std::int16_t passValue) {
  // Beyond the band every type gives 0: the cosine ramps would rise again
  // past d = 1 and widen the band at the outer cells of a walk.
  if (d >= 1) return 0;
  double w = 0;
  switch (taperType) {
  case kMaskTaperLinear:
    w = 1 - d;
    break;
  case kMaskTaperHanning:
    w = (std::cos(kMaskPi * d) + 1) / 2;
    break;
  case kMaskTaperHanningSquared: {
    const double c = std::cos(kMaskPi * d / 2);
    w = c * c;
    break;
  }
  default:
    return 0;
  }
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(platform::Round(w * passValue), 0, 255));
}

// The half widths arrive with Y before X but go to Taper with X first. A refused call leaves both
// grids untouched, whereas a taper type outside 1..3 or a taper grid of other bounds still gives a
// mask, with a hard edge.
void FillPolygonMaskGrid(std::int32_t NX, std::int32_t NY, std::int32_t TaperType, std::int32_t HalfWidthY,
                         std::int32_t HalfWidthX, bool PassInside, std::int16_t PassValue,
                         std::int32_t& VertexCount) {
  TByteGrid& grid = PolygonMask.FkMaskGrid;
  TByteGrid& taper = PolygonMask.FkTaperGrid;
  // The pass value must differ from the working labels 0..4.
  if (NX < 1 || NY < 1 || PassValue <= kFilling || PassValue > 255 || !HasBounds(grid, NX, NY)) return;
  // The half widths are divisors in Distance, so 0 must not get through.
  HalfWidthX = std::max(HalfWidthX, 1);
  HalfWidthY = std::max(HalfWidthY, 1);
  grid.Fill(kUnlabelled);
  TMaskBuilder builder(grid, NX, NY, static_cast<std::uint8_t>(PassValue));
  builder.RasterEdges(VertexCount);
  builder.FloodOutside();
  builder.LabelAlternately();
  builder.FinalLabels(PassInside);
  if (TaperType >= kMaskTaperLinear && TaperType <= kMaskTaperHanningSquared && HasBounds(taper, NX, NY))
    builder.Taper(taper, TaperType, HalfWidthX, HalfWidthY);
  else
    builder.WithoutTaper();
}
