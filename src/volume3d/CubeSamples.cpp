#include "volume3d/CubeSamples.h"

#include "base/NumericRoutines.h"
#include "graphics/DIBSurface.h"
#include "graphics/TraceDrawing.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"
#include "processing/TraceLoopWorkers.h"
#include "cube3d/CubeVectorState.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <type_traits>

namespace {
[[gnu::always_inline]] inline bool CubeValueInRange(const TCubeControls& c, float v, bool pickMode) {
  if (pickMode) return v > 0;
  switch (c.ValueRange) {
  case TCubeValueRange::All:
    return true;
  case TCubeValueRange::Inside:
    return c.ValueMin <= v && v <= c.ValueMax;
  case TCubeValueRange::Outside:
    return !(c.ValueMin <= v && v <= c.ValueMax);
  case TCubeValueRange::Isoline:
    return std::fabs(v - c.ValueMax) <= c.ValueMin;
  }
  return true;
}
} // namespace

bool ValueInDisplayRange(const TCubeControls& c, float v, bool pickMode) { return CubeValueInRange(c, v, pickMode); }

namespace {

// Round with halves to even, as Round32, in double: the cell of every
// plotted point is rounded twice, so the extended-precision path is avoided.
// Out-of-range and NaN values land far outside every buffer.
[[gnu::always_inline]] inline std::int32_t CellOf(double t) {
  if (!(t > -1e9 && t < 1e9)) return -1000000000;
  return static_cast<std::int32_t>(std::nearbyint(t));
}

// RoundedCell of a value known to lie within the range.
[[gnu::always_inline]] inline std::int32_t UncheckedRoundedCell(double t) {
  constexpr double kRound = 6755399441055744.0;
  return static_cast<std::int32_t>((t + kRound) - kRound);
}

// CellOf without branches: adding and taking away 1.5 · 2^52 rounds a value
// below 2^51 to an integer in the default rounding mode, halves to even, as
// nearbyint does.
[[gnu::always_inline]] inline std::int32_t RoundedCell(double t) {
  constexpr double kRound = 6755399441055744.0;
  const bool inRange = t > -1e9 && t < 1e9;
  const double rounded = (t + kRound) - kRound;
  return inRange ? static_cast<std::int32_t>(rounded) : -1000000000;
}

// The cube point (x, y, z) rotated: the rotation is linear, so it is the sum
// of the rotated unit steps, taken once per call.
struct TLinearRotation {
  float ax, ay, az, bx, by, bz, cx, cy, cz;
  explicit TLinearRotation(const TCubeRotation& r) {
    ax = 1, ay = 0, az = 0;
    RotateCubePoint(r, ax, ay, az);
    bx = 0, by = 1, bz = 0;
    RotateCubePoint(r, bx, by, bz);
    cx = 0, cy = 0, cz = 1;
    RotateCubePoint(r, cx, cy, cz);
  }
};

class TBoxPlotter {
public:
  TBoxPlotter(TCubeRenderContext& c, const T3DSmallIntArray& v, bool pickMode, bool contour)
      : c_(c), v_(v), pick_(pickMode), contour_(contour), rot_(CubeDisplay.CubeRotation),
        map_(0, 0, false, false) {
    const auto& d = CubeDisplay;
    offX_ = d.CubeOffsetX, offZ_ = d.CubeOffsetZ;
    f_ = c.FillFactor;
    flipBase_ = static_cast<float>((c.C.ZMin + d.CubeZMax) * c.sz);
    extentW_ = d.CubeExtentWidth, extentH_ = d.CubeExtentHeight;
    coords_ = c.Interactive && !d.CubePixelCoordinates.Empty();
    slot_ = c.Window == 2 ? 4 : 3;
    base_ = PlotSettings.ColorIndexBase;
    // The grid step of one cube unit per axis, taken once.
    unitX_ = double(c.Grid.IncrementX) / c.sx, unitY_ = double(c.Grid.IncrementY) / c.sy;
    unitZ_ = double(c.Grid.IncrementZ) / c.sz;
  }

  // Common plotting steps: range test, flip, rotation, DIB cell, depth test,
  // paint and readout.
  // key >= 0: the point's place in the plotting order, which breaks ties
  // of the depth test as the order would (the earlier point keeps the cell).
  [[gnu::always_inline]] void Plot(float x, float y, float z, float v, double bx, double by, double bz,
                                   std::int64_t key = -1) {
    if (!CubeValueInRange(c_.C, v, pick_)) return;
    std::int32_t px = 0, r = 0, py = 0;
    float yr = 0;
    if (!Cell(x, y, z, px, r, py, yr)) return;
    float& depth = c_.Depth(px, r);
    const float test = c_.C.Hide || pick_ ? yr : -std::fabs(v);
    const float stored = c_.C.Hide || pick_ ? depth : -depth;
    if (key < 0) {
      if (!(stored > test)) return;
    } else {
      std::int64_t& first = c_.OrderKeys[static_cast<std::size_t>(px) * c_.BufferRows + r];
      if (!(stored > test || (stored == test && key < first))) return;
      first = key;
    }
    depth = c_.C.Hide || pick_ ? yr : std::fabs(v);
    Paint(px, r, py, v, bx, by, bz);
  }

  // The colour and the read-out of the point that holds cell (px, r).
  [[gnu::always_inline]] void Paint(std::int32_t px, std::int32_t r, std::int32_t py, float v, double bx, double by,
                                    double bz) {
    if (pick_) {
      const std::int32_t k = platform::Round32Plus(v, 1);
      if (k >= 1 && k <= 100) c_.Color(px, r) = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)];
    } else {
      const std::int32_t ci = map_.Clamped(v) - base_;
      if (c_.ShadingPass)
        c_.Color(px, r) = PaletteEntryColor(ci);
      else
        c_.Surface->SetPixel(px, py, static_cast<std::uint8_t>(ci + 10));
    }
    if (coords_) {
      auto& pc = CubeDisplay.CubePixelCoordinates;
      if (px < pc.Length1() && r < pc.Length2()) {
        const auto& g = c_.Grid;
        double* cell = pc.Trace(px, r);
        cell[0] = bx * unitX_ + g.OriginX;
        cell[1] = by * unitY_ + g.OriginY;
        cell[2] = bz * unitZ_ + g.OriginZ;
        cell[slot_] = v;
      }
    }
  }

  // The depth test of samples z1..z2 of trace (ix, iy) along z: each cell
  // keeps the nearest sample (or the largest magnitude without "hide"), ties
  // going to the smaller order key key0 + (z - z1) * keyStep. Only the
  // depth and the key are kept here: PaintWinners paints the cells once
  // all samples are in. The arithmetic is Plot's, step for step, so that
  // every point falls into the same cell with the same depth.
  //
  // Where the processor has AVX2 the same code is compiled for it (the
  // vector stages take four doubles at a time); it has no fused multiply-add
  // there either, so every product and sum is rounded as before.
  void DepthRunOfTrace(std::int32_t ix, std::int32_t iy, const std::int16_t* trace, std::int32_t z1, std::int32_t z2,
                       std::int64_t key0, std::int64_t keyStep, float* depthBuffer, std::int64_t* keys) const {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
      DepthRunOfTraceAvx2(ix, iy, trace, z1, z2, key0, keyStep, depthBuffer, keys);
      return;
    }
#endif
    DepthRun(ix, iy, trace, z1, z2, key0, keyStep, depthBuffer, keys);
  }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  [[gnu::target("avx2")]] void DepthRunOfTraceAvx2(std::int32_t ix, std::int32_t iy, const std::int16_t* trace,
                                                   std::int32_t z1, std::int32_t z2, std::int64_t key0,
                                                   std::int64_t keyStep, float* depthBuffer,
                                                   std::int64_t* keys) const {
    DepthRun(ix, iy, trace, z1, z2, key0, keyStep, depthBuffer, keys);
  }
#endif

  [[gnu::always_inline]] inline void DepthRun(std::int32_t ix, std::int32_t iy, const std::int16_t* trace,
                                              std::int32_t z1, std::int32_t z2, std::int64_t key0,
                                              std::int64_t keyStep, float* depthBuffer, std::int64_t* keys) const {
    const float x = float(ix), y = float(iy);
    const float partX = x * rot_.ax + y * rot_.bx, partY = x * rot_.ay + y * rot_.by;
    const float partZ = x * rot_.az + y * rot_.bz;
    const bool hide = c_.C.Hide, flip = c_.C.FlipZ;
    const bool all = c_.C.ValueRange == TCubeValueRange::All;
    const std::int64_t rows = c_.BufferRows;
    const std::int32_t dibHeight = c_.DibHeight;
    // A cell is inside when 1 <= px <= maxColumn and 1 <= r <= maxRow.
    const std::int32_t maxColumn = std::min({c_.DibWidth - 1, extentW_, c_.BufferColumns - 1});
    const std::int32_t maxRow = std::min(c_.BufferRows - 1, dibHeight - 2);
    const std::int32_t minRow = std::max(1, dibHeight - 1 - extentH_);
    // r >= 1 is in minRow.
    const float cx = rot_.cx, cy = rot_.cy, cz = rot_.cz;
    const double offX = offX_, offZ = offZ_, f = f_;
    const float flipBase = flipBase_;
    // The cells of the whole trace lie far inside the range of CellOf (the
    // projection is linear in z, so its ends bound it): no test per sample.
    double zMost = std::max(std::fabs(double(z1)), std::fabs(double(z2)));
    if (flip) zMost = std::max(std::fabs(double(flipBase) - z1), std::fabs(double(flipBase) - z2));
    const double bound = (std::fabs(double(partX)) + std::fabs(double(partZ)) + zMost * (std::fabs(cx) + std::fabs(cz)) +
                          std::fabs(offX) + std::fabs(offZ) + 1) * std::fabs(f);
    const bool checked = !(bound < 1e8);
    // In chunks: first the cell and depth of every sample (straight-line
    // arithmetic), then the depth test cell by cell.
    constexpr std::int32_t kChunk = 256;
    std::int64_t cells[kChunk];
    std::int32_t cells32[kChunk];
    std::int32_t cellX[kChunk], cellR[kChunk];
    float tests[kChunk], depths[kChunk], zs[kChunk], xs[kChunk], rs[kChunk];
    // The cell numbers of the buffer fit 32 bits (they always do below the
    // bitmap limit): the unchecked stages then stay in vector registers.
    const bool narrow = std::int64_t(c_.BufferColumns) * rows < INT32_MAX;
    std::int32_t chunkFrom = z1;
    // The depth test of samples 0..n of the chunk. (Its outcome is left to
    // branches: the samples of one cell follow each other along the trace,
    // and a select on the outcome would make each wait for the store of
    // the one before.)
    const auto test = [&](const auto* cellOf, std::int32_t n, std::int64_t keyFirst) {
      std::int64_t key = keyFirst;
      if (hide && all) {
        // The common case on its own: the depth is the test, and a cell is
        // written only when its sample wins.
        for (std::int32_t i = 0; i < n; ++i, key += keyStep) {
          const std::int64_t cell = cellOf[i];
          if (cell < 0) continue;
          const float t = tests[i], stored = depthBuffer[cell];
          if (stored > t || (stored == t && key < keys[cell])) depthBuffer[cell] = t, keys[cell] = key;
        }
        return;
      }
      for (std::int32_t i = 0; i < n; ++i, key += keyStep) {
        const std::int64_t cell = cellOf[i];
        if (cell < 0) continue;
        if (!all && !CubeValueInRange(c_.C, trace[chunkFrom + i], false)) continue;
        float& depth = depthBuffer[cell];
        std::int64_t& first = keys[cell];
        const float stored = hide ? depth : -depth;
        const float t = tests[i];
        const bool wins = stored > t || (stored == t && key < first);
        depth = wins ? depths[i] : depth;
        first = wins ? key : first;
      }
    };
    for (std::int32_t from = z1; from <= z2; from += kChunk) {
      const std::int32_t n = std::min(kChunk, z2 - from + 1);
      chunkFrom = from;
      const auto project = [&](auto hideTag, auto flipTag, auto checkedTag) {
        constexpr bool kHide = decltype(hideTag)::value, kFlip = decltype(flipTag)::value;
        constexpr bool kChecked = decltype(checkedTag)::value;
        for (std::int32_t i = 0; i < n; ++i) {
          const std::int32_t iz = from + i;
          float z = float(iz);
          if constexpr (kFlip) z = flipBase - z;
          const float xr = partX + z * cx;
          const float zr = partZ + z * cz;
          std::int32_t px = 0, r = 0;
          if constexpr (kChecked) {
            px = RoundedCell((xr - offX) * f);
            r = RoundedCell((zr - offZ) * f);
          } else {
            px = UncheckedRoundedCell((xr - offX) * f);
            r = UncheckedRoundedCell((zr - offZ) * f);
          }
          const bool inside = px >= 1 && px <= maxColumn && r >= minRow && r <= maxRow;
          cells[i] = inside ? px * rows + r : -1;
          if constexpr (kHide) {
            const float yr = partY + z * cy;
            tests[i] = depths[i] = yr;
          } else {
            const float a = std::fabs(float(trace[iz]));
            tests[i] = -a, depths[i] = a;
          }
        }
      };
      using Yes = std::true_type;
      using No = std::false_type;
      const std::int64_t keyFirst = key0 + std::int64_t(from - z1) * keyStep;
      if (checked || !narrow) {
        if (hide) flip ? project(Yes{}, Yes{}, Yes{}) : project(Yes{}, No{}, Yes{});
        else flip ? project(No{}, Yes{}, Yes{}) : project(No{}, No{}, Yes{});
        test(cells, n, keyFirst);
        continue;
      }
      // The same arithmetic in stages of one operation kind each, which
      // the compiler turns into vector instructions. The rounded cell is
      // an integer held exactly in a double, and so are its tests and the
      // cell number made of the two.
      for (std::int32_t i = 0; i < n; ++i) zs[i] = float(from + i);
      if (flip)
        for (std::int32_t i = 0; i < n; ++i) zs[i] = flipBase - zs[i];
      for (std::int32_t i = 0; i < n; ++i) {
        xs[i] = partX + zs[i] * cx;
        rs[i] = partZ + zs[i] * cz;
      }
      for (std::int32_t i = 0; i < n; ++i) {
        cellX[i] = UncheckedRoundedCell((double(xs[i]) - offX) * f);
        cellR[i] = UncheckedRoundedCell((double(rs[i]) - offZ) * f);
      }
      const std::int32_t rows32 = static_cast<std::int32_t>(rows);
      for (std::int32_t i = 0; i < n; ++i) {
        const bool inside = cellX[i] >= 1 && cellX[i] <= maxColumn && cellR[i] >= minRow && cellR[i] <= maxRow;
        cells32[i] = inside ? cellX[i] * rows32 + cellR[i] : -1;
      }
      if (hide) {
        for (std::int32_t i = 0; i < n; ++i) tests[i] = depths[i] = partY + zs[i] * cy;
      } else {
        for (std::int32_t i = 0; i < n; ++i) {
          const float a = std::fabs(float(trace[from + i]));
          tests[i] = -a, depths[i] = a;
        }
      }
      test(cells32, n, keyFirst);
    }
  }

  // Paints every cell first..last-1 (in the buffers' order, column by
  // column) whose order key is at least fromKey (its point came in since),
  // decoding the key into its sample. Each cell writes only its own pixel
  // and read-out, so that ranges of cells can be painted side by side.
  void PaintWinners(const T3DSmallIntArray& volume, const TCutBox& b, std::int64_t fromKey, std::size_t first,
                    std::size_t last) {
    const std::int64_t ny = b.Y2 - b.Y1 + 1, perCut = std::int64_t(b.X2 - b.X1 + 1) * ny;
    const std::int64_t* keys = c_.OrderKeys.data();
    const auto rows = static_cast<std::size_t>(c_.BufferRows);
    for (std::size_t cell = first; cell < last;) {
      const std::size_t column = cell / rows, end = std::min(last, (column + 1) * rows);
      const auto px = static_cast<std::int32_t>(column);
      for (; cell < end; ++cell) {
        const std::int64_t key = keys[cell];
        if (key < fromKey || key == INT64_MAX) continue;
        const auto r = static_cast<std::int32_t>(cell - column * rows);
        const std::int32_t iz = b.Z1 + static_cast<std::int32_t>(key / perCut);
        const std::int64_t along = key % perCut;
        const std::int32_t ix = b.X1 + static_cast<std::int32_t>(along / ny), iy = b.Y1 + static_cast<std::int32_t>(along % ny);
        const float v = volume.Trace(ix, iy)[iz];
        Paint(px, r, c_.DibHeight - r - 1, v, ix - 1, iy - 1, iz - 1);
      }
    }
  }

  void ContourPoint(float x, float y, float z) {
    std::int32_t px = 0, r = 0, py = 0;
    float yr = 0;
    if (Cell(x, y, z, px, r, py, yr)) c_.Surface->SetPixel(px, py, 1);
  }

private:
  [[gnu::always_inline]] bool Cell(float x, float y, float z, std::int32_t& px, std::int32_t& r, std::int32_t& py,
                                   float& yr) const {
    if (c_.C.FlipZ) z = flipBase_ - z;
    const float xr = x * rot_.ax + y * rot_.bx + z * rot_.cx;
    yr = x * rot_.ay + y * rot_.by + z * rot_.cy;
    const float zr = x * rot_.az + y * rot_.bz + z * rot_.cz;
    px = CellOf((xr - offX_) * f_);
    r = CellOf((zr - offZ_) * f_);
    py = c_.DibHeight - r - 1;
    return px >= 1 && py >= 1 && r >= 1 && px < c_.DibWidth && py < c_.DibHeight && px <= extentW_ &&
           py <= extentH_ && r < c_.BufferRows && px < c_.BufferColumns;
  }

  TCubeRenderContext& c_;
  const T3DSmallIntArray& v_;
  bool pick_, contour_;
  TLinearRotation rot_;
  TColorIndexMap map_;
  double offX_ = 0, offZ_ = 0, f_ = 1, unitX_ = 1, unitY_ = 1, unitZ_ = 1;
  float flipBase_ = 0;
  std::int32_t extentW_ = 0, extentH_ = 0, slot_ = 3, base_ = 0;
  bool coords_ = false;
};

void ShowPointCount(TCubeRenderContext& c, const std::string& line) { c.MemoLines.push_back(line); }

} // namespace

namespace {

struct TWorkerBuffers {
  std::mutex Lock;
  std::vector<std::vector<float>> Depths;
  std::vector<std::vector<std::int64_t>> Keys;
};
TWorkerBuffers gWorkerBuffers;

} // namespace

void PlotFullZCutsIntoCube(TCubeRenderContext& c, const T3DSmallIntArray& volume, std::int32_t z1, std::int32_t z2) {
  const TCutBox b{c.Box.X1, c.Box.X2, c.Box.Y1, c.Box.Y2, z1, z2};
  const auto& g = c.Grid;
  const auto inside = [](std::int32_t a, std::int32_t n) { return a >= 1 && a <= n; };
  if (!inside(b.X1, g.SizeX) || !inside(b.X2, g.SizeX) || !inside(b.Y1, g.SizeY) || !inside(b.Y2, g.SizeY) ||
      !inside(b.Z1, g.SizeZ) || !inside(b.Z2, g.SizeZ))
    return;
  if (volume.Empty() || volume.N1() < g.SizeX || volume.N2() < g.SizeY || volume.Ns() < g.SizeZ) return;
  if (c.OrderKeys.size() != c.DepthBuffer.size()) c.OrderKeys.assign(c.DepthBuffer.size(), INT64_MAX);
  TBoxPlotter plot(c, volume, false, false);
  const std::int64_t nx = b.X2 - b.X1 + 1, ny = b.Y2 - b.Y1 + 1;
  // The key is the place of the point in the order cut by cut over the
  // whole display (counted from the first cut of c.Box), so that a tie
  // between calls goes to the earlier cut as within one.
  const TCutBox whole{b.X1, b.X2, b.Y1, b.Y2, std::min(c.Box.Z1, z1), b.Z2};
  const std::int64_t perCut = nx * ny, blockBase = (z1 - whole.Z1) * perCut;
  // The traces of columns x1..x2, each one run of memory, into one pair of
  // depth and key buffers.
  const auto columns = [&](std::int32_t x1, std::int32_t x2, float* depths, std::int64_t* keys) {
    ClearUpperVectorState();
    for (std::int32_t ix = x1; ix <= x2; ++ix)
      for (std::int32_t iy = b.Y1; iy <= b.Y2; ++iy) {
        const std::int64_t along = (ix - b.X1) * ny + (iy - b.Y1);
        plot.DepthRunOfTrace(ix, iy, volume.Trace(ix, iy), b.Z1, b.Z2, blockBase + along, perCut, depths, keys);
      }
  };
  // On the worker pool each worker holds its own buffers, copies of the
  // cells before; the cell then keeps the smallest (depth, key) of all, the
  // one the order cut by cut leaves, so the picture does not depend on
  // which worker took which columns. The extra buffers stay within 256 MB.
  const std::size_t cells = c.DepthBuffer.size();
  const std::size_t perWorker = std::max<std::size_t>(1, cells * (sizeof(float) + sizeof(std::int64_t)));
  std::int32_t workers = std::clamp<std::int32_t>(TraceLoopWorkerCount(), 1, static_cast<std::int32_t>(nx));
  workers = static_cast<std::int32_t>(std::min<std::size_t>(workers, 1 + (std::size_t{256} << 20) / perWorker));
  if (workers <= 1 || perCut * (b.Z2 - b.Z1 + 1) < 1000000) {
    columns(b.X1, b.X2, c.DepthBuffer.data(), c.OrderKeys.data());
  } else {
    // The workers' buffers are kept from one render to the next: a turn of
    // the cube redraws it again and again, and fresh memory costs its first
    // touch, page by page, more than the copy itself. A render that finds
    // them in use (another thread's) makes its own.
    std::unique_lock<std::mutex> held(gWorkerBuffers.Lock, std::try_to_lock);
    TWorkerBuffers own;
    TWorkerBuffers& buffers = held.owns_lock() ? gWorkerBuffers : own;
    const auto count = static_cast<std::size_t>(workers - 1);
    buffers.Depths.resize(count);
    buffers.Keys.resize(count);
    for (std::size_t w = 0; w < count; ++w) {
      buffers.Depths[w].assign(c.DepthBuffer.begin(), c.DepthBuffer.end());
      buffers.Keys[w].assign(c.OrderKeys.begin(), c.OrderKeys.end());
    }
    std::vector<std::vector<float>>& depths = buffers.Depths;
    std::vector<std::vector<std::int64_t>>& keys = buffers.Keys;
    TTraceLoopWorkers pool(workers);
    const std::int32_t chunks = std::min<std::int32_t>(static_cast<std::int32_t>(nx), 4 * workers);
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t worker) {
      const std::int32_t x1 = b.X1 + static_cast<std::int32_t>(nx * index / chunks);
      const std::int32_t x2 = b.X1 + static_cast<std::int32_t>(nx * (index + 1) / chunks) - 1;
      if (worker == 0)
        columns(x1, x2, c.DepthBuffer.data(), c.OrderKeys.data());
      else
        columns(x1, x2, depths[static_cast<std::size_t>(worker - 1)].data(), keys[static_cast<std::size_t>(worker - 1)].data());
    };
    { TTraceLoopWorkers::TStarted run(pool, chunks, item); }
    const bool hide = c.C.Hide;
    const TTraceLoopWorkers::TItem merge = [&](std::int32_t index, std::int32_t) {
      ClearUpperVectorState();
      const std::size_t from = cells * static_cast<std::size_t>(index) / static_cast<std::size_t>(chunks);
      const std::size_t to = cells * static_cast<std::size_t>(index + 1) / static_cast<std::size_t>(chunks);
      for (std::size_t w = 0; w < depths.size(); ++w)
        for (std::size_t i = from; i < to; ++i) {
          float& depth = c.DepthBuffer[i];
          std::int64_t& first = c.OrderKeys[i];
          const float other = depths[w][i];
          const std::int64_t key = keys[w][i];
          const float stored = hide ? depth : -depth, test = hide ? other : -other;
          if (stored > test || (stored == test && key < first)) depth = other, first = key;
        }
      // The merged cells are final: painted at once, on this worker.
      plot.PaintWinners(volume, whole, blockBase, from, to);
    };
    { TTraceLoopWorkers::TStarted run(pool, chunks, merge); }
    return;
  }
  ClearUpperVectorState();
  plot.PaintWinners(volume, whole, blockBase, 0, c.OrderKeys.size());
}

void PlotCutIntoCube(TCubeRenderContext& c, const T3DSmallIntArray& volume, bool pickMode, bool contour) {
  const TCutBox& b = c.Box;
  const auto& g = c.Grid;
  const auto inside = [](std::int32_t a, std::int32_t n) { return a >= 1 && a <= n; };
  if (!inside(b.X1, g.SizeX) || !inside(b.X2, g.SizeX) || !inside(b.Y1, g.SizeY) || !inside(b.Y2, g.SizeY) ||
      !inside(b.Z1, g.SizeZ) || !inside(b.Z2, g.SizeZ))
    return;
  if (volume.Empty() || volume.N1() < g.SizeX || volume.N2() < g.SizeY || volume.Ns() < g.SizeZ) return;
  const std::int32_t sx = c.sx, sy = c.sy, sz = c.sz;
  const bool fill = !(sx == 1 && sy == 1 && sz == 1);
  const std::int32_t rx = fill ? c.rx : 0, ry = fill ? c.ry : 0, rz = fill ? c.rz : 0;
  const std::int64_t total = static_cast<std::int64_t>(b.X2 - b.X1 + 1) * (b.Y2 - b.Y1 + 1) * (b.Z2 - b.Z1 + 1) *
                             (2 * rx + 1) * (2 * ry + 1) * (2 * rz + 1);
  const bool report = !c.Interactive || (total > 1000000 && c.C.Planes != TCubePlanes::Scroll);
  if (report) ShowPointCount(c, "plot " + std::to_string(total) + " points");
  TBoxPlotter plot(c, volume, pickMode, contour);
  ClearUpperVectorState();
  // Interpolation: the reciprocals of the scale lengths, 0 in pick mode so
  // that every sub-point takes the code of its sample.
  const double rsx = pickMode ? 0 : 1.0 / sx, rsy = pickMode ? 0 : 1.0 / sy, rsz = pickMode ? 0 : 1.0 / sz;
  const auto recip = [&](double len) { return pickMode || len == 0 ? 0.0 : 1.0 / len; };
  const double rxy = recip(std::sqrt(double(sx) * sx + double(sy) * sy));
  const double rxz = recip(std::sqrt(double(sx) * sx + double(sz) * sz));
  const double ryz = recip(std::sqrt(double(sy) * sy + double(sz) * sz));
  const double rxyz = recip(std::sqrt(double(sx) * sx + double(sy) * sy + double(sz) * sz));
  const bool plane = c.C.IndividualCut;
  std::int64_t counter = 0;
  for (std::int32_t ix = b.X1; ix <= b.X2; ++ix)
    for (std::int32_t iy = b.Y1; iy <= b.Y2; ++iy) {
      const std::int16_t* trace = volume.Trace(ix, iy);
      for (std::int32_t iz = b.Z1; iz <= b.Z2; ++iz) {
        const float vs = trace[iz];
        if (pickMode && vs == 0) continue;
        if (plane && !PointNearPlane(ix, iy, iz, c.C.PlaneA, c.C.PlaneB, c.C.PlaneC, c.C.PlaneD, c.C.PlaneTolerance))
          continue;
        const bool edgeX = ix == b.X1 || ix == b.X2, edgeY = iy == b.Y1 || iy == b.Y2, edgeZ = iz == b.Z1 || iz == b.Z2;
        if (!fill) {
          const float x = float(ix), y = float(iy), z = float(iz);
          plot.Plot(x, y, z, vs, ix - 1, iy - 1, iz - 1);
          if (contour && ((edgeX && edgeY) || (edgeX && edgeZ) || (edgeY && edgeZ))) plot.ContourPoint(x, y, z);
          continue;
        }
        for (std::int32_t dx = -rx; dx <= rx; ++dx)
          for (std::int32_t dy = -ry; dy <= ry; ++dy)
            for (std::int32_t dz = -rz; dz <= rz; ++dz) {
              ++counter;
              if (report && counter % 10000 == 0)
                ShowPointCount(c, "plot " + std::to_string(counter) + " point of " + std::to_string(total) + " points");
              // An offset is present when it is not 0 and stays in the volume.
              const bool px = dx != 0 && !(ix == 1 && dx < 0) && !(ix == g.SizeX && dx > 0);
              const bool py = dy != 0 && !(iy == 1 && dy < 0) && !(iy == g.SizeY && dy > 0);
              const bool pz = dz != 0 && !(iz == 1 && dz < 0) && !(iz == g.SizeZ && dz > 0);
              const int present = int(px) + int(py) + int(pz);
              double v = vs;
              if (present > 0) {
                const std::int32_t nx = ix + (px ? IntegerSign(dx) : 0), ny = iy + (py ? IntegerSign(dy) : 0),
                                   nz = iz + (pz ? IntegerSign(dz) : 0);
                const double nb = volume.At(nx, ny, nz);
                double t = 0;
                if (present == 1)
                  t = px ? std::abs(dx) * rsx : py ? std::abs(dy) * rsy : std::abs(dz) * rsz;
                else if (present == 2)
                  t = !pz   ? std::sqrt(double(dx) * dx + double(dy) * dy) * rxy
                      : !py ? std::sqrt(double(dx) * dx + double(dz) * dz) * rxz
                            : std::sqrt(double(dy) * dy + double(dz) * dz) * ryz;
                else
                  t = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz) * rxyz;
                v = vs + (nb - vs) * t;
              }
              const float x = float(sx * ix + dx), y = float(sy * iy + dy), z = float(sz * iz + dz);
              plot.Plot(x, y, z, static_cast<float>(v), sx * ix + dx - (rx + 1) - (sx - 1),
                        sy * iy + dy - (ry + 1) - (sy - 1), sz * iz + dz - (rz + 1) - (sz - 1));
              if (contour) {
                const bool ex = edgeX && dx == 0, ey = edgeY && dy == 0, ez = edgeZ && dz == 0;
                if ((ex && ey) || (ex && ez) || (ey && ez)) plot.ContourPoint(x, y, z);
              }
            }
      }
    }
}
