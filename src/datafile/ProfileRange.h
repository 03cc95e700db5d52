// The range of a profile along and across its line, derived from the start
// and end coordinates of the header. The displays and most steps work with
// these one-dimensional positions rather than with the coordinates.
// One instance, `ProfileRange`; a test resets it with
// `ProfileRange = TProfileRangeGlobals{}`.
#pragma once

struct TProfileRangeGlobals {
  // Position of the first and last trace along the line.
  double ProfileStart = 0;
  double ProfileEnd = 0;
  // Coordinate across the line at the first and last trace.
  double ProfileCrossStart = 0;
  double ProfileCrossEnd = 0;
};

inline TProfileRangeGlobals ProfileRange;

// Derives the range from the coordinates according to `DataType` and the
// direction letters. With fitEnd set, the end coordinate of the profile
// direction of a straight line is moved to the length given by the trace
// count and increment. Always ends with `TimeRange` := samples x increment
// and the velocity unit text refreshed from the header units.
void UpdateProfileRangeFromCoordinates(bool fitEnd);
