// The individual cut of the 3D window written as a 2D profile when it is
// vertical: one trace per grid column whose top point lies on the cut's
// plane, its samples the column of the volume, the line from the first to
// the second point giving direction, start, end and trace increment.
#pragma once
#include "volume3d/IndividualCut.h"
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>
#include <string>

struct TIndCutProfileExport {
  const T3DSmallIntArray* Volume = nullptr;
  std::array<TIndCutPoint, 3> Points{};
  TIndividualCutPlane Plane;
  double OriginX = 0, OriginY = 0;
  float IncrementX = 1, IncrementY = 1;
  double StartTime = 0;
  // First line of the window's memo, kept in the second comment line.
  std::string MemoFirstLine;
  std::string DataFile, ParameterFile;
};

inline constexpr const char* kIndCutNotVerticalMessage =
    "at present export to Korvex2D-file only for a vertical cut available (dip: 90°)";

// Exactly one of the three points deeper than sample 1.
bool IndividualCutIsVertical(const std::array<TIndCutPoint, 3>& points);

struct TIndCutProfileResult {
  bool Written = false;
  // The line runs against its axis: the profile is to be flipped.
  bool Reversed = false;
  std::int32_t TraceCount = 0;
  float TraceIncrement = 1;
};

// Writes DataFile and ParameterFile whole or not at all (a failed trace
// write ends the export and is reported). The header globals are as before
// afterwards. A cut that is not vertical shows its message and writes
// nothing.
TIndCutProfileResult WriteIndividualCutDataFile(const TIndCutProfileExport& e);
