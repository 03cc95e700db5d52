// The print of the 3D window in the windows and cube presentations: the view
// re-drawn at the printer's pixel size (held to the largest bitmap) and sent
// to the printer in bands, with its frame, comments and colour bar drawn on
// the page. The print set-up is shown with the controls this print uses.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "graphics/TraceDrawing.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "volume3d/CubeRenderState.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/ControlMaking.h"
#include "volume3d/CutExportNames.h"
#include "volume3d/Volume3DState.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/graphics/ShowImageForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSeveralFilesHint =
    "if activated several files with the same printer attributes and printer lengths are printed";

// The controls of the print set-up that only a profile print uses.
std::vector<QWidget*> ProfilePrintControls(TKorvexPrint* s) {
  return {s->FastPrint, s->PageBlocking, s->PrintFrame, s->XScaleOutput, s->YScaleOutput, s->PrintFileName,
          s->PrintHeaderBoxes};
}

} // namespace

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
  row->insertWidget(std::max(0, row->count() - 1), SpeedButton13);
  if (print1) connect(print1, &QAction::triggered, this, [this] { print1Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { print1Click(); });
}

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

void TKor3DAnalysis::ScaleCubeForPrint(bool enlarge) {
  auto& s = Volume3DState;
  const bool updating = s.CubeControlsUpdating;
  s.CubeControlsUpdating = true;
  QSpinBox* edits[4] = {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit, Cube3DMagn};
  if (enlarge) {
    Show3DViewState();
    for (int i = 0; i < 4; ++i) PrintSavedCubeScales[static_cast<std::size_t>(i)] = edits[i]->value();
    PlotCubeView(false);
    // The drawn cube fills the print picture by a whole factor.
    const TRect& d = CubeDisplay.CubeImageRect;
    const double u = double(Images[1].Width() - PlotSettings.AxisLabelWidth) / std::max(1, d.Right - d.Left + 1);
    const double v = double(Images[1].Height() - PlotSettings.AxisLabelHeight) / std::max(1, d.Bottom - d.Top + 1);
    const int factor = std::max(1, static_cast<int>(std::min(u, v)));
    for (int i = 0; i < 3; ++i) edits[i]->setValue(edits[i]->value() * factor);
  } else {
    for (int i = 0; i < 4; ++i) edits[i]->setValue(PrintSavedCubeScales[static_cast<std::size_t>(i)]);
  }
  s.CubeControlsUpdating = updating;
}

void TKor3DAnalysis::print1Click() {
  auto& ps = PrintSettings;
  ps.PrintAccepted = false;
  const auto& v = View3D;
  // One cut or one line goes through the profile print, which is not part
  // of this window yet: only the windows and the cube are printed here.
  if (!(v.ThreeDDisplayMode1 || v.ThreeDCubeMode)) return;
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
  setup->RunFor(2);
  // The set-up is left as the other prints expect it, whatever follows.
  for (QWidget* c : profileOnly) c->setEnabled(true);
  setup->PrintSeveralFiles->setEnabled(true);
  setup->PrintComment->setEnabled(true);
  setup->PrintSeveralFiles->setToolTip(kSeveralFilesHint);
  setup->ControlFontsize->hide();
  setup->PreviewButton->show();
  if (!ps.PrintAccepted) return;

  // Several files: a page per block of as many files as windows are shown.
  std::int32_t blocks = 1;
  if (setup->PrintSeveralFiles->isChecked() && v.ThreeDDisplayMode1) {
    if (!RunOpenDialog("", Settings.ProjectDirectory,
                       "data(*.??t)|*.??t|00-Ext.|*.00t|01-Ext.|*.01t|02-Ext.|*.02t|03-Ext.|*.03t|04-Ext.|*.04t", true))
      return;
    std::vector<std::string> files = OpenDialogFiles;
    std::sort(files.begin(), files.end());
    // The windows show volume cuts, no 2D lines: nothing to fill the pages with.
    const std::int32_t shownLines = 0;
    blocks = PrintBlockCount(static_cast<std::int32_t>(files.size()), shownLines);
    if (blocks < 1) return;
  }

  platform::TPrintDevice& device = platform::CurrentPrinter();
  const bool landscape = device.Landscape();
  device.SetLandscape(ps.PrintLandscape);
  bool failed = false;
  GetPrinterPageMetrics(failed);
  if (failed) {
    device.SetLandscape(landscape);
    platform::ShowError("error in printer device");
    return;
  }
  const auto& pm = PrinterMetrics;
  const std::int32_t columns = v.ThreeDCubeMode ? 1 : std::max(1, v.WindowColumns);
  const std::int32_t rows = v.ThreeDCubeMode ? 1 : std::max(1, v.WindowRows);
  const TPrintSizeCm size = PrintSizeOfView(columns, rows);
  const std::int32_t printerWidth = platform::Round32(size.X * pm.PrinterPixelsPerCmX);
  const std::int32_t printerHeight = platform::Round32(size.Y * pm.PrinterPixelsPerCmY);
  char question[128];
  std::snprintf(question, sizeof question, "total size: x: %7.1f cm - y: %7.1f cm - okay?", size.X, size.Y);
  if (platform::MessageDlg(question, platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes) {
    PlotButtonClick();
    device.SetLandscape(landscape);
    return;
  }
  LastPrintBands = ComputePrintBands(printerWidth, printerHeight);
  const TPrintBands& b = LastPrintBands;
  // Every redraw of the view now draws at print size.
  ScrollBoxes[1]->resize(b.BitmapWidth + 4, b.BitmapHeight + 4);
  if (v.ThreeDCubeMode) Images[1].SetBounds(b.BitmapWidth, b.BitmapHeight);

  std::int32_t left = 0, top = 0;
  if (ps.PrintAutomaticCenter) {
    const std::int32_t bar = ShowColorBars->isChecked() ? platform::Round32(3 * pm.PrinterPixelsPerCmX) : 0;
    ps.PrintLeftBorder = static_cast<float>((pm.PrinterPhysicalWidth - b.PrinterWidth - bar) / pm.PrinterPixelsPerCmX * 0.5);
    ps.PrintUpperBorder = static_cast<float>((pm.PrinterPhysicalHeight - b.PrinterHeight) / pm.PrinterPixelsPerCmY * 0.5);
    left = platform::Round32(ps.PrintLeftBorder * pm.PrinterPixelsPerCmX) - pm.PrinterOffsetX;
  } else {
    // The page's printable edge at the least.
    left = std::max(0, platform::Round32(ps.PrintLeftBorder * pm.PrinterPixelsPerCmX) - pm.PrinterOffsetX);
  }
  top = platform::Round32(ps.PrintUpperBorder * pm.PrinterPixelsPerCmY) - pm.PrinterOffsetY;
  const std::int32_t right = left + b.PrinterWidth, bottom = top + b.PrinterHeight;
  LastPrintRect = TRect{left, top, right, bottom};

  for (std::int32_t k = 1; k <= blocks; ++k) {
    if (v.ThreeDCubeMode) ScaleCubeForPrint(true);
    PlotButtonClick();
    if (v.ThreeDCubeMode) ScaleCubeForPrint(false);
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
      strip.Canvas().Brush.Color = clWhite;
      strip.Canvas().FillRect(TRect{0, 0, b.BitmapWidth, b.BitmapBandHeight});
      const std::int32_t from = (band - 1) * b.BitmapBandHeight;
      for (std::int32_t y = 0; y < b.BitmapBandHeight && from + y < view.height(); ++y)
        for (std::int32_t x = 0; x < b.BitmapWidth && x < view.width(); ++x)
          strip.Canvas().Picture().setPixel(x, y, view.pixel(x, from + y));
      StretchBitmapToDevice(canvas, static_cast<std::uint16_t>(std::max(0, left)),
                            static_cast<std::uint16_t>(std::max(0, top + (band - 1) * b.PrinterBandHeight)),
                            static_cast<std::uint16_t>(b.PrinterWidth), static_cast<std::uint16_t>(b.PrinterBandHeight),
                            strip, SRCAND);
    }
    canvas.Font = Settings.TextFont;
    if (ps.PrintComment && Volume3DState.Volume3DInRam[0]) {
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
      const double g = pm.PrinterPixelsPerCmY > 0 ? 2.0 * canvas.TextHeight("H") / pm.PrinterPixelsPerCmY : 1;
      canvas.TextOut(left, top - platform::Round32(g * pm.PrinterPixelsPerCmY),
                     platform::QStringToAnsi(setup->GeneralCommentEdit->text()));
    }
    canvas.Pen = TPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle(left, top, right, bottom);
    canvas.Brush.Style = TBrushStyle::Solid;
    if (ShowColorBars->isChecked()) {
      const std::int32_t width = static_cast<std::int32_t>(0.66 * 3.0 * pm.PrinterPixelsPerCmX) - 2;
      std::int32_t length = (bottom - top) / 2;
      if (length / pm.PrinterPixelsPerCmY < 8 && length / pm.PrinterPixelsPerCmY < ps.PrintYAxisLength)
        length = ps.PrintYAxisLength >= 8 ? platform::Round32(8 * pm.PrinterPixelsPerCmY)
                                          : platform::Round32(ps.PrintYAxisLength * pm.PrinterPixelsPerCmY);
      const std::int32_t x = platform::Round32(0.5 * pm.PrinterPixelsPerCmX) + right;
      const std::int32_t y = top + (bottom - top) / 2 - length / 2;
      DrawColorBar(canvas, clWhite, x, y, std::max(1, width), std::max(1, length), "AMPLITUDE");
    }
    if (!device.EndDoc()) platform::ShowError("error in printer device");
  }
  Reset1Click();
  device.SetLandscape(landscape);
}
