/*
 * Draws the boundaries of a layer show twice: as time lines over the profile and as depth lines on
 * a separate layer image. DrawLayerShow first turns the source window's time range into the target
 * window's depth range, then reads at most one record per pixel column and hands it to DrawRecord.
 * TLineState carries the previous points and the legend texts from record to record. Filling,
 * axes, legend and markers follow in an order that matters, because the fill reads its boundaries
 * back from the pixels. The top margin of the layer image is shared through
 * LayerShowDrawing.LayerTopMargin.
 */
#include "graphics/LayerShowDrawing.h"

#include "base/NumberText.h"
#include "datafile/UnitFactors.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotAxes.h"
#include "graphics/TraceMarkers.h"
#include "graphics/TracePass.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "platform/BinaryFile.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A pixel offset from an edge. Positions far off the shown range (or a
// pixel scale near zero) stay far outside instead of wrapping round.
int PixelAt(int edge, double offset) {
  return platform::Round32(std::clamp(static_cast<double>(edge) + offset, -1.0e9, 1.0e9));
}

// Depth per unit of time: half the velocity times the unit factor. With a factor of 1 and a
// velocity of 0.1, a time of 100 becomes a depth of 5.
float DepthFactor() {
  float f = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(f, perBase, unit, true);
  return f * 0.5f * Settings.PlotVelocity;
}

// A text that is not a number raises no message, and a typed 0 or negative width becomes 1.
int ThickLineWidth() {
  std::int32_t w = 2;
  try {
    TextToInteger(Settings.Dialog.ThickLineEdit, w);
  } catch (const EConvertError&) {
  }
  return std::max(1, w);
}

// The target window takes the source's x range and scale and the depth
// range of its time range.
void TargetGeometry(int source, int target, float F, const TImage& layers, const TLayerShowDrawOptions& o,
                    int textHeight) {
  TDisplayWindows& d = DisplayWindows;
  d.PlotXMin[target] = d.PlotXMin[source];
  d.PlotXMax[target] = d.PlotXMax[source];
  d.WindowXPerPixel[target] = d.WindowXPerPixel[source];
  d.PlotYMin[target] = F * d.PlotYMin[source];
  d.PlotYMax[target] = F * d.PlotYMax[source];
  int top = d.AxisMarginTop;
  // A legend above the image needs room for its rows: 3.5 text heights, so 49 pixels for a text
  // height of 14, unless the margin is larger already. With the legend inside the image and no
  // distance axis, 20 pixels do.
  if (!o.KeepTopMargin) {
    if (o.LegendPosition == 0)
      top = std::max(top, platform::Round32(3.5 * textHeight));
    else if (!o.DistAxis)
      top = 20;
  }
  // DrawRecord, DrawLegend, the axes, the fill and the markers take the margin from here, so this
  // must run before them.
  LayerShowDrawing.LayerTopMargin = top;
  d.WindowDistanceStart[target] = d.WindowDistanceStart[source];
  d.WindowDistanceEnd[target] = d.WindowDistanceEnd[source];
  d.WindowTimeStart[target] = F * d.WindowTimeStart[source];
  d.WindowTimeEnd[target] = F * d.WindowTimeEnd[source];
  const int height = layers.Height() - top - d.AxisMarginBottom;
  // Without any height left the old scale stays, which avoids a division by zero. The "time"
  // fields of the target window hold depths from here on.
  if (height > 0)
    d.WindowYPerPixel[target] =
        static_cast<float>((d.WindowTimeEnd[target] - d.WindowTimeStart[target]) / height);
}

// What must survive from one record to the next. Slots 1 to kLayerShowLayers are used and slot 0
// stays idle; a y of 0 means that the boundary has no previous point, so the next point starts a
// new line.
struct TLineState {
  std::array<int, kLayerShowLayers + 1> timeY{};
  std::array<int, kLayerShowLayers + 1> depthY{};
  std::array<std::string, kLayerShowLayers + 1> legend{};
};

// Joins each boundary's point in column c to its point in previousColumn, with times on the
// profile and depths on the layer image. A value of 0 means that the boundary is absent here,
// which breaks its line.
void DrawRecord(const TLayerShowRecord& r, int c, int previousColumn, std::int64_t pixelCount, float x,
                TCanvas& profile, TCanvas& layers, int source, int target, TLineState& s,
                const TLayerCodeTableFile& codes, const TLayerShowDrawOptions& o, int thick) {
  const TDisplayWindows& d = DisplayWindows;
  const int top = LayerShowDrawing.LayerTopMargin;
  for (int n = 1; n <= kLayerShowLayers; ++n) {
    const TLayerShowItem& it = r.Items[n - 1];
    const TColor colour = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(n - 1)];
    if (o.ShowPicks && it.Time != 0) {
      LayerShowDrawing.LayerPresent[static_cast<std::size_t>(n)] = true;
      const int y =
          PixelAt(d.AxisMarginTop, (it.Time - d.WindowTimeStart[source]) / d.WindowYPerPixel[source]);
      // A segment needs an earlier column and a y below the top edge there; the first record
      // therefore only stores its points.
      if (previousColumn > 0 && s.timeY[static_cast<std::size_t>(n)] > 0) {
        profile.Pen.Color = o.UseLayerColors ? colour : Settings.SymbolFont.Color;
        profile.MoveTo(previousColumn, s.timeY[static_cast<std::size_t>(n)]);
        profile.LineTo(c, y);
      }
      s.timeY[static_cast<std::size_t>(n)] = y;
    } else {
      s.timeY[static_cast<std::size_t>(n)] = 0;
    }
    if (it.Depth != 0) {
      const bool dashed = LayerCodeTable.LayerShowDash[static_cast<std::size_t>(n - 1)] != 0;
      layers.Pen.Color = colour;
      layers.Pen.Width = LayerCodeTable.LayerShowThickness[static_cast<std::size_t>(n - 1)] ? thick : 1;
      layers.Pen.Style = dashed ? TPenStyle::Dot : TPenStyle::Solid;
      const int y = PixelAt(top, (it.Depth - d.WindowTimeStart[target]) / d.WindowYPerPixel[target]);
      const int py = s.depthY[static_cast<std::size_t>(n)];
      // A dotted boundary drawn column by column: short segments only in
      // four of every six pixels, so the pattern survives one-pixel steps.
      const bool drawn = !dashed || std::abs(c - previousColumn) > 6 || pixelCount % 6 <= 3;
      // pixelCount counts the columns advanced so far. For a dashed boundary counts 6 to 9 draw
      // and 10 and 11 leave a gap; steps wider than 6 pixels are always drawn and leave the dots
      // to the pen.
      if (previousColumn > 0 && py > 0 && drawn) {
        layers.MoveTo(previousColumn, py);
        layers.LineTo(c, y);
      }
      s.depthY[static_cast<std::size_t>(n)] = y;
    } else {
      s.depthY[static_cast<std::size_t>(n)] = 0;
    }
    // The legend text is looked up for depths too and does not depend on ShowPicks, so a boundary
    // that is hidden on the profile still gets its entry.
    if (it.Time != 0 || it.Depth != 0) LayerCodeTextAt(n, s.legend[static_cast<std::size_t>(n)], codes, x);
  }
}

// Writes one entry per boundary that got a text, filling columns from top to bottom. h is the
// height of a row and w the width of a column in pixels.
void DrawLegend(TCanvas& layers, const TLineState& s, const TLayerShowDrawOptions& o, int h, int w,
                int imageHeight) {
  if (o.LegendPrefix.empty()) return;
  const int rows = o.LegendRows < 1 ? 3 : o.LegendRows;
  const int left = DisplayWindows.AxisMarginLeft;
  const int top = LayerShowDrawing.LayerTopMargin;
  int i = 0;
  layers.Brush.Style = TBrushStyle::Clear;
  for (int n = 1; n <= kLayerShowLayers && i < 100; ++n) {
    const std::string& text = s.legend[static_cast<std::size_t>(n)];
    if (text.empty()) continue;
    // With 3 rows, entries 0 to 2 fill the first column and entry 4 stands in column 1, row 1.
    const int col = i / rows, row = i % rows;
    ++i;
    // In 64 bits and held far off the picture: a legend size or a row
    // count typed at the int's limit moves the entries out of sight.
    std::int64_t x64, y64;
    if (o.LegendPosition == 0)
      x64 = std::int64_t{col} * w + left + 5, y64 = std::int64_t{row} * h;
    else if (o.LegendPosition == 1)
      x64 = std::int64_t{col} * w + left + 10, y64 = std::int64_t{row} * h + top + 2;
    else
      x64 = std::int64_t{col} * w + left + 10, y64 = imageHeight - std::int64_t{h} * (std::int64_t{rows} - row);
    // In the lower left position the last row ends at the image's bottom edge: 3 rows of 14 pixels
    // start 42 pixels above it. The limit is applied after the 64-bit sum, so the cast to int
    // cannot overflow.
    const auto far = [](std::int64_t v) {
      return static_cast<int>(std::clamp<std::int64_t>(v, -platform::kFarPixel, platform::kFarPixel));
    };
    const int x = far(x64), y = far(y64);
    const std::string entry = o.LegendPrefix + std::to_string(n);
    layers.Font.Color = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(n - 1)];
    layers.TextOut(x, y, entry);
    layers.Font.Color = clBlack;
    layers.TextOut(x + layers.TextWidth(entry) + 10, y, text);
  }
  layers.Brush.Style = TBrushStyle::Solid;
}

// The trace markers of the source profile on the layer image, hung from
// the layer image's top margin.
void DrawMarkersOnLayers(TImage& layers, int source, int target, const TLayerShowDrawOptions& o) {
  if (o.MarkerDataFile.empty() || Header.TraceCount < 1) return;
  TDisplayWindows& d = DisplayWindows;
  platform::TBinaryFile file(o.MarkerDataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    // The result is taken and dropped: a marker file that cannot be opened means no markers,
    // without a message.
    file.IOResult();
    return;
  }
  const int savedTop = d.AxisMarginTop;
  // The margin is lent to the marker drawing and must be put back before returning, since the
  // profile windows use the same field. The loop leaves by break, not return, for that reason.
  d.AxisMarginTop = LayerShowDrawing.LayerTopMargin;
  const int window = target == 1 ? 2 : target;
  const int height = layers.Height() - d.AxisMarginTop - d.AxisMarginBottom;
  for (int t = 1; t <= Header.TraceCount; ++t) {
    // Trace t is record t - 1, because records are counted from 0.
    Seek64(file, t - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    if (TraceCarriesMarker())
      DrawProfileTraceMarker(layers, t, window, height, false,
                             static_cast<float>(d.WindowDistanceStart[target]),
                             static_cast<float>(d.WindowDistanceEnd[target]), d.WindowXPerPixel[target]);
  }
  d.AxisMarginTop = savedTop;
  file.Close();
  file.IOResult();
  (void)source;
}

} // namespace

// Expects the target window's geometry and LayerTopMargin to be set already. Without a data area
// between the margins nothing is drawn.
void DrawLayerShowAxes(TImage& layers, int source, int target, float F, const TLayerShowDrawOptions& o) {
  TDisplayWindows& d = DisplayWindows;
  const TPlotSettings& p = PlotSettings;
  TCanvas& c = layers.Canvas();
  c.Font = Settings.NumberFont;
  const int top = LayerShowDrawing.LayerTopMargin;
  const int left = d.AxisMarginLeft;
  const int width = std::max(0, layers.Width() - left - d.AxisMarginRight);
  const int height = std::max(0, layers.Height() - top - d.AxisMarginBottom);
  if (width <= 0 || height <= 0) return;
  const double ds = d.WindowDistanceStart[target], de = d.WindowDistanceEnd[target];
  const double zs = d.WindowTimeStart[target], ze = d.WindowTimeEnd[target];
  int hBand = top, vBand = left;
  float distanceIncrement = d.WindowAxisIncrementX[target];
  DrawPlotAxes(left, top - 5, width, height, false, hBand, vBand, c, o.DistAxis ? Header.XAxisName : "",
               o.Grid, o.DistAxis, 1, true, -1, distanceIncrement, d.WindowXPerPixel[target],
               static_cast<float>(de), static_cast<float>(ds));
  // The increment goes back to the window with whatever the axis drawing made of it; the depth
  // increment below stays local.
  d.WindowAxisIncrementX[target] = distanceIncrement;
  // A manual depth increment of the source window wins; otherwise the time increment is scaled to
  // depth, so 20 with a factor of 0.05 gives 1.
  float depthIncrement = p.ManualAxisIncrements && d.WindowAxisIncrementZ[source] > 0
                             ? d.WindowAxisIncrementZ[source]
                             : d.WindowAxisIncrementY[target] * F;
  std::string title;
  BuildDepthAxisTitle(title, true, 0);
  DrawPlotAxes(left - 5, top, width, height, false, hBand, vBand, c, title, o.Grid, true, 1, false, 1,
               depthIncrement, d.WindowYPerPixel[target], static_cast<float>(ze), static_cast<float>(zs));
  if (!p.ShowDepthAxis) return;
  const int right = width + left + 5;
  // Elevations fall downwards from the reference value: with a reference of 100 and depths 0 to 30
  // the right axis runs from 100 at the top to 70 at the bottom.
  if (p.ElevationAxis && p.ElevationAxisEnabled && !p.Rotate90Degree) {
    const float z0 = ElevationReferenceValue();
    std::string elevation;
    BuildDepthAxisTitle(elevation, true, 1);
    DrawPlotAxes(right, top, width, height, false, hBand, vBand, c, elevation, false, true, -1, false, -1,
                 depthIncrement, d.WindowYPerPixel[target], static_cast<float>(z0 - zs),
                 static_cast<float>(z0 - ze));
  } else {
    DrawPlotAxes(right, top, width, height, false, hBand, vBand, c, title, false, true, 1, false, -1,
                 depthIncrement, d.WindowYPerPixel[target], static_cast<float>(ze), static_cast<float>(zs));
  }
}

// Treats any pixel that differs from background as a boundary, so grid lines, axes or a legend
// must not be on the area yet. With background in rows 10 to 14 and a red pixel in row 15, rows 10
// to 14 turn red, row 15 turns black and the scan goes on at row 16.
void FillLayerShowColumns(TCanvas& canvas, int left, int right, int top, int bottom, TColor background) {
  for (int x = left; x < right; ++x) {
    int y = top;
    while (y < bottom) {
      int below = y;
      while (below < bottom && canvas.Pixel(x, below) == background)
        ++below;
      if (below >= bottom) break; // below the deepest boundary: left as it is
      const TColor boundary = canvas.Pixel(x, below);
      for (int k = y; k < below; ++k)
        canvas.SetPixel(x, k, boundary);
      canvas.SetPixel(x, below, clBlack);
      y = below + 1;
    }
  }
}

// Runs from the velocity and the geometry through the records to the overlays. An empty name
// returns at once and leaves error as it was.
void DrawLayerShow(const std::string& name, TImage& profile, TImage& profileWork, TImage& layers,
                   TImage& layersWork, int source, int target, bool& error, TLayerCodeTableFile& codes,
                   const TLayerShowDrawOptions& o) {
  if (name.empty()) return;
  LayerShowDrawing.RecordsRead = 0;
  TCanvas& lc = layers.Canvas();
  TCanvas& pc = profile.Canvas();
  lc.Font = Settings.NumberFont;
  const int h = std::max(1, lc.TextHeight("X"));
  const int w = static_cast<int>(
      std::min<std::int64_t>(std::int64_t{lc.TextWidth("X")} * std::max(1, o.LegendSize), platform::kFarPixel));
  // A typed velocity replaces the setting for the whole program. An empty text, "-" or a text that
  // is not a number shows no message here.
  if (!o.VelocityText.empty() && o.VelocityText != "-") {
    try {
      TextToSingle(o.VelocityText, Settings.PlotVelocity);
    } catch (const EConvertError&) {
    }
  }
  if (Settings.PlotVelocity <= 0) {
    platform::ShowError("velocity <= 0 - please enter a correct value for the calculation of the total depth "
                        "range of the layershow");
    return;
  }
  const float F = DepthFactor();
  TargetGeometry(source, target, F, layers, o, h);
  const TDisplayWindows& d = DisplayWindows;
  const TColor background = PlotSettings.TotalBackgroundColor;
  // Cleared with the very colour that FillLayerShowColumns later compares against; another colour
  // here would make the whole area look like a boundary.
  lc.Brush.Color = background;
  lc.Brush.Style = TBrushStyle::Solid;
  lc.FillRect({0, 0, layers.Width(), layers.Height()});
  error = false;
  if (o.Fill && o.FillWithVelocities && o.VelocityBackground) o.VelocityBackground(layers, target);
  LayerShowDrawing.LayerPresent.fill(false);

  if (!ReadLayerCodeFile(LayerCodeFileName(name), codes)) {
    platform::ShowError("error during opening CODE-file " + LayerCodeFileName(name));
    error = true;
    return;
  }
  TLayerShowReader reader;
  if (!reader.Open(name)) {
    platform::ShowError("error during opening layershow-file " + name);
    error = true;
    return;
  }
  LayerShows.LayerShowFileHeader = reader.Header();
  const float inc = reader.Header().Increment;
  const float start = reader.Header().Start;
  // The increment is a divisor just below, so 0 must stop here.
  if (inc <= 0) {
    platform::ShowError("traceincrement <= 0 - please change increment of layer-show");
    error = true;
    return;
  }
  // With start 0, increment 0.5 and a range of 10 to 20, first is 20 and end is 41, so records 21
  // to 41 cover x = 10 to 20. A range that begins before the layer show starts at record 1, and
  // one that runs past it ends at the last record.
  const std::int64_t first = std::max<std::int64_t>(0, platform::Trunc((d.PlotXMin[source] - start) / inc));
  const std::int64_t end =
      std::min<std::int64_t>(platform::Round((d.PlotXMax[source] - start) / inc) + 1, reader.RecordCount());
  // Normally the axes and the grid lie beneath the lines. With a column fill they must wait until
  // it is done, or their pixels would count as boundaries.
  const bool axesFirst = PlotSettings.ShowAxis && !(o.Fill && !o.FillWithVelocities);
  if (axesFirst) DrawLayerShowAxes(layers, source, target, F, o);
  const int thick = ThickLineWidth();
  pc.Pen.Width = thick;
  pc.Pen.Color = Settings.SymbolFont.Color;
  TLineState s;
  int previousColumn = 0;
  std::int64_t pixelCount = 0;
  TLayerShowRecord r{};
  // Records f+1..e (1-based) sit at x = (k - 1) * increment + start.
  for (std::int64_t k = first + 1; k <= end; ++k) {
    const float x = static_cast<float>(k - 1) * inc + start;
    const int c = PixelAt(d.AxisMarginLeft, (x - d.WindowDistanceStart[source]) / d.WindowXPerPixel[source]);
    // Tested before the read, so records that fall outside the data area or into the column just
    // drawn cost no file access.
    if (c < d.AxisMarginLeft || c > profile.Width() - d.AxisMarginRight || c == previousColumn) continue;
    if (!reader.Read(k - 1, r)) break;
    if (previousColumn > 0) pixelCount += std::abs(c - previousColumn);
    DrawRecord(r, c, previousColumn, pixelCount, x, pc, lc, source, target, s, codes, o, thick);
    previousColumn = c;
  }
  LayerShowDrawing.RecordsRead = reader.ReadsDone();
  lc.Pen.Width = 1;
  lc.Pen.Style = TPenStyle::Solid;
  if (o.Fill && !o.FillWithVelocities)
    FillLayerShowColumns(lc, d.AxisMarginLeft, layers.Width() - d.AxisMarginRight,
                         LayerShowDrawing.LayerTopMargin, layers.Height() - d.AxisMarginBottom, background);
  if (PlotSettings.ShowAxis && o.Fill && !o.FillWithVelocities)
    DrawLayerShowAxes(layers, source, target, F, o);
  // Comes after the fill for the same reason as the axes: its text would be taken for boundaries.
  DrawLegend(lc, s, o, h, w, layers.Height());
  pc.Pen = TPen{Settings.SymbolFont.Color, 1, TPenStyle::Solid};
  lc.Pen = TPen{Settings.SymbolFont.Color, 1, TPenStyle::Solid};
  // The work images are copied before the markers are drawn, so they hold the layer show without
  // the markers on the layer image.
  CopyImageToImage(profile, profileWork, SRCCOPY);
  CopyImageToImage(layers, layersWork, SRCCOPY);
  DrawMarkersOnLayers(layers, source, target, o);
}
