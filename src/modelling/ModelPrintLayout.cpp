/*
 * Works out the geometry of a printed model: axis lengths in centimetres, the strips that cut a
 * wide raster, and how many parts a raster needs under a byte limit.
 */
#include "modelling/ModelPrintLayout.h"

#include <algorithm>

void ModelPrintAxisLengths(float viewXMin, float viewXMax, float viewZMin, float viewZMax, float f,
                           TPrintSettings& s) {
  if (!(f > 0)) f = 1;
  if (s.PrintXScaleOutput && s.PrintXScale != 0) s.PrintXAxisLength = (viewXMax - viewXMin) / s.PrintXScale * 100 / f;
  if (s.PrintYScaleOutput && s.PrintYScale != 0) s.PrintYAxisLength = (viewZMax - viewZMin) / s.PrintYScale * 100 / f;
}

// Integer division leaves a remainder, so n + 1 strips can come back: width 10 in 3 parts gives
// widths 3, 3, 3 and 1.
std::vector<TModelPrintStrip> ModelPrintStrips(int left, int width, int n, float xStart, float xPerPixel) {
  std::vector<TModelPrintStrip> strips;
  if (width <= 0) return strips;
  n = std::clamp(n, 1, width);
  const int part = width / n;
  for (int k = 0; k < n; ++k) strips.push_back({left + k * part, part, xStart + static_cast<float>(k * part) * xPerPixel});
  const int rest = width - n * part;
  if (rest > 0) strips.push_back({left + n * part, rest, xStart + static_cast<float>(n * part) * xPerPixel});
  return strips;
}

int ModelPrintPartitions(std::int64_t width, std::int64_t height, std::int64_t maxBytes) {
  const std::int64_t bytes = std::max<std::int64_t>(0, width) * std::max<std::int64_t>(0, height) * 4;
  if (maxBytes <= 0 || bytes <= maxBytes) return 1;
  // The quotient is always raised by one, so exactly twice the limit gives 3 parts.
  return static_cast<int>(std::min<std::int64_t>(bytes / maxBytes + 1, 1 << 20));
}
