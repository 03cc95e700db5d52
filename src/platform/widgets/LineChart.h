// A small line chart on QPainter: a data range on each axis with captions,
// an optional dotted grid, a list of drawing commands in data coordinates
// (move-to and draw-to lines, marks, rectangles) that is replayed on every
// paint, the mouse position in data coordinates, the mouse actions zoom by
// drag, pan and zoom window, and a copy of the chart to the clipboard in
// colour or in black and white.
#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace platform {

enum class TChartGrid { None, DotLines };
enum class TChartMouseAction { None, ZoomDrag, Pan, ZoomWindow };

struct TChartRange {
  double Low = 0;
  double High = 1;
};

class TLineChart : public QWidget {
  Q_OBJECT
public:
  explicit TLineChart(QWidget* parent = nullptr);

  TChartRange XRange;
  TChartRange YRange;
  QString Caption;
  QString XCaption;
  QString YCaption;
  TChartGrid Grid = TChartGrid::None;
  TChartMouseAction MouseAction = TChartMouseAction::None;
  QColor DataColor = Qt::black;
  int LineWidth = 1;

  // The drawing commands; ShowGraf repaints with what they hold.
  void ClearGraf();
  void MoveTo(double x, double y);
  void DrawTo(double x, double y);
  // Mark kinds: 4 a cross, 8 a filled square; others a circle.
  void MarkAt(double x, double y, int kind);
  void Rectangle(double x1, double y1, double x2, double y2);
  void ShowGraf();

  // The chart as a picture of its size, and that picture put on the
  // clipboard (black and white: every colour but white drawn black).
  QImage Picture(bool blackWhite = false) const;
  void CopyToClipboard(bool blackWhite);

  // Conversions between widget pixels and data coordinates of the plot area.
  QPointF ToPixel(double x, double y) const;
  QPointF ToChart(const QPointF& pixel) const;
  QRectF PlotArea() const;

  // The number of lines drawn (for the read-outs of the windows); a line is
  // a draw-to from the last point.
  struct TItem {
    enum Kind { Move, Line, Mark, Rect } What;
    double X1, Y1, X2, Y2;
    int MarkKind;
    QColor Color;
    int Width;
  };
  const std::vector<TItem>& Items() const { return items_; }

signals:
  // The mouse over the plot area, in data coordinates.
  void MouseMoveInChart(double x, double y);
  void MousePressInChart(Qt::MouseButton button, double x, double y);
  void Clicked();

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void Render(QPainter& p, bool blackWhite) const;
  void DrawAxes(QPainter& p, const QColor& ink) const;

  std::vector<TItem> items_;
  double penX_ = 0, penY_ = 0;
  bool dragging_ = false;
  QPointF dragStart_, dragNow_;
  TChartRange dragX_, dragY_;
};

} // namespace platform
