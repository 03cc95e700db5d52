// Two quality checks of the working set: reciprocal times (the time from a
// shot at A to a receiver at B against the time from a shot at B to a
// receiver at A) and the differences to the second travel times at the same
// shot and receiver positions.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

// Half the mean of |dx| + |dy| of the receivers of consecutive picks of one
// shot (0 without such pairs).
float DefaultReciprocalBin(const TotalLineGraphRecord& set, std::int32_t count);

// Pairs of picks (1-based indexes, in the order of the check): A passes the
// shot filter (0 none), B the layer filter on |code| (0 none); B runs from
// A's index on, or over the whole set with a shot filter. The coincidence
// tests compare the signed sums dx + dy with the bin.
struct TReciprocalPair {
  std::int32_t A = 0, B = 0;
};
std::vector<TReciprocalPair> FindReciprocalPairs(const TotalLineGraphRecord& set, std::int32_t count,
                                                 std::int32_t shotFilter, std::int32_t layerFilter, float bin);
// Mean |time A - time B| of the pairs (0 without pairs).
double MeanReciprocalTimeError(const TotalLineGraphRecord& set, const std::vector<TReciprocalPair>& pairs);

// The report's heading, and its whole text.
inline constexpr const char* kReciprocalReportHeading = "shot_x  shot_y  rec._x  rec._y  time";
std::string ReciprocalReport(const TotalLineGraphRecord& set, const std::vector<TReciprocalPair>& pairs);
// The report file in the project folder.
std::string ReciprocalReportFileName();

// Labels "<time>_<shot>" at both picks of every pair (colour by pair
// number) and the mean in black at the top.
void DrawReciprocalTimes(TCanvas& canvas, const TotalLineGraphRecord& set,
                         const std::vector<TReciprocalPair>& pairs);

struct TTimeDifferences {
  double MeanAbsolute = 0, Mean = 0, Rms = 0;
  std::int32_t Matches = 0, Count = 0;
};
// Every working pick (not at its own shot) against the first second pick
// whose shot and receiver x and y lie each within bin.
TTimeDifferences CompareWithSecondTravelTimes(const TotalLineGraphRecord& set, std::int32_t count,
                                              const TotalLineGraphRecord& second, std::int32_t secondCount,
                                              float bin);
// The four lines the picture shows.
std::vector<std::string> TimeDifferenceLines(const TTimeDifferences& d);
void DrawTimeDifferences(TCanvas& canvas, const TTimeDifferences& d);
