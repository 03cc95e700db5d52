/*
 * Decodes a whole picture with Qt, brings it to one 32-bit layout and copies its top rows into a
 * tightly packed array, dropping the alpha byte.
 */
#include "platform/ImageInput.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>

namespace platform {

bool LoadRgbImage(const std::string& fileName, int maxRows, TRgbImage& image, std::string& error) {
  // Cleared before the read, so a failing call leaves no pixels of an earlier picture.
  image = TRgbImage{};
  QImageReader reader(QString::fromStdString(fileName));
  QImage picture = reader.read();
  if (picture.isNull()) {
    error = reader.errorString().toStdString();
    return false;
  }
  picture = picture.convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) {
    error = "the picture could not be converted";
    return false;
  }
  image.Width = picture.width();
  // A negative maxRows counts as 0: the call then succeeds with the full width and no rows.
  image.Height = std::min(picture.height(), std::max(maxRows, 0));
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
  for (int row = 0; row < image.Height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
    for (int column = 0; column < image.Width; ++column)
      image.Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) +
                   static_cast<std::size_t>(column)] = line[column] & 0xFFFFFFu;
  }
  return true;
}

} // namespace platform
