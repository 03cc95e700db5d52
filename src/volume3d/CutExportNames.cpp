/*
 * Builds export file names and world file text, and splits prints into equal bands or blocks of
 * files. The functions keep no state and touch no files: each works from its arguments alone. The
 * band computation settles the bitmap size first, then the band count, and raises both heights to
 * multiples of it before deriving the ratios.
 */
#include "volume3d/CutExportNames.h"

#include "datafile/RectRoutines.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

std::string CutExportName(const std::string& volumeFileName, const std::string& positionText, bool profileFile) {
  // The last component whichever separator the name was written with.
  std::string base = volumeFileName;
  if (const auto slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
  // Only the last extension goes: "a.b.dat" leaves "a.b", whose inner dot becomes "_" further
  // down.
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (profileFile) {
    // The 7 characters of "x: 12.5" leave 68 for the base, and 68 + 1 + 7 makes 76. A text of 75
    // or more leaves no base at all.
    const std::size_t keep = positionText.size() < 75 ? 75 - positionText.size() : 0;
    if (base.size() > keep) base.resize(keep);
  }
  std::string name = base + "_" + positionText;
  std::replace_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '.' || c == '/' || c == ':'; }, '_');
  return platform::SafeFileNameComponent(name);
}

std::string CutWorldFileText(const TCutWorldFile& w) {
  // An empty bitmap counts as one pixel, which keeps the divisions below defined.
  const double width = std::max(1, w.BitmapWidth), height = std::max(1, w.BitmapHeight);
  // 100 points 2.0 apart on 400 pixels give a pixel width of 0.5.
  const double lines[4] = {w.CutWidthPoints * w.HorizontalIncrement / width,
                           -(w.VerticalIncrement * w.CutHeightPoints) / height,
                           w.XOrigin - 0.5 * w.HorizontalIncrement,
                           w.CutHeightPoints * w.VerticalIncrement + w.YOrigin - 0.5 * w.VerticalIncrement};
  const auto fixed = [](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%20.10f", v);
    return std::string(text) + "\r\n";
  };
  return fixed(lines[0]) + "0.0000000000\r\n0.0000000000\r\n" + fixed(lines[1]) + fixed(lines[2]) + fixed(lines[3]);
}

TPrintBands ComputePrintBands(std::int32_t printerWidth, std::int32_t printerHeight) {
  TPrintBands b;
  // Held to kFarPixel: a print size far beyond any sheet still rounds its
  // height up to whole bands without leaving the int range.
  b.PrinterWidth = std::clamp(printerWidth, 1, platform::kFarPixel);
  b.PrinterHeight = std::clamp(printerHeight, 1, platform::kFarPixel);
  b.BitmapWidth = b.PrinterWidth, b.BitmapHeight = b.PrinterHeight;
  LimitBitmapSize(b.BitmapWidth, b.BitmapHeight);
  b.BitmapWidth = std::max(1, b.BitmapWidth), b.BitmapHeight = std::max(1, b.BitmapHeight);
  // Wide pictures go in narrower strips so that one strip stays small.
  const std::int32_t d = b.BitmapWidth > 3000 ? 500 : 1000;
  // A height of 2500 with strips of 1000 gives 3 bands; the height then grows to 2502 and each
  // band to 834 rows. The growth takes fewer steps than there are bands.
  b.BandCount = std::max(1, b.BitmapHeight / d + 1);
  while (b.BitmapHeight % b.BandCount != 0) ++b.BitmapHeight;
  b.BitmapBandHeight = b.BitmapHeight / b.BandCount;
  while (b.PrinterHeight % b.BandCount != 0) ++b.PrinterHeight;
  b.PrinterBandHeight = b.PrinterHeight / b.BandCount;
  // Taken after both heights were raised, so the ratios fit the bands actually used.
  b.XRatio = double(b.PrinterWidth) / b.BitmapWidth;
  b.YRatio = double(b.PrinterHeight) / b.BitmapHeight;
  return b;
}

std::int32_t PrintBlockCount(std::int32_t fileCount, std::int32_t perBlock) {
  if (perBlock < 1) return 0;
  // 10 files at 4 per block need 3 blocks. Adding the remainder separately avoids the overflow
  // that rounding up by addition could cause.
  return fileCount / perBlock + (fileCount % perBlock != 0 ? 1 : 0);
}

std::string PrintBlockFileName(const std::string* sortedNames, std::int32_t count, std::int32_t perBlock,
                               std::int32_t block, std::int32_t j) {
  // Block 3 of 4 files per block, j = 2, is file 10.
  const std::int32_t i = (block - 1) * perBlock + j; // from 1
  return i >= 1 && i <= count ? sortedNames[i - 1] : std::string();
}
