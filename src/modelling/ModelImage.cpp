/*
 * Draws the model section and keeps the relation between model units and pixels. DrawModelLayers
 * prepares the model, derives margins and scale from the image size and the shown range, and
 * stores them in the shared ModelImage state; DrawModellingImage and its helpers place their
 * points with them through ModelPixelX and ModelPixelZ. Zooming and scrolling change the shown
 * range but not the scale, which is out of date until the next DrawModelLayers. The scroll
 * functions also need the steps that ModelScrollBarsForZoom stored for the current zoom.
 */
#include "modelling/ModelImage.h"

#include "graphics/Canvas.h"
#include "graphics/PlotAxes.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/LayerCodeTable.h"
#include "modelling/LayerGeometry.h"
#include "modelling/ModelFiles.h"
#include "signal/VelocityFile1D.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

TModelImageGlobals& V() { return ModelImage; }

// Keeps coordinates far outside a strongly zoomed view within the 16-bit range; such points end up
// at the limit, not at their true distance.
int Clamp16(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -32000, 32000)); }

constexpr std::size_t kAdaptationEntries = 50000;

} // namespace

// With ZoomXMin 100, 0.5 units a pixel and a margin of 40, x = 150 lands on pixel 140. A scale of
// 0, as before the first drawing, gives the margin instead of a division by zero. ZoomToRectangle
// does the reverse calculation.
int ModelPixelX(float x) {
  const auto& v = V();
  if (v.XPerPixel == 0) return v.AxisMarginLeft;
  return Clamp16(platform::RoundPlus((x - v.ZoomXMin) / v.XPerPixel, v.AxisMarginLeft));
}

int ModelPixelZ(float z) {
  const auto& v = V();
  if (v.ZPerPixel == 0) return v.AxisMarginTop;
  return Clamp16(platform::RoundPlus((z - v.ZoomZMin) / v.ZPerPixel, v.AxisMarginTop));
}

std::string ModelLabelText(float value) {
  const float a = std::fabs(value);
  // The decimals follow the size of the value before rounding: 1234 shows none, 12.5 shows 12.50
  // and 0.25 shows 0.25000. Hence 9.9996 keeps three decimals and reads 10.000.
  const int decimals = a >= 1000 ? 0 : a >= 100 ? 1 : a >= 10 ? 2 : a >= 1 ? 3 : 5;
  // A redraw labels thousands of points. A float is never within 15
  // significant digits of a rounding tie of these few decimals unless it is
  // the tie itself, so the correctly rounded fixed text of the value is the
  // general routine's text; very large or odd values take the general path.
  if (!std::isfinite(value) || a >= 1e14f) return platform::FormatFixed(value, 15, decimals);
  // Enough room, since values from 1e14 on have already left: at most a sign and 15 digits without
  // decimals, or fewer digits with up to five decimals.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed,
                                       decimals);
  if (ec != std::errc{}) return platform::FormatFixed(value, 15, decimals);
  std::string s(buf, end);
  const char separator = platform::DecimalSeparator();
  bool zero = true;
  for (char& c : s) {
    if (c == '.') c = separator;
    else if (c >= '1' && c <= '9') zero = false;
  }
  // A value that rounds to zero shows no sign.
  if (zero && !s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

void DrawModelLayers(TImage& image, TModelRecord& m, bool checkBounds, bool refreshTable, bool newBitmap) {
  auto& v = V();
  // Model bounds that are all zero mean there is nothing to scale by. The flag tells the caller
  // that the image was left as it was.
  v.Skipped = v.ModelXMin == 0 && v.ModelZMin == 0 && v.ModelXMax == 0 && v.ModelZMax == 0;
  if (v.Skipped) return;
  // The model itself is changed here and by the bounds check, before anything is measured or
  // drawn.
  SetFlatTopLayer(m, v.ModelXMin, v.ModelXMax, v.ModelZMin, refreshTable);
  if (checkBounds && RemovePointsOutsideModel(m, v.ModelXMin, v.ModelXMax, v.ModelZMax, v.ModelZMin))
    platform::ShowWarning("some layerpoints are out of model bounds - these points have been omitted");
  const bool axes = PlotSettings.ShowAxis;
  const int left = axes ? PlotSettings.AxisLabelWidth : 0;
  const int top = axes ? PlotSettings.AxisLabelHeight : 0;
  const int right = axes && m.Altitude ? left : 0;
  // The margins must be stored before any drawing, because the pixel functions add them to each
  // coordinate. They are set even when the image turns out too small to draw on.
  v.AxisMarginLeft = left;
  v.AxisMarginTop = top;
  v.AltitudeAxisWidth = right;
  // An 800 by 600 image with label bands of 50 and 30 and an altitude axis leaves 700 by 570.
  // There is no band at the bottom.
  const int width = image.Width() - left - right, height = image.Height() - top;
  if (width <= 0 || height <= 0) return;
  v.PlotAreaWidth = width;
  v.PlotAreaHeight = height;
  // The scale of the shown range, used for drawing; the two values after it hold the scale of the
  // whole model on the same area.
  v.XPerPixel = (v.ZoomXMax - v.ZoomXMin) / static_cast<float>(width);
  v.ZPerPixel = (v.ZoomZMax - v.ZoomZMin) / static_cast<float>(height);
  v.ModelXPerPixel = (v.ModelXMax - v.ModelXMin) / static_cast<float>(width);
  v.ModelZPerPixel = (v.ModelZMax - v.ModelZMin) / static_cast<float>(height);
  if (newBitmap || image.Picture().Width() != image.Width() || image.Picture().Height() != image.Height())
    image.Picture().SetSize(image.Width(), image.Height());
  TCanvas& c = image.Canvas();
  c.Pen = TPen{};
  c.Brush = TBrush{};
  c.FillRect(TRect{0, 0, image.Width(), image.Height()});
  // The underlay has to come after the background fill, which would wipe it out, and before the
  // layers, which are drawn over it.
  if (v.DrawUnderlay) v.DrawUnderlay(c, left, top, width, height);
  DrawModellingImage(c, m, width, height, top, right, left);
  if (image.OnRepaint) image.OnRepaint();
}

void DrawModellingImage(TCanvas& c, TModelRecord& m, int plotWidth, int plotHeight, int top, int right,
                        int left) {
  auto& v = V();
  const std::string unit = Settings.DefaultDistanceUnitText;
  const bool german = Settings.AxisLanguage == 1;
  const std::string titleX = (german ? "Entfernung [" : "distance [") + unit + "]";
  const std::string titleZ = (german ? "Tiefe [" : "depth [") + unit + "]";
  const std::string titleA = (german ? "H\xF6he [" : "altitude [") + unit + "]";
  // Works on the caller's model, so the drawn layers and the model afterwards agree.
  ExtrapolateLayers(m, false, false, false, {});
  // An empty or reversed shown range gives no usable scale: layers, other models and axes are then
  // left out, while margins are still filled.
  const bool scaled = v.XPerPixel > 0 && v.ZPerPixel > 0;
  if (scaled) {
    c.Font = Settings.SymbolFont;
    // The font must be set before this, as the size of the crosses and the drop of the labels are
    // measured from it.
    const int half = c.TextHeight("x") / 6;
    const bool bold = Settings.SymbolFont.Style == platform::fsBold;
    const int ext = bold ? 0 : 1;
    const int labelDrop = platform::Round32(1.5 * (c.TextHeight("*") / 2.0));
    std::vector<TPoint> line;
    std::vector<TCanvasText> labels;
    std::vector<std::pair<TPoint, TPoint>> crosses;
    for (int l = 1; l <= kModelLayers; ++l) {
      const TModelLayerRecord& layer = m.Layers[l];
      if (layer.Count < 1) continue;
      c.Pen = TPen{};
      c.Pen.Width = bold ? 2 : 1;
      c.Pen.Color = l == Modelling.ActualLayer ? clRed : clBlack;
      line.clear();
      // Par is indexed with this, so a selection outside 0 to 2 is brought back to a valid one.
      const int sel = std::clamp(Modelling.SelectedParameter, 0, 2);
      int labelAt = 0, runEnd = 0;
      labels.clear();
      crosses.clear();
      for (int i = 1; i <= layer.Count; ++i) {
        const TModelPointRecord& p = Pt(layer, i);
        const int px = ModelPixelX(p.X), pz = ModelPixelZ(p.Z);
        if (v.ShowPoints) {
          crosses.push_back({TPoint{px - half, pz - half}, TPoint{px + half + ext, pz + half + ext}});
          crosses.push_back({TPoint{px - half, pz + half}, TPoint{px + half + ext, pz - half - ext}});
        }
        if (v.ShowParameters) {
          // One label a run of equal values, at its point ceil(run / 2).
          if (i > runEnd) {
            runEnd = i;
            while (runEnd < layer.Count && Pt(layer, runEnd + 1).Par[sel] == p.Par[sel]) ++runEnd;
            // For equal values at points 4 to 8 this gives 4 + (8 - 4 + 2) / 2 - 1 = 6, the third
            // of five. A run of one point is labelled at that point.
            labelAt = i + (runEnd - i + 2) / 2 - 1;
          }
          if (i == labelAt) {
            // Centred under the point, inside the plot.
            labels.push_back(TCanvasText{px, pz + labelDrop, ModelLabelText(p.Par[sel]), true, left, left + plotWidth});
          }
        }
        line.push_back(TPoint{px, pz});
      }
      // The layer's crosses and labels, then its line over them.
      c.LineSegments(crosses);
      // A clear brush leaves the text without a filled background, so labels do not blot out what
      // lies beneath them.
      c.Brush.Style = TBrushStyle::Clear;
      c.TextOutMany(labels);
      if (v.ShowLayers) c.Polyline(line);
    }
  }
  c.Pen = TPen{};
  if (scaled && v.ShowAdditionalModels) DrawAdditionalModels(c, v.AdditionalModelFiles);
  if (scaled && v.Show1DModels) Draw1DModels(c, v.OneDModelFiles);
  if (v.ShowAdaptationBar)
    DrawAdaptationBar(c, platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "MODEL"), "ADAPTATION.REP"),
                      plotHeight, top, left);
  c.Pen = TPen{};
  c.Brush = TBrush{};
  // Layers, underlay and the adaptation bar can run beyond the plot, so the margins are filled
  // after them. The axes must follow this step or they would be painted over.
  c.FillRect(TRect{0, 0, left, c.Height()});
  c.FillRect(TRect{0, 0, c.Width(), top});
  if (m.Altitude && right > 0) c.FillRect(TRect{left + plotWidth, 0, c.Width(), c.Height()});
  if (PlotSettings.ShowAxis && scaled) {
    c.Font = Settings.NumberFont;
    c.Brush.Style = TBrushStyle::Clear;
    // The bands and the increment are set again before each axis, so that none starts from values
    // an earlier call may have changed.
    int hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    float increment = 0;
    DrawPlotAxes(left, top - PlotSettings.AxisSpace, plotWidth, plotHeight, false, hBand, vBand, c, titleX,
                 PlotSettings.ShowGrid, true, 1, true, -1, increment, v.XPerPixel, v.ZoomXMax, v.ZoomXMin);
    if (m.Altitude && right > 0) {
      hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth, increment = 0;
      // Altitude falls as depth grows, so the limits are taken from the reference: with reference
      // 500 and depths 0 to 200 shown, the axis runs from 500 at the top to 300 at the bottom.
      DrawPlotAxes(left + plotWidth + PlotSettings.AxisSpace, top, plotWidth, plotHeight, false, hBand, vBand, c,
                   titleA, false, true, -1, false, -1, increment, v.ZPerPixel, m.AltitudeReference - v.ZoomZMin,
                   m.AltitudeReference - v.ZoomZMax);
    }
    hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth, increment = 0;
    DrawPlotAxes(left - PlotSettings.AxisSpace, top, plotWidth, plotHeight, false, hBand, vBand, c, titleZ,
                 PlotSettings.ShowGrid, true, 1, false, 1, increment, v.ZPerPixel, v.ZoomZMax, v.ZoomZMin);
  }
  c.Pen = TPen{};
  c.Brush = TBrush{};
}

namespace {

// Layer-show colour number k (1..100), black beyond.
TColor LayerShowColor(std::int64_t k) {
  if (k < 1 || k > kLayerCodeCount) return clBlack;
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)];
}

} // namespace

void DrawAdditionalModels(TCanvas& c, const std::vector<std::string>& files) {
  // One record is created on first use and kept for later redraws. Each file overwrites it, so
  // afterwards it holds the last file that could be loaded.
  if (!Modelling.AdditionalModel) Modelling.AdditionalModel = NewModelRecord();
  TModelRecord& extra = *Modelling.AdditionalModel;
  std::vector<TPoint> line;
  for (std::size_t k = 0; k < files.size(); ++k) {
    // A missing file is passed over silently, while a refused one shows the error of
    // LoadModelFile. The parameters stay untouched, as the call does not ask for them.
    if (!platform::FileExists(files[k]) || !LoadModelFile(files[k], false, extra, false)) continue;
    c.Pen = TPen{};
    c.Pen.Style = TPenStyle::Dot;
    // The colour follows the place in the list, not the number of files drawn: when the second
    // file is missing, the third still gets colour 3.
    c.Pen.Color = LayerShowColor(static_cast<std::int64_t>(k) + 1);
    for (int l = 1; l <= kModelLayers && V().ShowLayers; ++l) {
      const TModelLayerRecord& layer = extra.Layers[l];
      if (layer.Count < 1) continue;
      line.clear();
      for (int i = 1; i <= std::min<int>(layer.Count, kLayerPoints); ++i)
        line.push_back(TPoint{ModelPixelX(Pt(layer, i).X), ModelPixelZ(Pt(layer, i).Z)});
      c.Polyline(line);
    }
  }
  c.Pen = TPen{};
}

void Draw1DModels(TCanvas& c, const std::vector<std::string>& files) {
  c.Font = Settings.SymbolFont;
  const int half = std::max(1, c.TextHeight("x") / 6);
  for (const std::string& file : files) {
    if (!platform::FileExists(file)) continue;
    TVelocityNodes velocities{}, depths{};
    std::string name, label;
    std::int32_t count = 0;
    float position = 0, second = 0;
    bool failed = false;
    ReadVelocityFile1D(file, name, velocities, depths, label, count, position, second, failed, false);
    // A file that could not be read is left out without stopping the others.
    if (failed) continue;
    const int px = ModelPixelX(position);
    const int nodes = std::clamp<int>(count + 1, 0, kMaxVelocityNodes);
    // Only every second node is marked, and (i + 1) / 2 numbers the marks: nodes 1, 3 and 5 get
    // colours 1, 2 and 3. A count of 5 gives six nodes and so three marks.
    for (int i = 1; i <= nodes; i += 2) {
      const int pz = ModelPixelZ(depths[static_cast<std::size_t>(i)]);
      c.Pen = TPen{};
      c.Pen.Color = LayerShowColor((i + 1) / 2);
      c.MoveTo(px - half, pz - half);
      c.LineTo(px + half + 1, pz + half + 1);
      c.MoveTo(px - half, pz + half);
      c.LineTo(px + half + 1, pz - half - 1);
      c.Brush.Style = TBrushStyle::Clear;
      c.TextOut(px + 10, pz - c.TextHeight("1") / 2, platform::FormatGeneral(velocities[static_cast<std::size_t>(i)], 7));
    }
  }
  c.Pen = TPen{};
  c.Brush = TBrush{};
}

void DrawAdaptationBar(TCanvas& c, const std::string& reportFile, int plotHeight, int top, int left) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(reportFile, lines)) return;
  std::vector<std::pair<float, long long>> entries;
  bool header = true;
  for (const std::string& line : lines) {
    if (header) {
      // Lines are skipped up to and including the first one that starts with p; the data begins on
      // the next line. Without such a line there are no entries and nothing is drawn.
      header = line.empty() || line[0] != 'p';
      continue;
    }
    // Entries beyond the limit are not read.
    if (entries.size() >= kAdaptationEntries) break;
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" \t", at);
    long double x = 0, n = 0;
    // The first word is the position and the rest of the line the count. A line with one word or
    // an unreadable number is skipped, not treated as an error.
    if (end == std::string::npos || !platform::ParseFloat(line.substr(at, end - at), x, true) ||
        !platform::ParseFloat(line.substr(end), n, true))
      continue;
    entries.emplace_back(static_cast<float>(x), static_cast<long long>(n));
  }
  long long cmax = 0;
  for (const auto& e : entries) cmax = std::max(cmax, e.second);
  // Besides having nothing to show, a largest count of 0 would be a divisor further down.
  if (cmax <= 0) return;
  const auto& v = V();
  const int y = plotHeight + top - 20;
  // Each bar starts where the previous one ended, so the entries are expected in rising position.
  // The first starts at the image edge, and the margin fill in DrawModellingImage later covers its
  // part left of the plot.
  int from = 0;
  c.Pen.Style = TPenStyle::Clear;
  for (const auto& [x, count] : entries) {
    // A bar ends half a RaySpaceIncrement beyond its position, which for evenly spaced positions
    // is midway to the next one.
    const int to =
        v.XPerPixel > 0 ? Clamp16(platform::RoundPlus((x - v.ZoomXMin + v.RaySpaceIncrement / 2) / v.XPerPixel, left))
                        : left;
    // The largest count is black and 0 is white: with a largest count of 200, a count of 50 gives
    // 255 - 64 = 191. Negative counts are held at white.
    const int g = std::clamp<int>(255 - platform::Round32(255.0L * count / cmax), 0, 255);
    c.Brush.Style = TBrushStyle::Solid;
    c.Brush.Color = static_cast<TColor>(g | g << 8 | g << 16);
    c.FillRect(TRect{from, y, to, y + 12});
    from = to;
  }
  c.Pen = TPen{};
  c.Brush = TBrush{};
}

bool ZoomToRectangle(int x1, int y1, int x2, int y2) {
  auto& v = V();
  // A rectangle without width or height, such as a plain click, would make an empty range; the
  // zoom then stays as it is.
  if (std::abs(x2 - x1) < 1 || std::abs(y2 - y1) < 1) return false;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int upper = std::min(y1, y2), lower = std::max(y1, y2);
  // Both new limits are measured from the old minimum, which the first assignment overwrites. With
  // margin 50, 2 units a pixel and old minimum 100, pixels 150 to 250 become 300 to 500.
  const float oldX = v.ZoomXMin, oldZ = v.ZoomZMin;
  v.ZoomXMin = static_cast<float>(left - v.AxisMarginLeft) * v.XPerPixel + oldX;
  v.ZoomXMax = static_cast<float>(right - v.AxisMarginLeft) * v.XPerPixel + oldX;
  v.ZoomZMin = static_cast<float>(upper - v.AxisMarginTop) * v.ZPerPixel + oldZ;
  v.ZoomZMax = static_cast<float>(lower - v.AxisMarginTop) * v.ZPerPixel + oldZ;
  return true;
}

namespace {

// One bar: its range from the zoom factor, the model units a bar unit
// moves, and the position of the shown range. A shown range as wide as the
// model or wider leaves nothing to scroll: range 0, step 0.
void Bar(std::int32_t scrollSize, float modelMin, float modelMax, float zoomMin, float zoomMax, std::int32_t& max,
         std::int32_t& position, float& step) {
  // With scrollSize 100, a model of 1000 units and 250 shown, max is 400 and step is 750 / 400 =
  // 1.875. A shown range starting 375 after the model start gives position 200, and position 400
  // shows exactly the last 250 units.
  const float model = modelMax - modelMin, shown = zoomMax - zoomMin;
  const float f = shown > 0 ? model / shown : 1;
  max = shown < model ? platform::Round32(static_cast<long double>(scrollSize) * f) : 0;
  step = max > 0 ? (model - shown) / static_cast<float>(max) : 0;
  position = step > 0 ? std::clamp(platform::Round32((zoomMin - modelMin) / step), 0, max) : 0;
}

} // namespace

// Besides returning the bars it stores the scroll steps, so it has to run after a change of zoom
// and before the next scroll. Scrolling keeps the width of the shown range, so the steps stay
// valid meanwhile.
TModelScrollBars ModelScrollBarsForZoom(std::int32_t scrollSize) {
  auto& v = V();
  TModelScrollBars b;
  Bar(scrollSize, v.ModelXMin, v.ModelXMax, v.ZoomXMin, v.ZoomXMax, b.HorMax, b.HorPosition, v.HorScrollStep);
  Bar(scrollSize, v.ModelZMin, v.ModelZMax, v.ZoomZMin, v.ZoomZMax, b.VerMax, b.VerPosition, v.VerScrollStep);
  return b;
}

void ScrollModelHorizontally(std::int32_t position) {
  auto& v = V();
  // Taken before the minimum changes, so that the shown width survives the move. A step of 0 puts
  // the range back at the model start.
  const float width = v.ZoomXMax - v.ZoomXMin;
  v.ZoomXMin = static_cast<float>(position) * v.HorScrollStep + v.ModelXMin;
  v.ZoomXMax = v.ZoomXMin + width;
}

void ScrollModelVertically(std::int32_t position) {
  auto& v = V();
  const float height = v.ZoomZMax - v.ZoomZMin;
  v.ZoomZMin = static_cast<float>(position) * v.VerScrollStep + v.ModelZMin;
  v.ZoomZMax = v.ZoomZMin + height;
}

// Changes only the shown range; scroll steps and pixel scale still belong to the former zoom until
// ModelScrollBarsForZoom and DrawModelLayers run again.
void ResetModelZoom() {
  auto& v = V();
  v.ZoomXMin = v.ModelXMin, v.ZoomXMax = v.ModelXMax;
  v.ZoomZMin = v.ModelZMin, v.ZoomZMax = v.ModelZMax;
}
