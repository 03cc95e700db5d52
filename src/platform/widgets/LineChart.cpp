/*
 * Keeps a list of drawing commands in data coordinates and replays it through Render, both for the
 * screen and for the picture copied to the clipboard. ToPixel and ToChart convert with the current
 * XRange and YRange, so a zoom or pan only changes those ranges and repaints; the stored items
 * stay as they are. A drag starts at a left press, remembers the ranges it began with, and ends at
 * the next release. Adding items asks for no repaint: callers finish with ShowGraf.
 */
#include "platform/widgets/LineChart.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Pixel margins around the plot area, where the tick labels and the captions are drawn.
constexpr int kLeft = 60, kRight = 12, kTop = 22, kBottom = 36;

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks.
double TickStep(double span) {
  // The negated test also catches NaN. The result 0 tells the caller to draw no ticks, and log10
  // never sees a zero or negative span.
  if (!(span > 0) || !std::isfinite(span)) return 0;
  const double raw = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  // A span of 10 gives raw 2, power 1, f 2 and so a step of 2. A span of 400 gives raw 80, power
  // 10, f 8, which rounds up to 10 and so a step of 100.
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

// Signed: a range with Low above High gives a negative span, which makes ToPixel and ToChart run
// that axis backwards.
double Span(const TChartRange& r) { return r.High - r.Low; }

} // namespace

TLineChart::TLineChart(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends moves only while a button is held, and the position read-out would
  // stop on plain hovering.
  setMouseTracking(true);
  setMinimumSize(120, 90);
  // Qt no longer erases the widget before a paint, so Render must fill the whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLineChart::ClearGraf() {
  items_.clear();
  penX_ = penY_ = 0;
}

void TLineChart::MoveTo(double x, double y) {
  items_.push_back({TItem::Move, x, y, x, y, 0, DataColor, LineWidth});
  penX_ = x;
  penY_ = y;
}

void TLineChart::DrawTo(double x, double y) {
  // The line starts where the last MoveTo or DrawTo ended. Colour and width are stored with the
  // item, so a later change of DataColor or LineWidth affects only items added afterwards.
  items_.push_back({TItem::Line, penX_, penY_, x, y, 0, DataColor, LineWidth});
  penX_ = x;
  penY_ = y;
}

void TLineChart::MarkAt(double x, double y, int kind) {
  items_.push_back({TItem::Mark, x, y, x, y, kind, DataColor, LineWidth});
}

void TLineChart::Rectangle(double x1, double y1, double x2, double y2) {
  items_.push_back({TItem::Rect, x1, y1, x2, y2, 0, DataColor, LineWidth});
}

void TLineChart::ShowGraf() { update(); }

QRectF TLineChart::PlotArea() const {
  // At least one pixel each way, because ToChart divides by the width and height.
  return QRectF(kLeft, kTop, std::max(1, width() - kLeft - kRight), std::max(1, height() - kTop - kBottom));
}

QPointF TLineChart::ToPixel(double x, double y) const {
  const QRectF a = PlotArea();
  const double sx = Span(XRange), sy = Span(YRange);
  const double px = sx != 0 ? a.left() + (x - XRange.Low) / sx * a.width() : a.left();
  // Pixel rows grow downwards, so YRange.Low lies on the bottom edge. An empty range puts every
  // point on the axis edge instead of dividing by zero.
  const double py = sy != 0 ? a.bottom() - (y - YRange.Low) / sy * a.height() : a.bottom();
  return {px, py};
}

QPointF TLineChart::ToChart(const QPointF& pixel) const {
  const QRectF a = PlotArea();
  return {XRange.Low + (pixel.x() - a.left()) / a.width() * Span(XRange),
          YRange.Low + (a.bottom() - pixel.y()) / a.height() * Span(YRange)};
}

void TLineChart::DrawAxes(QPainter& p, const QColor& ink) const {
  const QRectF a = PlotArea();
  p.setPen(QPen(ink, 1));
  p.drawRect(a);
  const QFontMetrics fm = p.fontMetrics();
  const auto ticks = [&](const TChartRange& r, bool xAxis) {
    // Ordered here so that ticks also appear on a reversed range.
    const double lo = std::min(r.Low, r.High), hi = std::max(r.Low, r.High);
    const double step = TickStep(hi - lo);
    if (step <= 0) return;
    // Starts at the first multiple of the step inside the range: 0.3 to 2.1 has step 0.5 and ticks
    // at 0.5, 1, 1.5 and 2. The small tolerance keeps a last tick that summed rounding errors push
    // just past the end.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
      // Rounding can leave a tiny remainder where zero is meant; it would be printed as a long
      // exponent number.
      const double value = std::fabs(v) < step * 1e-9 ? 0 : v;
      const QString text = QString::number(value, 'g', 6);
      if (xAxis) {
        const double px = ToPixel(value, YRange.Low).x();
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(px, a.bottom()), QPointF(px, a.bottom() + 4));
        p.drawText(QPointF(px - fm.horizontalAdvance(text) / 2.0, a.bottom() + 4 + fm.ascent()), text);
        if (Grid == TChartGrid::DotLines) {
          p.setPen(QPen(ink, 1, Qt::DotLine));
          p.drawLine(QPointF(px, a.top()), QPointF(px, a.bottom()));
        }
      } else {
        const double py = ToPixel(XRange.Low, value).y();
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(a.left() - 4, py), QPointF(a.left(), py));
        p.drawText(QPointF(a.left() - 6 - fm.horizontalAdvance(text), py + fm.ascent() / 2.0), text);
        if (Grid == TChartGrid::DotLines) {
          p.setPen(QPen(ink, 1, Qt::DotLine));
          p.drawLine(QPointF(a.left(), py), QPointF(a.right(), py));
        }
      }
    }
  };
  ticks(XRange, true);
  ticks(YRange, false);
  p.setPen(QPen(ink, 1));
  p.drawText(QPointF(a.left(), kTop - 6), Caption);
  p.drawText(QPointF(a.right() - fm.horizontalAdvance(XCaption), height() - 4), XCaption);
  p.save();
  p.translate(fm.ascent(), a.top() + fm.horizontalAdvance(YCaption));
  p.rotate(-90);
  p.drawText(QPointF(0, 0), YCaption);
  p.restore();
}

void TLineChart::Render(QPainter& p, bool blackWhite) const {
  p.fillRect(rect(), Qt::white);
  const auto ink = [blackWhite](const QColor& c) {
    // White keeps its colour, so items drawn in white stay invisible on the white background.
    return blackWhite && c != Qt::white ? QColor(Qt::black) : c;
  };
  DrawAxes(p, Qt::black);
  p.save();
  // One pixel wider and higher, so that items on the right and bottom frame lines are not cut off.
  p.setClipRect(PlotArea().adjusted(0, 0, 1, 1));
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const TItem& it : items_) {
    p.setPen(QPen(ink(it.Color), it.Width));
    const QPointF a = ToPixel(it.X1, it.Y1), b = ToPixel(it.X2, it.Y2);
    switch (it.What) {
    case TItem::Move:
      break;
    case TItem::Line:
      p.drawLine(a, b);
      break;
    case TItem::Rect:
      // The corners may come in any order, and the upward data axis turns the height negative in
      // pixels.
      p.drawRect(QRectF(a, b).normalized());
      break;
    case TItem::Mark:
      if (it.MarkKind == 4) {
        p.drawLine(a + QPointF(-4, -4), a + QPointF(4, 4));
        p.drawLine(a + QPointF(-4, 4), a + QPointF(4, -4));
      } else if (it.MarkKind == 8) {
        p.fillRect(QRectF(a.x() - 3, a.y() - 3, 7, 7), ink(it.Color));
      } else {
        p.drawEllipse(a, 3, 3);
      }
      break;
    }
  }
  p.restore();
  // Drawn after the clip is lifted, so the frame follows the mouse beyond the plot area.
  // ZoomWindow zooms the same way but shows no frame.
  if (dragging_ && MouseAction == TChartMouseAction::ZoomDrag) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(QRectF(dragStart_, dragNow_).normalized());
  }
}

void TLineChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Render(p, false);
}

QImage TLineChart::Picture(bool blackWhite) const {
  QImage image(size(), QImage::Format_RGB32);
  QPainter p(&image);
  Render(p, blackWhite);
  return image;
}

void TLineChart::CopyToClipboard(bool blackWhite) {
  if (QClipboard* c = QApplication::clipboard()) c->setImage(Picture(blackWhite));
}

void TLineChart::mousePressEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  const QPointF c = ToChart(at);
  // Sent for every button and also from the margins, so the coordinates can lie outside the
  // ranges.
  emit MousePressInChart(e->button(), c.x(), c.y());
  if (MouseAction != TChartMouseAction::None && e->button() == Qt::LeftButton) {
    dragging_ = true;
    dragStart_ = dragNow_ = at;
    dragX_ = XRange;
    dragY_ = YRange;
  }
}

void TLineChart::mouseMoveEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  if (PlotArea().contains(at)) {
    const QPointF c = ToChart(at);
    emit MouseMoveInChart(c.x(), c.y());
  }
  if (!dragging_) return;
  dragNow_ = at;
  if (MouseAction == TChartMouseAction::Pan) {
    const QRectF a = PlotArea();
    // Measured from the drag's start and its saved ranges, so single moves add up no error. On a
    // plot 500 pixels wide with range 0 to 10, dragging 50 pixels right gives dx = 1 and the range
    // -1 to 9.
    const double dx = (at.x() - dragStart_.x()) / a.width() * Span(dragX_);
    const double dy = (at.y() - dragStart_.y()) / a.height() * Span(dragY_);
    XRange = {dragX_.Low - dx, dragX_.High - dx};
    YRange = {dragY_.Low + dy, dragY_.High + dy};
  }
  update();
}

void TLineChart::mouseReleaseEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  if (dragging_) {
    dragging_ = false;
    if (MouseAction == TChartMouseAction::ZoomDrag || MouseAction == TChartMouseAction::ZoomWindow) {
      const QPointF a = ToChart(dragStart_), b = ToChart(at);
      // A drag of 2 pixels or less in either direction leaves the ranges alone, so a plain click
      // cannot zoom into an almost empty range.
      if (std::fabs(at.x() - dragStart_.x()) > 2 && std::fabs(at.y() - dragStart_.y()) > 2) {
        // Both corners were converted before this, since ToChart reads the ranges being replaced.
        // A reversed axis becomes ascending after a zoom.
        XRange = {std::min(a.x(), b.x()), std::max(a.x(), b.x())};
        YRange = {std::min(a.y(), b.y()), std::max(a.y(), b.y())};
      }
    }
    update();
  }
  // Also sent at the end of a drag, as long as the release falls inside the widget.
  if (rect().contains(at.toPoint())) emit Clicked();
}

} // namespace platform
