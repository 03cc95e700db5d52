/*
 * Turns the header's start and end coordinates, trace count and trace increment into the
 * one-dimensional `ProfileRange`, and back again when an end point or the increment has to be
 * fitted. `DataType` chooses the path: 1 and 2 run along x, 5 and 6 along y, and the rest follow
 * the two direction letters. The functions share the globals `Header` and `ProfileRange` and write
 * to them in place, so the header must be filled before a call. FitProfileEndToLength first
 * derives the range and then moves a coordinate.
 */
#include "datafile/ProfileRange.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values. An
// empty string gives '\0', which matches no axis.
char DirectionLetter(const std::string& direction) {
  return direction.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(direction[0])));
}

// There is one interval fewer than traces: 101 traces at 0.5 give 50. The count is widened to
// double before the subtraction, so the product is formed in double precision.
double LineLength() { return (static_cast<double>(Header.TraceCount) - 1.0) * Header.TraceIncrement; }

// Shot gathers along x.
void RangeAlongX() {
  ProfileRange.ProfileStart = Header.XStart;
  ProfileRange.ProfileCrossStart = Header.YStart;
  ProfileRange.ProfileCrossEnd = Header.YEnd;
  ProfileRange.ProfileEnd = ProfileRange.ProfileStart + LineLength();
  // XEnd is overwritten whatever fitEnd the caller passed; for these data types the flag has no
  // effect.
  Header.XEnd = ProfileRange.ProfileEnd;
}

// Borehole and VSP gathers along y.
void RangeAlongY() {
  ProfileRange.ProfileCrossStart = Header.XStart;
  ProfileRange.ProfileCrossEnd = Header.XEnd;
  ProfileRange.ProfileStart = Header.YStart;
  ProfileRange.ProfileEnd = ProfileRange.ProfileStart + LineLength();
  Header.YEnd = ProfileRange.ProfileEnd;
}

// Only a straight line (the two other coordinates constant) has its end
// moved; a sloped line keeps the surveyed end point.
void FitEndOfStraightLine(char along) {
  // The comparison is exact, so even a tiny difference between start and end makes the line count
  // as sloped and keeps its end point.
  const bool xConst = Header.XStart == Header.XEnd;
  const bool yConst = Header.YStart == Header.YEnd;
  const bool zConst = Header.ZStart == Header.ZEnd;
  if (along == 'X' && yConst && zConst)
    Header.XEnd = ProfileRange.ProfileEnd;
  else if (along == 'Y' && xConst && zConst)
    Header.YEnd = ProfileRange.ProfileEnd;
  else if (along == 'Z' && xConst && yConst)
    Header.ZEnd = ProfileRange.ProfileEnd;
}

void RangeAlongDirection(bool fitEnd) {
  char along = DirectionLetter(Header.ProfileDirection);
  // An empty or unknown letter falls back to Z here, just as in PairOf.
  if (along != 'X' && along != 'Y') along = 'Z';
  ProfileRange.ProfileStart = along == 'X' ? Header.XStart : along == 'Y' ? Header.YStart : Header.ZStart;
  ProfileRange.ProfileEnd = ProfileRange.ProfileStart + LineLength();
  if (fitEnd) FitEndOfStraightLine(along);

  // The cross range stays 0 to 0 when the constant direction names no axis.
  ProfileRange.ProfileCrossStart = 0;
  ProfileRange.ProfileCrossEnd = 0;
  switch (DirectionLetter(Header.ProfileConstantDirection)) {
  case 'X':
    ProfileRange.ProfileCrossStart = Header.XStart, ProfileRange.ProfileCrossEnd = Header.XEnd;
    break;
  case 'Y':
    ProfileRange.ProfileCrossStart = Header.YStart, ProfileRange.ProfileCrossEnd = Header.YEnd;
    break;
  case 'Z':
    ProfileRange.ProfileCrossStart = Header.ZStart, ProfileRange.ProfileCrossEnd = Header.ZEnd;
    break;
  default:
    break;
  }
}

// The start and end coordinate of a direction letter; a letter other than X
// and Y counts as Z.
struct TCoordinatePair {
  // Both pointers refer to the global `Header`, so writing through them moves the header
  // coordinate itself.
  double* Start;
  double* End;
};

TCoordinatePair PairOf(char letter) {
  if (letter == 'X') return {&Header.XStart, &Header.XEnd};
  if (letter == 'Y') return {&Header.YStart, &Header.YEnd};
  return {&Header.ZStart, &Header.ZEnd};
}

bool IsAxisLetter(char letter) { return letter == 'X' || letter == 'Y' || letter == 'Z'; }

} // namespace

void FitProfileEndToLength(bool fitStart) {
  // The flag is inverted so that, when the start is to be fitted, the end coordinate of a line
  // that follows the direction letters is still the given one.
  UpdateProfileRangeFromCoordinates(!fitStart);
  const double s = ProfileRange.ProfileStart > ProfileRange.ProfileEnd ? -1.0 : 1.0;
  const double length = std::fabs(LineLength());
  switch (Header.DataType) {
  case 1:
  case 2:
    Header.XEnd = Header.XStart + s * length;
    return;
  case 5:
  case 6:
    Header.YEnd = Header.YStart + s * length;
    return;
  case 3:
    return;
  default:
    break;
  }
  const char across = DirectionLetter(Header.ProfileConstantDirection);
  // Without a valid constant direction the cross span counts as 0 and the whole length lies along
  // the profile direction.
  double cross2 = 0;
  if (IsAxisLetter(across)) {
    const TCoordinatePair c = PairOf(across);
    cross2 = (*c.End - *c.Start) * (*c.End - *c.Start);
  }
  const double length2 = length * length;
  // This must be tested before the square root, which would otherwise get a negative argument.
  if (length2 < cross2) {
    platform::ShowError(kProfileConstantNotCorrectMessage);
    return;
  }
  // Pythagoras gives the part of the length along the profile: length 100 with a cross span of 60
  // leaves 80, so a start at 0 puts the end at 80.
  const double d = std::sqrt(length2 - cross2);
  const TCoordinatePair along = PairOf(DirectionLetter(Header.ProfileDirection));
  if (fitStart)
    *along.Start = *along.End - s * d;
  else
    *along.End = *along.Start + s * d;
}

void ComputeSlopedTraceIncrement() {
  // Fewer than two traces would make the divisor below zero or negative.
  if (Header.DataType == 3 || Header.TraceCount < 2) return;
  const char along = DirectionLetter(Header.ProfileDirection);
  const char across = DirectionLetter(Header.ProfileConstantDirection);
  if (!IsAxisLetter(along) || !IsAxisLetter(across) || along == across) return;
  const TCoordinatePair a = PairOf(along), c = PairOf(across);
  const double da = *a.End - *a.Start, dc = *c.End - *c.Start;
  // Spans of 30 and 40 over 51 traces give 50 / 50, an increment of 1.
  Header.TraceIncrement =
      static_cast<float>(std::sqrt(da * da + dc * dc) / (static_cast<double>(Header.TraceCount) - 1.0));
}

void UpdateProfileRangeFromCoordinates(bool fitEnd) {
  switch (Header.DataType) {
  case 1:
  case 2:
    RangeAlongX();
    break;
  case 5:
  case 6:
    RangeAlongY();
    break;
  default:
    RangeAlongDirection(fitEnd);
    break;
  }
  // Done for each data type after the switch: 512 samples at 0.5 give a range of 256.
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  float factor = 1, timeUnitsPerBase = 1;
  GetVelocityUnitFactor(factor, timeUnitsPerBase, Settings.VelocityDimension, true);
}
