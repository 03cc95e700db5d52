// The two conversions between a surface and a screen image: the bottom-up
// rows are mirrored into the top-down QImage, and the colour table of the
// surface gives the colours.
#pragma once
#include "graphics/DIBSurface.h"

#include <QImage>

// The surface as an 8-bit indexed image with its colour table (what the
// screen shows after SurfaceToScreen).
QImage DIBSurfaceToImage(const TDIBSurface& surface);
// Copies Width x Height pixels of image (from its origin) into the surface,
// each as the colour-table index nearest to its colour (ScreenToSurface).
void ImageToDIBSurface(const QImage& image, TDIBSurface& surface);
