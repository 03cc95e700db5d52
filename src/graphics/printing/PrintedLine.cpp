#include "graphics/printing/PrintedLine.h"

#include "graphics/DIBSurface.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/ScreenPlot.h"
#include "graphics/printing/TracePrint.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace {

struct TTraceCall {
  bool Failed = false, Split = false;
  int Partitions = 1;
};

// What one printed line is drawn from: the profile of its slot, or
// another file drawn as that line (the velocity section behind the layers,
// with its own plot options when the plot options say so).
struct TTraceSource {
  std::string File;
  bool OwnPlotOptions = false;
  // A strip that fails ends the drawing without a message of its own.
  bool Quiet = false;
};

TTraceCall CallTraces(TCanvas& printer, TImage& image, int line, const TTraceSource& source, TPrintPanel p,
                      bool fast, bool traceData, float screenScale) {
  TTraceCall r;
  std::string name = source.File;
  PrintProfileTraces(printer, image, source.OwnPlotOptions, 1, fast, traceData, name, line, p.XStart, p.XEnd,
                     p.YMin, p.YMax, p.XPerPixel, p.YPerPixel, p.Rect, p.WidthPx, p.HeightPx, r.Failed,
                     r.Split, r.Partitions, screenScale);
  return r;
}

// Stretches the line's bitmap file with AND over x..x+width of the panel,
// flipped as the display is.
bool SendBitmap(TCanvas& printer, int line, int x, int y, int width, int height) {
  TDIBSurface surface(1, 1);
  if (!ReadPlotBitmapFile(PlotBitmapFileName(line), surface)) return false;
  printer.CopyMode = SRCAND;
  if (PlotSettings.FlipYAxis)
    printer.StretchDIBSurface(x, y + height, width, -height, surface, SRCAND);
  else if (PlotSettings.FlipXAxis)
    printer.StretchDIBSurface(x + width, y, -width, height, surface, SRCAND);
  else
    printer.StretchDIBSurface(x, y, width, height, surface, SRCAND);
  printer.CopyMode = SRCCOPY;
  return true;
}

// A section rendered into the bitmap and sent to its place; false when it
// failed or needed strips again.
bool SendStrip(TCanvas& printer, TImage& image, int line, const TTraceSource& source, TPrintPanel strip,
               int x, int width, float screenScale) {
  const TTraceCall r = CallTraces(printer, image, line, source, strip, true, true, screenScale);
  if (r.Failed || r.Split) return false;
  return SendBitmap(printer, line, x, strip.Rect.Top, width, strip.Rect.Bottom - strip.Rect.Top);
}

// n strips of equal pixel width at the page's x scale, then the rest.
bool PrintStrips(TCanvas& printer, TImage& image, int line, const TTraceSource& source, const TPrintPanel& p,
                 int n, float screenScale) {
  const int span = p.Rect.Right - p.Rect.Left;
  const int part = span / n;
  double range = (static_cast<double>(p.XEnd) - p.XStart) / n;
  if (n * part > 0) range /= static_cast<double>(span) / (n * part);
  const int remainder = p.Rect.Right - n * part - p.Rect.Left;
  const bool flipX = PlotSettings.FlipXAxis && !PlotSettings.FlipYAxis;
  TPrintPanel strip = p;
  for (int k = 1; k <= n; ++k) {
    strip.XStart = static_cast<float>(p.XStart + (k - 1) * range);
    strip.XEnd = static_cast<float>(strip.XStart + range);
    strip.WidthPx = part;
    strip.Rect.Right = strip.Rect.Left + part;
    const int x = flipX ? p.Rect.Left + remainder + (n - k) * part : p.Rect.Left + (k - 1) * part;
    if (!SendStrip(printer, image, line, source, strip, x, part, screenScale)) return false;
  }
  const double end = p.XStart + n * range;
  if (remainder <= 0 || end >= p.XEnd) return true;
  strip.XStart = static_cast<float>(end);
  strip.XEnd = p.XEnd;
  strip.WidthPx = remainder;
  strip.Rect.Right = strip.Rect.Left + remainder;
  const int x = flipX ? p.Rect.Left : p.Rect.Left + n * part;
  if (SendStrip(printer, image, line, source, strip, x, remainder, screenScale)) return true;
  if (!source.Quiet) platform::ShowError("error ");
  return false;
}

} // namespace

TPrintPanel PrintPanel(const TRect& rect, float xStart, float xEnd, float yMin, float yMax) {
  TPrintPanel p;
  p.Rect = rect;
  p.XStart = xStart, p.XEnd = xEnd, p.YMin = yMin, p.YMax = yMax;
  p.WidthPx = rect.Right - rect.Left, p.HeightPx = rect.Bottom - rect.Top;
  p.XPerPixel = p.WidthPx > 0 ? std::fabs(xEnd - xStart) / static_cast<float>(p.WidthPx) : 1;
  p.YPerPixel = p.HeightPx > 0 ? std::fabs(yMax - yMin) / static_cast<float>(p.HeightPx) : 1;
  return p;
}

namespace {

// The traces of source on the panel: directly, as one bitmap or in strips.
bool PrintSourceTraces(TCanvas& printer, TImage& image, int line, const TTraceSource& source,
                       const TPrintPanel& panel, bool fastPrint, float printScreenScale) {
  const bool point = IsPointMode();
  const TTraceCall r = CallTraces(printer, image, line, source, panel, fastPrint, true, printScreenScale);
  if (r.Failed) return false;
  if (r.Split && r.Partitions > 1)
    return PrintStrips(printer, image, line, source, panel, r.Partitions, printScreenScale);
  if (point && fastPrint)
    return SendBitmap(printer, line, panel.Rect.Left, panel.Rect.Top, panel.Rect.Right - panel.Rect.Left,
                      panel.Rect.Bottom - panel.Rect.Top);
  return true;
}

} // namespace

bool PrintLineTraces(TCanvas& printer, TImage& image, int line, const TPrintPanel& panel, bool fastPrint,
                     float printScreenScale) {
  const TTraceSource source{Header.DataFileNames[static_cast<std::size_t>(line)]};
  if (!PrintSourceTraces(printer, image, line, source, panel, fastPrint, printScreenScale)) return false;
  if (IsPointMode() && Header.ShowWiggleInPointMode)
    return !CallTraces(printer, image, line, source, panel, fastPrint, false, printScreenScale).Failed;
  return true;
}

bool PrintFileAsLine(TCanvas& printer, TImage& image, const std::string& file, int line,
                     const TPrintPanel& panel, bool ownPlotOptions, bool fastPrint, float printScreenScale) {
  const TTraceSource source{file, ownPlotOptions, true};
  return PrintSourceTraces(printer, image, line, source, panel, fastPrint, printScreenScale);
}
