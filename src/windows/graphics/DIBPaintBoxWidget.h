// The light control that shows a TDIBSurface: it owns the surface, keeps it
// the size of the control, and paints it in one copy per repaint (through
// graphics/DIBSurfaceImage.h).
#pragma once
#include "graphics/DIBSurface.h"
#include "graphics/DIBSurfaceImage.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

class TDIBPaintBox : public QWidget {
public:
  using TPaintHandler = std::function<void(TDIBPaintBox* sender, QPainter& canvas)>;

  // A 105 x 105 control with a cleared surface of the same size.
  explicit TDIBPaintBox(QWidget* owner = nullptr);

  // Places the control; the surface is resized only when width or height
  // changed, so a same-size placement keeps its pixels.
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);

  TDIBSurface& DIBSurface() { return *FDIBsurface; }
  const TDIBSurface& DIBSurface() const { return *FDIBsurface; }

  // Called before the surface is copied onto the control.
  TPaintHandler OnPaint;
  // Brush colour of the canvas while OnPaint runs (0x00BBGGRR).
  std::uint32_t Color = 0x00FFFFFF;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FitSurface(int w, int h);

  std::unique_ptr<TDIBSurface> FDIBsurface;
};
