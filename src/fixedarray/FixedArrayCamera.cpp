/*
 * Finds the camera picture for a trace by the number in its file name, or for a marker by its
 * text.
 */
#include "fixedarray/FixedArrayCamera.h"

#include "platform/Paths.h"

#include <cstdlib>

// For "cam_00001234.jpg" the 16 characters put the digits at 4, giving 1234. Eight digits always
// fit 32 bits; number is untouched on failure.
bool CameraImageTraceNumber(const std::string& fileName, std::int32_t& number) {
  const std::string name = platform::ExtractStoredFileName(fileName);
  if (name.size() < 12) return false;
  const std::string digits = name.substr(name.size() - 12, 8);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  number = static_cast<std::int32_t>(std::strtol(digits.c_str(), nullptr, 10));
  return true;
}

int NearestCameraTrace(const std::vector<std::int32_t>& traces, std::int32_t trace) {
  int best = -1;
  std::int64_t distance = 0;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    // Widened to 64 bits so the difference cannot overflow.
    const std::int64_t d = std::llabs(static_cast<std::int64_t>(traces[i]) - trace);
    // The strict comparison keeps the first of equals: {10, 20} with trace 15 gives index 0.
    if (best < 0 || d < distance) {
      best = static_cast<int>(i);
      distance = d;
    }
  }
  return best;
}

std::string CameraMarkerImageFile(const std::string& folder, const std::string& markerText) {
  const std::string name = platform::SafeFileNameComponent(markerText);
  return name.empty() ? std::string() : platform::JoinPath(folder, name);
}
