// Velocities from reflections recorded with several source-receiver offsets.
// The later a reflection arrives at a larger offset, the slower the ground
// above it: one routine scans a velocity range per pick of the primary line
// through profiles of other offsets (the arrival the velocity predicts must
// meet the strongest sample of the pick's polarity), the other fits one
// velocity to the picked times of one reflector point at several offsets.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Number of velocity steps a time unit allows: 300 for "ns"/"ps", 1000 for
// "ms"/"µs", none for any other unit.
int MultiOffsetVelocitySteps(const std::string& timeUnit);

// The velocity (velocity unit, factor f of the caller) whose reflection
// hyperbola spreads the zero-offset times of the (offset, two-way time)
// pairs least, with the zero-offset time of the smallest offset and the
// depth above it. All three stay 0 with fewer than two pairs or a time unit
// without steps. At most 100 pairs are used.
void FitVelocityFromMultiOffsetTimes(std::span<const float> offsets, std::span<const float> times, int count,
                                     const std::string& timeUnit, float f, float& velocity, float& time,
                                     float& depth);

// What the 2D window hands the determination over its picks.
struct TMultiOffsetRun {
  // Full data-file names, one profile per offset.
  std::vector<std::string> Files;
  float MinVelocity = 0;
  float MaxVelocity = 0;
  float TShift = 0;
  // Averaging range along the line (distance unit), median or mean.
  float AverageRange = 0;
  bool Median = false;
  // The long-offset approximation with the vertical heterogeneity factor
  // per zero-offset sample (index round(t0 / time increment), beyond the
  // table: none).
  bool LongOffset = false;
  std::vector<float> Heterogeneity;
  // The profile of the second line: its predicted arrivals become the
  // secondary picks.
  std::string SecondLineFile;
  // The distance-velocity table written at the end.
  std::string OutputFile;
};

// Sets the velocity of every pick of picks[1..count] (sorted by trace number
// first) from the profiles of run.Files, fills the secondary pick set with
// the predicted arrivals in the second line's file and writes the table
// (distance, velocity per line). A profile that cannot be opened is named
// in a message and left out; the header globals are those of before the
// run afterwards. False (shown) when the table could not be written.
bool PickMultiOffsetVelocities(const TMultiOffsetRun& run, TotalLineGraphRecord& picks, std::int32_t count);

// The distance-velocity table of the picks: per pick its distance and its
// velocity in the text writer's real format, one blank between. False with
// "error during opening output file <name>" when it cannot be written; a
// previous file then stays.
bool WritePickVelocityTable(const std::string& fileName, const TotalLineGraphRecord& picks,
                            std::int32_t count);

// The pick velocities between two points (distance, velocity) of the strip
// joined by a straight line; nothing changes unless the second distance is
// larger and the velocities differ. True when something changed.
bool InterpolatePickVelocitiesBetween(TotalLineGraphRecord& picks, std::int32_t count, double firstDistance,
                                      float firstVelocity, double secondDistance, float secondVelocity);

// A real number as the text writer puts it without width: 23 characters,
// " 1.50000000000000E+0003".
std::string GeneralRealText(double x);
