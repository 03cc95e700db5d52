// The lines of a 3D data file: parallel lines stored one after the other,
// a line being a run of consecutive traces with the same ensemble number.
#pragma once
#include "processing/TwoDStepFrame.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TVolume3DLines {
  // First trace (from 1) of every line, and the trace count + 1 after the last.
  std::vector<std::int32_t> Start;
  std::int32_t Lines() const { return static_cast<std::int32_t>(Start.size()) - 1; }
  // Traces of line `line` (from 1).
  std::int32_t Length(std::int32_t line) const { return Start[line] - Start[line - 1]; }
  std::int32_t MaxLength() const;
  // Position (from 1) in its line and line (from 1) of every trace (from 0).
  std::vector<std::int32_t> PositionOf, LineOf;
};

// Reads traces 1 .. traces of the open input and finds its lines; false
// (the message of a short input shown, stop set) when the input ends early.
bool ReadVolume3DLines(TTwoDStepFiles& files, std::int32_t traces, TVolume3DLines& lines, bool& stop);

// Reads input trace k; when it is missing: the message, stop set, both
// files closed and the output's scratch file removed, false.
bool ReadTraceOrDiscard(TTwoDStepFiles& files, std::int32_t k, bool& stop);

// Writes the output of a volume held in memory: each input trace k read for
// its header, its samples 1..ns given by fill(position, line, samples), with
// the progress ticks; the applied step recorded and the output committed.
// Cancel keeps the traces written so far.
void WriteVolume3DTraces(TTwoDStepArgs& args, TTwoDStepFiles& files, const TVolume3DLines& lines, std::int32_t ns,
                         const std::function<void(std::int32_t, std::int32_t, float*)>& fill);
