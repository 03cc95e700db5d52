/*
 * Moves 8-bit pictures between a TDIBSurface and a QImage. Towards the image the index bytes are
 * copied row by row along with the colour table; towards the surface NearestIndex searches that
 * table for each pixel.
 */
#include "graphics/DIBSurfaceImage.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <limits>

QImage DIBSurfaceToImage(const TDIBSurface& surface) {
  const int w = surface.Width(), h = surface.Height();
  if (w == 0 || h == 0) return QImage();
  QImage image(w, h, QImage::Format_Indexed8);
  QList<QRgb> colors(256);
  const TColorTable& table = surface.ColorTable();
  for (int i = 0; i < 256; ++i)
    colors[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  image.setColorTable(colors);
  // Row 0 of the surface is the bottom row of the picture.
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(h - 1 - y),
                surface.Bits() + static_cast<std::size_t>(y) * surface.DWordWidth(),
                static_cast<std::size_t>(w));
  return image;
}

namespace {

// Compares squared RGB distances; the strict less-than keeps the lowest index among equally near
// entries, and an exact match ends the search.
int NearestIndex(const TColorTable& table, QRgb c) {
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (int i = 0; i < 256; ++i) {
    long dr = qRed(c) - table[i].rgbRed, dg = qGreen(c) - table[i].rgbGreen, db = qBlue(c) - table[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
    if (d == 0) break;
  }
  return best;
}

} // namespace

void ImageToDIBSurface(const QImage& image, TDIBSurface& surface) {
  const int w = std::min(surface.Width(), image.width());
  const int h = std::min(surface.Height(), image.height());
  // Rows count from the surface's full height, so a lower image hangs from the top edge: with
  // heights 100 and 40, image row 0 lands in surface row 99.
  const int surfaceHeight = surface.Height();
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x)
      surface.SafeSetPixel(
          x, surfaceHeight - 1 - row,
          static_cast<std::uint8_t>(NearestIndex(surface.ColorTable(), image.pixel(x, row))));
}
