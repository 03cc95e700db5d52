/*
 * Keeps a pixel surface the size of its widget and copies it to the screen at each repaint.
 * SetBounds and Qt's resize events both end in FitSurface, so whichever comes second finds the
 * size already right and leaves the pixels alone.
 */
#include "windows/graphics/DIBPaintBoxWidget.h"

#include "graphics/DIBSurfaceImage.h"

#include "platform/widgets/FormHelpers.h"

#include <QPainter>
#include <QResizeEvent>

#include <cstring>
#include <limits>

TDIBPaintBox::TDIBPaintBox(QWidget* owner)
    : QWidget(owner), FDIBsurface(std::make_unique<TDIBSurface>(4, 4)) {
  FDIBsurface->Clear();
  SetBounds(x(), y(), 105, 105);
}

void TDIBPaintBox::FitSurface(int w, int h) {
  if (w != FDIBsurface->Width() || h != FDIBsurface->Height()) FDIBsurface->Resize(w, h);
}

void TDIBPaintBox::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  setGeometry(aLeft, aTop, aWidth, aHeight);
  // A hidden widget gets its resize event only when shown; the surface
  // follows the placement at once.
  FitSurface(aWidth, aHeight);
}

void TDIBPaintBox::resizeEvent(QResizeEvent* event) {
  FitSurface(event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}

void TDIBPaintBox::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  canvas.setFont(font());
  canvas.setBrush(platform::ToQColor(Color));
  if (OnPaint) OnPaint(this, canvas);
  // Converted after OnPaint has run, so pixels the handler writes to the surface appear in this
  // same repaint.
  canvas.drawImage(0, 0, DIBSurfaceToImage(*FDIBsurface));
}
