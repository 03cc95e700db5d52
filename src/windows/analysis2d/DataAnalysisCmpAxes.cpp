// The ensemble axes above box 1 while it shows sorted CMP ensembles: a white
// band with a line, a tick at every change of the ensemble number and the
// number centred between its ticks, and, when the second axis differs from
// the sorting, the second number of every n-th trace turned upright.
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "geometry/TraceHeaderImport.h"
#include "graphics/Canvas.h"
#include "graphics/ImageCopy.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "velocity/CmpPanel.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <cmath>

namespace {

// The second-axis number of trace t (from 1) of the sorted file: 0 "CMP",
// 1 "shot", 2 "rec.", 3 "offset", 4 "f-rec.".
std::int32_t SecondAxisValue(int axis, std::int32_t t, const TTraceHeaderRecord& h) {
  switch (axis) {
  case 0:
    return h.CmpSortNumbers[0];
  case 1:
    return h.CmpSortNumbers[1];
  case 2:
    return h.CmpSortNumbers[2];
  case 3: {
    const std::vector<std::int32_t>& map = CmpGeometry.SortedTraceMap;
    const auto k = static_cast<std::size_t>(t - 1);
    const std::int32_t trace = k < map.size() ? map[k] : 0;
    const auto j = static_cast<std::size_t>(trace - 1);
    return trace >= 1 && j < CmpGeometry.OffsetNumbers.size() ? CmpGeometry.OffsetNumbers[j] : 0;
  }
  default:
    return h.FieldRecordNumber;
  }
}

} // namespace

void TDataAnalysis::ShowCMPNewAxis(const std::string& dataFile) {
  const TDisplayWindows& d = DisplayWindows;
  if (!CmpPanel.CmpSortedShown || !PlotSettings.ShowAxis || d.WindowXPerPixel[1] <= 0) return;
  std::vector<TTraceHeaderRecord> headers;
  if (!ReadAllTraceHeaders(dataFile, headers)) return;
  LoadFileHeaderOfSlot(1);
  TImage& image = *DataAnalysisBox(1).Image;
  TCanvas& c = image.Canvas();
  const int m = d.AxisMarginTop;
  const int y0 = m - 5;
  const int left = d.AxisMarginLeft;
  const int right = image.Width() - d.AxisMarginRight;
  if (m <= 5 || right <= left) return;
  const TCanvasFont saved = c.SelectedFont();
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  c.FillRect({left, 0, right, m});
  c.Pen.Color = clBlack;
  c.Pen.Mode = TPenMode::Copy;
  c.MoveTo(left, y0);
  c.LineTo(right, y0);
  const int axis = CursorCoordinates.ShowSecondAxis;
  const bool same = axis == CmpPanel.Sorting;
  c.Font = Settings.NumberFont;
  c.FontAngle = 0;
  const int numberRow = same ? y0 - m / 4 : y0 - static_cast<int>(std::lround(m / 6.0));
  const auto textAt = [&c](int x, int row, const std::string& text) {
    c.TextOut(x, row - static_cast<int>(std::lround(0.95 * c.TextHeight(text))), text);
  };
  const std::int32_t first = std::max(d.WindowFirstTrace[1], 1);
  const std::int32_t last = std::min<std::int32_t>(std::max(d.WindowLastTrace[1], first),
                                                   static_cast<std::int32_t>(headers.size()));
  std::int32_t step = 1;
  const double pixelsPerTrace = Header.TraceIncrement / d.WindowXPerPixel[1];
  const int digit = c.TextHeight("1") - 1;
  if (!same && pixelsPerTrace > 0)
    while (step * pixelsPerTrace < digit && step < 1000000)
      ++step;
  bool started = false;
  int previousX = 0;
  std::int32_t previousEnsemble = 0;
  for (std::int32_t t = first; t <= last; ++t) {
    const TTraceHeaderRecord& h = headers[static_cast<std::size_t>(t - 1)];
    std::int32_t x = 0, y = 0;
    DataToPixel(x, y, 1, h.Distance, d.WindowTimeStart[1]);
    if (x < left || x > right) continue;
    if (!started) {
      started = true;
      previousX = x;
      previousEnsemble = h.EnsembleNumber;
    } else if (h.EnsembleNumber != previousEnsemble || t == static_cast<std::int32_t>(headers.size())) {
      c.MoveTo(x, y0 - m / 20);
      c.LineTo(x, y0 + m / 20 + 1);
      const std::string number = std::to_string(previousEnsemble);
      textAt((previousX + x - c.TextWidth(number)) / 2, numberRow, number);
      previousX = x;
      previousEnsemble = h.EnsembleNumber;
    }
    if (!same && t % step == 0) {
      const std::string value = std::to_string(SecondAxisValue(axis, t, h));
      c.FontAngle = -900;
      c.Brush.Style = TBrushStyle::Clear;
      c.TextOut(x + c.TextHeight(value) / 2, y0 - static_cast<int>(std::lround(m / 1.2)), value);
      c.FontAngle = 0;
      c.Brush.Style = TBrushStyle::Solid;
    }
  }
  c.Font = Settings.TextFont;
  const std::string name = Header.XAxisName;
  if (same)
    textAt((left + right - c.TextWidth(name)) / 2, y0 - m / 2, name);
  else
    textAt(left - c.TextWidth(name) - 2, numberRow, name);
  c.SelectFont(saved);
  // The axis lies in the top margin: only that strip goes into the clean
  // copy, which must not take the picks already drawn over the profile (a
  // removed pick would stay on the screen).
  CopyImageRect(image, *DataAnalysisBox(1).Work, SRCCOPY, 0, 0, image.Width(), m);
  image.Repaint();
}
