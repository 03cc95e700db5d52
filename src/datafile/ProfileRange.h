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

inline constexpr const char* kProfileConstantNotCorrectMessage = "profileconstant coordinates not correct";

// Moves the end coordinate of the profile direction (fitStart: the start
// coordinate instead) so that the straight distance from start to end,
// together with the span of the constant direction, is the profile length
// (trace count - 1) x increment; the line keeps its direction. Shot gathers
// fit XEnd, borehole and VSP gathers YEnd, 3D files nothing. A constant
// span longer than the profile is refused with the error box and changes no
// coordinate. Starts with UpdateProfileRangeFromCoordinates(!fitStart).
void FitProfileEndToLength(bool fitStart);

// The trace increment of a sloped line: the distance between start and end
// in the plane of the profile direction and the constant direction, over
// trace count - 1. Nothing for 3D files, fewer than two traces, or a
// direction pair that is not two different letters of X, Y and Z.
void ComputeSlopedTraceIncrement();
