// Geometry corrections of the working set: positions measured along a
// surface placed on a horizontal x axis with elevations from an x-z table,
// a crooked or oblique line projected onto x (with its table of the
// coordinates before), receivers moved onto the shot's x axis at their true
// offset, and the times of a range of shots shifted.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A surface as (position, elevation) pairs: the non-negative side ascending
// from position 0, the non-positive side descending from it; 0 on both.
struct TSurfaceProfile {
  std::vector<std::pair<double, double>> NonNegative, NonPositive;
};
inline constexpr std::size_t kMaxSurfacePoints = 65000;

// A number of a table file: the whole token, a point as decimal separator
// whatever the settings say.
bool ParseTableNumber(const std::string& token, double& value);

// Reads an x-z table (two numbers a line, separated by blanks, tabs, "," or
// ";", a point as decimal separator; other lines skipped), with
// altitudesToDepths z := reference - z, sorted. False when the file cannot
// be opened (opened false) or has no point at x = 0.
bool ReadXZTopography(const std::string& file, bool altitudesToDepths, double reference, TSurfaceProfile& profile,
                      bool& opened);
// The point (x, z) that lies the distance d along the surface from x = 0.
std::pair<double, double> SurfacePointAtDistance(const TSurfaceProfile& profile, double d);

// The whole command on the working set after the file dialog: the checks and
// messages, the undo copy, the table applied to every shot and receiver, the
// plot reset. False when nothing was changed.
bool ApplyXZTopography(const std::string& file, bool altitudesToDepths, float reference);
// "no traveltimes loaded" or the line check's message; true when the set may
// take a topography.
bool CheckXZTopographyLine();

// The origin of the projection: the first receiver, or the receiver of
// smallest x, smallest y, largest x, largest y.
enum class TProjectionOrigin { FirstReceiver = 0, MinX, MinY, MaxX, MaxY };
// Projects every shot and receiver onto the line's distance from the origin
// plus startDistance (y := 0). With a table name the coordinates before the
// projection go to ASCII/<name>.DST; false when that file could not be
// written (shown; the projection is kept).
bool ProjectTravelTimesOnX(TotalLineGraphRecord& set, std::int32_t count, TProjectionOrigin origin,
                           double startDistance, const std::string& dstName);
// The path of a projection table ("" for no usable name).
std::string ProjectionTableFileName(const std::string& name);

// Every receiver onto the shot's x axis at its horizontal offset (y := 0).
void CorrectLateralOffset(TotalLineGraphRecord& set, std::int32_t count);
// time += shift for the picks of shots first..last.
void MoveShotTimes(TotalLineGraphRecord& set, std::int32_t count, float shift, std::int32_t first,
                   std::int32_t last);
