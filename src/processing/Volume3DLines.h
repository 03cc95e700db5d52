// The lines of a 3D data file: parallel lines stored one after the other,
// a line being a run of consecutive traces with the same ensemble number.
#pragma once
#include "processing/TwoDStepFrame.h"

#include <cstdint>
#include <vector>

struct TVolume3DLines {
  // First trace (from 1) of every line, and the trace count + 1 after the last.
  std::vector<std::int32_t> Start;
  std::int32_t Lines() const { return static_cast<std::int32_t>(Start.size()) - 1; }
  // Traces of line `line` (from 1).
  std::int32_t Length(std::int32_t line) const { return Start[line] - Start[line - 1]; }
  std::int32_t MaxLength() const;
};

// Reads traces 1 .. traces of the open input and finds its lines; false
// (the message of a short input shown, stop set) when the input ends early.
bool ReadVolume3DLines(TTwoDStepFiles& files, std::int32_t traces, TVolume3DLines& lines, bool& stop);
