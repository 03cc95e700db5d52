/*
 * Plain functions with no state of their own: file names are sorted, cut to the limit or reduced
 * to a base name, and mouse or key input becomes a zoom, a cut number or a velocity. They don't
 * call one another, so no order of calls is needed, and telling the user about a truncated list or
 * a reduced zoom is left to the caller through the returned flags.
 */
#include "analysis3d/Interaction3D.h"

#include "datafile/RectRoutines.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

std::vector<std::string> Keep2DFiles(std::vector<std::string> names, bool& truncated) {
  std::sort(names.begin(), names.end());
  truncated = names.size() > static_cast<std::size_t>(kMax2DFiles);
  if (truncated) names.resize(kMax2DFiles);
  return names;
}

void SortFilesByKeys(std::vector<std::string>& names, std::vector<float> keys) {
  // Entries beyond the shorter of the two lists keep their place.
  const std::size_t n = std::min(names.size(), keys.size());
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(names[i], names[j]);
      }
}

std::string DataFileBaseNameOf3DFile(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name without an extension stays whole.
  const std::size_t dot = name.find('.');
  // "line.v2.dat" gives "line", and a name that begins with a dot gives an empty string.
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

T3DZoomRectangle Zoom3DRectangle(std::int32_t anchorX, std::int32_t anchorY, std::int32_t lastX, std::int32_t lastY,
                                 std::int32_t imageWidth, std::int32_t imageHeight) {
  T3DZoomRectangle z;
  const std::int32_t w = std::abs(lastX - anchorX), h = std::abs(lastY - anchorY);
  // A drag along one row or column has no area; leaving here also keeps the divisions below from a
  // zero divisor.
  if (w == 0 || h == 0) return z;
  z.Applies = true;
  z.CornerX = std::min(anchorX, lastX);
  z.CornerY = std::min(anchorY, lastY);
  z.ZoomX = static_cast<double>(imageWidth) / w;
  z.ZoomY = static_cast<double>(imageHeight) / h;
  const std::int32_t wantW = platform::Round32Plus(imageWidth * z.ZoomX, 1);
  const std::int32_t wantH = platform::Round32Plus(imageHeight * z.ZoomY, 1);
  std::int32_t gotW = wantW, gotH = wantH;
  if (LimitBitmapSize(gotW, gotH)) {
    z.Enlarged = true;
    // The zoom shrinks by the same share as the bitmap: 4000 pixels granted of 8000 wanted halve
    // it.
    z.ZoomX *= static_cast<double>(gotW) / wantW;
    z.ZoomY *= static_cast<double>(gotH) / wantH;
  }
  return z;
}

std::int32_t XYZCutIndex(double value, double origin, double increment) {
  if (increment == 0) return 0;
  // Value 130 with origin 100 and increment 10 is three steps on, hence cut 4.
  return platform::Round32Plus((value - origin) / increment, 1);
}

double StepAdaptationVelocity(double velocity, bool up) {
  return up ? velocity * 1.02 : velocity - 0.02 * velocity;
}
