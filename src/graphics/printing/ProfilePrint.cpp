#include "graphics/printing/ProfilePrint.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/Canvas.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrintPageLayout.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/printing/PageContent.h"
#include "graphics/printing/PrintedLayerShow.h"
#include "model/PlotWindowState.h"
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

int ToPixels(double cm, float perCm) { return PrinterPixels(cm * static_cast<double>(perCm), 1); }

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
  if (s.PrintYScaleOutput) {
    // With the layer show or the depth axis the vertical scale is one of
    // depth: the two-way times at half the plot velocity.
    const bool depth = PlotWindowState.SpeedLayerShow || PlotSettings.ShowDepthAxis;
    const float range = Range(d.PlotYMax, d.PlotYMin) * (depth ? PrintHalfVelocity() : 1.0f);
    s.PrintYAxisLength = range / s.PrintYScale * (100 / unitsPerMetre);
  }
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

// The run's values every page reads.
TPageRun Run;

bool PrintPage(platform::TPrintDevice& printer, const TPrintPageLayout& layout, const TPrintPageGeometry& f,
               bool withHeaderBoxes) {
  if (!PrintPageContent(printer, layout, f, Run)) return false;
  const int page = printer.PageNumber();
  if (withHeaderBoxes && page >= 1 && page <= kHeaderPageCount) {
    if (const auto& held = HeaderBoxes.HeaderPages[static_cast<std::size_t>(page)]) {
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  }
  return true;
}

// A banner roll prints the left axis only on its first page and the depth
// axis and colour bars only on its last; each such page is laid out anew.
bool LayOutBannerPage(TPrintPageLayout& layout, int page, float maxXRange) {
  if (!PrinterMetrics.BannerDevice || layout.PageCount <= 1 || page <= 1) return true;
  auto& o = PrintLayoutOptions;
  PrintSettings.PrintLeftBorder = 0;
  o.LeftAxis = false;
  if (page == layout.PageCount) {
    PlotSettings.ShowDepthAxis = Run.DepthAxis;
    o.ShowColorBars = Run.ColorBars;
  }
  const int pages = layout.PageCount;
  if (!ComputePrintLayout(maxXRange, layout)) return false;
  layout.PageCount = pages;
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
bool PrintPages(platform::TPrintDevice& printer, TPrintPageLayout& layout, bool withHeaderBoxes) {
  auto& status = ProcessingStatus;
  status.Memo1.Clear();
  status.Show();
  status.Memo1.Add("printing data " + Header.DataFileNames[1]);
  const auto& d = DisplayWindows;
  bool ok = true;
  for (int p = 1; p <= layout.PageCount && ok; ++p) {
    status.Memo1.RewriteCounterLine(1, "printing page no: " + std::to_string(p) + " of " +
                                           std::to_string(layout.PageCount) + " pages");
    Run.Page = p;
    ok = LayOutBannerPage(layout, p, Range(d.PlotXMax, d.PlotXMin));
    if (!ok) break;
    const TPrintPageGeometry g = PrintPageGeometry(layout, p, d.PlotXMin[1], d.PlotXMax[1]);
    if (g.Right <= g.Left || g.Bottom <= g.Top) {
      platform::ShowError("printer points <= 0");
      ok = false;
      break;
    }
    ok = PrintPage(printer, layout, g, withHeaderBoxes);
    if (!ok) break;
    if (p < layout.PageCount) {
      status.Memo1.RewriteCounterLine(2, kTransferring);
      ok = printer.NewPage();
    }
  }
  if (!ok && printer.PageNumber() <= 1) {
    printer.Abort();
    status.Close();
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

namespace {

// What a run changes on its way and puts back at its end: the plot ranges
// of the four windows (reading a header resets them), the time-range
// switch, the wiggle colour and the depth axis a banner roll switches off.
struct TRunState {
  TRunState()
      : Windows(DisplayWindows), Manual(Header.ManualPlotRange), Wiggle(PlotSettings.WiggleColor),
        Depth(PlotSettings.ShowDepthAxis) {}
  ~TRunState() {
    auto& d = DisplayWindows;
    for (std::size_t w = 1; w <= 4; ++w) {
      d.PlotXMin[w] = Windows.PlotXMin[w], d.PlotXMax[w] = Windows.PlotXMax[w];
      d.PlotYMin[w] = Windows.PlotYMin[w], d.PlotYMax[w] = Windows.PlotYMax[w];
      d.PlotXRange[w] = Windows.PlotXRange[w], d.PlotYRange[w] = Windows.PlotYRange[w];
    }
    Header.ManualPlotRange = Manual;
    PlotSettings.WiggleColor = Wiggle;
    PlotSettings.ShowDepthAxis = Depth;
  }
  TDisplayWindows Windows;
  bool Manual;
  std::uint32_t Wiggle;
  bool Depth;
};

// With each file's own plot options over the overlay split, a further
// line's header brings its plot mode and scales; line 1 has its own back
// after the run and the window shows them again.
class TOverlayPlotOptions {
public:
  TOverlayPlotOptions()
      : Active(PlotOptionsGlobals.PlotOptionsFromEachFileHeader && DisplayWindows.OverlaySplit),
        Mode(Header.PlotMode), Scale(Header.PlotScale), Wiggle(Header.WiggleScale) {}
  ~TOverlayPlotOptions() { Restore(); }
  TOverlayPlotOptions(const TOverlayPlotOptions&) = delete;
  TOverlayPlotOptions& operator=(const TOverlayPlotOptions&) = delete;
  void Restore() {
    if (!Active) return;
    Active = false;
    Header.PlotMode = Mode, Header.PlotScale = Scale, Header.WiggleScale = Wiggle;
    if (DisplayWindows.DisplayedLineCount > 1 && ProfilePrintHooks.RefreshPaletteAndPlotScale)
      ProfilePrintHooks.RefreshPaletteAndPlotScale();
  }

private:
  bool Active;
  std::string Mode;
  float Scale, Wiggle;
};

void SetLayoutOptions(bool showColorBars) {
  const auto& d = DisplayWindows;
  auto& o = PrintLayoutOptions;
  const bool layerShow = PlotWindowState.SpeedLayerShow;
  o = TPrintLayoutOptions{};
  o.ShowColorBars = showColorBars;
  o.LinesToPrint = PlotSettings.ShowSecondLine || layerShow ? std::clamp(d.DisplayedLineCount, 1, 4) : 1;
  if (layerShow && PrintedLayerShowHooks.Shown) {
    std::string file;
    TLayerShowDrawOptions shown;
    o.VelocityLayerShow = PrintedLayerShowHooks.Shown(file, shown) && shown.Fill && shown.FillWithVelocities;
  }
  o.SeveralColorBars =
      ((d.VerticalSplit || d.HorizontalSplit) && PlotOptionsGlobals.PlotOptionsFromEachFileHeader) ||
      o.VelocityLayerShow;
}

} // namespace

void ApplyCurrentZoomToPlotRanges() {
  auto& d = DisplayWindows;
  for (std::size_t w = 1; w <= 4; ++w) {
    d.PlotXMin[w] = static_cast<float>(d.WindowDistanceStart[w]);
    d.PlotXMax[w] = static_cast<float>(d.WindowDistanceEnd[w]);
    d.PlotYMin[w] = static_cast<float>(d.WindowTimeStart[w]);
    d.PlotYMax[w] = static_cast<float>(d.WindowTimeEnd[w]);
  }
  if (PlotWindowState.SpeedLayerShow) {
    d.PlotXMin[2] = d.PlotXMin[1], d.PlotXMax[2] = d.PlotXMax[1];
    d.PlotYMin[2] = d.PlotYMin[1], d.PlotYMax[2] = d.PlotYMax[1];
  }
}

void PrintProfile(TImage& image, bool showColorBars, const std::string& fileTitle, bool withHeaderBoxes,
                  bool sizeOnly, int, int screenDataWidth, const std::string& secondTitle) {
  if (const std::string failed = FirstFailedPrintCheck(sizeOnly); !failed.empty()) {
    platform::ShowError(failed);
    return;
  }
  const TRunState runState;
  const bool currentZoom = PrintSetupState.PrintUseActualScroll && PrintSetupState.PrintUseActualScrollEnabled;
  if (currentZoom) ApplyCurrentZoomToPlotRanges();
  // Line 1's header once more: it decides whether the vertical axis is a
  // time. Its reading may set the plot ranges, so the zoom is applied again.
  Header.TimeAxisIsTime = true;
  ReadHeaderOfDataFileKeepDisplay(1);
  if (currentZoom) ApplyCurrentZoomToPlotRanges();
  TOverlayPlotOptions overlayOptions;
  SetLayoutOptions(showColorBars);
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
  if (layout.PageCount > 1 && PlotSettings.FlipXAxis) {
    printer.Abort();
    restore();
    platform::ShowError("flipXAxis only allowed for printing on one single page");
    return;
  }
  Run = TPageRun{};
  Run.DepthAxis = PlotSettings.ShowDepthAxis, Run.ColorBars = showColorBars;
  if (PrinterMetrics.BannerDevice && layout.PageCount > 1) {
    PlotSettings.ShowDepthAxis = false;
    PrintLayoutOptions.ShowColorBars = false;
    const int pages = layout.PageCount;
    if (!ComputePrintLayout(Range(DisplayWindows.PlotXMax, DisplayWindows.PlotXMin), layout)) {
      restore();
      return;
    }
    layout.PageCount = pages;
  }
  Run.FileTitle = fileTitle, Run.SecondTitle = secondTitle, Run.PageCount = layout.PageCount;
  Run.Image = &image;
  Run.ScreenScale =
      screenDataWidth < 1
          ? 1.0f
          : static_cast<float>(ToPixels(PrintSettings.PrintXAxisLength, PrinterMetrics.PrinterPixelsPerCmX)) /
                static_cast<float>(screenDataWidth);
  if (PrintPages(printer, layout, withHeaderBoxes)) EndDocument(printer);
  restore();
  overlayOptions.Restore();
  if (ProfilePrintHooks.ReplotFullExtent) ProfilePrintHooks.ReplotFullExtent();
}
