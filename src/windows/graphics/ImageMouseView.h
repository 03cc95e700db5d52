// A window's picture (a TImage drawn by an engine) as a widget, with its
// mouse events in pixels of the picture and its resize, for the windows
// that draw and edit in one picture (travel times, the model).
#pragma once
#include "graphics/Canvas.h"

#include <QWidget>

#include <functional>

class TImageMouseView : public QWidget {
public:
  TImageMouseView(TImage* image, QWidget* parent);
  std::function<void(int x, int y)> OnMouseDown, OnMouseMove, OnMouseUp;
  std::function<void()> OnResize;
  // A double click of the left button (after its press and release).
  std::function<void()> OnDoubleClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  TImage* image_;
};
