// Pictures read from image files (BMP, PNG, JPEG and the other formats Qt's
// image readers know) as plain colour values, for the units that turn a
// scanned picture into data and must not depend on Qt themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TRgbImage {
  int Width = 0;
  int Height = 0;
  // 0xRRGGBB per pixel, row by row from the top.
  std::vector<std::uint32_t> Pixels;

  std::uint32_t At(int column, int row) const {
    return Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(column)];
  }
};

// The picture of the file, at most maxRows rows from the top of it. False
// (image left empty) when the file cannot be read as a picture; error then
// holds the reader's reason.
bool LoadRgbImage(const std::string& fileName, int maxRows, TRgbImage& image, std::string& error);

} // namespace platform
