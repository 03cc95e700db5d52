// 3D files for the 3D tools' tests: lines of given lengths, each a run of
// its own ensemble number (7 times the line number).
#pragma once
#include "datafile/TraceRecord.h"

#include <functional>
#include <vector>

namespace volume3dlayout {

// The line (from 1) of trace t (from 1).
inline int LineOfTrace(const std::vector<int>& lengths, int t) {
  int line = 1, first = 1;
  while (line < static_cast<int>(lengths.size()) && t >= first + lengths[line - 1]) first += lengths[line - 1], ++line;
  return line;
}

// The trace callback of a profile layout: ensemble number 7 x line.
inline std::function<void(int, TTraceHeaderRecord&)> Lines(std::vector<int> lengths) {
  return [lengths](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = 7 * LineOfTrace(lengths, t); };
}

} // namespace volume3dlayout
