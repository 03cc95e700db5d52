// The print of the velocity-analysis window: the model image, the ensemble
// with its model curves and travel-time picks and, while it is on screen,
// the spectrum with its pick marks, side by side on one page at the sizes
// of the print set-up. The page layout is velocity/AnalysisPrint; the
// traces go through the shared printed-line routines.
#include "windows/velocity/KorNmoForm.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "geometry/ProfileExpansion.h"
#include "graphics/PlotAxes.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintedLine.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisPrint.h"
#include "velocity/ModelCurves.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QCheckBox>
#include <QPushButton>

#include <array>
#include <cmath>

namespace {

// The dialog's controls that only a profile print uses.
std::vector<QWidget*> ProfileOnlyControls(TKorvexPrint* s) {
  return {s->FastPrint, s->PageBlocking, s->PrintSeveralFiles, s->PrintFileName, s->PrintComment};
}

// The header of slot w read again, without an error box.
void RereadSlotHeader(int w) {
  // An empty slot leaves the header globals as they stand, so they may still describe the slot
  // read before.
  if (Header.DataFileNames[static_cast<std::size_t>(w)].empty()) return;
  // The flag is global, so its old value is kept and put back after the read. Later header reads
  // report their errors as before.
  const bool show = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  ReadHeaderOfDataFileKeepDisplay(w);
  Header.ShowHeaderReadErrors = show;
}

// The file to print for slot w: the slot's own, or in point mode with a
// magnified screen image its interpolated copy <project>/DUMMYDA1.DAT.
std::string PrintedFileOf(int w) {
  const std::string file = Header.DataFileNames[static_cast<std::size_t>(w)];
  auto& d = DisplayWindows;
  std::int32_t traces = d.WindowTraceInterpolation[static_cast<std::size_t>(w)];
  std::int32_t samples = d.WindowSampleInterpolation[static_cast<std::size_t>(w)];
  // One factor above 1 is enough for the copy: factors 1 and 4 lead to an interpolated file, 1 and
  // 1 print the slot's own. An empty name goes back unchanged and makes PrintWindowImage draw axes
  // and curves without traces.
  if (file.empty() || Header.PlotMode != "Pointmode" || (traces <= 1 && samples <= 1)) return file;
  // The copy has the same name for each slot. It must be printed before a call for another slot
  // writes it anew.
  const std::string copy = platform::JoinPath(Settings.ProjectDirectory, "DUMMYDA1.DAT");
  Header.OutputParameterFileName = platform::JoinPath(Settings.ProjectDirectory, "DUMMYDA1.PAR");
  // If the interpolation fails, the slot's own file is printed instead, so the page still gets its
  // traces.
  if (!ExpandProfileByInterpolation(file, copy, traces, w, samples)) return file;
  return copy;
}

} // namespace

// Prints slot w into area in a fixed order: traces, axes, model curves. The scales handed back
// place the pick marks afterwards, so a caller draws picks only after this call. An empty file
// name counts as printed.
bool TKorNmoForm::PrintWindowImage(TCanvas& printer, const std::string& file, int w, const TPrintRect& area,
                                   bool fastPrint, TPrintedImageScales& scales) {
  auto& d = DisplayWindows;
  const auto k = static_cast<std::size_t>(w);
  const int width = area.Width(), height = area.Height();
  // The width and height are divisors below. An empty area ends here with the caller's scales
  // untouched.
  if (width <= 0 || height <= 0) return false;
  const double x0 = d.WindowDistanceStart[k], x1 = d.WindowDistanceEnd[k];
  const double y0 = d.PlotYMin[k], y1 = d.PlotYMax[k];
  // Units per printer pixel: a distance window from 0 to 50 on 1000 pixels gives 0.05 per pixel.
  scales = {x0, y0, y1, (x1 - x0) / width, (y1 - y0) / height};
  // Wiggle widths and pen sizes grow from the screen image to the paper.
  const int screenWidth = DataImage1.Width() - d.AxisMarginLeft - d.AxisMarginRight;
  // With 500 pixels of data on the screen and 4000 on paper the factor is 8. It stays 1 when the
  // margins leave no screen width, which also avoids a division by zero.
  const float screenScale = screenWidth >= 1 ? static_cast<float>(width) / static_cast<float>(screenWidth) : 1.0f;
  bool printed = true;
  if (!file.empty()) {
    const TPrintPanel panel = PrintPanel(TRect{area.Left, area.Top, area.Right, area.Bottom}, static_cast<float>(x0),
                                         static_cast<float>(x1), static_cast<float>(y0), static_cast<float>(y1));
    printed = PrintFileAsLine(printer, DataImage1, file, w, panel, false, fastPrint, screenScale);
  } else if (PlotSettings.Rotate90Degree) {
    // Without traces but rotated, distance runs along the height and time along the width. For 50
    // units on an area of 1000 by 500 pixels, 0.05 per pixel becomes 1000 * 0.05 / 500 = 0.1,
    // which is 50 / 500.
    const double xs = scales.XPerPixel, ys = scales.YPerPixel;
    scales.XPerPixel = width * xs / height;
    scales.YPerPixel = height * ys / width;
  }
  if (PlotSettings.ShowAxis) {
    const bool rotated = PlotSettings.Rotate90Degree;
    // The grid gives way to the depth axis: with both switched on, no grid is drawn.
    const bool grid = PlotSettings.ShowGrid && !PlotSettings.ShowDepthAxis;
    int hb = 0, vb = 0;
    float xTick = 0, yTick = 0;
    // A fresh pen, so that the axes don't take over whatever pen the traces left on the canvas.
    printer.Pen = TPen{};
    DrawPlotAxes(area.Left, area.Top - 1, width, height, false, hb, vb, printer, Header.XAxisName, grid, true, 1,
                 !rotated, -1, xTick, static_cast<float>(scales.XPerPixel), static_cast<float>(x1),
                 static_cast<float>(x0));
    DrawPlotAxes(area.Left - 1, area.Top, width, height, false, hb, vb, printer, Header.YAxisName, grid, true, 1,
                 rotated, 1, yTick, static_cast<float>(scales.YPerPixel), static_cast<float>(y1),
                 static_cast<float>(y0));
    // The second scale at the right edge turns time into depth and is drawn only when the plot is
    // not rotated.
    if (PlotSettings.ShowDepthAxis && !rotated) {
      float factor = 1, perBase = 1;
      std::string unit, title;
      GetVelocityUnitFactor(factor, perBase, unit, true);
      // Half the velocity, because the recorded time covers the way down and back. With a velocity
      // of 0.1 and a factor of 1, f is 0.05 and a time of 100 stands at depth 5.
      const double f = Settings.PlotVelocity * factor * 0.5;
      BuildDepthAxisTitle(title, Header.TimeAxisIsTime, 1);
      float zTick = 0;
      DrawPlotAxes(area.Right + 1, area.Top, width, height, false, hb, vb, printer, title, false, true, 1, false, -1,
                   zTick, static_cast<float>(scales.YPerPixel * f), static_cast<float>(y1 * f),
                   static_cast<float>(y0 * f));
    }
  }
  // The curves come last so that they lie over the traces and axes. They use the scales as changed
  // for a rotated plot without traces.
  DrawModelTraveltimeCurves(w, printer, scales.YPerPixel, scales.XPerPixel, area.Top, area.Left,
                            TRect{area.Left, area.Top, area.Right, area.Bottom});
  return printed;
}

// Runs the whole print: set-up dialog, print job, layout, images, frame and header boxes, then the
// screen's settings again. The layout is computed only after the job has begun, so a layout error
// has to abort an open job.
void TKorNmoForm::print1Click() {
  Reset1Click();
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!setup) return;
  // The set-up dialog is shared with other prints. What is disabled and hidden here must be given
  // back after RunFor, even when the user cancels.
  for (QWidget* c : ProfileOnlyControls(setup)) c->setEnabled(false);
  setup->PreviewButton->hide();
  setup->RunFor(4, DataFileBaseNameOf(RecentVelocityAnalysisFiles[0]));
  for (QWidget* c : ProfileOnlyControls(setup)) c->setEnabled(true);
  setup->PreviewButton->show();
  // Nothing has been started on the printer yet, so a refusal needs no clean-up there.
  if (!PrintSettings.PrintAccepted) return;
  const bool fastPrint = setup->FastPrint->isChecked();

  bool landscape = false;
  if (!BeginWindowPrintJob(PrintJobTitle("", false), landscape)) return;
  platform::TPrintDevice& device = platform::CurrentPrinter();
  const auto& pm = PrinterMetrics;
  auto& ps = PrintSettings;
  // The spectrum is printed only while its image is visible in the layout and its box is ticked.
  // The layout and the drawing below use the same flag, so space and content agree.
  const bool analysis = Layout.Analysis.Visible && AnalysisChecked();
  TAnalysisPrintInput in;
  in.PixelsPerCmX = pm.PrinterPixelsPerCmX, in.PixelsPerCmY = pm.PrinterPixelsPerCmY;
  in.TextHeight = PrinterTextHeight(), in.NumberHeight = PrinterNumberHeight();
  in.PrintableWidthCm = pm.PrinterPrintableWidthCm, in.PrintableHeightCm = pm.PrinterPrintableHeightCm;
  in.PhysicalWidth = pm.PrinterPhysicalWidth, in.PhysicalHeight = pm.PrinterPhysicalHeight;
  in.OffsetX = pm.PrinterOffsetX, in.OffsetY = pm.PrinterOffsetY;
  in.XAxisLength = ps.PrintXAxisLength, in.YAxisLength = ps.PrintYAxisLength;
  in.LeftBorder = ps.PrintLeftBorder, in.UpperBorder = ps.PrintUpperBorder;
  in.CmpDisplayScale = Settings.CmpDisplayScale;
  in.Comment = ps.PrintComment, in.SecondCommentLine = !Header.HeaderComment2.empty();
  in.Frame = ps.PrintFrame, in.AutomaticCenter = ps.PrintAutomaticCenter;
  in.ShowAxis = PlotSettings.ShowAxis, in.DepthAxis = PlotSettings.ShowDepthAxis;
  in.Analysis = analysis, in.EnsembleLoaded = EnsembleLoaded(), in.Rotated = PlotSettings.Rotate90Degree;
  const TAnalysisPrintLayout L = ComputePrintLayout(in);
  // The job is already open: it is aborted and the orientation given back before the message is
  // shown.
  if (L.Aborted) {
    device.Abort();
    device.SetLandscape(landscape);
    platform::ShowError(L.Error);
    return;
  }
  // The borders the layout really used go back into the print settings.
  ps.PrintLeftBorder = L.LeftBorder, ps.PrintUpperBorder = L.UpperBorder;
  LastPrintLayout = L;

  TCanvas canvas(device.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, pm.PrinterDpiY);
  // The axis margins are global and shared with the screen images, so they are kept here and
  // restored at the end.
  const auto margins = std::array{DisplayWindows.AxisMarginLeft, DisplayWindows.AxisMarginTop,
                                  DisplayWindows.AxisMarginRight, DisplayWindows.AxisMarginBottom};
  // The model with its own data area inside m.
  DrawModelImage(canvas, L.ModelDataWidth, L.Model.Top + L.TopMargin, L.Model.Left + L.LeftMargin, 0,
                 TRect{L.Model.Left, L.Model.Top, L.Model.Right, L.Model.Bottom}, L.ModelDataHeight);
  // The ensemble, its curves and the travel-time picks.
  const TPrintRect data{L.Data.Left, L.Data.Top, L.Data.Left + L.DataWidth, L.Data.Top + L.DataHeight};
  TPrintedImageScales scales;
  // The header globals describe one slot at a time and must be those of slot 8 before the ensemble
  // is printed.
  RereadSlotHeader(8);
  PrintWindowImage(canvas, EnsembleLoaded() ? PrintedFileOf(8) : std::string(), 8, data, fastPrint, scales);
  // The picks need the scales that the call above has just filled.
  if (AnalysisPickCount > 0)
    PrintTravelTimePicks(canvas, AnalysisPicks, AnalysisPickCount, data, scales, AnalysisModel.AnalysisShotPosition);
  if (analysis) {
    // The spectrum in point mode, without wiggles, in its own palette.
    const std::string mode = Header.PlotMode;
    // The plot mode and the wiggle switch are put back after the spectrum. The palette returns by
    // itself when the scope object leaves this block.
    const bool wiggles = Header.ShowWiggleInPointMode;
    const TAnalysisPaletteScope palette(SemblancePaletteIndex);
    RereadSlotHeader(5);
    // This has to come before PrintedFileOf(5), which chooses the interpolated copy only in point
    // mode.
    Header.PlotMode = "Pointmode";
    Header.ShowWiggleInPointMode = false;
    // The spectrum gets the data size of the ensemble, so both have equally long axes.
    const TPrintRect a{L.Analysis.Left, L.Analysis.Top, L.Analysis.Left + L.DataWidth, L.Analysis.Top + L.DataHeight};
    TPrintedImageScales spectrum;
    PrintWindowImage(canvas, PrintedFileOf(5), 5, a, true, spectrum);
    DrawModelPicksOnCanvas(canvas, a.Left, a.Top, spectrum.DistanceStart, spectrum.TimeStart, spectrum.XPerPixel,
                           spectrum.YPerPixel, TRect{a.Left, a.Top, a.Right, a.Bottom});
    Header.PlotMode = mode;
    Header.ShowWiggleInPointMode = wiggles;
    // Slot 8's header returns, so that what follows no longer works with the spectrum's.
    RereadSlotHeader(8);
  }
  if (ps.PrintFrame) {
    canvas.Pen = {clBlack, std::max(1, pm.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
    // A clear brush keeps the rectangle from painting over the images inside it; the solid style
    // is put back afterwards.
    canvas.Brush = {clWhite, TBrushStyle::Clear};
    canvas.Rectangle(L.FrameX, L.FrameY, L.FrameX + L.FrameWidth, L.FrameY + L.FrameHeight);
    canvas.Brush.Style = TBrushStyle::Solid;
  }
  if (ps.PrintWithHeaderBoxes)
    if (const auto& held = HeaderBoxes.HeaderPages[1]) {
      // PrintHeaderBoxes follows the page just copied into CurrentHeaderPage. If no page is held,
      // no boxes are printed.
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  // The result is kept so that the orientation is restored before a possible error box.
  const bool written = device.EndDoc();
  device.SetLandscape(landscape);
  if (!written) platform::ShowError("print output could not be written: " + device.Error());
  // The plot settings and margins come back before Reset1Click, so the window is reset with the
  // screen's values and not the printer's.
  RestorePlotSettings();
  DisplayWindows.AxisMarginLeft = margins[0], DisplayWindows.AxisMarginTop = margins[1];
  DisplayWindows.AxisMarginRight = margins[2], DisplayWindows.AxisMarginBottom = margins[3];
  Reset1Click();
}
