// Rewrites of the loaded 3D file into a new 3D file under the next
// processing label: interpolation onto a finer grid (spectral zero padding
// of the 3D transform), the other trace sorting, and normalisation by
// regions. Each writes its traces under a scratch name and puts data and
// parameter file in place together only when the file is whole; on any
// failure the loaded file stays the loaded file.
#pragma once
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TVolumeOperationSettings {
  // Factors 1, 2, 4 or 8 of the interpolation.
  std::int32_t VolumeInterpolationX = 1, VolumeInterpolationY = 1, VolumeInterpolationZ = 1;
  // Ranges 1..6 of the pick surfaces of the 3D window.
  std::int32_t PickInterpolationX = 2, PickInterpolationY = 2, PickInterpolationZ = 2;
  // "check zero traces and traceheader" of the operations dialog, and
  // whether that dialog is open (the flip reads no source file without it).
  bool CheckZeroTracesAndGeometry = false;
  bool DialogOpen = false;
};
inline TVolumeOperationSettings VolumeOperations;

// A region of the normalisation table: record 0 is the reference over the
// whole volume, records 1..10 the regions.
struct TNormalizeRegion {
  std::int32_t XFrom = 0, XTo = 0, YFrom = 0, YTo = 0, ZFrom = 0, ZTo = 0;
  float Factor = 1;
  float SmoothLength = 0;
  std::shared_ptr<std::vector<float>> Curve; // [1..], null when not made
};
struct TNormalizeTable {
  std::array<TNormalizeRegion, 11> Regions{};
  // 0 constant factors, otherwise time-dependent curves.
  std::int32_t NormalizeMode = 0;
};
inline TNormalizeTable NormalizeTable;

// The label of a dialog text: empty or not a number 0, 100 and more 99,
// negative 0.
std::int32_t ProcessingLabelFromText(const std::string& text);

// Interpolates Volume3D by the factors and writes the file; CancelRequested
// reports refusal or failure.
void Interpolate3DFile(std::int32_t fx, std::int32_t fy, std::int32_t fz, T3DSmallIntArray& volume,
                       std::int32_t fileIndex);
// The volume with its traces running along the other axis; false when
// nothing was written.
bool WriteFlipXYSorted3DFile(T3DSmallIntArray& volume, std::int32_t fileIndex);
// The volume normalised by the regions of NormalizeTable.
void WriteNormalized3DFile(T3DSmallIntArray& volume, std::int32_t fileIndex);

inline constexpr const char* kInterpolationTooBigMessage =
    "max. number of 3D-points in one direction reached - interpolation too big";
inline constexpr const char* kCheckZeroTracesCaption = "check zero traces and traceheader";
