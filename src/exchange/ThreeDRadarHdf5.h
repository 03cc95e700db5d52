// The import of 3D-Radar ".3dr" recordings (HDF5): one five-dimensional
// dataset "/radarData/data" of scans for all channels, as time samples or
// as a measured frequency response that a tapered inverse transform of 4096
// points turns into time traces; the file's event tables become markers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t k3DRadarTransformLength = 4096;

// The events ("events" in the root) and their categories ("eventCategories"
// in "/setup") as far as the markers need them.
struct T3DRadarEvents {
  std::vector<std::int32_t> ScanIndex; // xIndex: 1-based scan within a channel
  std::vector<std::int32_t> Category;
  std::vector<std::int32_t> CategoryNumber;
  std::vector<std::string> CategoryDescription;
};

// The marker of a scan: 0 without an event; 1 for an event whose category
// has no description or "None"; else the description's comment-marker code
// (COMMENT.FIL).
std::int32_t Lookup3DRadarEventMarker(const T3DRadarEvents& events, std::int32_t scan);

// The Hann weight of the i-th (1-based) of count measured bins.
double ThreeDRadarBinWeight(std::int32_t i, std::int32_t count);

// Imports the first chosen file. failed: nothing or only part was done
// (messages shown).
void Import3DRadarHdf5(bool& failed);
