/*
 * Copies pixels between image and bitmap canvases with a chosen raster operation.
 */
#include "graphics/ImageCopy.h"

#include <algorithm>

bool CopyImageToImage(TImage& source, TImage& target, TCopyMode rasterOperation) {
  return target.Canvas().BitBlt(0, 0, source.Width(), source.Height(), source.Canvas(), 0, 0,
                                rasterOperation);
}

void CopyImageRect(TImage& source, TImage& target, TCopyMode copyMode, int left, int top, int width,
                   int height) {
  const int w = source.Width(), h = source.Height();
  // Each edge is clamped by itself, so a rectangle that starts outside loses that part instead of
  // moving: left -5 with width 20 gives 0 to 15.
  const TRect rect{std::clamp(left, 0, w), std::clamp(top, 0, h), std::clamp(left + width, 0, w),
                   std::clamp(top + height, 0, h)};
  target.Canvas().CopyMode = copyMode;
  target.Canvas().CopyRect(rect, source.Canvas(), rect);
}

void CopyImageToBitmap(TImage& source, TBitmap& bitmap, TCopyMode rasterOperation, int width, int height) {
  // The size is set first so that the transfer has its full target area.
  bitmap.SetSize(width, height);
  bitmap.Canvas().BitBlt(0, 0, width, height, source.Canvas(), 0, 0, rasterOperation);
}
