// The line map's background: "Btm" places a picture by the map coordinates
// of its corners, typed in or taken from its world file (".tfw").
#include "windows/geometry/IntChoiceForm.h"

#include "geometry/LineMap.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "windows/graphics/ShowImageForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

// Seven significant digits match the float precision with which EditValue reads the text back:
// 1234567.8 becomes "1234568", and 12345678 becomes "1.234568e+07".
QString General7(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

// An empty or unreadable text counts as 0, so a half-typed corner still gives a number to draw
// with.
double EditValue(const QLineEdit* edit) {
  bool ok = false;
  const double v = edit->text().toFloat(&ok);
  return ok ? v : 0;
}

// The world-file name: the picture's name without an extension of up to
// four characters, plus ".tfw".
std::string WorldFileOf(const std::string& image) {
  const auto dot = image.find_last_of('.');
  const auto slash = image.find_last_of('/');
  std::string stem = image;
  // A dot before the last slash belongs to a folder name and is no extension. "pic.jpeg" has four
  // characters after the dot and gives "pic.tfw", whereas "pic.backup" keeps its whole name and
  // gives "pic.backup.tfw".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && image.size() - dot - 1 <= 4)
    stem = image.substr(0, dot);
  return stem + ".tfw";
}

} // namespace

// The group box is created here but put into no layout; BuildControls adds it to the window below
// the button row, so it must call this first.
void TIntChoiceForm::BuildBackgroundControls(QBoxLayout* buttons) {
  LoadBackgroundBitmap = new QToolButton(this);
  LoadBackgroundBitmap->setObjectName("LoadBackgroundBitmap");
  LoadBackgroundBitmap->setText("Btm");
  LoadBackgroundBitmap->setCheckable(true);
  buttons->addWidget(LoadBackgroundBitmap);
  LoadBackgroundBitmapGroupBox = new QGroupBox("load background bitmap", this);
  LoadBackgroundBitmapGroupBox->setObjectName("LoadBackgroundBitmapGroupBox");
  auto* row = new QHBoxLayout(LoadBackgroundBitmapGroupBox);
  const auto edit = [&](const char* name, const char* label) {
    row->addWidget(new QLabel(label, LoadBackgroundBitmapGroupBox));
    auto* e = new QLineEdit(LoadBackgroundBitmapGroupBox);
    e->setObjectName(name);
    row->addWidget(e);
    return e;
  };
  XMinEdit = edit("XMinEdit", "xmin: ");
  YMinEdit = edit("YMinEdit", "ymin: ");
  XMaxEdit = edit("XMaxEdit", "xmax:");
  YMaxEdit = edit("YMaxEdit", "ymax:");
  FlipYAxis = new QCheckBox("FlipYAxis", LoadBackgroundBitmapGroupBox);
  FlipYAxis->setObjectName("FlipYAxis");
  // Set before the toggled signal is connected, because the redraw it triggers needs Image1View,
  // which BuildControls creates later.
  FlipYAxis->setChecked(true);
  row->addWidget(FlipYAxis);
  CloseBackgroundCoordinates = new QPushButton("close", LoadBackgroundBitmapGroupBox);
  CloseBackgroundCoordinates->setObjectName("CloseBackgroundCoordinates");
  row->addWidget(CloseBackgroundCoordinates);
  LoadBackgroundBitmapGroupBox->hide();
  connect(LoadBackgroundBitmap, &QToolButton::clicked, this,
          [this] { LoadBackgroundBitmapClick(LoadBackgroundBitmap); });
  // Closing the box hides the coordinates only; the button stays down, so the picture remains on
  // the map.
  connect(CloseBackgroundCoordinates, &QPushButton::clicked, LoadBackgroundBitmapGroupBox, &QWidget::hide);
  // The picture turned upside down or back at once.
  connect(FlipYAxis, &QCheckBox::toggled, this, [this] { RedrawLineMap(); });
}

bool TIntChoiceForm::BackgroundOn() const {
  return LoadBackgroundBitmap->isChecked() || (LoadBackgroundBitmap1 && LoadBackgroundBitmap1->isChecked());
}

void TIntChoiceForm::LoadBackgroundBitmapClick(QToolButton* sender) {
  // Without a map range both buttons spring back. setChecked does not emit clicked, so this
  // handler is not entered again.
  if (MapRangeUnset(LineMap)) {
    LoadBackgroundBitmap->setChecked(false);
    if (LoadBackgroundBitmap1) LoadBackgroundBitmap1->setChecked(false);
    return;
  }
  if (!BackgroundOn()) {
    LoadBackgroundBitmapGroupBox->hide();
    RedrawLineMap();
    return;
  }
  // Released again, the button leaves the picture of the other one.
  if (sender && !sender->isChecked()) return;
  std::string chosen;
  const int result = platform::Dialogs::RunModal("OpenImageEnDialog1", [&] {
    const QString name =
        QFileDialog::getOpenFileName(this, "open", platform::PathToQString(Settings.ProjectDirectory),
                                     "All graphics (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif)");
    chosen = platform::QStringToPath(name);
    return chosen.empty() ? static_cast<int>(platform::mrCancel) : static_cast<int>(platform::mrOk);
  });
  // A cancelled dialog releases only the button just pressed, and the file name chosen earlier is
  // kept.
  if (result != platform::mrOk) {
    if (sender) sender->setChecked(false);
    return;
  }
  if (!chosen.empty()) OpenImageEnDialog1FileName = chosen;
  const auto& m = LineMap;
  // The map's own range is the default, which stretches the picture over the whole plot unless a
  // world file supplies better corners.
  double xmin = m.MapXMin, ymin = m.MapYMin, xmax = m.MapXMax, ymax = m.MapYMax;
  const std::string world = WorldFileOf(OpenImageEnDialog1FileName);
  if (platform::FileExists(world)) {
    // The picture's size in pixels is needed to work out the far corners. The four values are
    // adopted together, and only if reading did not fail.
    const QSize size = QImageReader(platform::AnsiToQString(OpenImageEnDialog1FileName)).size();
    bool failed = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ReadWorldFile(world, x0, y0, x1, y1, size.width(), size.height(), failed);
    if (!failed) xmin = x0, ymin = y0, xmax = x1, ymax = y1;
  }
  LoadBackgroundBitmapGroupBox->show();
  XMinEdit->setText(General7(xmin));
  XMaxEdit->setText(General7(xmax));
  YMinEdit->setText(General7(ymin));
  YMaxEdit->setText(General7(ymax));
  // Comes after the edits are filled, since the redraw it causes reads the corners from them in
  // ShowBackgroundBitmap.
  SpeedButton5Click();
}

void TIntChoiceForm::ShowBackgroundBitmap() {
  const auto& m = LineMap;
  // Both scales have to be positive before a corner can be turned into a pixel; RedrawLineMap sets
  // them just before calling this.
  if (OpenImageEnDialog1FileName.empty() || m.MapXUnitsPerPixel <= 0 || m.MapYUnitsPerPixel <= 0) return;
  QImage picture = QImageReader(platform::AnsiToQString(OpenImageEnDialog1FileName)).read();
  if (picture.isNull()) return;
  const int plotHeight = Image1.Height() - m.MapMarginTop - m.MapMarginBottom;
  const TPoint lo =
      MapPixel(EditValue(XMinEdit), EditValue(YMinEdit), m.MapMarginTop, m.MapMarginLeft, plotHeight);
  const TPoint hi =
      MapPixel(EditValue(XMaxEdit), EditValue(YMaxEdit), m.MapMarginTop, m.MapMarginLeft, plotHeight);
  // Checked, the picture's top row lies at ymin (a world file's order, whose
  // ymin is the upper edge); unchecked, at ymax.
  const int topRowY = FlipYAxis->isChecked() ? lo.y : hi.y;
  const int bottomRowY = FlipYAxis->isChecked() ? hi.y : lo.y;
  // Pixel rows count downwards. With ymin at pixel row 400 and ymax at 100, a checked FlipYAxis
  // gives topRowY 400 and bottomRowY 100, so the picture is mirrored; unchecked, the values swap
  // and it is drawn as read.
  if (topRowY > bottomRowY) picture = picture.mirrored(false, true);
  // The corners may come in either order, hence min and max. A QRect built from two points
  // includes both, so 1 is taken off: x from 50 to 250 gives 50 to 249, which is 200 pixels wide.
  const QRect target(QPoint(std::min(lo.x, hi.x), std::min(topRowY, bottomRowY)),
                     QPoint(std::max(lo.x, hi.x) - 1, std::max(topRowY, bottomRowY) - 1));
  QImage& map = Image1.Canvas().Picture();
  QPainter painter(&map);
  painter.drawImage(target, picture);
  // The picture may reach beyond the plot, so the left and bottom margins are wiped white for the
  // axis labels. This has to follow drawImage and precede the painting of the lines.
  painter.fillRect(0, 0, m.MapMarginLeft, map.height(), Qt::white);
  painter.fillRect(0, map.height() - m.MapMarginBottom, map.width(), m.MapMarginBottom, Qt::white);
}
