// What the line map lays over its lines: a range typed in with its own tick
// steps ("scale"), the points of an xy-data file, the current picks of the
// 2D window, the marks other windows set (the trace under their cursor, the
// live GPS position), and a picture pasted with Ctrl+V as background.
#include "windows/geometry/IntChoiceForm.h"

#include "analysis2d/PickCommands.h"
#include "geometry/LineMap.h"
#include "graphics/PickDrawing.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/ImageFiles.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "windows/cube3d/Cube3DForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Seven significant digits, so a field can hold a rounded value: 123456.789 becomes "123456.8",
// and 12345678.9 turns to "1.234568e+07".
QString General7(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

// An empty or unreadable field counts as 0. The conversion uses the C locale, so "1.5" is read but
// "1,5" gives 0.
double EditNumber(const QLineEdit* edit) {
  bool ok = false;
  const double v = edit->text().trimmed().toDouble(&ok);
  return ok ? v : 0;
}

QCheckBox* NamedCheck(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  row->addWidget(box);
  return box;
}

} // namespace

// Adds to two rows that the caller has already made. Fields and boxes are connected here as well;
// the manual range takes effect later, when TakeScalingOptions copies it to LineMap.Options.
void TIntChoiceForm::BuildOverlayControls(QBoxLayout* buttons, QBoxLayout* files) {
  ShowCoordinateScalings = new QToolButton(this);
  ShowCoordinateScalings->setObjectName("ShowCoordinateScalings");
  ShowCoordinateScalings->setText("scale");
  ShowCoordinateScalings->setCheckable(true);
  // Before the row's closing stretch.
  buttons->insertWidget(std::max(0, buttons->count() - 1), ShowCoordinateScalings);
  CoordScalingGroupBox = new QGroupBox("coordinates scaling", this);
  CoordScalingGroupBox->setObjectName("CoordScalingGroupBox");
  auto* row = new QHBoxLayout(CoordScalingGroupBox);
  const auto edit = [&](const char* name, const char* label) {
    row->addWidget(new QLabel(label, CoordScalingGroupBox));
    auto* e = new QLineEdit(CoordScalingGroupBox);
    e->setObjectName(name);
    row->addWidget(e);
    // Fires on Return or when the field loses focus. The slot captures this alone, since the
    // locals of the builder are gone by then, and typing while manual scaling is off changes
    // nothing on the map.
    connect(e, &QLineEdit::editingFinished, this, [this] {
      if (CoordManualScaling->isChecked()) RedrawLineMap();
    });
    return e;
  };
  XCoordMinEdit = edit("XCoordMinEdit", "xmin: ");
  YCoordMinEdit = edit("YCoordMinEdit", "ymin: ");
  XCoordMaxEdit = edit("XCoordMaxEdit", "xmax:");
  YCoordMaxEdit = edit("YCoordMaxEdit", "ymax:");
  XCoordDXEdit = edit("XCoordDXEdit", "dx:");
  YCoordDYEdit = edit("YCoordDYEdit", "dy:");
  CoordManualScaling = NamedCheck(CoordScalingGroupBox, row, "CoordManualScaling", "manual scaling");
  CloseCoordScalingsButton = new QPushButton("close", CoordScalingGroupBox);
  CloseCoordScalingsButton->setObjectName("CloseCoordScalingsButton");
  row->addWidget(CloseCoordScalingsButton);
  CoordScalingGroupBox->hide();
  connect(ShowCoordinateScalings, &QToolButton::clicked, this, [this] { ShowCoordinateScalingsClick(); });
  connect(CloseCoordScalingsButton, &QPushButton::clicked, this, [this] {
    // Releasing the button in code sends no clicked signal, so the box is hidden here as well.
    ShowCoordinateScalings->setChecked(false);
    CoordScalingGroupBox->hide();
  });
  // Off again, the range comes from the lines once more.
  connect(CoordManualScaling, &QCheckBox::toggled, this, [this] { UpdateInteractiveChoice(false); });

  PickInterpolation = NamedCheck(this, files, "PickInterpolation", "interpolation");
  ShowCurrentPicks = NamedCheck(this, files, "ShowCurrentPicks", "show current picks");
  files->addStretch();
  connect(PickInterpolation, &QCheckBox::toggled, this, [this] { RedrawLineMap(); });
  connect(ShowCurrentPicks, &QCheckBox::toggled, this, [this] { ShowCurrentPicksClick(); });
}

// With manual scaling off, the old numbers stay in the options and ManualScaling alone tells that
// they do not count.
void TIntChoiceForm::TakeScalingOptions() {
  auto& o = LineMap.Options;
  o.ManualScaling = CoordManualScaling->isChecked();
  if (!o.ManualScaling) return;
  o.ManualXMin = EditNumber(XCoordMinEdit), o.ManualYMin = EditNumber(YCoordMinEdit);
  o.ManualXMax = EditNumber(XCoordMaxEdit), o.ManualYMax = EditNumber(YCoordMaxEdit);
  o.ManualDx = static_cast<float>(EditNumber(XCoordDXEdit));
  o.ManualDy = static_cast<float>(EditNumber(YCoordDYEdit));
}

// Without a map range there is nothing to put in the fields, so the button springs back. Otherwise
// its new state decides whether the box opens, filled with the present range.
void TIntChoiceForm::ShowCoordinateScalingsClick() {
  if (MapRangeUnset(LineMap)) {
    ShowCoordinateScalings->setChecked(false);
    return;
  }
  if (!ShowCoordinateScalings->isChecked()) {
    CoordScalingGroupBox->hide();
    return;
  }
  CoordScalingGroupBox->show();
  ShowCoordinateScaling();
}

// Shows the range and tick steps of the map as last drawn. setText does not send editingFinished,
// so filling the fields causes no redraw.
void TIntChoiceForm::ShowCoordinateScaling() {
  const auto& m = LineMap;
  XCoordMinEdit->setText(General7(m.MapXMin));
  YCoordMinEdit->setText(General7(m.MapYMin));
  XCoordMaxEdit->setText(General7(m.MapXMax));
  YCoordMaxEdit->setText(General7(m.MapYMax));
  XCoordDXEdit->setText(General7(m.MapAxisStepX));
  YCoordDYEdit->setText(General7(m.MapAxisStepY));
}

void TIntChoiceForm::ShowXYDataClick() {
  if (!ShowXYData->isChecked()) {
    // The file name is kept, but DrawXYDataPoints also asks for the button, so the redraw leaves
    // the points out.
    RedrawLineMap();
    return;
  }
  std::string chosen;
  const int result = platform::Dialogs::RunModal("ShowXYDataOpenDialog", [&] {
    const QString name = QFileDialog::getOpenFileName(
        this, "open", platform::PathToQString(Settings.ProjectDirectory + "/ASCII/"));
    chosen = platform::QStringToPath(name);
    // The file dialog returns an empty name on cancel, and this is turned into the modal result.
    return chosen.empty() ? static_cast<int>(platform::mrCancel) : static_cast<int>(platform::mrOk);
  });
  if (result == platform::mrOk && !chosen.empty()) XYDataFileName = chosen;
  if (result != platform::mrOk || XYDataFileName.empty()) {
    ShowXYData->setChecked(false);
    return;
  }
  RedrawLineMap();
}

// Draws a small cross for each pair of numbers in the file, over the finished map. It reads the
// file anew on each call, so a redraw also shows changes made to it meanwhile. A file that cannot
// be opened draws nothing.
void TIntChoiceForm::DrawXYDataPoints() {
  if (!ShowXYData || !ShowXYData->isChecked() || XYDataFileName.empty()) return;
  std::ifstream in(XYDataFileName);
  if (!in) return;
  TCanvas& c = Image1.Canvas();
  c.Font = Settings.SymbolFont;
  // The arm of the cross follows the symbol font: a text height of 18 gives 3 pixels to each side
  // of the point.
  const int half = c.TextHeight("x") / 6;
  const TColor colour = Settings.SymbolFont.Color;
  c.Pen = {colour, 1, TPenStyle::Solid, TPenMode::Copy};
  const auto& m = LineMap;
  const int plotHeight = Image1.Height() - m.MapMarginTop - m.MapMarginBottom;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double x = 0, y = 0;
    // Columns after the second are ignored. The first line that does not begin with two numbers,
    // an empty one included, ends the reading.
    if (!(fields >> x >> y)) break;
    const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft, plotHeight);
    c.MoveTo(p.x - half, p.y - half);
    c.LineTo(p.x + half + 1, p.y + half + 1);
    c.MoveTo(p.x - half, p.y + half);
    c.LineTo(p.x + half + 1, p.y - half - 1);
  }
  c.Pen = TPen{};
}

void TIntChoiceForm::ShowCurrentPicksClick() {
  if (ShowCurrentPicks->isChecked())
    ActualizeCurrentPicks(false, PickDrawing.PickColorPanel, 2);
  else
    RedrawLineMap();
}

// Draws one mark into the shown picture but not into Image1Work. That copy therefore stays free of
// such marks, and the next call with resetImage brings it back and so removes them.
void TIntChoiceForm::ActualizeActPosition(bool resetImage, TColor color, double x, double y, int size) {
  const auto& m = LineMap;
  // Before a map has been drawn there is no scale to place the point with.
  if (m.MapXUnitsPerPixel <= 0 || m.MapYUnitsPerPixel <= 0) return;
  const QRect all(0, 0, Image1.Width(), Image1.Height());
  // After a resize the copy may not match the picture yet; it is then left unused.
  if (resetImage && Image1Work.Width() == Image1.Width() && Image1Work.Height() == Image1.Height())
    Image1.Canvas().CopyRect({0, 0, all.width(), all.height()}, Image1Work.Canvas(),
                             {0, 0, all.width(), all.height()});
  DrawMapPosition(Image1.Canvas(), color, x, y, size);
  const TPoint p =
      MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft, Image1.Height() - m.MapMarginTop - m.MapMarginBottom);
  ShowCursorCoordinates(p.x, p.y);
  Image1View->update();
}

// Circles the current picks on the map; size is the pen width, not the radius. The result is also
// stored in Image1Work, so the cursor marks can come and go without erasing the picks.
void TIntChoiceForm::ActualizeCurrentPicks(bool resetImage, TColor color, int size) {
  const auto& m = LineMap;
  const TRect all{0, 0, Image1.Width(), Image1.Height()};
  if (resetImage && Image1Work.Width() == Image1.Width() && Image1Work.Height() == Image1.Height())
    Image1.Canvas().CopyRect(all, Image1Work.Canvas(), all);
  if (!PickPanelState.SpeedPickDown && PickRedrawReplotsMap) {
    // The replot draws the picks itself; it must not come back here.
    PickRedrawReplotsMap = false;
    SpeedButton5Click();
    PickRedrawReplotsMap = true;
  }
  TCanvas& c = Image1.Canvas();
  c.Font = Settings.SymbolFont;
  // Half the width of an asterisk is the radius: a width of 8 gives circles from x - 4 to x + 4.
  const int r = c.TextWidth("*") / 2;
  c.Pen = {color, size, TPenStyle::Solid, TPenMode::Copy};
  // A clear brush leaves the lines visible inside the circles.
  c.Brush.Style = TBrushStyle::Clear;
  const int plotHeight = Image1.Height() - m.MapMarginTop - m.MapMarginBottom;
  const TotalLineGraphRecord& picks = PickSets.ActualPicks;
  // Picks are counted from 1, and the loop stops at what UsablePickCount allows for this record
  // rather than at the raw count.
  const std::int32_t count = UsablePickCount(picks, PickSets.ActualPickCount);
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    // Held to +-kFarPixel: a pick far off the map stays off it, and the
    // circle's radius around it stays in the int range.
    const TPoint at = MapPixel(p.RecX, p.RecY, m.MapMarginTop, m.MapMarginLeft, plotHeight);
    const int x = std::clamp(at.x, -platform::kFarPixel, platform::kFarPixel);
    const int y = std::clamp(at.y, -platform::kFarPixel, platform::kFarPixel);
    c.Ellipse(x - r, y - r, x + r, y + r);
  }
  c.Pen = TPen{};
  c.Brush.Style = TBrushStyle::Solid;
  // The copy takes the picture's size first; a different size would make the resets skip it.
  Image1Work.SetSize(Image1.Width(), Image1.Height());
  Image1Work.Canvas().CopyRect(all, Image1.Canvas(), all);
  Image1View->update();
  // The box is looked up by the name given in BuildLinePositionControls; the null test covers a
  // form where it is not found.
  if (const auto* cube = findChild<QCheckBox*>("PickShow3DCube"); cube && cube->isChecked())
    TCube3DForm::PlotLineMapPicks();
}

// The background is loaded by file name, so the picture is first written to a file in the project
// folder; the next paste overwrites it. Without a picture on the clipboard or without a map range
// the paste is ignored.
void TIntChoiceForm::PasteBackground() {
  const QImage picture = QGuiApplication::clipboard()->image();
  if (picture.isNull() || MapRangeUnset(LineMap)) return;
  const std::string file = Settings.ProjectDirectory + "/dummy_background.bmp";
  if (!platform::SaveImageFile(picture, file, platform::TImageFileFormat::Bmp)) {
    platform::ShowError("error during writing file " + file);
    return;
  }
  const auto& m = LineMap;
  LoadBackgroundBitmap->setChecked(true);
  LoadBackgroundBitmap1->setChecked(false);
  LoadBackgroundBitmapGroupBox->show();
  // The corners of the picture are set to the present range of the map, so it fills the plot until
  // the user types other values.
  XMinEdit->setText(General7(m.MapXMin));
  XMaxEdit->setText(General7(m.MapXMax));
  YMinEdit->setText(General7(m.MapYMin));
  YMaxEdit->setText(General7(m.MapYMax));
  OpenImageEnDialog1FileName = file;
  // Comes last, since the replot needs the file name and corners set above.
  SpeedButton5Click();
}

void TIntChoiceForm::keyPressEvent(QKeyEvent* event) {
  // The modifiers must be Ctrl and nothing else: Ctrl+Shift+V goes on to the base class like other
  // keys.
  if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
    PasteBackground();
    return;
  }
  TShellForm::keyPressEvent(event);
}
