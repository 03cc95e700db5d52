/*
 * Shows a picture and hands mouse and resize events to the callbacks that are set, passing over
 * the empty ones. The picture is drawn unscaled at the origin, so widget coordinates are picture
 * pixels as they stand.
 */
#include "windows/graphics/ImageMouseView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

// Keeps only the pointer and does not delete it, so the image must outlive the widget.
TImageMouseView::TImageMouseView(TImage* image, QWidget* parent) : QWidget(parent), image_(image) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  setMinimumSize(200, 150);
}

void TImageMouseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(0, 0, image_->Picture().Picture());
}

void TImageMouseView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseDown)
    OnMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void TImageMouseView::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TImageMouseView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseUp)
    OnMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

void TImageMouseView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

void TImageMouseView::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize();
}
