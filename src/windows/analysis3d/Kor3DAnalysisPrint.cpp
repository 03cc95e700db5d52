// The print of the 3D window. In the windows and cube presentations the view
// is re-drawn at the printer's pixel size (held to the largest bitmap) and
// sent to the printer in bands, with its frame, comments and colour bar drawn
// on the page; with "print several files" a page per block of 2D lines. One
// cut or one 2D line goes to the 2D window as a profile and through its
// profile print, optionally for every cut of the track bar. The print set-up
// is shown with the controls each road uses.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "analysis3d/Cut3DReadouts.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "geometry/ProfileExpansion.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/TraceDrawing.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "volume3d/CubeRenderState.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/PrintSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/ControlMaking.h"
#include "volume3d/CutExportNames.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/processing/ProcessingStatusForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

// Turns what the 3D window shows into printed pages by running the ordinary screen drawing with
// borrowed settings and undoing the loan afterwards. print1Click is the entry for menu and button:
// it picks a road by display mode and either draws the page itself or hands over to
// PrintCutsThroughProfilePrint. The road that draws the page depends on a fixed order:
// orientation, page metrics, print size, bands, redraw, then the document. Fonts, plot settings,
// header globals and cube scales are globals shared with the screen, so each change is paired with
// a saved copy and a step that puts it back.
constexpr const char* kSeveralFilesHint =
    "if activated several files with the same printer attributes and printer lengths are printed";

// The controls of the print set-up that only a profile print uses.
std::vector<QWidget*> ProfilePrintControls(TKorvexPrint* s) {
  return {s->FastPrint, s->PageBlocking, s->PrintFrame, s->XScaleOutput, s->YScaleOutput, s->PrintFileName,
          s->PrintHeaderBoxes};
}

// The plot settings the plot options keep for one caller.
struct TCallerPlotSet {
  // Sets are built by position in the functions below, so the order of the fields matters: the
  // first two are both bool, and swapping them would still compile while exchanging manual range
  // and right axis.
  bool ManualRange = false, RightAxis = false, Axis = true;
  std::array<float, 3> Increments{};
  std::int32_t Palette = 3;
};

// The Scan3D fields are the 3D window's own set, which SavePlotSettingsFor2DPrint lends to the 2D
// window for the length of one load and print.
TCallerPlotSet InterpretationPlotSet() {
  const auto& g = PlotOptionsGlobals;
  return {g.Scan3DManualRange, g.Scan3DShowRightAxis, g.Scan3DShowAxis,
          {g.Scan3DAxisIncrementX, g.Scan3DAxisIncrementY, g.Scan3DAxisIncrementZ}, g.Scan3DPaletteIndex};
}

TCallerPlotSet DataAnalysisPlotSet() {
  const auto& g = PlotOptionsGlobals;
  return {g.Kor3DManualRange, g.Kor3DShowRightAxis, g.Kor3DShowAxis,
          {g.Kor3DAxisIncrementX, g.Kor3DAxisIncrementY, g.Kor3DAxisIncrementZ}, g.Kor3DPaletteIndex};
}

// The 2D window's set, in the plot options and in the window's own copy.
void KeepDataAnalysisPlotSet(const TCallerPlotSet& s) {
  auto& g = PlotOptionsGlobals;
  g.Kor3DManualRange = s.ManualRange, g.Kor3DShowRightAxis = s.RightAxis, g.Kor3DShowAxis = s.Axis;
  g.Kor3DAxisIncrementX = s.Increments[0], g.Kor3DAxisIncrementY = s.Increments[1];
  g.Kor3DAxisIncrementZ = s.Increments[2], g.Kor3DPaletteIndex = s.Palette;
  // The window's copy takes the range, axis and increment values but no palette, which is kept in
  // the plot options alone. Writing just one of the two places would let them disagree.
  auto& w = DataAnalysisState;
  w.Kor3DManualRange = s.ManualRange, w.Kor3DShowRightAxis = s.RightAxis, w.Kor3DShowAxis = s.Axis;
  w.Kor3DAxisIncrements = s.Increments;
}

// The settings the plots draw with.
TCallerPlotSet LivePlotSet() {
  // ShowDepthAxis is the live counterpart of RightAxis, and the increments are those at index 1.
  // DrawWithPlotSet writes the same fields back, so a field added here has to be added there too.
  const auto& d = DisplayWindows;
  return {Header.ManualPlotRange, PlotSettings.ShowDepthAxis, PlotSettings.ShowAxis,
          {d.WindowAxisIncrementX[1], d.WindowAxisIncrementY[1], d.WindowAxisIncrementZ[1]}, Palettes.ColorPaletteIndex};
}

void DrawWithPlotSet(const TCallerPlotSet& s) {
  auto& d = DisplayWindows;
  Header.ManualPlotRange = s.ManualRange;
  PlotSettings.ShowDepthAxis = s.RightAxis, PlotSettings.ShowAxis = s.Axis;
  d.WindowAxisIncrementX[1] = s.Increments[0], d.WindowAxisIncrementY[1] = s.Increments[1];
  d.WindowAxisIncrementZ[1] = s.Increments[2];
  Palettes.ColorPaletteIndex = s.Palette;
  // Setting the index does not change the colours by itself; the colour tables have to be loaded
  // from the slot. An index below 1 or above PaletteCount leaves the active tables as they are.
  if (s.Palette >= 1 && s.Palette <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(s.Palette);
}

// What a profile print from the 3D window swaps: the 2D window's kept set
// and the settings drawn with.
struct TSwappedPlotSets {
  TCallerPlotSet DataAnalysis, Live;
};

// The 2D window draws the cut with the 3D window's set; the depth axis only
// goes along when the cut's vertical axis is time.
TSwappedPlotSets SavePlotSettingsFor2DPrint() {
  // Both sets are copied before anything is written, because the two calls below overwrite exactly
  // the globals they were read from. Each save needs its restore before the next save, or the
  // borrowed set would be kept as if it were the original.
  TSwappedPlotSets kept{DataAnalysisPlotSet(), LivePlotSet()};
  TCallerPlotSet s = InterpretationPlotSet();
  if (!View3D.ViewVerticalAxisIsTime) s.RightAxis = kept.DataAnalysis.RightAxis;
  KeepDataAnalysisPlotSet(s);
  DrawWithPlotSet(s);
  return kept;
}

void RestorePlotSettingsAfter2DPrint(const TSwappedPlotSets& kept) {
  KeepDataAnalysisPlotSet(kept.DataAnalysis);
  DrawWithPlotSet(kept.Live);
}

// Accepts both kinds of separator, so "C:\data\line.00t" and "data/line.00t" both give "line.00t".
// A name without a separator comes back whole, and an empty name stays empty.
std::string WithoutDirectory(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

constexpr const char* kPrintCancelComment =
    "comment: if the printing is cancelled printing will continue until the actual printing is finished";

// Does nothing while the status form or its button does not exist, so callers need no test of
// their own.
void EnableStatusCancel(bool enabled) {
  if (TProcessingStatusForm* f = ProcessingStatusFormGlobals.ProcessingStatusForm)
    if (f->CancelButton) f->CancelButton->setEnabled(enabled);
}

} // namespace

// print1 is made only if the main menu has an entry named File1 with a menu, hence the test before
// it is connected. The button is made in any case, and both lead to print1Click.
void TKor3DAnalysis::BuildPrintControls() {
  for (QAction* a : MainMenu->actions())
    if (a->objectName() == "File1" && a->menu()) {
      print1 = new QAction("&Print", a->menu());
      print1->setObjectName("print1");
      a->menu()->insertAction(printer1, print1);
    }
  SpeedButton13 = Named(new QToolButton(Panel1), "SpeedButton13");
  SpeedButton13->setText("print");
  SpeedButton13->setToolTip("print actual line");
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  // Puts the button in front of the row's last item: with 5 items it goes to index 4. An empty row
  // would give -1, which is raised to 0. Panel1 must already have a box layout, as the cast is
  // unchecked.
  row->insertWidget(std::max(0, row->count() - 1), SpeedButton13);
  if (print1) connect(print1, &QAction::triggered, this, [this] { print1Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { print1Click(); });
}

// Returns centimetres, while the label bands are in pixels and are divided by the printer's
// resolution. Each window brings its own bands: a 100 pixel label width at 40 pixels per cm,
// doubled for the depth axis, with a 10 cm axis and 2 columns gives (200 / 40 + 10) * 2 = 30 cm.
// Without axes, or with a resolution that is not positive, only the axis lengths count.
TKor3DAnalysis::TPrintSizeCm TKor3DAnalysis::PrintSizeOfView(std::int32_t columns, std::int32_t rows) const {
  const auto& pm = PrinterMetrics;
  const auto& ps = PrintSettings;
  const auto& plot = PlotSettings;
  TPrintSizeCm s;
  if (plot.ShowAxis && pm.PrinterPixelsPerCmX > 0 && pm.PrinterPixelsPerCmY > 0) {
    // With the depth axis a second band at the right.
    const double axis = plot.AxisLabelWidth * (plot.ShowDepthAxis ? 2.0 : 1.0);
    s.X = (axis / pm.PrinterPixelsPerCmX + ps.PrintXAxisLength) * columns;
    s.Y = (plot.AxisLabelHeight / pm.PrinterPixelsPerCmY + ps.PrintYAxisLength) * rows;
  } else {
    s.X = double(columns) * ps.PrintXAxisLength;
    s.Y = double(rows) * ps.PrintYAxisLength;
  }
  return s;
}

// Called in pairs: true keeps the four spin box values and enlarges the scales, false puts the
// kept values back. The updating flag is raised while code sets the boxes and then returns to its
// former value, not simply to false, so a caller that had already raised it is not disturbed.
void TKor3DAnalysis::ScaleCubeForPrint(bool enlarge) {
  auto& s = Volume3DState;
  const bool updating = s.CubeControlsUpdating;
  s.CubeControlsUpdating = true;
  QSpinBox* edits[4] = {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit, Cube3DMagn};
  if (enlarge) {
    Show3DViewState();
    for (int i = 0; i < 4; ++i) PrintSavedCubeScales[static_cast<std::size_t>(i)] = edits[i]->value();
    // This plot is made to measure the cube at its present scales, as the factor is taken from the
    // rectangle it leaves behind. Images[1] must have its print size by then.
    PlotCubeView(false);
    // The drawn cube fills the print picture by a whole factor.
    const TRect& d = CubeDisplay.CubeImageRect;
    const double u = double(Images[1].Width() - PlotSettings.AxisLabelWidth) / std::max(1, d.Right - d.Left + 1);
    const double v = double(Images[1].Height() - PlotSettings.AxisLabelHeight) / std::max(1, d.Bottom - d.Top + 1);
    // The tighter direction decides and the fraction is dropped, so the cube keeps its proportions
    // and stays inside the picture: ratios of 5.0 across and 3.7 down give 3. It never goes below
    // 1, so a cube that is already too large is not shrunk. The magnification is kept and restored
    // but not multiplied.
    const int factor = std::max(1, static_cast<int>(std::min(u, v)));
    for (int i = 0; i < 3; ++i) edits[i]->setValue(edits[i]->value() * factor);
  } else {
    for (int i = 0; i < 4; ++i) edits[i]->setValue(PrintSavedCubeScales[static_cast<std::size_t>(i)]);
  }
  s.CubeControlsUpdating = updating;
}

TKor3DAnalysis::TPrintFontSizes TKor3DAnalysis::SavedPrintFontSizes() const {
  return {Settings.TextFont.Size,   Settings.NumberFont.Size,    Settings.SymbolFont.Size,
          CubeDisplay.RotationAxisSymbolLength, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight};
}

// Scales from the saved sizes, not from the current ones, so repeated calls do not build up: a
// text size of 10 becomes 25 with factor 2.5 and returns to 10 with factor 1. Calling it with 1 is
// how print1Click gives the screen its sizes back, so the saved set must be taken before the first
// scaling.
void TKor3DAnalysis::ApplyPrintFontFactor(const TPrintFontSizes& saved, double factor) {
  const auto scaled = [factor](int size) { return std::max(1, platform::Round32(size * factor)); };
  Settings.TextFont.Size = scaled(saved.Text);
  Settings.NumberFont.Size = scaled(saved.Number);
  Settings.SymbolFont.Size = scaled(saved.Symbol);
  CubeDisplay.RotationAxisSymbolLength = scaled(saved.AxisSymbol);
  // The axis bands hold the labels of the scaled fonts.
  PlotSettings.AxisLabelWidth = factor == 1 ? saved.AxisLabelWidth : scaled(saved.AxisLabelWidth);
  // Factor 1 copies the band sizes unchanged, because scaled() would turn a band of 0 into 1.
  PlotSettings.AxisLabelHeight = factor == 1 ? saved.AxisLabelHeight : scaled(saved.AxisLabelHeight);
}

void TKor3DAnalysis::print1Click() {
  auto& ps = PrintSettings;
  // Cleared before anything else, since it is read after the set-up has run and an acceptance from
  // an earlier print must not count.
  ps.PrintAccepted = false;
  const auto& v = View3D;
  if (!(v.ThreeDDisplayMode1 || v.ThreeDCubeMode)) {
    PrintCutsThroughProfilePrint();
    return;
  }
  if (Settings.ScreenBitsPerPixel <= 15) {
    platform::ShowError("printing in windows mode only allowed for high color (16 bit) graphics - please change");
    return;
  }
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!setup) return;
  const auto profileOnly = ProfilePrintControls(setup);
  for (QWidget* c : profileOnly) c->setEnabled(false);
  ps.PrintXScaleOutput = ps.PrintYScaleOutput = false;
  setup->PrintSeveralFiles->setEnabled(v.ThreeDDisplayMode1);
  setup->PrintSeveralFiles->setToolTip(QString(kSeveralFilesHint) + " using the actual window combination");
  setup->PrintComment->setEnabled(Volume3DState.Volume3DInRam[0]);
  setup->ControlFontsize->show();
  setup->PreviewButton->hide();
  setup->RunFor(2, CutExportName(Volume3DState.Volume3DFileName[1], View3D.CutPositionText, false));
  // The set-up is left as the other prints expect it, whatever follows.
  for (QWidget* c : profileOnly) c->setEnabled(true);
  setup->PrintSeveralFiles->setEnabled(true);
  setup->PrintComment->setEnabled(true);
  setup->PrintSeveralFiles->setToolTip(kSeveralFilesHint);
  setup->ControlFontsize->hide();
  setup->PreviewButton->show();
  if (!ps.PrintAccepted) return;

  // Several files: a page per block of as many files as windows show lines.
  std::int32_t blocks = 1;
  std::vector<std::string> files;
  const bool several = setup->PrintSeveralFiles->isChecked() && v.ThreeDDisplayMode1;
  if (several) {
    if (!RunOpenDialog("", Settings.ProjectDirectory,
                       "data(*.??t)|*.??t|00-Ext.|*.00t|01-Ext.|*.01t|02-Ext.|*.02t|03-Ext.|*.03t|04-Ext.|*.04t", true))
      return;
    files = OpenDialogFiles;
    // Blocks are filled in name order, whatever order the files were picked in. The comparison is
    // by character, so "line10" comes before "line2".
    std::sort(files.begin(), files.end());
    ProcessingStatus.CancelRequested = false;
    if (Chosen2DFileCount < 1) return;
    blocks = PrintBlockCount(static_cast<std::int32_t>(files.size()), Chosen2DFileCount);
  }

  // The returns above have no printer or font state to undo. From here on the orientation is
  // changed, and each later return hands the old one back.
  platform::TPrintDevice& device = platform::CurrentPrinter();
  const bool landscape = device.Landscape();
  device.SetLandscape(ps.PrintLandscape);
  bool failed = false;
  // Fetched after the orientation is set, so that the widths, heights and offsets used below
  // belong to the page that will be printed.
  GetPrinterPageMetrics(failed);
  if (failed) {
    device.SetLandscape(landscape);
    platform::ShowError("error in printer device");
    return;
  }
  const auto& pm = PrinterMetrics;
  // The fonts of the paper against the screen's: the printer's pixels per
  // inch over the window's.
  const bool controlFont = setup->ControlFontsize->isChecked();
  const int formDpi = logicalDpiX();
  const TPrintFontSizes saved = SavedPrintFontSizes();
  // Scaled just for the size calculation, because larger fonts need wider label bands and so more
  // paper. At 600 printer dpi and 96 window dpi the factor is 6.25, and a 60 pixel band counts as
  // 375. The screen sizes are back before the question is shown.
  if (controlFont) ApplyPrintFontFactor(saved, formDpi > 0 ? std::min(20.0, double(pm.PrinterDpiX) / formDpi) : 1.0);
  // The cube is one picture, whatever window grid is set.
  const std::int32_t columns = v.ThreeDCubeMode ? 1 : std::max(1, v.WindowColumns);
  const std::int32_t rows = v.ThreeDCubeMode ? 1 : std::max(1, v.WindowRows);
  const TPrintSizeCm size = PrintSizeOfView(columns, rows);
  const std::int32_t printerWidth = platform::Round32(size.X * pm.PrinterPixelsPerCmX);
  const std::int32_t printerHeight = platform::Round32(size.Y * pm.PrinterPixelsPerCmY);
  ApplyPrintFontFactor(saved, 1);
  char question[128];
  std::snprintf(question, sizeof question, "total size: x: %7.1f cm - y: %7.1f cm - okay?", size.X, size.Y);
  if (platform::MessageDlg(question, platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes) {
    PlotButtonClick();
    device.SetLandscape(landscape);
    return;
  }
  LastPrintBands = ComputePrintBands(printerWidth, printerHeight);
  const TPrintBands& b = LastPrintBands;
  // The view is drawn on a bitmap that is stretched onto the page later, so the font factor is
  // divided by the ratio of the bands: 600 / (96 * 2) = 3.125 where the page itself would need
  // 6.25. A product of 0 gives factor 1 instead of a division by zero.
  const double product = formDpi * b.XRatio;
  const double fontFactor = product > 0 ? std::min(20.0, pm.PrinterDpiX / product) : 1.0;
  // Every redraw of the view now draws at print size.
  ScrollBoxes[1]->resize(b.BitmapWidth + 4, b.BitmapHeight + 4);
  // ScaleCubeForPrint works out its factor from the size of Images[1], so in cube mode the picture
  // is sized here, ahead of the first redraw.
  if (v.ThreeDCubeMode) Images[1].SetBounds(b.BitmapWidth, b.BitmapHeight);

  std::int32_t left = 0, top = 0;
  if (ps.PrintAutomaticCenter) {
    // The colour bar stands to the right of the frame, so 3 cm are set aside for it and view and
    // bar are centred together: a 21 cm page with a 12 cm view leaves (21 - 12 - 3) / 2 = 3 cm at
    // the left. The borders found are written to the print settings and stay there after the
    // print.
    const std::int32_t bar = ShowColorBars->isChecked() ? platform::Round32(3 * pm.PrinterPixelsPerCmX) : 0;
    ps.PrintLeftBorder = static_cast<float>((pm.PrinterPhysicalWidth - b.PrinterWidth - bar) / pm.PrinterPixelsPerCmX * 0.5);
    ps.PrintUpperBorder = static_cast<float>((pm.PrinterPhysicalHeight - b.PrinterHeight) / pm.PrinterPixelsPerCmY * 0.5);
    // Borders are measured from the edge of the paper, but drawing starts at the printable area,
    // so the printer's offset is taken off.
    left = PrinterPixels(ps.PrintLeftBorder * pm.PrinterPixelsPerCmX, 1) - pm.PrinterOffsetX;
  } else {
    // The page's printable edge at the least.
    left = std::max(0, PrinterPixels(ps.PrintLeftBorder * pm.PrinterPixelsPerCmX, 1) - pm.PrinterOffsetX);
  }
  // Held far off the sheet (a typed border of any size): the rectangle's
  // sums below stay in the int range.
  top = PrinterPixels(ps.PrintUpperBorder * pm.PrinterPixelsPerCmY, 1) - pm.PrinterOffsetY;
  const std::int32_t right = PagePixel(std::int64_t{left} + b.PrinterWidth),
                     bottom = PagePixel(std::int64_t{top} + b.PrinterHeight);
  LastPrintRect = TRect{left, top, right, bottom};

  auto& status = ProcessingStatus;
  for (std::int32_t k = 1; k <= blocks; ++k) {
    // Needed again for each block, since the sizes are put back once the block's view has been
    // drawn.
    ApplyPrintFontFactor(saved, controlFont ? fontFactor : 1.0);
    status.ProgressBar1.SetMax(blocks);
    status.ProgressBar1.SetPosition(0);
    status.ProgressBar1.SetStep(1);
    status.Memo1.Clear();
    status.Show();
    if (blocks == 1) {
      status.Memo1.Add("print one file block");
      // A single page cannot be stopped once it has begun, so the button is disabled. It is
      // enabled again after the loop.
      EnableStatusCancel(false);
    } else {
      status.Memo1.Add("print several file blocks");
      status.Memo1.Add("block " + std::to_string(k) + " of " + std::to_string(blocks) + " blocks");
      status.Memo1.Add("");
      status.Memo1.Add(kPrintCancelComment);
    }
    status.ProcessMessages();
    // The names of block k replace the chosen line names before the redraw. Windows count from 1
    // and the list from 0, hence j - 1, and a list that is too short is lengthened first.
    if (several)
      for (std::int32_t j = 1; j <= Chosen2DFileCount; ++j) {
        if (static_cast<std::int32_t>(ChosenLineFileNames.size()) < j) ChosenLineFileNames.resize(static_cast<std::size_t>(j));
        ChosenLineFileNames[static_cast<std::size_t>(j - 1)] =
            PrintBlockFileName(files.data(), static_cast<std::int32_t>(files.size()), Chosen2DFileCount, k, j);
      }
    try {
      if (v.ThreeDCubeMode) ScaleCubeForPrint(true);
      PlotButtonClick();
      if (v.ThreeDCubeMode) ScaleCubeForPrint(false);
    } catch (...) {
      ApplyPrintFontFactor(saved, 1);
      throw;
    }
    // The page texts below take Settings.TextFont on a canvas that has its own PixelsPerInch, so
    // they need the unscaled size.
    ApplyPrintFontFactor(saved, 1);
    // Each block is a print document of its own, opened only when its view is ready. On failure
    // the loop is left by break, not return, so that the restoring steps after it still run.
    if (!device.BeginDoc(PrintJobTitle("", false))) {
      platform::ShowError("error in printer device");
      break;
    }
    TCanvas canvas(device.Page());
    canvas.IsPrinter = true;
    canvas.PixelsPerInch = std::max(1, pm.PrinterDpiY);
    // The view in strips of its rows, each stretched onto its band.
    const QImage& view = Images[1].Canvas().Picture();
    for (std::int32_t band = 1; band <= b.BandCount; ++band) {
      TBitmap strip;
      strip.SetSize(b.BitmapWidth, b.BitmapBandHeight);
      strip.Canvas().CopyMode = SRCCOPY;
      // Parts of the strip that the view does not reach stay white. With SRCAND white leaves the
      // page unchanged, so a last strip with too few rows adds nothing below the picture.
      strip.Canvas().Brush.Color = clWhite;
      strip.Canvas().FillRect(TRect{0, 0, b.BitmapWidth, b.BitmapBandHeight});
      // With bands of 500 rows, band 3 starts at row 1000. Both loops also stop at the edge of the
      // view, which may be smaller than all bands together.
      const std::int32_t from = (band - 1) * b.BitmapBandHeight;
      for (std::int32_t y = 0; y < b.BitmapBandHeight && from + y < view.height(); ++y)
        for (std::int32_t x = 0; x < b.BitmapWidth && x < view.width(); ++x)
          strip.Canvas().Picture().setPixel(x, y, view.pixel(x, from + y));
      // The corner is passed as an unsigned 16 bit number, so a negative value is raised to 0
      // first; -40 would otherwise turn into 65496.
      StretchBitmapToDevice(canvas, static_cast<std::uint16_t>(std::max(0, left)),
                            static_cast<std::uint16_t>(std::max(0, top + (band - 1) * b.PrinterBandHeight)),
                            static_cast<std::uint16_t>(b.PrinterWidth), static_cast<std::uint16_t>(b.PrinterBandHeight),
                            strip, SRCAND);
    }
    canvas.Font = Settings.TextFont;
    if (ps.PrintComment && Volume3DState.Volume3DInRam[0]) {
      // g is the depth in cm of the comment area below the frame. With text 50 pixels high at 100
      // pixels per cm it is 1.6, and the one comment starts 160 - 120 = 40 pixels below the frame.
      // A second comment makes it 2.4, rounded to 2, so the lines start 80 and 140 pixels below.
      double g = pm.PrinterPixelsPerCmY > 0 ? canvas.TextHeight("H") * 3.2 / pm.PrinterPixelsPerCmY : 1;
      if (!Header.HeaderComment2.empty()) g = pm.PrinterPixelsPerCmY > 0 ? platform::Round(g * 1.5) : g * 2;
      const std::int32_t x = platform::Round32(pm.PrinterPixelsPerCmX * 0.2) + left;
      const std::int32_t base = platform::Round32(g * pm.PrinterPixelsPerCmY) + bottom;
      canvas.TextOut(x, base - platform::Round32(canvas.TextHeight(Header.HeaderComment1) * 2.4), Header.HeaderComment1);
      if (!Header.HeaderComment2.empty())
        canvas.TextOut(x - v.AxisMarginLeft, base - platform::Round32(canvas.TextHeight(Header.HeaderComment2) * 1.2),
                       Header.HeaderComment2);
    }
    if (ps.PrintGeneralComment) {
      // The resolution cancels out again: the text starts two text heights above the frame, which
      // leaves one height free between them.
      const double g = pm.PrinterPixelsPerCmY > 0 ? 2.0 * canvas.TextHeight("H") / pm.PrinterPixelsPerCmY : 1;
      canvas.TextOut(left, top - platform::Round32(g * pm.PrinterPixelsPerCmY),
                     platform::QStringToAnsi(setup->GeneralCommentEdit->text()));
    }
    canvas.Pen = TPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    // A filled rectangle would cover the picture already on the page, so the frame is drawn with a
    // clear brush. The brush is solid again before the colour bar.
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle(left, top, right, bottom);
    canvas.Brush.Style = TBrushStyle::Solid;
    if (ShowColorBars->isChecked()) {
      const std::int32_t width = static_cast<std::int32_t>(0.66 * 3.0 * pm.PrinterPixelsPerCmX) - 2;
      // The bar takes half the frame's height. If that is below both 8 cm and the axis length, it
      // takes the smaller of those two: a 10 cm frame with a 9 cm axis gives 8 cm instead of 5, a
      // 7 cm frame with a 6 cm axis gives 6 instead of 3.5. It is then centred on the frame.
      std::int32_t length = (bottom - top) / 2;
      if (length / pm.PrinterPixelsPerCmY < 8 && length / pm.PrinterPixelsPerCmY < ps.PrintYAxisLength)
        length = ps.PrintYAxisLength >= 8 ? platform::Round32(8 * pm.PrinterPixelsPerCmY)
                                          : platform::Round32(ps.PrintYAxisLength * pm.PrinterPixelsPerCmY);
      const std::int32_t x = platform::Round32(0.5 * pm.PrinterPixelsPerCmX) + right;
      const std::int32_t y = top + (bottom - top) / 2 - length / 2;
      DrawColorBar(canvas, clWhite, x, y, std::max(1, width), std::max(1, length), "AMPLITUDE");
    }
    if (!device.EndDoc()) platform::ShowError("error in printer device");
    status.ProgressBar1.StepIt();
    // The block in progress is always finished; Cancel stops the next.
    status.ProcessMessages();
    if (status.CancelRequested) break;
  }
  // A finished, cancelled or failed run all arrive here. The cancel request is cleared at the end
  // so that it cannot stop a later batch.
  Reset1Click();
  device.SetLandscape(landscape);
  EnableStatusCancel(true);
  status.Close();
  status.CancelRequested = false;
}

// Returns the file the 2D window is to load, or an empty string when there is none, which callers
// must test. The result can be the user's own line and not the scratch file, so it must not be
// overwritten or deleted. On the way it may change the output names and data file slot 1, which
// the caller puts back.
std::string TKor3DAnalysis::WritePrintCutDataFile() {
  auto& v = View3D;
  const std::string dummy = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  if (Volume3DState.Volume3DInRam[0]) return WriteShownCutToDummyFile() ? dummy : std::string();
  // The shown 2D line itself, or in point mode with the display's
  // interpolation a densified copy of it.
  const std::int32_t at = TrackBar2->value();
  // The track bar counts the lines from 1, so position 1 is element 0; a position outside the list
  // gives no file.
  if (at < 1 || at > static_cast<std::int32_t>(ChosenLineFileNames.size())) return {};
  const std::string line = ChosenLineFileNames[static_cast<std::size_t>(at - 1)];
  if (Header.PlotMode != "Pointmode" || (v.CutInterpolationX <= 1 && v.CutInterpolationY < 2)) return line;
  TraceIo.OutputDataFileName = dummy;
  Header.OutputParameterFileName = Settings.ProjectDirectory + "/DUMMYDAT.PAR";
  // Local copies go into the call, so View3D keeps its own interpolation factors.
  std::int32_t traces = v.CutInterpolationX, samples = v.CutInterpolationY;
  Header.DataFileNames[1] = line;
  return ExpandProfileByInterpolation(line, dummy, traces, 1, samples) ? dummy : std::string();
}

// Loads the shown cut into the 2D window once before the set-up opens. After acceptance each pass
// redraws the 3D view, writes the cut, loads it, prints it and undoes the borrowed settings, so
// that a pass never starts from what the previous one left.
void TKor3DAnalysis::PrintCutsThroughProfilePrint() {
  TDataAnalysis* analysis = Windows.DataAnalysis;
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!analysis || !setup) return;
  auto& v = View3D;
  auto& status = ProcessingStatus;
  const bool inRam = Volume3DState.Volume3DInRam[0];
  const std::string savedSlot = Header.DataFileNames[1];
  // The 2D load and the cut's profile fill the header globals: the 3D
  // window's come back before every redraw of the view and at the end.
  const THeaderGlobals savedHeader = Header;
  const std::string savedOutput = TraceIo.OutputDataFileName;
  const bool secondLine = PlotSettings.ShowSecondLine;
  const bool horizontalSplit = DisplayWindows.HorizontalSplit, verticalSplit = DisplayWindows.VerticalSplit;
  // Copies from values that do not change after the start, so it can be called as often as needed.
  const auto giveBack = [&] {
    Header = savedHeader;
    TraceIo.OutputDataFileName = savedOutput;
    PlotSettings.ShowSecondLine = secondLine;
    DisplayWindows.HorizontalSplit = horizontalSplit, DisplayWindows.VerticalSplit = verticalSplit;
  };
  // The 2D window loads the cut's profile with the 3D window's plot settings.
  // A 2D window the user has open stays open (in the compact layout it is
  // the program's main window); one opened for the print is closed again.
  const bool shownBefore = analysis->isVisible();
  const auto close2D = [&] {
    if (!shownBefore) analysis->close();
  };
  // The print loads the cut's scratch profile into the 2D window: one the
  // user has open shows its own line again however the print ends.
  const auto show2DLineAgain = [&] {
    // The slot still names the printed cut, so the user's line is entered before the reload. If
    // the 2D window was closed or had no line, restoring the name is enough.
    Header.DataFileNames[1] = savedSlot;
    if (!shownBefore || savedSlot.empty()) return;
    ::Reset1Click(TDataAnalysisSender::Reset1);
    // The reload fills the header globals with the 2D line, so the 3D window's values have to be
    // put back once more.
    giveBack();
  };
  // The name must be in slot 1 before the load is started. The three display modes are switched
  // off after it, and the controls are then brought into line if a hook is set.
  const auto loadInto2D = [&](const std::string& file) {
    Header.DataFileNames[1] = file;
    ::LoadDataClick(TDataAnalysisSender::print1);
    PlotWindowState.SpeedPick = PlotWindowState.SpeedLayerShow = PlotWindowState.TraceHeaderAxis = false;
    if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
  };

  {
    const TSwappedPlotSets kept = SavePlotSettingsFor2DPrint();
    analysis->show();
    const std::string file = WritePrintCutDataFile();
    if (!file.empty()) loadInto2D(file);
    RestorePlotSettingsAfter2DPrint(kept);
    close2D();
    giveBack();
  }
  setup->RunFor(2, CutExportName(Volume3DState.Volume3DFileName[1], View3D.CutPositionText, false));
  setup->PreviewButton->show();
  if (!PrintSettings.PrintAccepted) {
    show2DLineAgain();
    return;
  }

  std::int32_t count = 1;
  if (setup->PrintSeveralFiles->isChecked()) {
    TrackBar2->setValue(TrackBar2->minimum());
    // Both ends of the track bar count: 1 to 25 gives 25 prints. Without the tick the loop runs
    // once, for the cut now shown.
    count = TrackBar2->maximum() - TrackBar2->minimum() + 1;
  }
  status.ProgressBar1.SetMax(count);
  status.ProgressBar1.SetPosition(0);
  status.ProgressBar1.SetStep(1);
  status.Show();
  for (std::int32_t i = 1; i <= count; ++i) {
    // Comes before the redraw and before the plot settings are saved, because the manual range
    // flag is part of the header and would otherwise be taken from the 2D load.
    giveBack();
    Replot3DView(0, true, 1, VolumeOfBox(1));
    // The cut position is the track bar value times the step, with a step below 1 counted as 1:
    // value 12 and step 5 give 60.
    if (inRam) Compose3DCutReadout(platform::Round32(static_cast<long double>(TrackBar2->value()) * std::max(1, v.CutStep)));
    const TSwappedPlotSets kept = SavePlotSettingsFor2DPrint();
    analysis->show();
    status.Show();
    const std::string file = WritePrintCutDataFile();
    status.CancelRequested = false;
    status.Memo1.Clear();
    status.Memo1.Add("print several files");
    status.Memo1.Add("file " + std::to_string(i) + " of " + std::to_string(count) + " files");
    status.Memo1.Add("actual file: " + WithoutDirectory(file));
    status.Memo1.Add("");
    status.Memo1.Add(kPrintCancelComment);
    status.ProcessMessages();
    if (!file.empty()) {
      const std::string name = WithoutDirectory(file);
      // Cuts at the first dot, so "DUMMYDAT.DAT" gives "DUMMYDAT" and "line.a.00t" gives "line". A
      // name without a dot is kept whole.
      ProjectTree.DataFileBaseName = name.substr(0, name.find('.'));
      loadInto2D(file);
      TImage& image = *DataAnalysisBox(1).Image;
      // Cuts of a volume in RAM all pass through the same scratch file, whose name would be the
      // same on every page, so the cut position is given instead. A 2D line is named by its file.
      PrintProfile(image, ShowColorBars->isChecked(), inRam ? v.CutPositionText : name,
                   PrintSettings.PrintWithHeaderBoxes, false, 0,
                   image.Width() - DisplayWindows.AxisMarginRight - DisplayWindows.AxisMarginLeft, "");
    }
    RestorePlotSettingsAfter2DPrint(kept);
    close2D();
    status.ProcessMessages();
    // Read after the settings are restored and the 2D window is dealt with, so a cancelled run
    // leaves through the same steps as a finished one.
    const bool cancelled = status.CancelRequested;
    if (cancelled) status.Memo1.Add("batch printing cancelled - actual printing is still completed");
    status.ProgressBar1.StepIt();
    if (cancelled) break;
    // Moves on only while a cut remains, so the track bar ends on the last one handled.
    if (i < count) TrackBar2->setValue(TrackBar2->value() + 1);
  }
  giveBack();
  status.Close();
  status.CancelRequested = false;
  show2DLineAgain();
}
