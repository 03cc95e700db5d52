// Pixel copies between a window's images and its work images (the clean
// plot without transient overlays), and from an image into a bitmap.
#pragma once
#include "graphics/Canvas.h"

// Transfers the source control's Width x Height pixels from its origin to
// the target's origin with the raster operation; what does not fit the
// target is dropped, the rest of a larger target stays. False when there
// was nothing to transfer.
bool CopyImageToImage(TImage& source, TImage& target, TCopyMode rasterOperation);
// Copies the rectangle left..left + width by top..top + height (each edge
// clamped into the source's width and height; right and bottom edges
// excluded) to the same place on the target, with the target canvas's copy
// mode set to copyMode.
void CopyImageRect(TImage& source, TImage& target, TCopyMode copyMode, int left, int top, int width,
                   int height);
// Sizes the bitmap to width x height and transfers that much of the source
// canvas from its origin into it with the raster operation.
void CopyImageToBitmap(TImage& source, TBitmap& bitmap, TCopyMode rasterOperation, int width, int height);
