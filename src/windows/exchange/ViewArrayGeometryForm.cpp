/*
 * Draws where the channels of an antenna array lie around the GPS antenna and reports the position
 * under the mouse. ShowArrayGeometryView makes sure that the dialog exists and is shown; its show
 * event reads the geometry and hands it to the chart, which keeps a copy and repaints. ToPixel and
 * ToChart are inverse mappings over the same plot rectangle, so the marks and the mouse readout
 * agree. Mouse moves travel back as a signal that the dialog turns into text.
 */
#include "windows/exchange/ViewArrayGeometryForm.h"

#include "exchange/ImportConversion.h"
#include "exchange/ThreeDRadarVolume.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/MultiChannelChoice.h"
#include "windows/shell/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kMargin = 50;
// A guarded pointer: when the owning window deletes the view this turns null, and
// ShowArrayGeometryView creates a new one.
QPointer<TViewArrayGeometry> ViewArrayGeometry;

QString Number(double v) { return QString::number(v, 'g', 4); }

} // namespace

TArrayGeometryChart::TArrayGeometryChart(QWidget* parent) : QWidget(parent) {
  setObjectName("ViewGeometry");
  // Without tracking Qt sends move events only while a button is held, and the coordinates would
  // not follow the bare cursor.
  setMouseTracking(true);
  setMinimumSize(320, 240);
}

void TArrayGeometryChart::SetGeometry(const TArrayGeometry& geometry) {
  geometry_ = geometry;
  shown_ = true;
  update();
}

QRectF TArrayGeometryChart::PlotArea() const {
  // The margins hold the axis numbers and captions: at 320 x 240 the area is 240 wide from x = 60
  // and 150 high from y = 30. The lower bound of 1 keeps ToChart from dividing by zero on a tiny
  // window.
  return QRectF(kMargin + 10, 30, std::max(1.0, width() - kMargin - 30),
                std::max(1.0, height() - kMargin - 40));
}

QPointF TArrayGeometryChart::ToPixel(QPointF chart) const {
  const QRectF a = PlotArea();
  const TArrayGeometry& g = geometry_;
  const double sx = (chart.x() - g.AxisMinX()) / (g.AxisMaxX() - g.AxisMinX());
  const double sy = (chart.y() - g.AxisMinY()) / (g.AxisMaxY() - g.AxisMinY());
  // Pixel rows count downwards and chart values upwards, so the y share is taken off the bottom
  // edge: a share of 0.25 lies a quarter of the height above it.
  return {a.left() + sx * a.width(), a.bottom() - sy * a.height()};
}

QPointF TArrayGeometryChart::ToChart(QPointF pixel) const {
  const QRectF a = PlotArea();
  const TArrayGeometry& g = geometry_;
  return {g.AxisMinX() + (pixel.x() - a.left()) / a.width() * (g.AxisMaxX() - g.AxisMinX()),
          g.AxisMinY() + (a.bottom() - pixel.y()) / a.height() * (g.AxisMaxY() - g.AxisMinY())};
}

void TArrayGeometryChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  const QRectF a = PlotArea();
  p.drawText(QRectF(0, 4, width() - 8, 20), Qt::AlignRight, "geometry view of the array");
  // Before the first SetGeometry there are no axis limits to scale by, so just the title appears.
  if (!shown_) return;
  const TArrayGeometry& g = geometry_;
  p.drawRect(a);
  p.drawText(QRectF(a.left(), a.bottom() + 20, a.width(), 20), Qt::AlignHCenter,
             "perpendicular to profile direction");
  p.drawText(QRectF(a.left(), a.bottom() + 2, 80, 18), Qt::AlignLeft, Number(g.AxisMinX()));
  p.drawText(QRectF(a.right() - 80, a.bottom() + 2, 80, 18), Qt::AlignRight, Number(g.AxisMaxX()));
  p.drawText(QRectF(2, a.bottom() - 18, kMargin, 18), Qt::AlignRight, Number(g.AxisMinY()));
  p.drawText(QRectF(2, a.top(), kMargin, 18), Qt::AlignRight, Number(g.AxisMaxY()));
  p.save();
  // The turned text is laid out around the new origin, its width along the plot's height; save and
  // restore keep the rotation away from the marks drawn below.
  p.translate(12, a.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-a.height() / 2, -10, a.height(), 20), Qt::AlignHCenter, "profile direction");
  p.restore();
  QFont f = p.font();
  f.setPointSize(10);
  p.setFont(f);
  // The GPS antenna: a red cross at the origin.
  p.setPen(QPen(Qt::red, 2));
  const QPointF gps = ToPixel({0, 0});
  p.drawLine(gps + QPointF(-5, -5), gps + QPointF(5, 5));
  p.drawLine(gps + QPointF(-5, 5), gps + QPointF(5, -5));
  p.drawText(ToPixel({0, -g.LabelDrop()}) + QPointF(-10, 10), "gps");
  // Each channel: a black filled circle with its number below.
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  for (const TArrayGeometryPoint& point : g.Points) {
    // A channel at exactly 0/0 gets no mark, as it would fall on the GPS cross.
    if (point.X == 0 && point.Y == 0) continue;
    p.drawEllipse(ToPixel({point.X, point.Y}), 4, 4);
    p.drawText(ToPixel({point.X, point.Y - g.LabelDrop()}) + QPointF(-4, 10), QString::number(point.Channel));
  }
}

void TArrayGeometryChart::mouseMoveEvent(QMouseEvent* event) {
  // Outside the plot area nothing is emitted, so the text keeps the last position inside it.
  if (!shown_ || !PlotArea().contains(event->position())) return;
  const QPointF c = ToChart(event->position());
  emit MouseMoveInChart(c.x(), c.y());
}

TViewArrayGeometry::TViewArrayGeometry(QWidget* parent) : QDialog(parent) {
  setObjectName("ViewArrayGeometry");
  setWindowTitle("ViewArrayGeometry");
  ViewGeometry = new TArrayGeometryChart(this);
  ControlPanel = new QWidget(this);
  ControlPanel->setObjectName("ControlPanel");
  Button1 = new QPushButton("close", ControlPanel);
  Button1->setObjectName("Button1");
  MouseCoordinates = new QLineEdit(ControlPanel);
  MouseCoordinates->setObjectName("MouseCoordinates");
  MouseCoordinates->setReadOnly(true);
  auto* panel = new QHBoxLayout(ControlPanel);
  panel->addWidget(Button1);
  panel->addWidget(MouseCoordinates, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ViewGeometry, 1);
  layout->addWidget(ControlPanel);
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);
  connect(ViewGeometry, &TArrayGeometryChart::MouseMoveInChart, this, [this](double x, double y) {
    MouseCoordinates->setText(QString::fromStdString(ArrayGeometryMouseText(x, y)));
  });
}

void TViewArrayGeometry::ViewCorrectOffsetGeometry(bool& error) {
  TArrayGeometry geometry;
  error = !ReadArrayGeometry(geometry);
  if (!error) ViewGeometry->SetGeometry(geometry);
}

void TViewArrayGeometry::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  bool error = false;
  ViewCorrectOffsetGeometry(error);
}

TViewArrayGeometry* ShowArrayGeometryView() {
  if (!ViewArrayGeometry) ViewArrayGeometry = new TViewArrayGeometry(Windows.DataAnalysis);
  // show() sends no show event to a window that is already visible, so the new offsets are read
  // here; a hidden window reads them in showEvent.
  if (ViewArrayGeometry->isVisible()) {
    bool error = false;
    ViewArrayGeometry->ViewCorrectOffsetGeometry(error);
  }
  ViewArrayGeometry->show();
  return ViewArrayGeometry;
}

void ConnectImportChannelWindows() {
  ThreeDRadarImportHooks.ShowArrayGeometry = [] { ShowArrayGeometryView(); };
  ImportEngineHooks.ShowArrayGeometry = [] { ShowArrayGeometryView(); };
  ImportEngineHooks.ChooseRadanChannel = ChooseImportChannel;
}
