// Measured against computed travel times: each measured pick paired with
// the first computed pick of the same source and receiver (within a
// position tolerance), and the statistics of the differences; and the pick
// set of vertical two-way times (or depths) read from a model raster.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPairingOptions {
  bool AllCoordinates = true; // else only the projection axis
  std::int32_t ProjectAxis = 0; // 0 x, 1 y, 2 z
  float Tolerance = 0;
  bool HighlightedShotOnly = false;
  std::int32_t HighlightedShot = 0;
};

struct TTravelTimeDifferences {
  std::int32_t Pairs = 0;
  float MeanDifference = 0, MeanAbsoluteDifference = 0, Rms = 0;
  float SmallestAbsolute = 1e20f, LargestAbsolute = -1e20f;
};

// Partner[i] (0-based over the measured picks) = 0-based index of the
// computed partner, -1 for none.
std::vector<std::int32_t> PairTravelTimes(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                          std::int32_t calcCount, const TPairingOptions& o);
TTravelTimeDifferences TravelTimeDifferences(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                             std::int32_t calcCount, const TPairingOptions& o);
// Every computed pick takes the distance of the measured pick nearest to
// it: the measure is |shot - shot| + |receiver - receiver| on the axis
// (0 x, 1 y, 2 z), the last of equally near picks wins, and the distance is
// kept in single precision as the pick files of the measured side hold it.
// No measured picks: the distances stay.
void SynchronizePickDistances(TPickRecord* computed, std::int32_t count, const TPickRecord* data,
                              std::int32_t dataCount, std::int32_t axis);
// The four lines written into the travel-time image.
std::vector<std::string> TravelTimeDifferenceLines(const TTravelTimeDifferences& d, std::int32_t dataCount);

// The picks of a model raster of nx x nz points (1-based columns and rows
// of the .FDP and .FDI files) with spacing dx from x0: down every column a
// pick where the layer number changes, its time the two-way time so far
// (waveCode > 4: v * 0.001 is the velocity, else v a permittivity of the
// light velocity), or with depths the depth (twice the path at velocity 2).
// False with "error during assigning raster files" shown when a file cannot
// be read; no picks for nx or nz below 1.
bool ModelPickSet(const std::string& fdp, const std::string& fdi, std::int32_t nx, std::int32_t nz, double dx,
                  double x0, std::int32_t waveCode, bool depths, double lightVelocity, std::vector<TPickRecord>& picks);
