/*
 * Shows marks and lines inside a turnable wire cube. MarkAt and Line convert data points to box
 * coordinates and collect them; MakeVisible copies the collected lists to the shown ones, which
 * Render projects through the camera at every paint. Turning the view therefore needs only a new
 * projection, not new data. Screen, clipboard and printer share Render, the latter two by way of
 * RenderImage.
 */
#include "platform/widgets/Rot3DView.h"

#include "platform/PrintDevice.h"
#include "platform/QtValues.h"
#include "platform/SystemMemory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Red sits in the lowest byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
QColor ColorOf(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Half the side of a mark's square without its centre pixel: Render draws 2 * r + 1 pixels, so
// styles 7, 8 and 9 give sides of 3, 5 and 7. Any other style is a single point.
int HalfSizeOfStyle(int style) {
  switch (style) {
  case 7:
    return 1;
  case 8:
    return 2;
  case 9:
    return 3;
  default:
    return 0;
  }
}

} // namespace

TRot3DView::TRot3DView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(100, 100);
  camera_.CentX = width() / 2.0;
  camera_.CentY = height() / 2.0;
}

void TRot3DView::Clear() {
  marks_.clear();
  lines_.clear();
  shown_.clear();
  shownLines_.clear();
  update();
}

void TRot3DView::MakeVisible() {
  // Copies, so marks and lines added later stay hidden until the next call, and the collected
  // lists keep growing until Clear.
  shown_ = marks_;
  shownLines_ = lines_;
  update();
}

void TRot3DView::MarkAt(double x, double y, double z, int style) {
  // Converted with the camera as it is at this call; stored points are not converted again, so set
  // scale and origin before adding data.
  marks_.push_back({Rot3DBoxPoint(camera_, x, y, z), style, color_});
}

void TRot3DView::Line(double x1, double y1, double z1, double x2, double y2, double z2) {
  lines_.push_back({Rot3DBoxPoint(camera_, x1, y1, z1), Rot3DBoxPoint(camera_, x2, y2, z2), color_});
}

void TRot3DView::SetColorData(std::uint32_t color) { color_ = color; }

void TRot3DView::SetViewAngleX(double a) {
  camera_.ViewAngleX = a;
  update();
}
void TRot3DView::SetViewAngleY(double a) {
  camera_.ViewAngleY = a;
  update();
}
void TRot3DView::SetViewAngleZ(double a) {
  camera_.ViewAngleZ = a;
  update();
}
void TRot3DView::SetMagnification(double m) {
  camera_.Magnification = m;
  update();
}
// Unlike the angle setters, this and SetOrigin ask for no repaint.
void TRot3DView::SetScaleFact(double x, double y, double z) {
  camera_.ScaleFactX = x;
  camera_.ScaleFactY = y;
  camera_.ScaleFactZ = z;
}
void TRot3DView::SetOrigin(double x, double y, double z) {
  camera_.OriginX = x;
  camera_.OriginY = y;
  camera_.OriginZ = z;
}

void TRot3DView::SetAxisNames(const std::string& x, const std::string& y, const std::string& z) {
  axisNames_[0] = x;
  axisNames_[1] = y;
  axisNames_[2] = z;
  update();
}

void TRot3DView::Render(QPainter& p, QSize size) const {
  TRot3DCamera c = camera_;
  // The centre follows the picture when it is not the view's own size.
  if (size != this->size()) {
    // A centre at 100 in a view 200 wide moves to 400 in a picture 800 wide. The max guards the
    // division when the view has no width.
    c.CentX = c.CentX * size.width() / std::max(1, width());
    c.CentY = c.CentY * size.height() / std::max(1, height());
  }
  c.ViewSize = std::min(size.width(), size.height());
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  p.setRenderHint(QPainter::Antialiasing, false);
  const auto at = [&c](const TRot3DVector& v) {
    const TRot3DScreenPoint s = ProjectRot3D(c, v);
    return QPointF(s.X, s.Y);
  };
  const double h = c.BoundBoxSize / 2;
  p.setPen(QColor(160, 160, 160));
  // The bits of i choose the low or high side on each axis. Drawing only from a clear bit to the
  // same corner with that bit set gives each of the 12 edges once: corner 0 leads to 1, 2 and 4.
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) {
      const int bit = 1 << axis;
      if (i & bit) continue;
      const auto corner = [h](int k) { return TRot3DVector{k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h}; };
      p.drawLine(at(corner(i)), at(corner(i | bit)));
    }
  p.setPen(Qt::black);
  const double a = c.AxSize / 2;
  const TRot3DVector ends[3] = {{a, 0, 0}, {0, a, 0}, {0, 0, a}};
  for (int axis = 0; axis < 3; ++axis) {
    const QPointF end = at(ends[axis]);
    p.drawLine(at({0, 0, 0}), end);
    p.drawText(end + QPointF(3, -3), AnsiToQString(axisNames_[axis]));
  }
  // There is no depth sorting: lines cover the cube and axes, and marks cover the lines, each in
  // the order they were added.
  for (const TLine& l : shownLines_) {
    p.setPen(ColorOf(l.Color));
    p.drawLine(at(l.From), at(l.To));
  }
  for (const TMark& m : shown_) {
    const QPointF s = at(m.Box);
    const int r = HalfSizeOfStyle(m.Style);
    const QColor color = ColorOf(m.Color);
    if (r == 0) {
      p.setPen(color);
      p.drawPoint(s);
    } else {
      p.fillRect(QRectF(s.x() - r, s.y() - r, 2 * r + 1, 2 * r + 1), color);
    }
  }
}

void TRot3DView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Render(p, size());
}

QImage TRot3DView::RenderImage(QSize size) const {
  // An empty size, the default in CopyToClipboard, stands for the view's own size.
  if (size.isEmpty()) size = this->size();
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  Render(p, size);
  return image;
}

void TRot3DView::CopyToClipboard() const { QGuiApplication::clipboard()->setImage(RenderImage()); }

bool TRot3DView::PrintIt(TPrintDevice& device, int left, int top, double scale, std::string& error) const {
  // The view keeps its proportions at printer resolution: scale times its
  // size on a 96 dpi screen. The size is checked before anything is asked
  // of the printer or of memory: an absurd scale would ask for terabytes.
  const TPrinterCaps caps = device.Caps();
  // At 600 dpi and scale 1 this is 6.25, so a view 400 pixels wide becomes 2500. An unknown
  // resolution counts as 96 dpi, and a scale that is not finite and positive counts as 1. The
  // horizontal resolution serves both sides.
  const double dots = (caps.DpiX > 0 ? caps.DpiX : 96) / 96.0 * (std::isfinite(scale) && scale > 0 ? scale : 1.0);
  const double w = std::max(1.0, std::round(width() * dots)), h = std::max(1.0, std::round(height() * dots));
  constexpr double kMaxSide = 32767;
  // The sides are still doubles here, so a huge scale cannot overflow an int; the side limit comes
  // first and also keeps the byte count, 4 per pixel, within 64 bits.
  if (w > kMaxSide || h > kMaxSide || !FitsInPhysicalMemory(static_cast<std::uint64_t>(w * h * 4))) {
    // The cap keeps the value within the range of long long, where the cast is defined.
    const auto pixels = [](double v) { return std::to_string(static_cast<long long>(std::min(v, 1e18))); };
    error = "print scale too large - the picture would be " + pixels(w) + " x " + pixels(h) + " pixels";
    return false;
  }
  if (!device.BeginDoc("cube view")) {
    error = device.Error();
    return false;
  }
  const QSize size(static_cast<int>(w), static_cast<int>(h));
  {
    // The inner block ends the painter before EndDoc closes the document.
    QPainter p(&device.Page());
    p.drawImage(QPoint(left, top), RenderImage(size));
  }
  if (!device.EndDoc()) {
    error = device.Error();
    return false;
  }
  return true;
}

void TRot3DView::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position().toPoint(); }

void TRot3DView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint now = event->position().toPoint();
  if (MouseRot3Axes && (event->buttons() & Qt::LeftButton)) {
    // Only the way since the last event, as dragFrom_ moves along below. Each pixel adds 0.5, so
    // 40 pixels to the right add 20 to ViewAngleZ, or to ViewAngleY with Shift, which ignores
    // vertical movement.
    const QPoint d = now - dragFrom_;
    if (event->modifiers() & Qt::ShiftModifier)
      camera_.ViewAngleY += d.x() * 0.5;
    else {
      camera_.ViewAngleZ += d.x() * 0.5;
      camera_.ViewAngleX += d.y() * 0.5;
    }
    update();
  }
  dragFrom_ = now;
  // Called after the angles have changed, so the handler sees the new view.
  if (OnMouseMove) OnMouseMove();
}

void TRot3DView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (OnResize) OnResize();
}

} // namespace platform
