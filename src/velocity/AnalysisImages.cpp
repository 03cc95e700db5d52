/*
 * Lays out and paints the images of the velocity analysis: the model, the data windows, the
 * spectrum, the stack trace and the corrected ensemble. RedrawAnalysis runs a redraw from the
 * model through the data curves to the stack views; data files reach an image through
 * PlotAnalysisImage. Drawing the model stores its velocity and depth per pixel, which the overlays
 * and the pixel-to-data conversion read afterwards, so it has to come first. Plotting a file
 * leaves its header in the globals, so settings are put back and the header of the ensemble in
 * slot 8 is read again.
 */
#include "velocity/AnalysisImages.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/DIBSurface.h"
#include "graphics/ImageCopy.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/ScreenPlot.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/ModelCurves.h"
#include "velocity/VelocitySpectrum.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr TColor kGreen = 0x008000;

TAnalysisModelGlobals& M() { return AnalysisModel; }
TAnalysisDrawingGlobals& D() { return AnalysisDrawing; }

// The clamp comes before the cast, so a value far off the image stays a valid int instead of
// overflowing.
int RoundPixel(double v) {
  return static_cast<int>(std::clamp<std::int64_t>(platform::Round(v), -1000000, 1000000));
}

// Includes the right and bottom edges, unlike the tests for the hyperbola and the pick marks,
// which leave them out.
bool InRect(const TRect& r, const TPoint& p) { return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom; }

void Segment(TCanvas& c, const TPoint& a, const TPoint& b) {
  c.MoveTo(a.x, a.y);
  c.LineTo(b.x, b.y);
}

TRect DataArea(const TImage& image) {
  const auto& d = DisplayWindows;
  return TRect{d.AxisMarginLeft, d.AxisMarginTop, image.Width() - d.AxisMarginRight,
               image.Height() - d.AxisMarginBottom};
}

// Puts the header of the ensemble in slot 8 back into the globals after another file's header was
// read there. The error flag is off for this read and then gets back the value it had. With no
// ensemble in the slot the globals stay as the last read left them.
void RereadEnsembleHeader() {
  if (Header.DataFileNames[8].empty()) return;
  const bool show = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  ReadHeaderOfDataFileKeepDisplay(8);
  Header.ShowHeaderReadErrors = show;
  ApplyTypedVspPositions();
}

} // namespace

// Computes the boxes by cutting strips off one remainder: Data1 starts as everything right of the
// model, and the stack trace, the adjacent stacks and the NMO view take their widths from its left
// in that order. The analysis view then takes a share from its right. The order of the blocks is
// therefore the order on the screen, and 15 pixels stay free at the right and bottom for the
// scroll bars.
TAnalysisLayout ArrangeImages(const TAnalysisLayoutInput& in) {
  TAnalysisLayout l;
  // The check box counts on tab 0 only; on the other tabs the analysis view is shown regardless.
  const bool analysis = in.Tab == 0 ? in.AnalysisChecked : true;
  l.Model.Visible = true;
  l.Model.Top = in.Panel1Bottom + in.FileInfoHeight;
  l.Model.Left = in.ImageBoxLeft;
  l.Model.Height = std::max(0, in.ImageAreaHeight - 15);
  l.Model.Width = RoundPixel(in.CmpDisplayScale * 0.5 * in.ImageAreaWidth);
  TBox& data = l.Data1;
  data.Visible = true;
  data.Top = l.Model.Top;
  data.Left = l.Model.Right() + 1;
  data.Width = std::max(0, in.ImageAreaWidth - data.Left - 15);
  // Moves the left edge of the remainder by the width given away, so the next call starts where
  // this one ended.
  const auto takeLeft = [&data](TBox& box, int width) {
    box.Visible = true;
    box.Left = data.Left;
    box.Width = width;
    data.Left += width;
    data.Width = std::max(0, data.Width - width);
  };
  if (in.StackTrace) takeLeft(l.StackTrace, 50);
  if (in.AdjacentStacks) takeLeft(l.AdjacentStacks, 10 * in.AdjacentCount + 10);
  // A factor of 0 or less becomes 100, since the NMO width below divides by n.
  const float a = in.AnalysisFactor, n = in.NmoFactor > 0 ? in.NmoFactor : 100;
  if (in.NmoEnsemble) {
    const int e = in.ImageAreaWidth - (data.Left + 15);
    // With e = 600, a = 50 and n = 100 the NMO view gets 600 / 2.5 = 240 pixels. The remaining 360
    // are split below into 360 / 1.5 = 240 for the data and 120 for the analysis.
    const int nmo = std::max(0, RoundPixel(analysis ? e / (a / 100.0 + 1 + 100.0 / n) : e / (100.0 / n + 1)));
    l.Nmo.Visible = true;
    l.Nmo.Left = data.Left;
    l.Nmo.Width = nmo;
    data.Width = std::max(0, e - nmo);
    data.Left += nmo;
  }
  if (analysis) {
    const int before = data.Width;
    data.Width = RoundPixel(before / (a / 100.0 + 1));
    // The analysis takes what is left rather than a rounded width of its own, so that the two
    // together fill the space exactly. Its height is the model's, also when a second line halves
    // the data window.
    l.Analysis = TBox{data.Right(), data.Top, before - data.Width, l.Model.Height, true};
  }
  if (in.SecondLine) {
    data.Height = l.Model.Height / 2;
    l.Data2 = TBox{data.Left, data.Top + data.Height + 1, data.Width, data.Height, true};
  } else {
    data.Height = l.Model.Height;
  }
  // The heights of the strips can only be set here, because a second line has just halved
  // data.Height and they follow the first data window.
  l.StackTrace.Top = data.Top;
  l.StackTrace.Height = l.StackTrace.Visible ? data.Height : 0;
  // This image is plotted without axes, so it starts lower by the top margin, level with the data
  // area of its neighbours.
  l.AdjacentStacks.Top = data.Top + in.AxisMarginTop;
  l.AdjacentStacks.Height = l.AdjacentStacks.Visible ? std::max(0, data.Height - in.AxisMarginTop) : 0;
  l.Nmo.Top = data.Top;
  l.Nmo.Height = l.Nmo.Visible ? data.Height : 0;
  const int bottom = l.Model.Top + l.Model.Height;
  l.HorScroll1 = TBox{l.Model.Left, bottom, l.Model.Width, 15, true};
  const int right = analysis ? l.Analysis.Right() : data.Right();
  l.HorScroll2 = TBox{data.Left, bottom, right - data.Left, 15, true};
  l.VerScroll2 = TBox{right, data.Top, 15, l.Model.Height, true};
  return l;
}

// Scales the scroll range by how often the shown part fits into the section. For a section 0 to
// 100 showing 20 to 45, with scrollSize 50 and minimum 0, r is 4, Maximum 200, Step 75 / 200 =
// 0.375 and Position 20 / 0.375, rounded to 53. At the far end, shownMin = 75 gives exactly 200.
TDataScrollBar DataScrollBar(float sectionStart, float sectionEnd, float shownMin, float shownMax,
                             std::int32_t scrollSize, std::int32_t minimum, std::int32_t position) {
  TDataScrollBar b;
  const float section = sectionEnd - sectionStart, shown = shownMax - shownMin;
  const double r = shown > 0 ? section / static_cast<double>(shown) : 1;
  b.Maximum = platform::Round32(static_cast<long double>(scrollSize) * r);
  b.Step = b.Maximum != minimum ? (section - shown) / static_cast<float>(b.Maximum - minimum) : 0;
  // With the whole section shown Step is 0, and the position passed in is kept instead of dividing
  // by it.
  b.Position = b.Step > 0 ? platform::Round32((shownMin - sectionStart) / b.Step) + minimum : position;
  return b;
}

// Creates only what doesn't exist yet, so it can be called before each plot. The display surface
// has to come before the palette, which is made with it.
void EnsureAnalysisDrawing() {
  auto& d = D();
  if (!d.DisplaySurface) d.DisplaySurface = std::make_unique<TDIBSurface>(1, 1);
  if (!d.WorkSurface) d.WorkSurface = std::make_unique<TDIBSurface>(1, 1);
  if (!d.AppPalette) CreateAppPalette(d.AppPalette, 0, d.DisplaySurface.get());
  for (auto& b : d.Bitmaps)
    if (!b) b = std::make_unique<TBitmap>();
}

// Maps a model velocity to x and a depth to y with the scales of the last model drawing. With
// velocities from 0.05, 0.0005 per pixel and left = 40, v = 0.1 lands at 100 + 40 = 140. While a
// scale is 0, each point falls on the corner (left, top).
TPoint ModelPointToPixel(double v, double z, int top, int left) {
  const auto& d = D();
  const auto& m = M();
  if (d.ModelVelocityPerPixel == 0 || d.ModelDepthPerPixel == 0) return TPoint{left, top};
  return TPoint{RoundPixel((v - m.ModelMinVelocity) / d.ModelVelocityPerPixel) + left,
                RoundPixel((z - m.ModelMinDepth) / d.ModelDepthPerPixel) + top};
}

namespace {

void DrawModelOverImage(TCanvas& c, int dataWidth, int top, int left, std::int32_t selected, const TRect& rect,
                        int dataHeight, bool fill);

} // namespace

void DrawModelImage(TCanvas& c, int dataWidth, int top, int left, std::int32_t selected, const TRect& rect,
                    int dataHeight) {
  DrawModelOverImage(c, dataWidth, top, left, selected, rect, dataHeight, true);
}

namespace {

// Draws the axes, the model line and the running average velocity. It first stores the scales of
// this drawing in the shared state, which ModelPointToPixel needs from here on. With fill false
// the background stays, so that a spectrum plotted before remains visible under the lines.
void DrawModelOverImage(TCanvas& c, int dataWidth, int top, int left, std::int32_t selected, const TRect& rect,
                        int dataHeight, bool fill) {
  auto& d = D();
  auto& m = M();
  if (fill) {
    c.Brush.Color = clWhite;
    c.Brush.Style = TBrushStyle::Solid;
    c.FillRect(rect);
  }
  c.Pen = TPen{};
  d.ModelImageDataWidth = dataWidth;
  d.ModelImageDataHeight = dataHeight;
  d.ModelVelocityPerPixel = dataWidth >= 1 ? (m.ModelMaxVelocity - m.ModelMinVelocity) / static_cast<double>(dataWidth) : 0;
  d.ModelDepthPerPixel = dataHeight >= 1 ? (m.ModelMaxDepth - m.ModelMinDepth) / static_cast<double>(dataHeight) : 0;
  // An image without room or a model range without extent has no scale, so it stays at the
  // background.
  if (d.ModelVelocityPerPixel == 0 || d.ModelDepthPerPixel == 0) return;
  if (PlotSettings.ShowAxis) {
    float unitFactor = 1, perBase = 1;
    std::string velocityUnit = Settings.VelocityDimension;
    GetVelocityUnitFactor(unitFactor, perBase, velocityUnit, true);
    int hb = 0, vb = 0;
    float vTick = m.ModelVelocityTick, dTick = m.ModelDepthTick;
    DrawPlotAxes(left, top, dataWidth, dataHeight, false, hb, vb, c, "velocity [" + velocityUnit + "]", false, true,
                 1, true, -1, vTick, static_cast<float>(d.ModelVelocityPerPixel), m.ModelMaxVelocity,
                 m.ModelMinVelocity);
    DrawPlotAxes(left, top, dataWidth, dataHeight, false, hb, vb, c, "depth [" + Header.DistanceDimension + "]",
                 false, true, 1, false, 1, dTick, static_cast<float>(d.ModelDepthPerPixel), m.ModelMaxDepth,
                 m.ModelMinDepth);
    // The axes are drawn with the same canvas, so the model lines start again from a default pen.
    c.Pen = TPen{};
  }
  const std::int32_t N = m.ModelNodeCount;
  const auto pixel = [&](std::int32_t i) { return ModelPointToPixel(NodeVelocity(i), NodeDepth(i), top, left); };
  // Nodes count from 1 and come in pairs, the top and the bottom of a layer, so the lines
  // alternate between a layer and the jump to the next one. selected = 2 marks the line from node
  // 2 to node 3. A line with an end outside rect is left out, not clipped.
  for (std::int32_t i = 2; i <= N; ++i) {
    const TPoint a = pixel(i - 1), b = pixel(i);
    if (!InRect(rect, a) || !InRect(rect, b)) continue;
    // The selected boundary: the segment that ends at the node below it.
    c.Pen.Color = selected > 0 && i == selected + 1 ? clRed : clBlack;
    Segment(c, a, b);
  }
  c.Pen.Color = clBlack;
  // The running average velocity at every layer bottom.
  c.Pen.Style = TPenStyle::Dot;
  const std::int32_t mode = m.AverageMode == TAverageMode::Mean ? 1 : 0;
  double T = 0, dt = 0, s = 0, v = NodeVelocity(1);
  bool have = false;
  TPoint last{};
  // Steps over the even nodes, the layer bottoms; the thickness is the depth difference to the
  // node before. v carries the average from one layer into the next, so the layers have to run
  // from the top down.
  for (std::int32_t i = 2; i <= N; i += 2) {
    AccumulateVelocity(T, dt, v, NodeVelocity(i), NodeDepth(i) - NodeDepth(i - 1), s, mode);
    const TPoint p = ModelPointToPixel(v, NodeDepth(i), top, left);
    if (have && InRect(rect, p) && InRect(rect, last)) Segment(c, last, p);
    // Kept even when the point lies outside rect, so that the next line is tested against its true
    // predecessor.
    last = p;
    have = true;
  }
  c.Pen.Style = TPenStyle::Solid;
  // Carries the last velocity straight down to the lower edge. The max keeps the index at 1 for a
  // model without nodes.
  const TPoint bottom = pixel(std::max(N, 1));
  if (InRect(rect, bottom)) Segment(c, bottom, TPoint{bottom.x, top + dataHeight});
}

} // namespace

// Paints from back to front: the depth-converted spectrum if that view is on, then the model, then
// the local VSP velocities, which need the scales the model drawing has just stored. If the
// spectrum can't be plotted, behind is false and the model drawing fills the background itself.
void RedrawModelImage(TImage& image, std::int32_t selected) {
  const auto& d = DisplayWindows;
  const int width = image.Width() - d.AxisMarginLeft, height = image.Height() - d.AxisMarginTop;
  const TRect all{0, 0, image.Width(), image.Height()};
  if (D().SemblanceDepthView) {
    image.Canvas().Brush = TBrush{};
    image.Canvas().FillRect(all);
  }
  const bool behind = D().SemblanceDepthView && ShowSemblanceInModelImage(image);
  DrawModelOverImage(image.Canvas(), width, d.AxisMarginTop, d.AxisMarginLeft, selected, all, height, !behind);
  if (const auto& dr = D(); dr.LocalVspPicks && dr.LocalVspPickCount > 1)
    DrawLocalVspVelocities(image.Canvas(), *dr.LocalVspPicks, dr.LocalVspPickCount, dr.LocalVspWindow,
                           Header.TraceIncrement, dr.LocalVspColor, d.AxisMarginTop, d.AxisMarginLeft, all);
  image.Repaint();
}

// Borrows slot 7 to plot the depth-converted semblance over exactly the model's velocity and depth
// range, so that it fits under the model lines. The early returns come before the first change of
// a global, so they have nothing to put back. False tells the caller that no spectrum is in the
// image.
bool ShowSemblanceInModelImage(TImage& image) {
  const auto& m = M();
  if (VelocitySpectrum.SemblanceFileName.empty() || image.Width() <= 0 || image.Height() <= 0) return false;
  const std::string depth = ConvertSemblanceToDepth();
  if (depth.empty()) return false;
  auto& h = Header;
  auto& p = PlotSettings;
  auto& dw = DisplayWindows;
  // Saved before the first change; the plot reads its file name, mode and zoom from these globals,
  // so they have to be swapped for its duration.
  const std::string kept7 = h.DataFileNames[7], mode = h.PlotMode;
  const bool wiggles = h.ShowWiggleInPointMode, manual = h.ManualPlotRange, flip = p.FlipYAxis,
             norm = p.TraceNormalize;
  const float zoomX = p.ZoomX, zoomY = p.ZoomY;
  h.DataFileNames[7] = depth;
  h.PlotMode = "Pointmode";
  h.ShowWiggleInPointMode = false;
  p.TraceNormalize = false;
  p.FlipYAxis = false;
  p.ZoomX = p.ZoomY = 1;
  // The limits are the model's own, and with ManualPlotRange set below they are meant to hold
  // instead of the file's range.
  dw.PlotXMin[7] = m.ModelMinVelocity, dw.PlotXMax[7] = m.ModelMaxVelocity;
  dw.PlotYMin[7] = m.ModelMinDepth, dw.PlotYMax[7] = m.ModelMaxDepth;
  dw.PlotXRange[7] = dw.PlotXMax[7] - dw.PlotXMin[7];
  dw.PlotYRange[7] = dw.PlotYMax[7] - dw.PlotYMin[7];
  h.ManualPlotRange = true;
  bool plotted = false;
  {
    // The scope ends with this block, so the previous palette is back before the other settings
    // are restored.
    const TAnalysisPaletteScope palette(D().SemblancePaletteIndex);
    plotted = PlotAnalysisImage(7, image, nullptr, false);
  }
  h.ManualPlotRange = manual;
  h.DataFileNames[7] = kept7;
  h.PlotMode = mode;
  h.ShowWiggleInPointMode = wiggles;
  p.TraceNormalize = norm;
  p.FlipYAxis = flip;
  p.ZoomX = zoomX, p.ZoomY = zoomY;
  // Comes last, so that the ensemble's header is read with the caller's settings in force again.
  RereadEnsembleHeader();
  return plotted;
}

// Derives a velocity at each pick from the slope of depth over time in a window of about K picks,
// smooths it twice and draws the curve into the model image. The result counts the picks that got
// a velocity, including those outside rect, not the lines drawn. ModelPointToPixel needs the
// scales of a model drawing made before.
int DrawLocalVspVelocities(TCanvas& c, const TotalLineGraphRecord& picks, std::int32_t count, float window,
                           float traceIncrement, TColor color, int top, int left, const TRect& rect) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (n < 2) return 0;
  const auto y = [&](std::int32_t i) { return PickAt(picks, i).RecY; };
  const auto t = [&](std::int32_t i) { return PickAt(picks, i).Time; };
  double step = traceIncrement;
  // Without a usable trace increment the distance of the first two picks serves as the step; if
  // that is 0 too, K becomes 2.
  if (step <= 0) step = std::fabs(y(2) - y(1));
  std::int32_t K = step > 0 ? static_cast<std::int32_t>(platform::Round(window / step)) : 2;
  K = std::max<std::int32_t>(K, 2);
  const TModelUnits u = CurrentModelUnits();
  std::vector<double> v(static_cast<std::size_t>(n) + 2, 0.0);
  for (std::int32_t i = 1; i <= n; ++i) {
    // With window 5 and step 1, K is 5 and pick 10 uses picks 8 to 12. Near the ends the window
    // becomes one-sided. K is at least 2, so at least one neighbour is within reach.
    const std::int32_t j1 = std::max(1, i - K / 2), j2 = std::min(n, i + K / 2);
    const double dt = t(j2) - t(j1);
    // A time difference that is 0 or negative gives velocity 0, which the means below leave out.
    v[static_cast<std::size_t>(i)] = dt > 0 ? (y(j2) - y(j1)) / dt / u.fv : 0;
  }
  // The mean of the positive velocities among the picks lo..hi.
  const auto mean = [&](std::int32_t lo, std::int32_t hi) {
    double s = 0;
    int k = 0;
    for (std::int32_t j = std::max(1, lo); j <= std::min(n, hi); ++j)
      if (v[static_cast<std::size_t>(j)] > 0) s += v[static_cast<std::size_t>(j)], ++k;
    return k > 0 ? s / k : 0.0;
  };
  // In place and in order: each pick sees its predecessor already smoothed.
  for (std::int32_t i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = mean(i - 1, i + 1);
  c.Pen = TPen{color, 1, TPenStyle::Solid, TPenMode::Copy};
  int placed = 0;
  TPoint previous{0, 0};
  for (std::int32_t i = 1; i <= n; ++i) {
    const double velocity = mean(i - K, i + K);
    if (!(velocity > 0)) {
      // Breaks the curve: (0, 0) marks that there is no predecessor, and the test on previous.x
      // below then draws no line to the next pick.
      previous = TPoint{0, 0};
      continue;
    }
    const TPoint p = ModelPointToPixel(velocity, y(i), top, left);
    ++placed;
    if (previous.x > 0 && InRect(rect, previous) && InRect(rect, p)) Segment(c, previous, p);
    previous = p;
  }
  c.Pen = TPen{};
  return placed;
}

// Overlays the second model in green on the scales of the last model drawing, so RedrawModelImage
// has to run first. An empty file name or a failed read returns false with nothing drawn.
bool DrawSecondModel(TImage& image) {
  const auto& m = M();
  if (m.SecondModelFileName.empty()) return false;
  TVelocityNodes v{}, z{};
  std::string name, label;
  std::int32_t count = 0;
  float position = 0, second = 0;
  bool failed = false;
  ReadVelocityFile1D(m.SecondModelFileName, name, v, z, label, count, position, second, failed, false);
  if (failed) return false;
  const auto& d = DisplayWindows;
  TCanvas& c = image.Canvas();
  c.Pen.Color = kGreen;
  TPoint last = ModelPointToPixel(v[1], z[1], d.AxisMarginTop, d.AxisMarginLeft);
  // The count comes from a file; the clamp keeps the index within the node arrays.
  for (std::int32_t i = 2; i <= std::clamp(count, 1, kMaxVelocityNodes); ++i) {
    const TPoint p = ModelPointToPixel(v[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(i)], d.AxisMarginTop,
                                       d.AxisMarginLeft);
    Segment(c, last, p);
    last = p;
  }
  Segment(c, last, TPoint{last.x, d.AxisMarginTop + D().ModelImageDataHeight});
  c.Pen.Color = clBlack;
  image.Repaint();
  return true;
}

namespace {

// The display settings a header read that decodes a file's own puts in
// force, kept to be put back once that file is drawn.
struct TKeptDisplaySettings {
  // Copied when the object is created, so it has to exist before the plot reads the file's header.
  THeaderGlobals Kept = Header;
  bool Normalize = PlotSettings.TraceNormalize;
  // Copies back single display fields and not the whole record, so that the other header values
  // read since then stay in force.
  void Restore() const {
    auto& h = Header;
    h.WiggleFillMode = Kept.WiggleFillMode, h.WiggleScaleNorm = Kept.WiggleScaleNorm;
    h.HeaderSpareInt1 = Kept.HeaderSpareInt1, h.HeaderSpareInt2 = Kept.HeaderSpareInt2;
    h.LineNumber = Kept.LineNumber, h.WiggleClip = Kept.WiggleClip;
    h.InputScaling = Kept.InputScaling, h.PlotScale = Kept.PlotScale, h.WiggleScale = Kept.WiggleScale;
    h.AmplitudeZeroLevel = Kept.AmplitudeZeroLevel;
    h.PlotMode = Kept.PlotMode, h.ShowWiggleText = Kept.ShowWiggleText;
    h.ShowWiggleInPointMode = Kept.ShowWiggleInPointMode;
    h.PlotEveryNthTrace = Kept.PlotEveryNthTrace, h.PlotFirstTrace = Kept.PlotFirstTrace;
    h.FileNameSpecification = Kept.FileNameSpecification, h.ValueDimension = Kept.ValueDimension;
    PlotSettings.TraceNormalize = Normalize;
  }
};

// Whether file is a semblance or correlation spectrum: the last run's, or
// one loaded from the project, whose header names its x axis as the run
// writes it. The header is read aside; the globals stay as they were.
bool IsCoherenceSpectrum(const std::string& file) {
  if (file == VelocitySpectrum.SemblanceFileName) return true;
  const THeaderGlobals kept = Header;
  Header.UserXAxisName = false;
  Header.ShowHeaderReadErrors = false;
  Header.ParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(5, 3, 0);
  // rfind with position 0 tests the beginning only: "velocity [m/ns]" matches, a name with this
  // text further on doesn't.
  const bool spectrum = !Header.HeaderReadFailed && Header.XAxisName.rfind("velocity [", 0) == 0;
  Header = kept;
  return spectrum;
}

} // namespace

// Plots the file of slot w into image and, if work is given, keeps a copy there from which the
// curves can be redrawn later. Afterwards the ensemble's header is in the globals again. The
// result is false without a file or room, after a failed header read, or if the slot got no
// horizontal scale.
bool PlotAnalysisImage(int w, TImage& image, TImage* work, bool drawAxes, const std::vector<unsigned char>* records) {
  EnsureAnalysisDrawing();
  auto& dr = D();
  const std::string file = Header.DataFileNames[static_cast<std::size_t>(w)];
  if (file.empty() || image.Width() <= 0 || image.Height() <= 0) return false;
  // A semblance or correlation spectrum carries the scale that spreads its
  // values over the whole palette; the settings in force are the gather's
  // (a seismic line's 0.0625 gives one flat colour), and a normalised trace
  // would stretch every velocity's own range. The constant-velocity panels
  // are traces of the gather and keep the gather's settings.
  const bool spectrum = w == 5 && IsCoherenceSpectrum(file);
  std::optional<TKeptDisplaySettings> kept;
  if (spectrum) {
    kept.emplace();
    PlotSettings.TraceNormalize = false;
  }
  // The plot request takes scroll bars; these local ones are dropped on return, so the window's
  // own don't move.
  TScrollBar across, down;
  TPlotProfileRequest r;
  r.Image = &image;
  r.ProfileBitmap = dr.Bitmaps[static_cast<std::size_t>(w)].get();
  r.HorScrollBar = &across;
  r.VerScrollBar = &down;
  r.DrawAxes = drawAxes;
  r.ReadHeader = true;
  r.WindowNumber = w;
  r.DataFileName = file;
  r.Records = records;
  r.Palette = dr.AppPalette.get();
  r.WorkSurface = dr.WorkSurface.get();
  r.DisplaySurface = dr.DisplaySurface.get();
  r.DecodeDisplaySettings = spectrum;
  PlotProfile(r);
  // Has to be taken here: reading the ensemble's header below overwrites HeaderReadFailed. The
  // shot position of the second line is picked up before that read for the same reason.
  const bool plotted = !Header.HeaderReadFailed && DisplayWindows.WindowXPerPixel[static_cast<std::size_t>(w)] != 0;
  if (work) CopyImageToImage(image, *work, SRCCOPY);
  if (w == 9) M().SecondLineShotPosition = Header.ShotPosition;
  // For slot 8 the globals already hold the right header.
  if (w != 8) RereadEnsembleHeader();
  // Comes after the read, so that the kept display settings are the last ones written.
  if (kept) kept->Restore();
  return plotted;
}

// Draws the samples in AnalysisNmo.TraceSamples2 as a vertical trace, scaled to its own peak,
// which is returned. With clear it starts a new image and keeps the trace for
// StackTraceAmplitudeAt; without it a second trace is laid over the first and the kept one stays.
// The time scale is that of slot 8, so the ensemble has to be plotted before.
float DrawStackTrace(TImage& image, TColor color, bool clear) {
  auto& dr = D();
  TCanvas& c = image.Canvas();
  const int width = image.Width(), height = image.Height();
  if (clear) {
    c.Brush.Color = clWhite;
    c.Brush.Style = TBrushStyle::Solid;
    c.FillRect(TRect{0, 0, width, height});
  }
  const std::vector<float>& s = AnalysisNmo.TraceSamples2;
  // Samples count from 1 and index 0 is unused; an empty vector gives -1 and the loops don't run.
  const std::int32_t ns = static_cast<std::int32_t>(s.size()) - 1;
  float peak = 0;
  for (std::int32_t q = 1; q <= ns; ++q) peak = std::max(peak, std::fabs(s[static_cast<std::size_t>(q)]));
  if (clear) {
    dr.StackTraceMaximum = peak;
    dr.StackTraceShown = s;
    dr.StackTraceStart = Header.StartTime;
    dr.StackTraceIncrement = Header.TimeIncrement;
  }
  const auto& d = DisplayWindows;
  const double ypp = d.WindowYPerPixel[8];
  if (ns < 1 || ypp == 0 || width < 3) return peak;
  const double dt = Header.TimeIncrement, start = Header.StartTime;
  // Leaves two pixels at each side: at a width of 50 the peak reaches 25 + 23 = 48, a negative one
  // of the same size 2.
  const double half = width / 2.0 - 2;
  c.Pen.Color = color;
  c.Pen.Width = 1;
  TPoint last{};
  for (std::int32_t q = 1; q <= ns; ++q) {
    const double t = start + (q - 1) * dt;
    const double norm = peak > 0 ? s[static_cast<std::size_t>(q)] / peak : 0;
    const TPoint p{RoundPixel(width / 2.0 + norm * half), RoundPixel((t - d.WindowTimeStart[8]) / ypp) + d.AxisMarginTop};
    if (q > 1) Segment(c, last, p);
    last = p;
  }
  c.Pen.Color = clBlack;
  if (clear) {
    const double a = std::fabs(dr.StackTraceMaximum);
    // Fewer decimals for larger values: one above 1000, three above 10, otherwise five.
    const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut(1, 1, platform::FormatFixed(dr.StackTraceMaximum, 7, decimals));
    c.Brush.Style = TBrushStyle::Solid;
  }
  c.TextOut(1, std::max(1, height - 14), "stack");
  image.Repaint();
  return peak;
}

// Looks up the nearest sample of the trace kept by DrawStackTrace. With start 0 and increment 0.5,
// t = 1.6 gives 3.2, rounded to 3, so sample 4. Times outside the trace give 0, and the range is
// tested before the cast, so a NaN gives 0 as well.
float StackTraceAmplitudeAt(double t) {
  const auto& dr = D();
  const std::vector<float>& s = dr.StackTraceShown;
  if (s.size() < 2 || !(dr.StackTraceIncrement > 0)) return 0;
  const double q = std::nearbyint((t - dr.StackTraceStart) / dr.StackTraceIncrement) + 1;
  if (!(q >= 1 && q <= static_cast<double>(s.size() - 1))) return 0;
  return s[static_cast<std::size_t>(q)];
}

// Lists the files of a window of AdjacentCount ensembles around the current one, whose index
// counts from 1. Index 10 with a count of 5 gives 8 to 12. At the start the window moves to the
// right, so index 1 gives 1 to 5; at the end it gets shorter. Without a known index the file in
// slot 8 stands alone.
std::vector<std::string> CollectAdjacentEnsembleFiles() {
  const auto& dr = D();
  std::vector<std::string> files;
  const auto n = static_cast<std::int32_t>(dr.EnsembleNames.size());
  if (dr.CurrentEnsembleIndex < 1 || n < 1) {
    if (!Header.DataFileNames[8].empty()) files.push_back(Header.DataFileNames[8]);
    return files;
  }
  const std::int32_t half = std::max(dr.AdjacentCount, 1) / 2;
  const std::int32_t first = std::max(1, dr.CurrentEnsembleIndex - half);
  const std::int32_t last = std::min(n, first + std::max(dr.AdjacentCount, 1) - 1);
  for (std::int32_t i = first; i <= last; ++i)
    files.push_back(platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ROHDATA"),
                                       dr.EnsembleNames[static_cast<std::size_t>(i - 1)] + ".DAT"));
  return files;
}

// Works in three steps: compute the NMO view, the stack trace and the neighbours' stacks, commit
// the results, then plot them from the commit's records. The stack trace is drawn already in the
// first step, because it needs only the samples in memory.
void DrawStackViews(const TAnalysisImageSet& images, const TAnalysisViews& views) {
  const std::string ensemble = Header.DataFileNames[8];
  if (ensemble.empty()) return;
  // The NMO view's correction gives the stack trace too: with both views
  // on the ensemble is corrected once.
  // Its stack trace then stands for it among the neighbours' stacks.
  // The NMO view and the neighbours' stacks are put in place by one commit.
  // The header of the ensemble is read again after each step that leaves
  // another one in the globals, and only then.
  TNmoViewsCommit commit;
  bool nmoWritten = false;
  std::vector<float> stackTrace;
  TNmoStackTrace shown;
  if (views.NmoEnsemble && images.NmoImage) {
    nmoWritten = ApplyNmoCorrection(ensemble, true);
    stackTrace = AnalysisNmo.TraceSamples2;
    shown = LastNmoStackTrace();
    Header.DataFileNames[8] = ensemble;
    RereadEnsembleHeader();
  }
  if (views.StackTrace && images.StackTraceImage) {
    if (views.NmoEnsemble && images.NmoImage) {
      AnalysisNmo.TraceSamples2 = stackTrace;
    } else {
      ApplyNmoCorrection(ensemble, false);
      shown = LastNmoStackTrace();
      Header.DataFileNames[8] = ensemble;
      RereadEnsembleHeader();
    }
    DrawStackTrace(*images.StackTraceImage, clBlack, true);
    if (views.ShowSecondModel && !M().SecondModelFileName.empty()) {
      // The correction takes its model from the globals, so the second model is swapped in for one
      // run. The three values are copied, not referenced, because the same globals are overwritten
      // below and have to be put back afterwards.
      const std::int32_t count = M().ModelNodeCount;
      const TVelocityNodes v = VelocityFunctions.ModelNodeVelocity, z = M().ModelNodeDepth;
      TVelocityNodes v2{}, z2{};
      std::string name, label;
      std::int32_t n2 = 0;
      float position = 0, second = 0;
      bool failed = false;
      ReadVelocityFile1D(M().SecondModelFileName, name, v2, z2, label, n2, position, second, failed, false);
      if (!failed) {
        VelocityFunctions.ModelNodeVelocity = v2;
        M().ModelNodeDepth = z2;
        M().ModelNodeCount = n2;
        ApplyNmoCorrection(ensemble, false);
        DrawStackTrace(*images.StackTraceImage, kGreen, false);
        VelocityFunctions.ModelNodeVelocity = v;
        M().ModelNodeDepth = z;
        M().ModelNodeCount = count;
        Header.DataFileNames[8] = ensemble;
        RereadEnsembleHeader();
      }
    }
  }
  const bool adjacentView = views.AdjacentStacks && images.AdjacentStackImage;
  bool stacked = false;
  if (adjacentView) {
    stacked = StackAdjacentEnsembles(CollectAdjacentEnsembleFiles(), &shown);
    Header.DataFileNames[8] = ensemble;
    RereadEnsembleHeader();
  }
  // Has to come before the plots below. If it fails, both flags are cleared and neither result is
  // plotted.
  if (!commit.Commit()) nmoWritten = stacked = false;
  if (adjacentView) {
    const bool rotate = PlotSettings.Rotate90Degree, axes = PlotSettings.ShowAxis;
    if (stacked) {
      // The plot reads these two settings from the globals, so they are switched off for this
      // image only.
      PlotSettings.Rotate90Degree = false;
      PlotSettings.ShowAxis = false;
      // Leaves the ensemble's header in the globals again.
      PlotAnalysisImage(11, *images.AdjacentStackImage, nullptr, false, commit.Records(11));
      PlotSettings.Rotate90Degree = rotate;
      PlotSettings.ShowAxis = axes;
    }
  }
  if (views.NmoEnsemble && images.NmoImage) {
    const bool rotate = PlotSettings.Rotate90Degree;
    if (nmoWritten) {
      PlotSettings.Rotate90Degree = false;
      PlotAnalysisImage(10, *images.NmoImage, nullptr, true, commit.Records(10));
      PlotSettings.Rotate90Degree = rotate;
    } else {
      // Nothing of an unfinished correction is shown.
      images.NmoImage->Canvas().Brush = TBrush{};
      images.NmoImage->Canvas().FillRect(TRect{0, 0, images.NmoImage->Width(), images.NmoImage->Height()});
      images.NmoImage->Repaint();
    }
  }
}

// Redraws the model first, then the curves of the data windows, then on request the stack views.
// Without withStackViews those stay as they are, and their corrections aren't run again.
void RedrawAnalysis(const TAnalysisImageSet& images, const TAnalysisViews& views, bool withStackViews) {
  auto& dr = D();
  if (images.ModelImage) {
    RedrawModelImage(*images.ModelImage, 0);
    if (views.ShowSecondModel) DrawSecondModel(*images.ModelImage);
  }
  const auto& d = DisplayWindows;
  dr.CurvesSuppressed = false;
  if (images.DataImage1 && images.DataImage1Work) {
    // Copying the work image back removes the curves of the last redraw, so that new ones don't
    // pile up on them.
    CopyImageToImage(*images.DataImage1Work, *images.DataImage1, SRCCOPY);
    // Set from the first line alone; the result for the second line below isn't used.
    dr.CurvesSuppressed = !DrawModelTraveltimeCurves(8, images.DataImage1->Canvas(), d.WindowYPerPixel[8],
                                                     d.WindowXPerPixel[8], d.AxisMarginTop, d.AxisMarginLeft,
                                                     DataArea(*images.DataImage1));
    images.DataImage1->Repaint();
  }
  if (views.SecondLine && images.DataImage2 && images.DataImage2Work) {
    CopyImageToImage(*images.DataImage2Work, *images.DataImage2, SRCCOPY);
    DrawModelTraveltimeCurves(9, images.DataImage2->Canvas(), d.WindowYPerPixel[9], d.WindowXPerPixel[9],
                              d.AxisMarginTop, d.AxisMarginLeft, DataArea(*images.DataImage2));
    images.DataImage2->Repaint();
  }
  if (withStackViews) DrawStackViews(images, views);
}

// Maps a time and a velocity to a pixel of the spectrum in slot 5, whose distance axis carries the
// velocity. (-1, -1) means that no spectrum has been scaled yet.
TPoint SpectrumPickPixel(double t, double v) {
  const auto& d = DisplayWindows;
  const double xpp = d.WindowXPerPixel[5], ypp = d.WindowYPerPixel[5];
  if (xpp == 0 || ypp == 0) return TPoint{-1, -1};
  return TPoint{static_cast<int>(std::lround((v - d.WindowDistanceStart[5]) / xpp)) + d.AxisMarginLeft,
                static_cast<int>(std::lround((t - d.WindowTimeStart[5]) / ypp)) + d.AxisMarginTop};
}

// Marks the model's picks with an X on a canvas whose scales are passed in, so it isn't bound to
// the spectrum window. The result counts the marks drawn.
int DrawModelPicksOnCanvas(TCanvas& c, int left, int top, double velocityStart, double timeStart,
                           double velocityPerPixel, double timePerPixel, const TRect& clip) {
  if (velocityPerPixel == 0 || timePerPixel == 0) return 0;
  // Comes before the picks are read, so that the marks follow the current model.
  ComputeModelPicks();
  const auto& m = M();
  // An X in the symbol font's colour, thick only for a bold symbol font:
  // the semblance's own colours near its maxima (red in the rainbow
  // palettes) would hide a mark drawn in one of them.
  c.Font = Settings.SymbolFont;
  // The half width of the mark is a sixth of the text height, at least 1: a height of 18 gives 3.
  const int h = std::max(1, c.TextHeight("x") / 6);
  const bool bold = Settings.SymbolFont.Style == platform::fsBold;
  // Strokes of the thin pen go one pixel further: with h = 3 they run from p - 3 to p + 4.
  const int e = bold ? 0 : 1;
  c.Pen.Color = static_cast<TColor>(Settings.SymbolFont.Color);
  c.Pen.Width = bold ? 2 : 1;
  int drawn = 0;
  for (std::int32_t i = 1; i <= m.VelocityPickCount; ++i) {
    const double v = m.ModelLayerVelocity[static_cast<std::size_t>(i)];
    const double t = m.VelocityPickTimes[static_cast<std::size_t>(i)];
    const TPoint p{static_cast<int>(std::lround((v - velocityStart) / velocityPerPixel)) + left,
                   static_cast<int>(std::lround((t - timeStart) / timePerPixel)) + top};
    // Tests the centre only; the arms of a mark near the edge may reach beyond clip.
    if (p.x < clip.Left || p.y < clip.Top || p.x >= clip.Right || p.y >= clip.Bottom) continue;
    c.MoveTo(p.x - h, p.y - h);
    c.LineTo(p.x + h + e, p.y + h + e);
    c.MoveTo(p.x - h, p.y + h);
    c.LineTo(p.x + h + e, p.y - h - e);
    ++drawn;
  }
  c.Pen.Width = 1;
  c.Pen.Color = clBlack;
  return drawn;
}

int DrawModelPicksOnSpectrum(TImage& image) {
  const auto& d = DisplayWindows;
  const int drawn = DrawModelPicksOnCanvas(image.Canvas(), d.AxisMarginLeft, d.AxisMarginTop, d.WindowDistanceStart[5],
                                           d.WindowTimeStart[5], d.WindowXPerPixel[5], d.WindowYPerPixel[5],
                                           TRect{0, 0, image.Width(), image.Height()});
  image.Repaint();
  return drawn;
}

// Switches the palette for the lifetime of the object. An index out of range or already active
// leaves switched_ unset, and the destructor then does nothing. The order matters: the colour
// tables are loaded for the new index before the palette is built again.
TAnalysisPaletteScope::TAnalysisPaletteScope(std::int32_t index) {
  previous_ = Palettes.ColorPaletteIndex;
  if (index < 1 || index > Palettes.PaletteCount || index == previous_) return;
  EnsureAnalysisDrawing();
  Palettes.ColorPaletteIndex = index;
  SetActiveColorTablesFromSlot(index);
  CreateAppPalette(D().AppPalette, 0, D().DisplaySurface.get());
  switched_ = true;
}

TAnalysisPaletteScope::~TAnalysisPaletteScope() {
  if (!switched_) return;
  Palettes.ColorPaletteIndex = previous_;
  // A previous index without a slot has no tables to load; the palette is still built again.
  if (previous_ >= 1 && previous_ <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(previous_);
  CreateAppPalette(D().AppPalette, 0, D().DisplaySurface.get());
}

namespace {

// Offset (header distance units over the base unit) of trace k of the
// ensemble in slot 8.
double TraceOffset(std::int32_t k, const TModelUnits& u) {
  const double x = ProfileRange.ProfileStart + (k - 1) * static_cast<double>(Header.TraceIncrement);
  return (x - M().AnalysisShotPosition) / u.fd;
}

// Draws t = sqrt(t0^2 + (h / vd)^2) - shift over the traces of the ensemble, with times below 0
// set to 0. For t0 = 30, h = 4 and vd = 0.1 the time is sqrt(900 + 1600) = 50, and with a shift of
// 10 it is 40. The caller has to make sure that both scales of slot 8 are nonzero and vd is above
// 0. Returns the number of points inside the data area.
int DrawHyperbolaCurve(TImage& image, double t0, double vd, double shift, TColor color) {
  const auto& d = DisplayWindows;
  const double xpp = d.WindowXPerPixel[8], ypp = d.WindowYPerPixel[8];
  const TModelUnits u = CurrentModelUnits();
  const TRect area = DataArea(image);
  TCanvas& c = image.Canvas();
  c.Pen.Color = color;
  const bool rotated = PlotSettings.Rotate90Degree;
  int drawn = 0;
  bool first = true;
  for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
    const double x = ProfileRange.ProfileStart + (k - 1) * static_cast<double>(Header.TraceIncrement);
    const double h = TraceOffset(k, u);
    const double t = std::max(0.0, std::sqrt(t0 * t0 + h * h / (vd * vd)) - shift);
    const double px = (x - d.WindowDistanceStart[8]) / xpp, py = (t - d.WindowTimeStart[8]) / ypp;
    const TPoint p{static_cast<int>(std::lround(rotated ? py : px)) + d.AxisMarginLeft,
                   static_cast<int>(std::lround(rotated ? px : py)) + d.AxisMarginTop};
    if (p.x < area.Left || p.x >= area.Right || p.y < area.Top || p.y >= area.Bottom) {
      // A point outside breaks the curve; the next one inside starts again with MoveTo.
      first = true;
      continue;
    }
    if (first)
      c.MoveTo(p.x, p.y);
    else
      c.LineTo(p.x, p.y);
    first = false;
    ++drawn;
  }
  c.Pen.Color = clBlack;
  return drawn;
}

} // namespace

// Checks what DrawHyperbolaCurve relies on and brings v to base units first. The shifted curve in
// green is extra: the result counts the points of the red one only.
int DrawAdaptationHyperbola(TImage& image, double t0, double v, double backShift) {
  const auto& d = DisplayWindows;
  const TModelUnits u = CurrentModelUnits();
  const double vd = v / u.ft;
  if (d.WindowXPerPixel[8] == 0 || d.WindowYPerPixel[8] == 0 || !(vd > 0) || Header.TraceCount < 1) return 0;
  const int drawn = DrawHyperbolaCurve(image, t0, vd, 0, clRed);
  if (backShift > 0) DrawHyperbolaCurve(image, t0, vd, backShift, kGreen);
  image.Repaint();
  return drawn;
}

// Finds the hyperbola that fits a pick after shifting it to earlier times. It is laid through the
// shifted apex and the shifted time at the last trace: t0 = 30, offset 4, velocity 0.1 and shift
// 10 (ft = 1) give times 20 and 40, so c = 1200 / 16 = 75 and a velocity of about 0.115.
TBackShiftedPick BackShiftedPick(double t0, double v, double shift) {
  const TModelUnits u = CurrentModelUnits();
  const double vd = v / u.ft;
  TBackShiftedPick r{std::max(0.0, t0 - shift), v};
  if (!(vd > 0) || Header.TraceCount < 1) return r;
  const double h = TraceOffset(Header.TraceCount, u);
  // At zero offset the time says nothing about the velocity and the division below would fail, so
  // v is returned unchanged.
  if (!(std::fabs(h) > 0)) return r;
  const double tr = std::max(0.0, std::sqrt(t0 * t0 + h * h / (vd * vd)) - shift);
  const double c = (tr * tr - r.T0 * r.T0) / (h * h);
  // If the shift takes both times to 0, c is 0 and so is the velocity, without dividing by it.
  r.Velocity = (c > 0 ? 1 / std::sqrt(c) : c) * u.ft;
  return r;
}

// The way back from a pixel to data values. Window 1 is the model image, where Distance carries
// the velocity and the scales of the last model drawing apply; the other windows use the scales of
// their slot. A number that is no display window gives the default coordinates.
TDataCoordinates ImageToDataCoordinates(int x, int y, int w) {
  TDataCoordinates c;
  const auto& d = DisplayWindows;
  if (w == 1) {
    const auto& m = M();
    c.Distance = (x - d.AxisMarginLeft) * D().ModelVelocityPerPixel + m.ModelMinVelocity;
    c.Depth = (y - d.AxisMarginTop) * D().ModelDepthPerPixel + m.ModelMinDepth;
    return c;
  }
  if (!IsDisplayWindowNumber(w)) return c;
  const auto k = static_cast<std::size_t>(w);
  // In a rotated plot time runs along x, so the two scales and starts change places while the
  // margins stay with the screen axes.
  if (PlotSettings.Rotate90Degree) {
    c.Time = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowYPerPixel[k]) + d.WindowTimeStart[k];
    c.Distance = (y - d.AxisMarginTop) * static_cast<double>(d.WindowXPerPixel[k]) + d.WindowDistanceStart[k];
  } else {
    c.Distance = (x - d.AxisMarginLeft) * static_cast<double>(d.WindowXPerPixel[k]) + d.WindowDistanceStart[k];
    c.Time = (y - d.AxisMarginTop) * static_cast<double>(d.WindowYPerPixel[k]) + d.WindowTimeStart[k];
  }
  // Half, because the time covers the way down and back: time 100 at velocity 0.1 with fv = 1
  // gives depth 5.
  c.Depth = c.Time * Settings.PlotVelocity * 0.5 * CurrentModelUnits().fv;
  return c;
}

// Reads one sample from the file of slot 8, 9 or 10; other slots give 0. The file's header has to
// be read first, because start and increments come from the globals, and the ensemble's header is
// put back at the end even if that read failed.
float AmplitudeAt(int w, double distance, double time) {
  if (w < 8 || w > 10) return 0;
  const std::string file = Header.DataFileNames[static_cast<std::size_t>(w)];
  if (file.empty()) return 0;
  const bool show = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  ReadHeaderOfDataFileKeepDisplay(w);
  Header.ShowHeaderReadErrors = show;
  float amplitude = 0;
  if (!Header.HeaderReadFailed && Header.TraceIncrement != 0 && Header.TimeIncrement != 0) {
    // Nearest trace, counted from 1: distance 6.9 at start 0 and increment 2 gives 3 + 1 = 4.
    // Positions before the first trace end at 0, and the upper limit in the call below keeps the
    // cast within range.
    const auto trace = std::max<std::int64_t>(0, platform::Round((distance - ProfileRange.ProfileStart) / Header.TraceIncrement) + 1);
    const auto sample = std::max<std::int64_t>(0, platform::Round((time - Header.StartTime) / Header.TimeIncrement) + 1);
    double at = 0;
    ReadTraceSampleAndDistance(file, static_cast<std::int32_t>(std::min<std::int64_t>(trace, INT32_MAX)),
                               static_cast<std::int32_t>(std::min<std::int64_t>(sample, INT32_MAX)), at, amplitude);
  }
  RereadEnsembleHeader();
  return amplitude;
}

// Builds the table as text, a heading row and then one row per layer. A layer has two nodes, so 6
// nodes give 3 rows. The velocities are multiplied by ft, the inverse of the division that
// DrawAdaptationHyperbola applies to a velocity passed to it.
std::vector<std::vector<std::string>> ModelTableRows() {
  const auto& m = M();
  const TModelUnits u = CurrentModelUnits();
  std::vector<std::vector<std::string>> rows{{"layer", "thickness", "layer velocity", "mean velocity", "vert.heterog."}};
  for (std::int32_t h = 1; h <= m.ModelNodeCount / 2; ++h) {
    const auto k = static_cast<std::size_t>(h);
    rows.push_back({std::to_string(h), platform::FormatGeneral(m.ModelLayerThickness[k], 7),
                    platform::FormatGeneral(m.ModelLayerVelocity[k] * u.ft, 7),
                    platform::FormatGeneral(m.ModelMeanVelocity[k] * u.ft, 7),
                    platform::FormatGeneral(m.ModelHeterogeneity[k], 7)});
  }
  return rows;
}
