// The camera images recorded along a profile: by marker, the comment
// markers whose text names a picture file, with their traces; by trace
// number, the chosen picture files (their eight-digit trace number before
// the extension says where they were taken).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kMaxCameraMarkers = 5000;

struct TCameraMarker {
  std::string ImageName;
  std::int32_t Trace = 0;
};

struct TCameraImageState {
  std::vector<TCameraMarker> Markers;
  // The files chosen in the viewer's dialog (full names).
  std::vector<std::string> Files;
};

inline TCameraImageState CameraImages;

// The (comment text, trace) pairs of the comment markers of dataFile (the
// header globals describe it) whose text has a file extension, at most
// 5000. A file that cannot be opened gives none.
std::vector<TCameraMarker> CollectCameraMarkers(const std::string& dataFile);
