/*
 * Draws one picture of the cube in a fixed sequence: background and outline, data, then overlays.
 * Apart from the trace-by-trace z display, a plot mode sets c.Box to a flat box and calls
 * PlotCutIntoCube. The plotted data reach the image straight from the 8-bit surface or, in the
 * shading pass, as pixels coloured by shades made from the depth buffer. The coordinate read-out
 * stays in the shared CubeDisplay, where the pick code finds it. Palette, header and zoom settings
 * are global too, so what is changed for one render must be put back before it ends.
 */
#include "volume3d/CubeRender.h"

#include "base/Tokenizers.h"
#include "datafile/RectRoutines.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "graphics/TraceDrawing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SystemMemory.h"
#include "volume3d/CubeAxes.h"
#include "volume3d/CubeSamples.h"
#include "cube3d/CubeVectorState.h"
#include "volume3d/CutImageEffects.h"

#include <algorithm>
#include <cmath>

// Faces without Drawn take no part, neither as polygons nor in the grey count. With three drawn
// faces at different depths the nearest gets 220 + 10 + 10 = 240, the next 230 and the farthest
// 220. Brush and pen are left white and black for the drawing that follows.
void DrawCubeFacePolygons(TCubeRenderContext& c, bool shaded) {
  TCanvas& canvas = c.Image->Canvas();
  canvas.Pen.Color = clBlack;
  for (int f = 1; f <= 6; ++f) {
    const TCubeFace& face = c.Faces[static_cast<std::size_t>(f)];
    if (!face.Drawn) continue;
    TColor brush = clWhite;
    if (shaded) {
      // Lighter for every drawn face behind this one.
      int g = 220;
      for (int o = 1; o <= 6; ++o)
        if (o != f && c.Faces[static_cast<std::size_t>(o)].Drawn &&
            c.Faces[static_cast<std::size_t>(o)].MeanDepth > face.MeanDepth)
          g += 10;
      g = std::min(g, 255);
      // Repeats the grey in all three colour bytes: 230 is 0xE6 and gives 0xE6E6E6.
      brush = static_cast<TColor>(g) * 0x010101u;
    }
    canvas.Brush = {brush, TBrushStyle::Solid};
    std::vector<TPoint> points;
    for (int v = 0; v < 4; ++v) points.push_back(c.PixelOf(face.VX[static_cast<std::size_t>(v)], face.VZ[static_cast<std::size_t>(v)]));
    canvas.Polygon(points);
  }
  canvas.Brush = {clWhite, TBrushStyle::Solid};
  canvas.Pen.Color = clBlack;
}

// A cell's shade is the weighted mean of the depth steps to its plotted neighbours, so equal
// depths give 0 and edges give large values. The filter then changes the shades and the returned
// maximum, because ShadeColor divides one by the other.
float ComputeCubeShades(TCubeRenderContext& c) {
  const std::int32_t w = CubeDisplay.CubeExtentWidth, h = CubeDisplay.CubeExtentHeight;
  std::fill(c.ShadeBuffer.begin(), c.ShadeBuffer.end(), 0.0f);
  ClearUpperVectorState();
  constexpr float kFull = 0.99f * kCubeEmptyDepth;
  float maxShade = 0;
  // Running from 2 to the extent keeps the neighbour indices within 1 to extent + 1, inside
  // buffers of extent + 2 cells a side.
  for (std::int32_t i = 2; i <= w; ++i)
    for (std::int32_t j = 2; j <= h; ++j) {
      const float d0 = c.Depth(i, j);
      // With Hide an unplotted cell still holds kCubeEmptyDepth, and the 0.99 margin spares an
      // exact float comparison. Empty neighbours are left out below as well, or the rim of the
      // cube would get huge shades.
      if (!(d0 < kFull)) continue;
      double sum = 0, weights = 0;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          if (di == 0 && dj == 0) continue;
          const float d = c.Depth(i + di, j + dj);
          if (!(d < kFull)) continue;
          // Diagonal neighbours count two thirds: if only a straight one 3 deeper and a diagonal
          // one 6 deeper are plotted, the shade is (3 + 4) / 1.6667 = 4.2.
          const double wgt = di != 0 && dj != 0 ? 0.6666667 : 1.0;
          sum += wgt * std::fabs(d0 - d);
          weights += wgt;
        }
      const float s = weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
      c.Shade(i, j) = s;
      maxShade = std::max(maxShade, s);
    }
  // The median filters need the median of the non-zero shades and their
  // extremes: the element of that rank and the two ends, without sorting
  // the whole list.
  float median = 0, lowest = 0, highest = 0;
  const bool byMedian =
      c.C.ShadingFilter == TCubeShadingFilter::Med1 || c.C.ShadingFilter == TCubeShadingFilter::Med2;
  std::vector<float> list;
  if (byMedian) {
    list.reserve(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h));
    for (float s : c.ShadeBuffer)
      if (s != 0) list.push_back(s);
  }
  if (!list.empty()) {
    // The extremes are read before nth_element reorders the list, after which low and high would
    // point at other values.
    const auto [low, high] = std::minmax_element(list.begin(), list.end());
    lowest = *low, highest = *high;
    // The rank is zero-based: 10 shades give index 4, the fifth smallest. The max with 1 keeps a
    // single shade at index 0, where the unsigned 0 - 1 would wrap around.
    const auto rank = list.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(list.size() / 2, 1) - 1);
    std::nth_element(list.begin(), rank, list.end());
    median = *rank;
  }
  const auto each = [&](auto fn) {
    for (float& s : c.ShadeBuffer) s = fn(s);
  };
  switch (c.C.ShadingFilter) {
  case TCubeShadingFilter::No:
    break;
  case TCubeShadingFilter::Sqrt:
    each([](float s) { return std::sqrt(s); });
    maxShade = std::sqrt(maxShade);
    break;
  case TCubeShadingFilter::Ln:
    each([](float s) { return std::log(s + 1.0f); });
    maxShade = maxShade > 0 ? std::log(maxShade) : 0.0f;
    break;
  // Scales the shades above the median so that the highest ends as far above it as the lowest lies
  // below. With lowest 1, median 3 and highest 11, k is 2 / 8 = 0.25 and 11 becomes 3 + 0.25 * 8 =
  // 5, the new maximum. If no shade exceeds the median, k has no effect.
  case TCubeShadingFilter::Med1: {
    float k = 2 * median;
    if (!list.empty()) {
      const float a = std::fabs(median - lowest), b = std::fabs(median - highest);
      if (b > 0) k = a / b;
    }
    maxShade = 0;
    each([&](float s) {
      const float t = s > median ? median + k * (s - median) : s;
      maxShade = std::max(maxShade, t);
      return t;
    });
    break;
  }
  case TCubeShadingFilter::Med2:
    // Cuts the shades off at twice the median: with median 3 a shade of 11 becomes 6. Without
    // non-zero shades the median and the maximum are 0, which ShadeColor allows for.
    maxShade = 2 * median;
    each([&](float s) { return std::min(s, maxShade); });
    break;
  }
  return maxShade;
}

namespace {

// The black background: the palette channels inverted (twice gives them back).
void InvertActivePalette() {
  // Works on the stored slot itself, so a render has to call this a second time to give the slot
  // back its colours. Without a valid slot both calls do nothing.
  const int slot = Palettes.ColorPaletteIndex;
  if (slot < 1 || slot > kMaxColorPalettes) return;
  TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(slot)];
  for (auto* ramp : {&p.Red, &p.Green, &p.Blue})
    for (auto& e : *ramp) e = static_cast<std::int16_t>(255 - e);
  SetActiveColorTablesFromSlot(slot);
}

// Turns a shade into a brightness t, from 1 for no shade down to 0 for the maximum. Shades above
// maxShade are held at the maximum, and a maximum of 0 gives t = 1 instead of a division by zero.
TColor ShadeColor(const TCubeControls& k, std::uint32_t colour, float shade, float maxShade) {
  float r = maxShade > 0 ? shade / maxShade : 0.0f;
  r = std::min(r, 1.0f);
  const float t = 1 - r;
  const auto channel = [&] { return static_cast<TColor>(std::clamp(platform::Round32(255.0 * t), 0, 255)); };
  switch (k.ShadingColor) {
  case TCubeShadingColor::Gray:
    return channel() * 0x010101u;
  case TCubeShadingColor::ActPalette:
    // The change runs from +IntensityChange at t = 1 to -IntensityChange at t = 0; with 40 and t =
    // 0.75 it is 2 * 40 * 0.25 = 20.
    LightenOrDarkenColor(colour, platform::Round32(2.0 * k.IntensityChange * (t - 0.5)));
    return colour;
  case TCubeShadingColor::Blue:
    // TColor keeps blue in the third byte and red in the lowest, so only blue needs the shift.
    return channel() << 16;
  case TCubeShadingColor::Red:
    return channel();
  }
  return colour;
}

// Returns false before touching any buffer, so a refused render leaves the earlier coordinate
// read-out as it was. The extent plus 2 makes indices 0 to extent + 1 exist, which the neighbour
// search and the final pixel loop need.
bool AllocateBuffers(TCubeRenderContext& c, bool colours, bool coordinates) {
  const std::int64_t cols = std::int64_t(CubeDisplay.CubeExtentWidth) + 2,
                     rows = std::int64_t(CubeDisplay.CubeExtentHeight) + 2;
  // The buffers at the projected size: a large scale or a huge volume could
  // ask for gigabytes, so the cell count is held to the bitmap limit and the
  // whole set to the memory rule before anything is allocated.
  std::int32_t w = static_cast<std::int32_t>(std::min<std::int64_t>(cols, INT32_MAX)),
               h = static_cast<std::int32_t>(std::min<std::int64_t>(rows, INT32_MAX));
  // A true result refuses the size; w and h are only trial copies, and the buffers are sized from
  // cols and rows.
  if (cols > INT32_MAX || rows > INT32_MAX || LimitBitmapSize(w, h)) return false;
  const std::uint64_t cells = static_cast<std::uint64_t>(cols) * static_cast<std::uint64_t>(rows);
  // With colours and coordinates a cell takes 8 + 4 + 40 = 52 bytes, so 1000 x 800 cells need 41.6
  // million; with neither it takes 4.
  const std::uint64_t bytes = cells * (sizeof(float) * (colours ? 2 : 1) + (colours ? 4 : 0) +
                                       (coordinates ? 5 * sizeof(double) : 0));
  if (!platform::FitsInPhysicalMemory(bytes)) return false;
  c.BufferColumns = static_cast<std::int32_t>(cols);
  c.BufferRows = static_cast<std::int32_t>(rows);
  c.DepthBuffer.assign(cells, c.C.Hide ? kCubeEmptyDepth : 0.0f);
  if (colours) {
    c.ShadeBuffer.assign(cells, 0.0f);
    c.ColorBuffer.assign(cells, 0u);
  }
  if (coordinates) {
    // A redraw at the same size clears the read-out it has: fresh memory
    // would cost its first touch, page by page, at every turn of the cube.
    auto& pc = CubeDisplay.CubePixelCoordinates;
    if (pc.Length1() == cols && pc.Length2() == rows && pc.Ns() == 4)
      pc.Clear();
    else
      pc.Allocate(static_cast<std::int32_t>(cols) - 1, static_cast<std::int32_t>(rows) - 1, 4);
  }
  return true;
}

// The notch of cube cutting at the front corner: its spans become the
// current box; each direction plots its plane over the other two spans.
void PlotNotch(TCubeRenderContext& c, const T3DSmallIntArray& volume, bool contour) {
  const TCubeCorner& f = c.Corners[static_cast<std::size_t>(CubeDisplay.CubeFrontCorner)];
  const TCubeControls& k = c.C;
  // The span runs from the corner into the cube. Corner 1 with size 10 gives 1 to 10 and plane 10;
  // corner 100 with size 10 gives 90 to 100 and plane 91.
  const auto span = [](std::int32_t corner, std::int32_t size, std::int32_t& a, std::int32_t& b, std::int32_t& plane) {
    if (corner < size) {
      a = corner, b = size, plane = size;
    } else {
      a = std::max(corner - size, 1), b = corner, plane = corner - size + 1;
    }
  };
  std::int32_t x1 = 0, x2 = 0, px = 0, y1 = 0, y2 = 0, py = 0, z1 = 0, z2 = 0, pz = 0;
  span(f.ix, k.CutSizeX, x1, x2, px);
  span(f.iy, k.CutSizeY, y1, y2, py);
  span(f.iz, k.CutSizeZ, z1, z2, pz);
  px = std::clamp(px, k.XMin, std::max(k.XMin, k.XMax));
  pz = std::clamp(pz, k.ZMin, std::max(k.ZMin, k.ZMax));
  c.Box = TCutBox{px, px, y1, y2, z1, z2};
  PlotCutIntoCube(c, volume, false, contour);
  c.Box = TCutBox{x1, x2, py, py, z1, z2};
  PlotCutIntoCube(c, volume, false, contour);
  c.Box = TCutBox{x1, x2, y1, y2, pz, pz};
  PlotCutIntoCube(c, volume, false, contour);
  c.Box = TCutBox{x1, x2, y1, y2, z1, z2};
}

// A direction that spans several cells gets half its scale, rounded down (5 gives 2); one fixed at
// a single cut gets 0.
std::int32_t Radius(std::int32_t from, std::int32_t to, std::int32_t s) { return to > from ? s / 2 : 0; }

// With allAxes the fixed direction gets its half scale too. The full display asks for this, as it
// plots neighbouring cuts that lie one scale step apart.
void SetRadii(TCubeRenderContext& c, bool allAxes) {
  c.rx = allAxes ? c.sx / 2 : Radius(c.Box.X1, c.Box.X2, c.sx);
  c.ry = allAxes ? c.sy / 2 : Radius(c.Box.Y1, c.Box.Y2, c.sy);
  c.rz = allAxes ? c.sz / 2 : Radius(c.Box.Z1, c.Box.Z2, c.sz);
}

// The box with axis a (1 x, 2 y, 3 z) fixed at cut n, the others over `over`.
TCutBox CutOf(const TCutBox& over, std::int32_t a, std::int32_t n) {
  TCutBox b = over;
  if (a == 1) b.X1 = b.X2 = n;
  if (a == 2) b.Y1 = b.Y2 = n;
  if (a == 3) b.Z1 = b.Z2 = n;
  return b;
}

} // namespace

// Leaves early for an unusable request, for outline only, for an image that could not be sized and
// when the buffers do not fit; DataDrawn then stays false. A cancel is no such exit: it ends the
// cut loop, and what was plotted is still blitted.
void RenderCubeDisplay(const TCubeRenderRequest& q, TCubeRenderResult& result) {
  result = TCubeRenderResult{};
  auto& status = ProcessingStatus;
  status.CancelRequested = false;
  if (!q.VolumeInRam || q.Image == nullptr || q.Surface == nullptr || q.Volume == nullptr) return;
  auto& d = CubeDisplay;
  auto& ps = PlotSettings;
  TCubeRenderContext c;
  c.C = q.Controls;
  c.Grid = q.Grid;
  c.Image = q.Image;
  c.Surface = q.Surface;
  c.Window = q.Window;
  c.Interactive = q.Interactive;
  c.ShowBorder = q.Controls.ShowBorder;
  c.OutlineOnly = q.OutlineOnly;
  const TCubeControls& k = c.C;
  const bool full = k.Planes == TCubePlanes::Full;
  // A fill scale of 200 gives 1 / 2, so the surface has half the size and the blit stretches it.
  // The full display, pick surfaces and scales up to 100 stay at 1.
  c.FillFactor = full || k.PickSurfaces || k.FillScale <= 100 ? 1.0 : 1.0 / (k.FillScale * 0.01);
  TImage& image = *q.Image;
  TCanvas& canvas = image.Canvas();
  canvas.CopyMode = SRCCOPY;
  canvas.Brush = {ps.TotalBackgroundColor, TBrushStyle::Solid};
  canvas.FillRect(TRect{0, 0, image.Width(), image.Height()});
  ComputeCubeGeometry(c, image.Width(), image.Height());
  ComputeCubeFaces(c);
  static const TCubeAxisTexts kNoAxisTexts;
  TCubeAxisTexts axes = q.Axes ? *q.Axes : kNoAxisTexts;

  // Outline pass.
  if (q.OutlineOnly) DrawCubeFacePolygons(c, true);
  if (k.RotationAxes) DrawRotationAxes(c);
  DrawCubeAxes(c, axes, true, false);
  if (q.OutlineOnly) {
    image.Repaint();
    return;
  }

  // The full display is shaded only with Hide, since the shades come from the depth buffer; pick
  // surfaces use the shading buffers in any case.
  c.ShadingPass = (k.Shading && k.Hide && full) || k.PickSurfaces;
  // Put back after the overlays, so the header keeps its sample count whatever the plotting sets
  // in between.
  const std::int32_t savedSamples = Header.SamplesPerTrace;
  if (q.ImageSizeFailed) return;
  if (!AllocateBuffers(c, c.ShadingPass, q.Interactive)) {
    result.Refused = true;
    platform::ShowError(kCubeBitmapTooBigMessage);
    image.Repaint();
    return;
  }
  d.CubeFillFactor = c.FillFactor;
  // PlotSettings is shared, so a zoom corrected here stays corrected after the render.
  if (ps.ZoomX <= 0) ps.ZoomX = 1;
  if (ps.ZoomY <= 0) ps.ZoomY = 1;

  // The DIB at the fill factor.
  c.DibWidth = platform::Round32((d.CubeExtentWidth + 1) * c.FillFactor);
  c.DibHeight = platform::Round32((d.CubeExtentHeight + 1) * c.FillFactor);
  // A tiny cube at a small fill factor can round to 0 pixels, as 1 * 0.25 does, so the surface
  // keeps at least one.
  q.Surface->Resize(std::max(1, c.DibWidth), std::max(1, c.DibHeight));
  q.Surface->Clear();
  if (ps.UseBackgroundColorFor0Value)
    std::fill(q.Surface->Bits(), q.Surface->Bits() + q.Surface->Size(), std::uint8_t{10});

  canvas.CopyMode = SRCAND;
  canvas.Pen.Color = ps.BackgroundColor;
  canvas.Brush = {Header.PlotMode == "Pointmode" ? ps.TotalBackgroundColor : ps.BackgroundColor, TBrushStyle::Solid};
  if (!k.ShowBorder) canvas.FillRect(d.CubeImageRect);
  canvas.Pen.Color = clBlack;
  // The white faces matter for the blit: SRCAND keeps only the bits set on both sides, so data
  // colours over white stay unchanged and white data leave the black outline standing.
  DrawCubeFacePolygons(c, false);

  // Plot modes.
  const TCutBox whole{d.CubeXMin, d.CubeXMax, d.CubeYMin, d.CubeYMax, d.CubeZMin, d.CubeZMax};
  c.Box = whole;
  const T3DSmallIntArray& argument = *q.Volume;
  const bool front = k.Planes == TCubePlanes::Front, back = k.Planes == TCubePlanes::Back;
  if (front || back) {
    for (int f = 1; f <= 6; ++f) {
      if (!c.Faces[static_cast<std::size_t>(f)].Drawn) continue;
      // A face is the whole box flattened at one end: faces 1, 4 and 5 at the lowest y, x and z,
      // faces 2, 3 and 6 at the highest. Front and back share this loop, as Drawn alone picks the
      // faces.
      TCutBox b = whole;
      if (f == 1) b.Y2 = b.Y1;
      if (f == 2) b.Y1 = b.Y2;
      if (f == 3) b.X1 = b.X2;
      if (f == 4) b.X2 = b.X1;
      if (f == 5) b.Z2 = b.Z1;
      if (f == 6) b.Z1 = b.Z2;
      c.Box = b;
      SetRadii(c, false);
      PlotCutIntoCube(c, argument, false, false);
    }
    c.Box = whole;
  }
  // PlotNotch uses the corner number as an index into c.Corners, so its range is checked first. A
  // size of 0 in one direction means no notch.
  const bool cutting = k.CutActive && d.CubeFrontCorner >= 1 && d.CubeFrontCorner <= 8 && k.CutSizeX > 0 &&
                       k.CutSizeY > 0 && k.CutSizeZ > 0;
  if (!(front || back) || cutting) {
    const bool single = k.Planes == TCubePlanes::Single, scroll = k.Planes == TCubePlanes::Scroll;
    const bool contour = cutting ? k.ContourCut : (single || scroll) && k.Contour;
    // Direction 4 stands for the scrolled cut, not for an axis. The work volume serves z cuts, the
    // scrolled cut when slices are shown, and the full display of envelope data; the rest read
    // Volume3D. Unless both volumes are present and valid, the request's plain volume is used.
    const auto volumeFor = [&](std::int32_t direction) -> const T3DSmallIntArray& {
      if (!q.ProcessedVolumeValid || q.Volume3D == nullptr || q.Volume3DWork == nullptr) return argument;
      const bool work = direction == 3 || (direction == 4 && q.ThreeDShowSlices) || (full && k.UseEnvelopeData);
      return work ? *q.Volume3DWork : *q.Volume3D;
    };
    if (front || back) {
      // The notch faces replace the outer faces drawn before.
      std::fill(c.DepthBuffer.begin(), c.DepthBuffer.end(), k.Hide ? kCubeEmptyDepth : 0.0f);
      // With Hide the depths had to be cleared first: the notch planes lie behind the outer faces
      // and would lose against the old values.
      PlotNotch(c, argument, contour);
    } else if (full) {
      const std::int32_t a = std::clamp(k.FullDirection, 1, 3);
      const std::int32_t from = a == 1 ? d.CubeXMin : a == 2 ? d.CubeYMin : d.CubeZMin;
      const std::int32_t to = a == 1 ? d.CubeXMax : a == 2 ? d.CubeYMax : d.CubeZMax;
      if (k.FullShowBox) {
        status.Show();
        status.ProgressBar1.SetMax(to);
        status.ProgressBar1.SetPosition(0);
        status.ProgressBar1.SetStep(1);
        status.Memo1.Clear();
        status.Memo1.Add("3D-cube full display");
        status.Memo1.Add(" ");
        status.StatusMemoLine = 2;
      }
      const T3DSmallIntArray& v = volumeFor(a);
      // Along z the cuts are read trace by trace (the same picture, one run
      // of memory per trace) when nothing is reported between cuts.
      const bool blocks = a == 3 && c.sx == 1 && c.sy == 1 && c.sz == 1 && !k.FullShowBox && !contour &&
                          !k.IndividualCut && q.Interactive;
      if (blocks) {
        const std::int64_t perCut = std::int64_t(whole.X2 - whole.X1 + 1) * (whole.Y2 - whole.Y1 + 1);
        c.Box = whole;
        PlotFullZCutsIntoCube(c, v, from, to);
        // This path has no loop over cuts, so the lines and the cut count are added afterwards. A
        // cut of 1200 x 900 points exceeds the limit, and each cut then adds "plot 1080000
        // points".
        for (std::int32_t i = from; i <= to; ++i)
          if (perCut > 1000000) c.MemoLines.push_back("plot " + std::to_string(perCut) + " points");
        result.CutsPlotted += to - from + 1;
      }
      // After the trace-by-trace path the start is to + 1, so the loop does nothing.
      for (std::int32_t n = blocks ? to + 1 : from; n <= to; ++n) {
        c.Box = CutOf(whole, a, n);
        SetRadii(c, true);
        PlotCutIntoCube(c, v, false, contour);
        ++result.CutsPlotted;
        if (k.FullShowBox) {
          status.WriteCounterLine("plotting cut no: " + std::to_string(result.CutsPlotted) + " of " +
                                  std::to_string(to) + " cuts");
          status.ProgressBar1.StepIt();
          // Handling messages here lets a cancel arrive between two cuts; the cuts plotted so far
          // are kept.
          if (!k.Actualize) status.ProcessMessages();
          if (status.CancelRequested) break;
        }
      }
      c.Box = whole;
    } else {
      // Slot 0 is a filler, so that the axis number 1 to 3 can be the index.
      const std::array<const std::string*, 4> lists{nullptr, &k.XCuts, &k.YCuts, &k.ZCuts};
      for (std::int32_t a = 1; a <= 3; ++a) {
        std::int32_t count = 0;
        TNumberList values{};
        ParseNumberList(*lists[static_cast<std::size_t>(a)], count, values, std::max(1, k.CutStep));
        for (std::int32_t i = 0; i < count; ++i) {
          c.Box = CutOf(whole, a, values[static_cast<std::size_t>(i)]);
          SetRadii(c, false);
          PlotCutIntoCube(c, volumeFor(a), false, contour);
        }
      }
      if (scroll) {
        // The scrolled cut is added to the listed ones. Its position counts steps, not cuts:
        // position 12 with factor 5 is cut 60.
        const std::int32_t a = std::clamp(k.ScrollDirection, 1, 3);
        c.Box = CutOf(whole, a, k.ScrollPosition * k.ScrollStepFactor);
        SetRadii(c, false);
        PlotCutIntoCube(c, volumeFor(4), false, contour);
      }
      c.Box = whole;
    }
  }
  if (k.PickSurfaces && q.PickSurfaceVolume != nullptr) {
    const std::int32_t a = std::clamp(k.FullDirection, 1, 3);
    const std::int32_t to = a == 1 ? d.CubeXMax : a == 2 ? d.CubeYMax : d.CubeZMax;
    // After a notch c.Box still holds the notch's spans, which limits the pick surfaces to them in
    // the other two directions; after the other modes it is the whole cube.
    const TCutBox over = c.Box;
    for (std::int32_t n = 1; n <= to; ++n) {
      c.Box = CutOf(over, a, n);
      c.rx = c.sx / 2, c.ry = c.sy / 2, c.rz = c.sz / 2;
      PlotCutIntoCube(c, *q.PickSurfaceVolume, true, false);
    }
    c.Box = over;
  }

  // Palette and blit.
  if (k.BlackBackground) InvertActivePalette();
  if (q.AppPalette) CreateAppPalette(*q.AppPalette, 0, q.Surface);
  const TRect& rect = d.CubeImageRect;
  if (c.ShadingPass) {
    const float maxShade = ComputeCubeShades(c);
    TBitmap bitmap(d.CubeExtentWidth + 1, d.CubeExtentHeight + 1);
    bitmap.Canvas().Brush = {clWhite, TBrushStyle::Solid};
    bitmap.Canvas().FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
    // With pick surfaces the plain data go into the bitmap first, and shaded pixels then replace
    // them where a colour was stored.
    if (k.PickSurfaces) bitmap.Canvas().StretchDIBSurface(0, 0, bitmap.Width(), bitmap.Height(), *q.Surface, SRCAND);
    ClearUpperVectorState();
    for (std::int32_t i = 1; i <= d.CubeExtentWidth + 1; ++i)
      for (std::int32_t j = 1; j <= d.CubeExtentHeight + 1; ++j) {
        const std::uint32_t colour = c.Color(i, j);
        // The colour buffer starts at 0, so a cell still at 0 leaves the bitmap as it is.
        if (colour == 0) continue;
        // The bitmap's indices end at the extent while the loops run one further, so this test
        // drops the last column and row.
        if (i < bitmap.Width() && j < bitmap.Height())
          bitmap.Canvas().SetPixel(i, j, ShadeColor(k, colour, c.Shade(i, j), maxShade));
      }
    canvas.CopyMode = SRCAND;
    canvas.CopyRect(rect, bitmap.Canvas(), TRect{0, 0, bitmap.Width(), bitmap.Height()});
  } else {
    canvas.StretchDIBSurface(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top, *q.Surface, SRCAND);
  }
  canvas.CopyMode = SRCCOPY;

  // Overlays.
  if (q.Effects) ApplyImageFilterToCutImage(rect, image, *q.Effects, q.EffectsOn);
  DrawCubeAxes(c, axes, k.ShowBorder, q.EffectsOn && q.EffectsRestrictToFrontFaces);
  if (k.BlackBackground) {
    InvertActivePalette();
    if (q.AppPalette) CreateAppPalette(*q.AppPalette, 0, q.Surface);
  }
  if (k.Cores) result.CorePieces = PlotCoresIntoCube(c, q.Cores);
  // Only an interactive render prepares the coordinate read-out; otherwise the picks would be
  // tested against that of an earlier picture.
  if (k.Picks && q.Interactive) {
    // The request is const, so a copy takes this render's grid and scales; with other values the
    // picks would miss their cells.
    TCubePickInput picks = q.Picks;
    picks.Grid = c.Grid;
    picks.ScaleX = k.ScaleX, picks.ScaleY = k.ScaleY, picks.ScaleZ = k.ScaleZ;
    picks.Magnification = k.Magnification, picks.ZMin = k.ZMin, picks.FlipZ = k.FlipZ;
    TCubePickHit none;
    Plot3DPicksIntoCube(picks, &image, 0, 0, none);
  }
  if (k.ColorBar && q.ColorBarImage != nullptr && q.ColorBarImage->Width() > 0) {
    DrawColorBar(q.ColorBarImage->Canvas(), clBtnFace, 0, 0, q.ColorBarImage->Width(), q.ColorBarImage->Height(),
                 "AMPLITUDE");
    q.ColorBarImage->Repaint();
  }
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Color = clBlack;
  image.Repaint();
  canvas.Brush.Style = TBrushStyle::Solid;
  Header.SamplesPerTrace = savedSamples;
  // Closes the status window that the full display opened under the same two conditions.
  if (k.FullShowBox && full) status.Close();
  result.DataDrawn = true;
  result.MemoLines = std::move(c.MemoLines);
}
