#include "graphics/printing/ProfilePrint.h"

#include "datafile/UnitFactors.h"
#include "graphics/Canvas.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrintPageLayout.h"
#include "graphics/printing/PrintedLine.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>

namespace {

std::string AfterLastSeparator(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

int ToPixels(double cm, float perCm) {
  return static_cast<int>(platform::Round(cm * static_cast<double>(perCm)));
}

int LinesShown() {
  const auto& d = DisplayWindows;
  return PlotSettings.ShowSecondLine ? std::clamp(d.DisplayedLineCount, 1, 4) : 1;
}

float Range(const TDisplayWindows::TWindowFloats& max, const TDisplayWindows::TWindowFloats& min) {
  float r = max[1] - min[1];
  for (int w = 2; w <= LinesShown(); ++w)
    r = std::max(r, max[static_cast<std::size_t>(w)] - min[static_cast<std::size_t>(w)]);
  return r;
}

// Print scales become axis lengths: the length in cm of the profile (or of
// one page block) at 1:n.
void ApplyPrintScales() {
  auto& s = PrintSettings;
  const float unitsPerMetre = std::max(1e-6f, GetDistanceUnitsPerMeter());
  const auto& d = DisplayWindows;
  if (s.PrintXScaleOutput) {
    const float length = s.PageBlocking ? s.PageBlockLength : Range(d.PlotXMax, d.PlotXMin);
    s.PrintXAxisLength = length / s.PrintXScale * (100 / unitsPerMetre);
  }
  if (s.PrintYScaleOutput)
    s.PrintYAxisLength = Range(d.PlotYMax, d.PlotYMin) / s.PrintYScale * (100 / unitsPerMetre);
}

// The banner roll has no sheet to centre on, block or frame.
void ApplyBannerRules() {
  auto& s = PrintSettings;
  if (!PrinterMetrics.BannerDevice) return;
  if (s.PrintFrame || s.PrintAutomaticCenter || s.PageBlocking) {
    platform::ShowWarning("banner print - no automatic center,no page blocking and no print frame");
    s.PrintFrame = s.PrintAutomaticCenter = s.PageBlocking = false;
  }
  if (s.PrintLeftBorder > 0) {
    platform::ShowWarning("banner print - left boundary is set to 0");
    s.PrintLeftBorder = 0;
  }
}

void AddPageText(platform::TPrintDevice& printer, int x, int y, const std::string& text) {
  if (text.empty()) return;
  platform::TPageText t;
  t.X = x, t.Y = y, t.Text = text, t.Font = Settings.TextFont;
  t.PixelHeight = FontPixelHeight(t.Font, std::max(1, PrinterMetrics.PrinterDpiY));
  printer.AddText(t);
}

// The run's values every page reads.
struct TPrintRun {
  TImage* Image = nullptr;
  float ScreenScale = 1;
};
TPrintRun Run;

// The traces of line 1 at printer resolution over the page's data
// rectangle.
bool DrawData(TCanvas& canvas, const TPrintPageGeometry& f) {
  const auto& d = DisplayWindows;
  const TPrintPanel panel =
      PrintPanel({f.Left, f.Top, f.Right, f.Bottom}, f.XStart, f.XEnd, d.PlotYMin[1], d.PlotYMax[1]);
  return PrintLineTraces(canvas, *Run.Image, 1, panel, PrintSetupState.FastPrint, Run.ScreenScale);
}

void DrawTexts(platform::TPrintDevice& printer, const TPrintPageGeometry& f, float commentHeight,
               const std::string& fileTitle) {
  const auto& s = PrintSettings;
  const auto& p = PrinterMetrics;
  const int h = PrinterTextHeight();
  const int x = f.Left + ToPixels(0.2, p.PrinterPixelsPerCmX) - (f.Left - f.LayoutLeft);
  if (s.PrintFileName)
    AddPageText(printer, x, f.Top + ToPixels(0.2, p.PrinterPixelsPerCmY) - (f.Top - f.LayoutTop),
                fileTitle.empty() ? AfterLastSeparator(Header.DataFileNames[1]) : fileTitle);
  const bool firstOrBlocked = printer.PageNumber() == 1 || s.PageBlocking;
  if (s.PrintComment && firstOrBlocked) {
    const int base = f.Bottom + ToPixels(commentHeight, p.PrinterPixelsPerCmY);
    AddPageText(printer, x, base - static_cast<int>(platform::Round(2.4 * h)), Header.HeaderComment1);
    AddPageText(printer, x, base - static_cast<int>(platform::Round(1.2 * h)), Header.HeaderComment2);
  }
  if (s.PrintGeneralComment && firstOrBlocked)
    AddPageText(printer, f.LayoutLeft, f.LayoutTop - 2 * h, PrintSetupState.GeneralComment);
}

void DrawFrame(TCanvas& canvas, const TPrintPageGeometry& f) {
  if (!PrintSettings.PrintFrame) return;
  canvas.Pen = {clBlack, std::max(1, PrinterMetrics.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
  canvas.Brush = {clWhite, TBrushStyle::Clear};
  canvas.Rectangle(f.LayoutLeft, f.LayoutTop, f.LayoutLeft + f.LayoutWidth, f.LayoutTop + f.LayoutHeight);
}

bool PrintPage(platform::TPrintDevice& printer, const TPrintPageGeometry& f, float commentHeight,
               const std::string& fileTitle, bool withHeaderBoxes) {
  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, PrinterMetrics.PrinterDpiY);
  if (!DrawData(canvas, f)) return false;
  DrawTexts(printer, f, commentHeight, fileTitle);
  DrawFrame(canvas, f);
  const int page = printer.PageNumber();
  if (withHeaderBoxes && page >= 1 && page <= kHeaderPageCount) {
    if (const auto& held = HeaderBoxes.HeaderPages[static_cast<std::size_t>(page)]) {
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  }
  return true;
}

// Ends the document; a failed write is said, not taken for a print.
void EndDocument(platform::TPrintDevice& printer) {
  if (!printer.EndDoc()) platform::ShowError("print output could not be written: " + printer.Error());
}

constexpr const char* kTransferring = "data are transferred to printer - please wait";

// The page loop with its progress lines. A page that cannot be drawn ends
// the document with the pages drawn so far; without any the job is
// dropped. False when the document was not to be ended.
bool PrintPages(platform::TPrintDevice& printer, const TPrintPageLayout& layout, const std::string& fileTitle,
                bool withHeaderBoxes) {
  auto& status = ProcessingStatus;
  status.Memo1.Clear();
  status.Show();
  status.Memo1.Add("printing data " + Header.DataFileNames[1]);
  const auto& d = DisplayWindows;
  bool ok = true;
  for (int p = 1; p <= layout.PageCount && ok; ++p) {
    status.Memo1.RewriteCounterLine(1, "printing page no: " + std::to_string(p) + " of " +
                                           std::to_string(layout.PageCount) + " pages");
    const TPrintPageGeometry g = PrintPageGeometry(layout, p, d.PlotXMin[1], d.PlotXMax[1]);
    ok = PrintPage(printer, g, layout.Margins.Comment, fileTitle, withHeaderBoxes);
    if (!ok) break;
    if (p < layout.PageCount) {
      status.Memo1.RewriteCounterLine(2, kTransferring);
      ok = printer.NewPage();
    }
  }
  if (!ok && printer.PageNumber() <= 1) {
    printer.Abort();
    status.Close();
    platform::ShowError("no profile to print - please plot the data first");
    return false;
  }
  status.Memo1.Add(kTransferring);
  status.Close();
  return true;
}

} // namespace

std::string PrintJobTitle(const std::string& fileTitle, bool fromFileName) {
  if (!fromFileName) return "korvex output";
  std::string t = AfterLastSeparator(fileTitle);
  for (char& c : t) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == ',' || c == '.' || c == '/' || c == ':') c = '_';
  }
  return t;
}

std::string FirstFailedPrintCheck(bool sizeOnly) {
  const auto& s = PrintSettings;
  const auto& d = DisplayWindows;
  if (Header.PlotMode == "Pointmode" && PlotSettings.UseTraceHeaderDistances)
    return "pointmode with activated option TraceHeaderDistancies not supported for printing";
  if (Range(d.PlotXMax, d.PlotXMin) < 0 || Range(d.PlotYMax, d.PlotYMin) < 0) return "axis range <= 0";
  if (!sizeOnly && Header.DataFileNames[1].empty()) return "no primary file loaded";
  if (s.PageBlocking && s.PageBlockLength <= 0) return "page blocking activated - profile length / page <= 0";
  if (s.PrintXScaleOutput && s.PrintXScale <= 0) return "X-Scale <= 0";
  if (s.PrintYScaleOutput && s.PrintYScale <= 0) return "Y-Scale <= 0";
  return {};
}

void PrintProfile(TImage& image, bool, const std::string& fileTitle, bool withHeaderBoxes, bool sizeOnly, int,
                  int screenDataWidth, const std::string&) {
  if (const std::string failed = FirstFailedPrintCheck(sizeOnly); !failed.empty()) {
    platform::ShowError(failed);
    return;
  }
  ApplyPrintScales();
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  const bool landscape = printer.Landscape();
  printer.SetLandscape(PrintSettings.PrintLandscape);
  const auto restore = [&] { printer.SetLandscape(landscape); };
  if (!sizeOnly && !printer.BeginDoc(PrintJobTitle(fileTitle, PrintSetupState.UseFileNameForPrinterTitle))) {
    restore();
    platform::ShowError("error in printer device");
    return;
  }
  bool failed = false;
  GetPrinterPageMetrics(failed);
  if (failed) {
    if (!sizeOnly) printer.Abort();
    restore();
    platform::ShowError("error in printer device");
    return;
  }
  ApplyBannerRules();
  TPrintPageLayout layout;
  if (!ComputePrintLayout(Range(DisplayWindows.PlotXMax, DisplayWindows.PlotXMin), layout)) {
    restore();
    return;
  }
  PrintLayout = {layout.TotalWidth, layout.TotalHeight, layout.PageCount};
  HeaderBoxes.PrintPageCount = std::min(layout.PageCount, kHeaderPageCount);
  if (sizeOnly) {
    restore();
    return;
  }
  Run.Image = &image;
  Run.ScreenScale =
      screenDataWidth < 1
          ? 1.0f
          : static_cast<float>(ToPixels(PrintSettings.PrintXAxisLength, PrinterMetrics.PrinterPixelsPerCmX)) /
                static_cast<float>(screenDataWidth);
  if (PrintPages(printer, layout, fileTitle, withHeaderBoxes)) EndDocument(printer);
  restore();
  if (ProfilePrintHooks.ReplotFullExtent) ProfilePrintHooks.ReplotFullExtent();
}
