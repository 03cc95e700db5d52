// The total forward and reverse travel-time curve of one refractor
// (`TravelTimePicks`), assembled from the forward shot F, the reverse shot
// R and their neighbouring shots: the picks of a neighbour are shifted so
// that they continue the curve built so far, and the ends are extended to
// both shot positions. Also the manual merge of collected picks (mean or
// median of coincident receivers), the balance of the two reciprocal end
// times, the combined curves' files and the branch drag.
#pragma once
#include "refraction/TravelTimeSets.h"

#include <cstdint>
#include <string>
#include <vector>

struct TShotBranches {
  bool ForwardFound = false, ReverseFound = false;
  std::int32_t ForwardFirst = 0, ForwardLast = 0, ReverseFirst = 0, ReverseLast = 0;
  double ForwardShotX = 0, ForwardShotY = 0, ReverseShotX = 0, ReverseShotY = 0;
  // |Δd / Δt| of the first and last pick of the branch (0 when the times agree).
  float ForwardVelocity = 0, ReverseVelocity = 0;
  std::int32_t MaxShotNumber = 0;
};

// The forward branch of F (shot number F, s >= 0) and the reverse branch of
// R (shot number R, s <= 0) among the picks of LayerNumber.
TShotBranches ScanShotBranches(const TotalLineGraphRecord& set, std::int32_t count, std::int32_t forwardShot,
                               std::int32_t reverseShot);
void FindForwardReverseShotLimits(const TotalLineGraphRecord& set, std::int32_t count, std::int32_t& minForward,
                                  std::int32_t& maxReverse);

// Automatic (shift and relabel) or collecting combine of the working set
// into TravelTimePicks; false after a message.
bool CombineTravelTimeCurves(bool automatic);
// The manual generate on TravelTimePicks.
bool MergeCombinedTravelTimes();
// Mean (median unchecked) or the element n div 2 of the sorted values.
float MeanOrMedianTime(std::vector<float> values, bool median);
void BalanceCombinedTravelTimes();

// The button commands: each ends with the range update (extents grow, the
// combined set is sorted, the picture redrawn with the read-outs).
void GenerateCombinePicks();
void GetAllCombinePicks();
void BalanceCombinePicks();
// "save combine picks": the name is reduced to one component.
bool SaveCombinedTravelTimes(const std::string& name);
// The combined curves from a pick file (kind as the dialog's filter index).
void LoadCombinedTravelTimes(const std::string& file, std::int32_t kind);

// The branch drag of manual combine.
void StartCombineBranchMove(float distance, float time);
void MoveCombineBranch(float time, bool replot);
