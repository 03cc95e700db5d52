#include "windows/modelling/ModellingPrint.h"

#include "datafile/UnitFactors.h"
#include "graphics/Canvas.h"
#include "graphics/ContourLines.h"
#include "graphics/TraceDrawing.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelPrintLayout.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/SystemPrinter.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingTravelTimeImage.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

TModelImageGlobals& V() { return ModelImage; }

// Width of the colour bar in units of 0.6 cm.
constexpr float kColorBarWidth = 3;

// A negative axis length or a far border typed in the print setup gives a
// defined count the plot rectangle can add up (the product in float, as the
// page was always measured).
int Pixels(float cm, float perCm) { return PrinterPixels(cm * perCm, 1); }

bool Checked(const TModellingForm* form, const char* action) {
  const auto* a = form->findChild<QAction*>(action);
  return a && a->isChecked();
}

QMenu* MenuOf(TModellingForm* form, const char* name) {
  for (QAction* a : form->MainMenu->actions())
    if (a->objectName() == name && a->menu()) return a->menu();
  return nullptr;
}

} // namespace

TModellingPrint* ModellingPrint(const TModellingForm* form) {
  return static_cast<TModellingPrint*>(form->findChild<QObject*>("ModellingPrint", Qt::FindDirectChildrenOnly));
}

TModellingPrint::TModellingPrint(TModellingForm* form) : QObject(form), F(form) {
  setObjectName("ModellingPrint");
  if (QMenu* file = MenuOf(form, "File1")) {
    print1 = file->addAction("&print model");
    printer1 = file->addAction("printersetup");
    // Before "E&xit", as the file menu ends with it.
    if (form->exit1) {
      file->removeAction(print1), file->removeAction(printer1);
      file->insertAction(form->exit1, print1);
      file->insertAction(form->exit1, printer1);
    }
  }
  if (QMenu* view = MenuOf(form, "View1")) ShowColorBars = view->addAction("ColorBars");
  if (!print1) print1 = new QAction("&print model", this);
  if (!printer1) printer1 = new QAction("printersetup", this);
  if (!ShowColorBars) ShowColorBars = new QAction("ColorBars", this);
  print1->setObjectName("print1");
  printer1->setObjectName("printer1");
  ShowColorBars->setObjectName("ShowColorBars");
  ShowColorBars->setCheckable(true);
  form->PrintButton->setToolTip("print model");
  connect(print1, &QAction::triggered, this, [this] { print1Click(); });
  connect(form->PrintButton, &QPushButton::clicked, this, [this] { print1Click(); });
  connect(printer1, &QAction::triggered, this, [this] { printer1Click(); });
  connect(ShowColorBars, &QAction::triggered, this, [this] { ShowColorBarsClick(); });
}

void TModellingPrint::printer1Click() { platform::ShowPrinterSetupDialog(); }

// The check is read by the print (the colour bar beside the raster).
void TModellingPrint::ShowColorBarsClick() { F->RedrawModel(false); }

void TModellingPrint::print1Click() {
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!setup || !Modelling.ModelData) return;
  if (!F->TakeOverPanelValues()) return;
  const std::vector<QCheckBox*> profileOnly = {setup->FastPrint, setup->PageBlocking, setup->PrintSeveralFiles,
                                               setup->PrintFileName, setup->PrintComment};
  for (QCheckBox* b : profileOnly)
    if (b) b->setEnabled(false);
  setup->RunFor(4, platform::EditPath(F->FileNameEdit));
  for (QCheckBox* b : profileOnly)
    if (b) b->setEnabled(true);
  if (!PrintSettings.PrintAccepted) return;
  TModelRecord& model = *Modelling.ModelData;
  auto& v = V();
  auto& s = PrintSettings;
  // Printed to scale, the axes are as long as the shown part at that scale;
  // the printout itself covers the whole model.
  ModelPrintAxisLengths(v.ZoomXMin, v.ZoomXMax, v.ZoomZMin, v.ZoomZMax, GetDistanceUnitsPerMeter(), s);

  bool landscape = false;
  if (!BeginWindowPrintJob(PrintJobTitle("", false), landscape)) return;
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  bool failed = false;
  TModellingRasterCommands* raster = F->RasterCommands;
  const bool rasterShown = raster && raster->showadditionalrasterfile1->isChecked() &&
                           !raster->AdditionalRasterFileName.empty();
  const bool colorBar = rasterShown && ShowColorBars->isChecked();
  const bool travelTimes = Checked(F, "datatraveltimes1") || Checked(F, "calctraveltimes1");
  const float barCm = 0.6f * kColorBarWidth + 0.25f;
  TPrintMargins box;
  if (colorBar) s.PrintXAxisLength += barCm;
  ComputePrintMargins(nullptr, box, travelTimes, model.Altitude != 0, failed);
  if (colorBar) s.PrintXAxisLength -= barCm;
  // The margins ended the document with their message.
  if (failed) return;

  const auto& m = PrinterMetrics;
  const float px = m.PrinterPixelsPerCmX, py = m.PrinterPixelsPerCmY;
  const int left = std::max(0, Pixels(s.PrintLeftBorder + box.Left, px) - m.PrinterOffsetX);
  const int top = std::max(0, Pixels(s.PrintUpperBorder + box.Top, py) - m.PrinterOffsetY);
  const int width = Pixels(s.PrintXAxisLength, px), height = Pixels(s.PrintYAxisLength, py);
  const int right = left + width;

  // The screen's view, kept for the replot after the print.
  const TModelImageGlobals screen = v;
  const bool axes = PlotSettings.ShowAxis;
  // Model positions are counted from the plot rectangle's corner on the
  // page; the altitude axis gets a band as wide as the left one.
  v.AxisMarginLeft = left, v.AxisMarginTop = top;
  v.AltitudeAxisWidth = axes && model.Altitude ? Pixels(box.Left, px) : 0;
  v.ZoomXMin = v.ModelXMin, v.ZoomXMax = v.ModelXMax, v.ZoomZMin = v.ModelZMin, v.ZoomZMax = v.ModelZMax;
  v.PlotAreaWidth = width, v.PlotAreaHeight = height;
  if (width > 0 && height > 0) {
    v.XPerPixel = (v.ZoomXMax - v.ZoomXMin) / static_cast<float>(width);
    v.ZPerPixel = (v.ZoomZMax - v.ZoomZMin) / static_cast<float>(height);
  }

  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, m.PrinterDpiY);
  LastRasterParts = 0;
  if (rasterShown && width > 0 && height > 0) {
    // The dummy raster of "fill" is made again at the printer's resolution.
    if (platform::SamePath(raster->AdditionalRasterFileName,
                               platform::JoinPath(Settings.ProjectDirectory, "DUMMYDAT.DAT")))
      raster->FillButtonClick(TModellingRasterCommands::TFillSender::Print);
    // A picture too large for one part is printed in parts side by side,
    // each ANDed onto the page where the one picture would lie.
    const int parts = ModelPrintPartitions(width, height, MaxPartBytes);
    const float xMin = v.ZoomXMin;
    for (const TModelPrintStrip& strip : ModelPrintStrips(left, width, parts, xMin, v.XPerPixel)) {
      TBitmap picture(strip.Width, height);
      TCanvas& pc = picture.Canvas();
      pc.Pen = TPen{};
      pc.Brush = TBrush{};
      pc.FillRect(TRect{0, 0, strip.Width, height});
      v.ZoomXMin = strip.XStart;
      if (v.DrawUnderlay) v.DrawUnderlay(pc, 0, 0, strip.Width, height);
      canvas.BitBlt(strip.Left, top, strip.Width, height, pc, 0, 0, SRCAND);
      ++LastRasterParts;
    }
    v.ZoomXMin = xMin;
  }
  DrawModellingImage(canvas, model, width, height, top, v.AltitudeAxisWidth, left);
  if (PlotSettings.ShowIsolines && rasterShown)
    DrawIsolines(canvas, raster->AdditionalRasterFileName, left, v.ZoomXMin, v.ZoomXMax, v.ZoomZMin, v.ZoomZMax,
                 v.XPerPixel, v.ZPerPixel, top, TRect{left, top, right, top + height});
  // The rays lie on the model as on the screen, at the page's scales.
  if (ModellingPrintHooks.DrawRaysOnCanvas) ModellingPrintHooks.DrawRaysOnCanvas(canvas, left, top, right, top + height);
  if (colorBar)
    DrawColorBar(canvas, clWhite, right + Pixels(0.25f, px), top + height / 10,
                 static_cast<int>(0.6f * kColorBarWidth * px) - 2, height * 4 / 5, "AMPLITUDE");
  if (travelTimes && ModellingPrintHooks.DrawTravelTimesOnCanvas) {
    // The margins gave the page a second plot of the model plot's size
    // below it (the band right of the plot is only the altitude axis), so
    // the times share the model's distance axis. The time axis runs along
    // the height for the x projection, else along the width.
    const int project = F->TravelTimes ? F->TravelTimes->TravelTimeProjectGroup->checkedId() : 0;
    const int axisLength = project > 0 ? width : height;
    const int below = top + height + Pixels(box.Top, py);
    for (int kind : {0, 1})
      if (Checked(F, kind == 0 ? "datatraveltimes1" : "calctraveltimes1"))
        ModellingPrintHooks.DrawTravelTimesOnCanvas(canvas, kind, left, below, width, height, axisLength);
  }
  if (s.PrintGeneralComment) {
    canvas.Font = Settings.TextFont;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.TextOut(box.LeftPixels, box.TopPixels + box.HeightPixels + 2 * canvas.TextHeight("H"),
                   PrintSetupState.GeneralComment);
  }
  if (s.PrintFrame) {
    canvas.Pen = {clBlack, std::max(1, m.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
    canvas.Brush = {clWhite, TBrushStyle::Clear};
    canvas.Rectangle(box.LeftPixels, box.TopPixels, box.LeftPixels + box.WidthPixels, box.TopPixels + box.HeightPixels);
  }
  if (s.PrintWithHeaderBoxes)
    if (const auto& held = HeaderBoxes.HeaderPages[1]) {
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  const bool written = printer.EndDoc();
  printer.SetLandscape(landscape);
  if (!written) platform::ShowError("print output could not be written: " + printer.Error());
  // The screen's margins and scales come back with the view reset.
  const auto underlay = v.DrawUnderlay;
  v = screen;
  v.DrawUnderlay = underlay;
  if (rasterShown) raster->showadditionalrasterfile1->setChecked(true);
  F->ResetPlotButtonClick();
}
