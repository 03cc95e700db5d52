// A plot bitmap file read as the zoom and image windows read it.
#include "FuzzEntry.h"

#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/OffscreenBitmaps.h"

#include <QBuffer>
#include <QImage>

namespace fuzzing {

namespace {

// Encodes a small image in memory, with one pixel unlike the rest so that the picture is not
// uniform.
std::string ImageSeed(const char* format) {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  image.setPixel(1, 1, qRgb(200, 10, 10));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

} // namespace

std::vector<std::string> FuzzSeeds() { return {ImageSeed("BMP"), ImageSeed("PNG"), ImageSeed("JPG")}; }

// Both readers get the same file, whose name ends in BMP even when the bytes are PNG or JPG. Their
// results are not compared; the input only has to pass through them.
void FuzzOne(const std::string& bytes) {
  const std::string file = (Project() / "PLOT.BMP").string();
  WriteFile(file, bytes);
  TBitmap bitmap;
  LoadPlotBitmapFile(file, bitmap);
  TDIBSurface surface(1, 1);
  ReadPlotBitmapFile(file, surface);
}

} // namespace fuzzing
