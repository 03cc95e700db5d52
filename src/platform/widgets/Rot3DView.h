// A rotatable 3D view of marks and lines drawn with QPainter: a bounding box,
// left-handed axes with their names, marks in four sizes and lines in the
// current colour, turned by three view angles (a drag with the mouse turns
// them too). Marks and lines are kept in box coordinates, placed with the
// scale factors and origins that hold when they are added. The projection is
// platform/Rot3DProjection.
#pragma once
#include "platform/Rot3DProjection.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TPrintDevice;

class TRot3DView : public QWidget {
public:
  explicit TRot3DView(QWidget* parent = nullptr);

  // Removes every mark and line.
  void Clear();
  // Shows what was added since the last MakeVisible.
  void MakeVisible();
  // Mark styles: 1 a dot, 7, 8, 9 small, medium and big squares.
  void MarkAt(double x, double y, double z, int style);
  void Line(double x1, double y1, double z1, double x2, double y2, double z2);
  // Colour of the following marks and lines, 0x00BBGGRR.
  void SetColorData(std::uint32_t color);
  std::uint32_t ColorData() const { return color_; }

  double ViewAngleX() const { return camera_.ViewAngleX; }
  double ViewAngleY() const { return camera_.ViewAngleY; }
  double ViewAngleZ() const { return camera_.ViewAngleZ; }
  void SetViewAngleX(double a);
  void SetViewAngleY(double a);
  void SetViewAngleZ(double a);
  double Magnification() const { return camera_.Magnification; }
  void SetMagnification(double m);
  void SetCentX(double x) { camera_.CentX = x; }
  void SetCentY(double y) { camera_.CentY = y; }
  double AxSize() const { return camera_.AxSize; }
  void SetAxSize(double s) { camera_.AxSize = s; }
  double BoundBoxSize() const { return camera_.BoundBoxSize; }
  void SetBoundBoxSize(double s) { camera_.BoundBoxSize = s; }
  void SetScaleFact(double x, double y, double z);
  void SetOrigin(double x, double y, double z);
  const TRot3DCamera& Camera() const { return camera_; }
  // Names of the x, y and z axis.
  void SetAxisNames(const std::string& x, const std::string& y, const std::string& z);
  const std::string& AxisName(int axis) const { return axisNames_[static_cast<std::size_t>(axis)]; }
  // A drag with the left button turns the view: sideways the z angle, up and
  // down the x angle, sideways with Shift the y angle.
  bool MouseRot3Axes = true;
  // Every mouse move over the view, after the view turned.
  std::function<void()> OnMouseMove;
  // The view's size changed.
  std::function<void()> OnResize;

  struct TMark {
    TRot3DVector Box;
    int Style = 1;
    std::uint32_t Color = 0;
  };
  struct TLine {
    TRot3DVector From, To;
    std::uint32_t Color = 0;
  };
  const std::vector<TMark>& Marks() const { return marks_; }
  const std::vector<TLine>& Lines() const { return lines_; }

  // The view as it is shown, in a picture of the given size (the view's own
  // size when empty).
  QImage RenderImage(QSize size = QSize()) const;
  void CopyToClipboard() const;
  // One page with the view at (left, top) in page pixels, scale times its
  // screen size; false with the device's reason when the output failed.
  bool PrintIt(TPrintDevice& device, int left, int top, double scale, std::string& error) const;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Render(QPainter& painter, QSize size) const;

  TRot3DCamera camera_;
  std::vector<TMark> marks_, shown_;
  std::vector<TLine> lines_, shownLines_;
  std::uint32_t color_ = 0xFF0000;
  std::string axisNames_[3] = {"X", "Y", "Z"};
  QPoint dragFrom_;
};

} // namespace platform
