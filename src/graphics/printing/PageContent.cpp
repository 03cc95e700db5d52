#include "graphics/printing/PageContent.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/ContourLines.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/TraceDrawing.h"
#include "graphics/printing/PrintSetupState.h"
#include "base/NumberText.h"
#include "graphics/printing/PrintedLine.h"
#include "graphics/printing/PrintedLayerShow.h"
#include "graphics/printing/PrintedOverlays.h"
#include "graphics/printing/PrintedVelocityField.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/PickSets.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

int ToPixels(double cm, float perCm) { return PrinterPixels(cm * static_cast<double>(perCm), 1); }

std::string AfterLastSeparator(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// One panel of the page and the values its decorations are drawn with.
struct TPanel {
  int Line = 1;
  TPrintPanel P;
};

struct TPage {
  TCanvas& Canvas;
  const TPrintPageLayout& Layout;
  const TPrintPageGeometry& First;
  const TPageRun& Run;
  int TopMarginPx = 0, LeftMarginPx = 0, RightMarginPx = 0, Gap = 0;
  // The page that takes the decorations a banner prints once.
  bool LastOrNoBanner = true;
};

TPage MakePage(TCanvas& canvas, const TPrintPageLayout& l, const TPrintPageGeometry& g, const TPageRun& run) {
  const auto& p = PrinterMetrics;
  TPage page{canvas, l, g, run};
  page.TopMarginPx = ToPixels(l.Margins.Top, p.PrinterPixelsPerCmY);
  page.LeftMarginPx = ToPixels(l.Margins.Left, p.PrinterPixelsPerCmX);
  page.RightMarginPx = ToPixels(l.Margins.Right, p.PrinterPixelsPerCmX);
  page.Gap = ToPixels(PlotOptionsGlobals.PrintAxisSpace, p.PrinterPixelsPerCmX);
  page.LastOrNoBanner = run.Page == run.PageCount || !p.BannerDevice;
  return page;
}

void ResetPen(TCanvas& c) {
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {clWhite, TBrushStyle::Solid};
}

void Axis(TPage& pg, const TPanel& pn, int x, int y, bool noLine, bool horizontal, int direction, int side,
          const std::string& title, bool grid, float& increment, float upp, float far, float start,
          bool right) {
  int top = pg.TopMarginPx, band = right ? pg.RightMarginPx : pg.LeftMarginPx;
  DrawPlotAxes(x, y, pn.P.WidthPx, pn.P.HeightPx, noLine, top, band, pg.Canvas, title, grid,
               PlotSettings.ShowAxis, direction, horizontal, side, increment, upp, far, start);
}

void DrawAxes(TPage& pg, const TPanel& pn) {
  const auto& ps = PlotSettings;
  auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(pn.Line);
  const TRect& r = pn.P.Rect;
  const bool noLine = !PrintLayoutOptions.LeftAxis;
  std::string timeTitle = Header.YAxisName;
  if (ps.UseReductionVelocity) AppendReductionVelocityText(timeTitle);
  const bool timeGrid = ps.ShowGrid && !ps.ShowDepthAxis;
  float& incX = d.WindowAxisIncrementX[w];
  float& incY = d.WindowAxisIncrementY[w];
  const float x0 = pn.P.XStart, x1 = pn.P.XEnd, y0 = pn.P.YMin, y1 = pn.P.YMax;
  const float xpp = pn.P.XPerPixel, ypp = pn.P.YPerPixel;
  const std::string& xt = Header.XAxisName;
  if (ps.FlipYAxis) {
    Axis(pg, pn, r.Left, r.Bottom + pg.Gap, false, true, 1, 1, xt, ps.ShowGrid, incX, xpp, x1, x0, false);
    Axis(pg, pn, r.Left - pg.Gap, r.Top, noLine, false, -1, 1, timeTitle, timeGrid, incY, ypp, y1, y0, false);
    return;
  }
  if (ps.Rotate90Degree) {
    Axis(pg, pn, r.Left - pg.Gap, r.Top, false, false, 1, 1, xt, ps.ShowGrid, incX, xpp, x1, x0, false);
    Axis(pg, pn, r.Left, r.Top - pg.Gap, noLine, true, 1, -1, timeTitle, timeGrid, incY, ypp, y1, y0, true);
    return;
  }
  const int direction = ps.FlipXAxis ? -1 : 1;
  Axis(pg, pn, r.Left, r.Top - pg.Gap, false, true, direction, -1, xt, ps.ShowGrid, incX, xpp, x1, x0, false);
  Axis(pg, pn, r.Left - pg.Gap, r.Top, noLine, false, 1, 1, timeTitle, timeGrid, incY, ypp, y1, y0, false);
}

void DrawDepthAxis(TPage& pg, const TPanel& pn) {
  const auto& ps = PlotSettings;
  auto& d = DisplayWindows;
  if (!ps.ShowDepthAxis || !pg.LastOrNoBanner) return;
  ReadHeaderOfDataFileKeepDisplay(pn.Line);
  const float hv = PrintHalfVelocity();
  const auto w = static_cast<std::size_t>(pn.Line);
  float increment = ps.ManualAxisIncrements && d.WindowAxisIncrementZ[1] > 0 ? d.WindowAxisIncrementZ[1]
                                                                             : d.WindowAxisIncrementY[w] * hv;
  std::string title;
  BuildDepthAxisTitle(title, Header.TimeAxisIsTime, 1);
  const TRect& r = pn.P.Rect;
  const float upp = pn.P.YPerPixel * hv, y0 = pn.P.YMin, y1 = pn.P.YMax;
  if (ps.NonLinearDepthAxis && !ps.Rotate90Degree && !ps.FlipYAxis) {
    int top = pg.TopMarginPx, band = pg.RightMarginPx;
    DrawNonLinearDepthAxis(r.Right + pg.Gap, r.Top, pn.P.WidthPx, false, top, band, pg.Canvas, title,
                           ps.ShowGrid, ps.ShowAxis, 1, false, -1, increment, hv, pn.P.YPerPixel, y1, y0,
                           pn.P.HeightPx);
  } else if (ps.FlipYAxis) {
    Axis(pg, pn, r.Right + pg.Gap, r.Top, false, false, -1, -1, title, ps.ShowGrid, increment, upp, y1 * hv,
         y0 * hv, true);
  } else if (ps.ElevationAxis && ps.ElevationAxisEnabled && !ps.Rotate90Degree) {
    const float e = ElevationReferenceValue();
    Axis(pg, pn, r.Right + pg.Gap, r.Top, false, false, -1, -1, title, ps.ShowGrid, increment, upp,
         e - hv * y1, e - hv * y0, true);
  } else if (ps.Rotate90Degree) {
    Axis(pg, pn, r.Left, r.Bottom + pg.Gap, false, true, 1, 1, title, ps.ShowGrid, increment, upp, y1 * hv,
         y0 * hv, true);
  } else {
    Axis(pg, pn, r.Right + pg.Gap, r.Top, false, false, 1, -1, title, ps.ShowGrid, increment, upp, y1 * hv,
         y0 * hv, true);
  }
}

void Text(TCanvas& c, int x, int y, const std::string& text) {
  if (text.empty()) return;
  c.Font = Settings.TextFont;
  c.FontAngle = 0;
  c.Brush.Style = TBrushStyle::Clear;
  c.TextOut(x, y, text);
  ResetPen(c);
}

void DrawNameAndComment(TPage& pg, const TPanel& pn, const std::string& name) {
  const auto& s = PrintSettings;
  const auto& p = PrinterMetrics;
  const TRect& r = pn.P.Rect;
  const int x = r.Left + ToPixels(0.2, p.PrinterPixelsPerCmX) - pg.LeftMarginPx;
  if (s.PrintFileName && (pn.Line > 1 || pg.Run.Page == 1 || !p.BannerDevice))
    Text(pg.Canvas, x, r.Top + ToPixels(0.2, p.PrinterPixelsPerCmY) - pg.TopMarginPx, name);
  if (!s.PrintComment || !(pg.Run.Page == 1 || s.PageBlocking)) return;
  pg.Canvas.Font = Settings.TextFont;
  const int h = pg.Canvas.TextHeight("H");
  const int base = r.Bottom + ToPixels(pg.Layout.Margins.Comment, p.PrinterPixelsPerCmY);
  Text(pg.Canvas, x, base - static_cast<int>(platform::Round(2.4 * h)), Header.HeaderComment1);
  Text(pg.Canvas, x, base - static_cast<int>(platform::Round(1.2 * h)), Header.HeaderComment2);
}

void ColorBar(TCanvas& c, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  DrawColorBar(c, clWhite, left, top, width, height, "AMPLITUDE");
  ResetPen(c);
}

// A colour bar of the panel's own: at the right of the printout with the
// vertical split (and beside a layer show over its velocity section),
// below the panel with the horizontal one.
void DrawPanelColorBar(TPage& pg, const TPanel& pn) {
  const auto& o = PrintLayoutOptions;
  const auto& d = DisplayWindows;
  if (!o.ShowColorBars || !o.SeveralColorBars || !pg.LastOrNoBanner) return;
  const auto& p = PrinterMetrics;
  const double cbw = pg.Layout.ColorBarWidth * 0.66, cbh = pg.Layout.ColorBarHeight * 0.66;
  const TRect& r = pn.P.Rect;
  if ((d.VerticalSplit && PlotOptionsGlobals.PlotOptionsFromEachFileHeader) || o.VelocityLayerShow) {
    const int left = pg.First.LayoutLeft + pg.First.LayoutWidth - ToPixels(cbw, p.PrinterPixelsPerCmX);
    ColorBar(pg.Canvas, left, r.Top, static_cast<int>(std::trunc(cbw * p.PrinterPixelsPerCmX)) - 2,
             pn.P.HeightPx);
  } else if (d.HorizontalSplit) {
    const int top =
        r.Bottom + static_cast<int>(std::trunc(pg.Layout.ColorBarHeight * 0.33 * p.PrinterPixelsPerCmY));
    ColorBar(pg.Canvas, r.Left, top, pn.P.WidthPx,
             static_cast<int>(std::trunc(cbh * p.PrinterPixelsPerCmY)) - 2);
  }
}

// The contour lines of line w over its panel, as the window draws them over
// its box.
void DrawPanelIsolines(TPage& pg, const TPanel& pn) {
  if (!PlotSettings.ShowIsolines) return;
  const TPrintPanel& p = pn.P;
  // The drawing reads the line's header; the page goes on with the one read.
  const THeaderGlobals header = Header;
  DrawIsolines(pg.Canvas, Header.DataFileNames[static_cast<std::size_t>(pn.Line)], p.Rect.Left, p.XStart, p.XEnd,
               p.YMin, p.YMax, p.XPerPixel, p.YPerPixel, p.Rect.Top, p.Rect);
  Header = header;
  ResetPen(pg.Canvas);
}

// Over line 1 what the window shows over box 1: the cores, the adaptation
// items and the trace markers. False when the markers could not be read.
bool DrawInterpretation(TPage& pg, const TPanel& pn) {
  if (PlotWindowState.CoreData) PrintCores(pg.Canvas, pn.P, Header.TimeAxisIsTime, 1.0f);
  if (PlotWindowState.SpeedVelAdaptation) PrintAdaptationItems(pg.Canvas, 1, pn.P);
  DrawPanelIsolines(pg, pn);
  return PrintProfileMarkers(pg.Canvas, 1, pn.P);
}

// The time of collection or the receiver coordinates of the traces at the
// distance ticks, as the window's "traceheaderaxis" labels them.
void DrawTimeOfDayLabels(TPage& pg, const TPanel& pn) {
  const auto& w = PlotWindowState;
  if (!w.TraceHeaderAxis) return;
  ReadHeaderOfDataFileKeepDisplay(1);
  DrawTraceTimeOfDayLabels(
      Header.DataFileNames[1], pn.P.Rect.Left, pn.P.Rect.Top, w.TraceHeaderAxisTimeCollect,
      w.TraceHeaderAxisAtMinDistance, w.TraceHeaderAxisAtTheBottom, w.TraceHeaderAxisAtTheTop, pg.Canvas,
      DisplayWindows.WindowAxisIncrementX[1], pn.P.XPerPixel, pn.P.XStart, pn.P.HeightPx, pn.P.WidthPx);
  ResetPen(pg.Canvas);
}

bool DrawLine(TPage& pg, const TPanel& pn) {
  return PrintLineTraces(pg.Canvas, *pg.Run.Image, pn.Line, pn.P, PrintSetupState.FastPrint,
                         pg.Run.ScreenScale);
}

// During a layer show "print profile" decides whether line 1 is printed;
// without it only the interpretation is.
bool ProfileLinePrinted() { return !PlotWindowState.SpeedLayerShow || PrintSetupState.PrintLine; }

// The picks over line 1: with "sec.files" those of the line's own pick
// file, else the window's current picks.
void DrawLinePicks(TPage& pg, const TPanel& pn) {
  if (!PlotWindowState.SpeedPick) return;
  if (PrintLinePickFile(pg.Canvas, 1, pn.P)) return;
  if (PickSets.ActualPickCount >= 1)
    PrintPicks(pg.Canvas, PickSets.ActualPickCount, PickSets.ActualPicks, pn.P);
}

// Line 1 with what the window shows over it, its axes, name, comment and
// colour bar.
bool DrawProfileLine(TPage& pg, const TPanel& first) {
  if (!DrawLine(pg, first)) return false;
  DrawLinePicks(pg, first);
  if (!DrawInterpretation(pg, first)) return false;
  DrawAxes(pg, first);
  DrawDepthAxis(pg, first);
  DrawNameAndComment(
      pg, first, pg.Run.FileTitle.empty() ? AfterLastSeparator(Header.DataFileNames[1]) : pg.Run.FileTitle);
  DrawPanelColorBar(pg, first);
  return true;
}

int LinesToPrint() { return std::max(1, PrintLayoutOptions.LinesToPrint); }

bool Overlaid() {
  const auto& d = DisplayWindows;
  return !d.VerticalSplit && !d.HorizontalSplit && LinesToPrint() < 3;
}

TPanel LinePanel(const TPage& pg, int w) {
  const auto& d = DisplayWindows;
  const auto i = static_cast<std::size_t>(w);
  const TPrintPageGeometry g = PrintPageGeometry(pg.Layout, pg.Run.Page, d.PlotXMin[i], d.PlotXMax[i]);
  const bool sameY = PrintSettings.PrintYScaleOutput;
  const float y0 = sameY ? d.PlotYMin[1] : d.PlotYMin[i], y1 = sameY ? d.PlotYMax[1] : d.PlotYMax[i];
  return {w, PrintPanel(PrintLineRect(pg.Layout, pg.First, w), g.XStart, g.XEnd, y0, y1)};
}

// The active palette and its colour tables as they were, hand-edited
// entries included: an overlaid second line prints in the overlay palette.
struct TActivePalette {
  TActivePalette() : Index(Palettes.ColorPaletteIndex), Tables(Palettes.PaletteColors) {}
  ~TActivePalette() { Palettes.ColorPaletteIndex = Index, Palettes.PaletteColors = Tables; }
  TActivePalette(const TActivePalette&) = delete;
  TActivePalette& operator=(const TActivePalette&) = delete;
  std::int32_t Index;
  decltype(TPaletteGlobals::PaletteColors) Tables;
};

// Line w (2..) in its panel; an overlaid second line has the second wiggle
// colour (the overlay palette with the overlay split) and no axes.
bool DrawFurtherLine(TPage& pg, int w) {
  auto& ps = PlotSettings;
  const auto& d = DisplayWindows;
  if (PlotOptionsGlobals.PlotOptionsFromEachFileHeader) {
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[static_cast<std::size_t>(w)]);
    ReadFileHeaderRecord(w, 0, 0);
  }
  const TPanel pn = LinePanel(pg, w);
  if (Overlaid() && w == 2) ps.WiggleColor = ps.SecWiggleColor;
  if (d.OverlaySplit && LinesToPrint() == 2) {
    Palettes.ColorPaletteIndex = PlotOptionsGlobals.OverlayPaletteIndex;
    SetActiveColorTablesFromSlot(PlotOptionsGlobals.OverlayPaletteIndex);
  }
  if (!DrawLine(pg, pn)) return false;
  if (!PrintProfileMarkers(pg.Canvas, w, pn.P)) return false;
  if (d.VerticalSplit || d.HorizontalSplit || w != 2 || LinesToPrint() > 2) {
    DrawAxes(pg, pn);
    DrawDepthAxis(pg, pn);
  }
  const std::string name = w == 2 && !pg.Run.SecondTitle.empty()
                               ? pg.Run.SecondTitle
                               : AfterLastSeparator(Header.DataFileNames[static_cast<std::size_t>(w)]);
  DrawNameAndComment(pg, pn, name);
  if (PlotWindowState.SpeedPick) PrintLinePickFile(pg.Canvas, w, pn.P);
  if (PlotWindowState.SpeedVelAdaptation && w == 2) PrintAdaptationItems(pg.Canvas, 2, pn.P);
  DrawPanelIsolines(pg, pn);
  DrawPanelColorBar(pg, pn);
  return true;
}

// The window's layer show when the print setup asks for the
// interpretation (over the profile too with "print profile"); false: none.
bool ShownLayerShow(TPrintedLayerShow& show) {
  if (!PlotWindowState.SpeedLayerShow || !PrintSetupState.PrintLayerShow) return false;
  if (!PrintedLayerShowHooks.Shown || !PrintedLayerShowHooks.Shown(show.FileName, show.Options)) return false;
  std::int32_t thick = 2;
  try {
    TextToInteger(Settings.Dialog.ThickLineEdit, thick);
  } catch (const EConvertError&) {
  }
  show.ThickLine = std::max(1, thick);
  show.TimeLines = PrintSetupState.PrintLine;
  show.PenFactor = std::max(1, PrinterMetrics.PrinterPenWidthFactor);
  return !show.FileName.empty();
}

void DrawLayerShowAxes(TPage& pg, const TPanel& pn, const TPrintedLayerShow& show, float hv) {
  const auto& ps = PlotSettings;
  auto& d = DisplayWindows;
  const TRect& r = pn.P.Rect;
  float& incX = d.WindowAxisIncrementX[2];
  float incZ = ps.ManualAxisIncrements && d.WindowAxisIncrementZ[1] > 0 ? d.WindowAxisIncrementZ[1]
                                                                        : d.WindowAxisIncrementY[2] * hv;
  std::string title;
  BuildDepthAxisTitle(title, true, 0);
  const bool grid = show.Options.Grid;
  Axis(pg, pn, r.Left, r.Top - pg.Gap, false, true, ps.FlipXAxis ? -1 : 1, -1,
       show.Options.DistAxis ? Header.XAxisName : "", grid, incX, pn.P.XPerPixel, pn.P.XEnd, pn.P.XStart,
       false);
  Axis(pg, pn, r.Left - pg.Gap, r.Top, !PrintLayoutOptions.LeftAxis, false, 1, 1, title, grid, incZ,
       pn.P.YPerPixel, pn.P.YMax, pn.P.YMin, false);
}

// The velocity section's colour bar at the right of the printout, over the
// panel's height; none where the run prints no colour bar on this page.
std::optional<TRect> VelocityColorBar(const TPage& pg, const TPanel& pn) {
  if (!PrintLayoutOptions.ShowColorBars || !pg.LastOrNoBanner) return std::nullopt;
  const auto& p = PrinterMetrics;
  const double cbw = pg.Layout.ColorBarWidth * 0.66;
  const int left = pg.First.LayoutLeft + pg.First.LayoutWidth - ToPixels(cbw, p.PrinterPixelsPerCmX);
  const int width = static_cast<int>(std::trunc(cbw * p.PrinterPixelsPerCmX)) - 2;
  if (width <= 0) return std::nullopt;
  return TRect{left, pn.P.Rect.Top, left + width, pn.P.Rect.Top + pn.P.HeightPx};
}

// The interpretation panel in place of line 2 (on line 1's place when the
// profile is not printed): the layers by depth with their legend under the
// time lines over line 1 (over the velocity section when filled "with
// velocities"), the axes (over filled layers), the cores by depth and
// line 1's markers.
bool DrawLayerShowPanel(TPage& pg, const TPanel& line, const TPrintedLayerShow& show) {
  ReadHeaderOfDataFileKeepDisplay(1);
  const float hv = PrintHalfVelocity();
  const TRect rect = show.TimeLines ? PrintLineRect(pg.Layout, pg.First, 2) : line.P.Rect;
  const TPanel depth{2, PrintPanel(rect, line.P.XStart, line.P.XEnd, line.P.YMin * hv, line.P.YMax * hv)};
  const bool fill = show.Options.Fill;
  if (fill && show.Options.FillWithVelocities)
    PrintLayerShowVelocityField(pg.Canvas, *pg.Run.Image, depth.P, VelocityColorBar(pg, depth),
                                PrintSetupState.FastPrint, pg.Run.ScreenScale);
  if (fill) PrintLayerShowOverlay(pg.Canvas, show, line.P, depth.P);
  if (PlotSettings.ShowAxis) DrawLayerShowAxes(pg, depth, show, hv);
  if (!fill) PrintLayerShowOverlay(pg.Canvas, show, line.P, depth.P);
  if (PlotWindowState.CoreData) PrintCores(pg.Canvas, depth.P, false, 1.0f);
  TPrintPanel markers = line.P;
  markers.Rect = depth.P.Rect, markers.WidthPx = depth.P.WidthPx, markers.HeightPx = depth.P.HeightPx;
  const bool ok = PrintProfileMarkers(pg.Canvas, 1, markers);
  ResetPen(pg.Canvas);
  return ok;
}

void DrawFrame(TPage& pg) {
  const auto& s = PrintSettings;
  const auto& d = DisplayWindows;
  if (!s.PrintFrame) return;
  TCanvas& c = pg.Canvas;
  const TPrintPageGeometry& f = pg.First;
  c.Pen = {clBlack, std::max(1, PrinterMetrics.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {clWhite, TBrushStyle::Clear};
  c.Rectangle(f.LayoutLeft, f.LayoutTop, f.LayoutLeft + f.LayoutWidth, f.LayoutTop + f.LayoutHeight);
  if (PlotSettings.ShowSecondLine && LinesToPrint() == 2) {
    if (d.HorizontalSplit) {
      c.MoveTo(f.LayoutLeft + f.LayoutWidth / 2, f.LayoutTop);
      c.LineTo(f.LayoutLeft + f.LayoutWidth / 2, f.LayoutTop + f.LayoutHeight);
    } else if (d.VerticalSplit) {
      c.MoveTo(f.LayoutLeft, f.LayoutTop + f.LayoutHeight / 2);
      c.LineTo(f.LayoutLeft + f.LayoutWidth, f.LayoutTop + f.LayoutHeight / 2);
    }
  }
  ResetPen(c);
}

// One colour bar for the printout beside the panels.
void DrawSingleColorBar(TPage& pg, int lastBottom) {
  const auto& o = PrintLayoutOptions;
  if (!o.ShowColorBars || o.SeveralColorBars || !pg.LastOrNoBanner) return;
  const auto& p = PrinterMetrics;
  const double cbw = pg.Layout.ColorBarWidth * 0.66;
  const int span = lastBottom - pg.First.Top;
  const int left = pg.First.LayoutLeft + pg.First.LayoutWidth - ToPixels(cbw, p.PrinterPixelsPerCmX);
  ColorBar(pg.Canvas, left, pg.First.Top + span / 10,
           static_cast<int>(std::trunc(cbw * p.PrinterPixelsPerCmX)) - 2, span - span / 5);
}

} // namespace

float PrintHalfVelocity() {
  if (!Header.TimeAxisIsTime) return 1.0f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return Settings.PlotVelocity * 0.5f * factor;
}

bool PrintPageContent(platform::TPrintDevice& printer, const TPrintPageLayout& layout,
                      const TPrintPageGeometry& g, const TPageRun& run) {
  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, PrinterMetrics.PrinterDpiY);
  canvas.TextSink = [&printer, &canvas](int x, int y, const std::string& text) {
    platform::TPageText t;
    t.X = x, t.Y = y, t.Text = text, t.Font = canvas.Font, t.Angle = canvas.FontAngle;
    t.PixelHeight = FontPixelHeight(canvas.Font, canvas.PixelsPerInch);
    printer.AddText(t);
  };
  TPage pg = MakePage(canvas, layout, g, run);
  const auto& d = DisplayWindows;
  const std::uint32_t wiggleColour = PlotSettings.WiggleColor;
  const TPanel first{
      1, PrintPanel({g.Left, g.Top, g.Right, g.Bottom}, g.XStart, g.XEnd, d.PlotYMin[1], d.PlotYMax[1])};
  if (ProfileLinePrinted() && !DrawProfileLine(pg, first)) return false;
  const auto& s = PrintSettings;
  if (s.PrintGeneralComment && (run.Page == 1 || s.PageBlocking)) {
    canvas.Font = Settings.TextFont;
    Text(canvas, g.LayoutLeft, g.LayoutTop - 2 * canvas.TextHeight("H"), PrintSetupState.GeneralComment);
  }
  DrawTimeOfDayLabels(pg, first);
  int lastBottom = g.Bottom;
  bool ok = true;
  TPrintedLayerShow show;
  if (ShownLayerShow(show)) {
    ok = DrawLayerShowPanel(pg, first, show);
    lastBottom = std::max(lastBottom, PrintLineRect(layout, g, 2).Bottom);
  } else if (PlotSettings.ShowSecondLine) {
    const TActivePalette palette;
    for (int w = 2; w <= LinesToPrint() && ok; ++w) {
      ok = DrawFurtherLine(pg, w);
      lastBottom = std::max(lastBottom, LinePanel(pg, w).P.Rect.Bottom);
    }
    PlotSettings.WiggleColor = wiggleColour;
  }
  if (!ok) return false;
  DrawFrame(pg);
  DrawSingleColorBar(pg, lastBottom);
  return true;
}
