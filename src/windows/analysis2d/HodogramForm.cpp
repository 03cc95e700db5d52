/*
 * Paints a hodogram into a picture and writes its linearity and angle on it. A request computes a
 * result, keeps it in Last and draws it into the QImage of Image1; the paint event only copies
 * that QImage to the screen. The two check boxes draw Last again without computing anything. A
 * resize puts a blank picture in place of the old one, so the curve is gone until the next request
 * or click.
 */
#include "windows/analysis2d/HodogramForm.h"

#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

using platform::AnsiToQString;

THodogramImage::THodogramImage(QWidget* parent) : QWidget(parent) {}

void THodogramImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Picture.isNull()) painter.drawImage(0, 0, Picture);
}

void THodogramImage::resizeEvent(QResizeEvent*) {
  // Blank until the next drawing.
  Picture = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  Picture.fill(Qt::white);
}

THodogramForm::THodogramForm(QWidget* parent) : TShellForm("HodogramForm", "HodogramForm", parent) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  auto* menu = new QMenuBar(this);
  exit1 = menu->addAction("&close");
  exit1->setObjectName("exit1");
  v->setMenuBar(menu);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  ShowPoints = new QCheckBox("show points", Panel1);
  ShowPoints->setObjectName("ShowPoints");
  ShowPoints->setChecked(true);
  ShowLine = new QCheckBox("show line", Panel1);
  ShowLine->setObjectName("ShowLine");
  ShowLine->setChecked(true);
  row->addWidget(ShowPoints);
  row->addWidget(ShowLine);
  row->addStretch(1);
  v->addWidget(Panel1);
  Image1 = new THodogramImage(this);
  Image1->setObjectName("Image1");
  Image1->setMinimumSize(120, 120);
  v->addWidget(Image1, 1);
  resize(300, 340);
  connect(exit1, &QAction::triggered, this, [this] { exit1Click(); });
  // The options change the next drawing; the last one is drawn again.
  connect(ShowPoints, &QCheckBox::clicked, this, [this] { Draw(Last); });
  // The signal is clicked, not toggled, so setting a box from code changes the next drawing but
  // does not start one.
  connect(ShowLine, &QCheckBox::clicked, this, [this] { Draw(Last); });
}

void THodogramForm::exit1Click() { close(); }

void THodogramForm::PlotHodogramAndTracesIntoImage(const std::string& inputDataFile, double hodogramWindow,
                                                   double actTime, std::int32_t& actTraceNumber, std::int32_t,
                                                   std::int32_t actWindow, std::int32_t actComp) {
  Last = ComputeHodogram(inputDataFile, hodogramWindow, actTime, actTraceNumber, actWindow, actComp);
  Draw(Last);
}

void THodogramForm::Draw(const THodogram& h) {
  QImage& picture = Image1->Picture;
  // The picture can still lack the widget's size here, as Qt may hold back the resize event until
  // the window is shown. The lower bound of 1 keeps the image from being null, which a painter
  // could not draw on.
  if (picture.size() != Image1->size())
    picture = QImage(std::max(1, Image1->width()), std::max(1, Image1->height()), QImage::Format_RGB32);
  // Done before the test of Drawn, so a result without a drawing wipes the old curve.
  picture.fill(QColor(0, 255, 255));
  if (h.Drawn) {
    QPainter p(&picture);
    p.setPen(Qt::black);
    const int th = p.fontMetrics().height();
    const int w = picture.width(), ht = picture.height();
    // The axes leave one text line and 2 pixels at the shorter side for the labels: a 300 x 300
    // picture with th = 15 gives r = 150 - 15 - 2 = 133.
    const int cx = w / 2, cy = ht / 2, r = std::min(w, ht) / 2 - th - 2;
    p.drawLine(cx - r, cy, cx + r, cy);
    p.drawLine(cx, cy - r, cx, cy + r);
    // drawText takes the baseline, not the top, hence the added th: with th = 15 the baseline lies
    // at cy - 9 + 15 = cy + 6.
    p.drawText(QPoint(cx + r + th / 2, cy - static_cast<int>(std::lround(0.6 * th)) + th),
               AnsiToQString(h.HorizontalLabel));
    p.drawText(QPoint(cx, cy - r - static_cast<int>(std::lround(1.5 * th)) + th),
               AnsiToQString(h.VerticalLabel));
    const int d = th / 6;
    const std::vector<THodogramPoint> points = HodogramPoints(h, w, ht, th);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const auto [px, py] = points[k];
      if (ShowPoints->isChecked()) {
        p.drawLine(px - d, py - d, px + d + 1, py + d + 1);
        p.drawLine(px - d, py + d, px + d + 1, py - d - 1);
      }
      // The first point has no predecessor, and the last is not joined back to the first.
      if (ShowLine->isChecked() && k > 0) p.drawLine(points[k - 1].X, points[k - 1].Y, px, py);
    }
    p.drawText(QPoint(5, 5 + th), "linearity: " + AnsiToQString(platform::FormatGeneral(h.Linearity, 7)));
    p.drawText(QPoint(5, 2 * th + 10), "angle: " + AnsiToQString(platform::FormatGeneral(h.Angle, 7)));
  }
  Image1->update();
}
