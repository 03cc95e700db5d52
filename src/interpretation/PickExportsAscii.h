// The fixed-column ASCII export of a pick set ("ASCII-colums"): one line per
// exported pick with position, cross position, time, depth and amplitude,
// optionally led by the data file's name and the trace number, with the
// receiver or shot and receiver coordinates of the pick's trace and its code.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>

struct TAsciiColumnOptions {
  bool CheckDepths = false;
  bool CheckAmplitudes = false;
  bool CheckXYZReccoordinates = false;
  bool CheckXYZShotReccoordinates = false;
  bool CheckPickCodes = false;
  bool CheckDataFileName = false;
  bool CheckTraceNumber = false;
  // The velocity for depths in the display unit (the velocity box).
  float Velocity = 0;
  // Every n-th pick (n <= 0 counts as 1).
  std::int32_t EveryNth = 1;
};

// Writes <ProjectDirectory>/ASCII/<name>.PCK (the extension of name is
// removed) from picks 1..count, sorted by trace number first; coordinates
// come from the trace headers of dataFile. Every failure is shown and sets
// error; an old file is replaced only by a whole new one.
void ExportPicksAsciiColumns(std::int32_t count, TotalLineGraphRecord& picks, bool& error,
                             const std::string& name, const std::string& dataFile,
                             const TAsciiColumnOptions& options);

// A number right-aligned in width characters with decimals digits and "."
// (a wider number widens its field).
std::string FixedField(double value, int width, int decimals);
