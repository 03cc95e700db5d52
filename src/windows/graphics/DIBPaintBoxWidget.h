// The light control that shows a TDIBSurface: it owns the surface, keeps it
// the size of the control, and paints it in one copy per repaint. Also the
// two conversions between a surface and a screen image: the bottom-up rows
// are mirrored into the top-down QImage, and the colour table of the surface
// gives the colours.
#pragma once
#include "graphics/DIBSurface.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

// The surface as an 8-bit indexed image with its colour table (what the
// screen shows after SurfaceToScreen).
QImage DIBSurfaceToImage(const TDIBSurface& surface);
// Copies Width x Height pixels of image (from its origin) into the surface,
// each as the colour-table index nearest to its colour (ScreenToSurface).
void ImageToDIBSurface(const QImage& image, TDIBSurface& surface);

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
