// "make equidist.traces": a profile whose traces lie at irregular distances
// (their trace headers' distances) resampled onto a regular grid, each
// output trace interpolated between its nearest input traces on either side
// or, with "no interpolation", the mean of the input traces in a bin
// around its distance; optionally aligned on the traces' time delays first.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <vector>

// The input traces an output trace at distance x is made of.
struct TEquidistantChoice {
  std::int32_t Right = 0, Left = 0; // from 1; 0: none on that side
  double RightDistance = 1e20, LeftDistance = 1e20;
  std::int16_t Marker = 0;  // of the first trace within half an increment
  std::int32_t Nearest = 0; // stacking: ties to the later trace
};

// The distances of the input traces narrowed to 32-bit floats, with the
// order that makes the choices a binary search.
class TEquidistantDistances {
public:
  TEquidistantDistances(std::vector<float> distances, std::vector<std::int16_t> markers);
  TEquidistantChoice Choose(float x, float halfIncrement) const;
  // The same by a scan over all traces; kept as the reference.
  TEquidistantChoice ChooseByScan(float x, float halfIncrement) const;
  // The traces (from 1, in input order) with |d - x| <= halfBin.
  std::vector<std::int32_t> BinMembers(float x, float halfBin) const;

private:
  std::vector<float> distances_;
  std::vector<std::int16_t> markers_;
  std::vector<std::int32_t> byDistance_; // 0-based indexes, ascending distance, then index
};

// The step routine (standard arguments): option 1 = 1 stacks, option 2 = 1
// uses the time delays; filter values: increment, start and end distance,
// bin width. Profiles of more than 1,048,575 traces are refused.
void MakeEquidistantTraces(TTwoDStepArgs& args);

void AddEquidistantTraceRoutines(TTwoDRoutineTable& table);
