/*
 * Puts the line map on paper by lending the shared LineMap state to the sheet: its margins and
 * units per pixel are set for the page, PaintLineMap draws with them, and the screen scales come
 * back afterwards. PrintLineMap runs in a fixed order: scales to axis lengths, page orientation,
 * job start, page metrics, margins, then DrawPage. MeasureLineMapPrint takes the same path without
 * opening a job, so the preview sizes agree with the print. Axis lengths derived from a print
 * scale are written into PrintSettings and stay there.
 */
#include "geometry/LineMapPrint.h"

#include "datafile/UnitFactors.h"
#include "geometry/LineMap.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

// Held to +-kFarPixel: a border or a negative axis length of 1e11 cm typed
// in the print set-up gives pixels the printable edge can be taken from.
int Pixels(double cm, float perCm) { return PrinterPixels(cm * perCm, 1); }

// The screen state the paper drawing changes.
struct TScreenMapState {
  std::int32_t Top, Right, Bottom, Left;
  double XUnits, YUnits;
};

TScreenMapState SaveScreenState() {
  const auto& m = LineMap;
  return {m.MapMarginTop,  m.MapMarginRight,    m.MapMarginBottom,
          m.MapMarginLeft, m.MapXUnitsPerPixel, m.MapYUnitsPerPixel};
}

void RestoreScreenState(const TScreenMapState& s) {
  auto& m = LineMap;
  m.MapMarginTop = 0, m.MapMarginRight = 0;
  m.MapMarginLeft = PlotSettings.AxisLabelWidth, m.MapMarginBottom = PlotSettings.AxisLabelHeight;
  m.MapXUnitsPerPixel = s.XUnits, m.MapYUnitsPerPixel = s.YUnits;
}

void ApplyMapPrintScales() {
  auto& s = PrintSettings;
  const auto& m = LineMap;
  // The floor keeps the divisions below finite should the units per metre come back as zero.
  const float u = std::max(1e-6f, GetDistanceUnitsPerMeter());
  // Map extent over scale gives metres on paper, times 100 gives centimetres, and u takes out the
  // distance unit. A map 50 m wide at scale 200 with u = 1 becomes 50 / 200 * 100 = 25 cm. With
  // the output switch off or a scale of zero the axis length already in PrintSettings is kept.
  if (s.PrintXScaleOutput && s.PrintXScale > 0)
    s.PrintXAxisLength = static_cast<float>((m.MapXMax - m.MapXMin) / s.PrintXScale * 100 / u);
  if (s.PrintYScaleOutput && s.PrintYScale > 0)
    s.PrintYAxisLength = static_cast<float>((m.MapYMax - m.MapYMin) / s.PrintYScale * 100 / u);
}

void AddComment(platform::TPrintDevice& printer, int x, int y, const std::string& text) {
  if (text.empty()) return;
  platform::TPageText t;
  t.X = x, t.Y = y, t.Text = text, t.Font = Settings.TextFont;
  // The height is worked out from the printer's resolution, not the screen's, so the text keeps
  // its size on paper.
  t.PixelHeight = FontPixelHeight(t.Font, std::max(1, PrinterMetrics.PrinterDpiY));
  printer.AddText(t);
}

void DrawPage(platform::TPrintDevice& printer, const TPrintMargins& box,
              const std::function<void(TCanvas&, const TLineMapPaperRect&)>& drawBackground) {
  auto& m = LineMap;
  const auto& p = PrinterMetrics;
  const auto& s = PrintSettings;
  const float px = p.PrinterPixelsPerCmX, py = p.PrinterPixelsPerCmY;
  TLineMapPaperRect r;
  // Borders count from the paper edge but the page's pixels from the printable area, hence the
  // offset is taken off. At 100 pixels per cm, a 2 cm border, a 1 cm box margin and an offset of
  // 50 give 300 - 50 = 250. A border smaller than the offset ends at 0 instead of going negative.
  r.Left = std::max(0, Pixels(s.PrintLeftBorder + box.Left, px) - p.PrinterOffsetX);
  r.Top = std::max(0, Pixels(s.PrintUpperBorder, py) - p.PrinterOffsetY);
  r.Width = Pixels(s.PrintXAxisLength, px);
  r.Height = Pixels(s.PrintYAxisLength, py);
  m.MapMarginTop = m.MapMarginRight = 0;
  m.MapMarginBottom = Pixels(box.Top, py);
  m.MapMarginLeft = Pixels(box.Left, px);
  // An axis without pixels would divide by zero, so the scales then stay as they were. Otherwise
  // 100 m over 2000 pixels gives 0.05 m per pixel.
  if (r.Width > 0 && r.Height > 0) {
    m.MapXUnitsPerPixel = (m.MapXMax - m.MapXMin) / r.Width;
    m.MapYUnitsPerPixel = (m.MapYMax - m.MapYMin) / r.Height;
  }
  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, p.PrinterDpiY);
  // Runs after the scales are set, because the callback places its picture with them, and before
  // PaintLineMap, so that the lines lie on top of the picture.
  if (drawBackground) drawBackground(canvas, r);
  PaintLineMap(canvas, r.Top, r.Left, r.Height, r.Width);
  if (s.PrintGeneralComment) {
    // The gap below the box is two text lines expressed in cm, which Pixels(g, py) turns back into
    // pixels; 1 cm stands in when the resolution is unknown.
    const float g = py > 0 ? 2.0f * static_cast<float>(PrinterTextHeight()) / py : 1.0f;
    AddComment(printer, box.LeftPixels, box.TopPixels + box.HeightPixels + Pixels(g, py),
               PrintSetupState.GeneralComment);
  }
  if (s.PrintFrame) {
    canvas.Pen = {clBlack, std::max(1, p.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
    // The clear brush leaves the inside of the rectangle unfilled; a solid white one would paint
    // over the map just drawn.
    canvas.Brush = {clWhite, TBrushStyle::Clear};
    canvas.Rectangle(box.LeftPixels, box.TopPixels, box.LeftPixels + box.WidthPixels,
                     box.TopPixels + box.HeightPixels);
  }
  if (s.PrintWithHeaderBoxes) {
    // The held page has to become the current one before PrintHeaderBoxes runs; without a held
    // page no boxes are printed.
    if (const auto& held = HeaderBoxes.HeaderPages[1]) {
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  }
}

} // namespace

bool PrintLineMap(const std::function<void(TCanvas&, const TLineMapPaperRect&)>& drawBackground) {
  if (MapRangeUnset(LineMap)) return false;
  ApplyMapPrintScales();
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  const bool landscape = printer.Landscape();
  printer.SetLandscape(PrintSettings.PrintLandscape);
  const TScreenMapState screen = SaveScreenState();
  // The printer and the LineMap scales outlive this call, so each return from here on goes through
  // finish first.
  const auto finish = [&] {
    printer.SetLandscape(landscape);
    RestoreScreenState(screen);
  };
  if (!printer.BeginDoc(PrintJobTitle("", false))) {
    finish();
    platform::ShowError("error in printer device");
    return false;
  }
  bool failed = false;
  // Read after the orientation is set and the job is open; a failure at this point has a started
  // document to abort.
  GetPrinterPageMetrics(failed);
  if (failed) {
    printer.Abort();
    finish();
    platform::ShowError("error in printer device");
    return false;
  }
  // The map has no axis at the right: the margins of a plot without one.
  TPrintMargins box;
  ComputePrintMargins(nullptr, box, false, false, failed);
  if (failed) {
    finish();
    return false;
  }
  DrawPage(printer, box, drawBackground);
  // EndDoc decides the result: drawing alone does not mean that the output was written.
  const bool written = printer.EndDoc();
  finish();
  if (!written) platform::ShowError("print output could not be written: " + printer.Error());
  return written;
}

bool MeasureLineMapPrint(float& widthCm, float& heightCm) {
  if (MapRangeUnset(LineMap)) return false;
  ApplyMapPrintScales();
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  const bool landscape = printer.Landscape();
  // Switched only while the metrics and margins are computed, then put back before either result
  // is returned. On false the caller's width and height are left untouched.
  printer.SetLandscape(PrintSettings.PrintLandscape);
  bool failed = false;
  GetPrinterPageMetrics(failed);
  TPrintMargins box;
  if (!failed) ComputePrintMargins(nullptr, box, false, false, failed);
  printer.SetLandscape(landscape);
  if (failed) return false;
  widthCm = box.Width, heightCm = box.Height;
  return true;
}
