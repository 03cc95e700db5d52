// Filling the traces between two picks with picks on the straight line
// between them, and a single pick's time across the whole line. The new
// picks take the samples and header coordinates of their traces, read from
// the data file the header globals describe.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>

struct TPickInterpolationRequest {
  std::string DataFileName;
  // Indices of the two end picks; with first = 1 or second < 1 the time of
  // pick first is spread over every trace of the line, ends included.
  std::int32_t First = 0;
  std::int32_t Second = 0;
  // Pick first (the last of the set) moves behind the new picks, so that a
  // set in trace order stays in trace order.
  bool MoveEndPick = false;
  // Only traces that are a multiple of step get a pick.
  std::int32_t Step = 1;
  std::int32_t Code = 0;
  float Velocity = 0;
  std::int32_t LineTag = 0;
  // The picks are shown on the CMP-sorted display, whose traces the data
  // file holds: the ends lie at the first sorted traces of their picks'
  // traces, and each new pick takes the data-file trace of its sorted trace
  // and that trace's distance on the line.
  bool CmpDisplay = false;
};

// Appends the interpolated picks; the number of picks added. Nothing when
// the ends are neighbours or the data file does not open.
std::int32_t InterpolatePicksBetween(const TPickInterpolationRequest& request, std::int32_t& count,
                                     TotalLineGraphRecord& picks);
