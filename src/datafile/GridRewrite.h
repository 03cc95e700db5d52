// Whole-profile rewrites: a profile resampled onto a new regular
// time-distance grid, and a profile whose later ensembles take the geometry
// of its first ensemble. Both write a complete new file beside their target
// and put it in place only when the pass has finished, so a failed pass
// leaves every existing file as it was.
#pragma once
#include <cstdint>
#include <string>

// Writes target with newTraceCount traces of newSampleCount samples on the
// grid (newStartPosition + (k - 1) newTraceIncrement, newStartTime +
// (s - 1) newTimeIncrement); every new sample is the old sample at or before
// its position (no interpolation), its trace header that of the old trace.
// Then writes the target's parameter file with the new grid. Refused (with
// a message) when source and target are the same file, or an old or new
// increment is not positive ("traceincrement <= 0", "timeincrement <= 0").
// False when refused or failed.
bool ResampleProfileToGrid(const std::string& source, const std::string& target, std::int32_t newTraceCount,
                           float newStartPosition, float newStartTime, float newTraceIncrement,
                           float newTimeIncrement, std::int16_t newSampleCount);

// Gives trace k of every later ensemble the distance, collection time and
// shot and receiver coordinates of trace k mod n of the first ensemble (n
// its trace count), rewriting dataFile in place with the current header.
void RepeatFirstEnsembleGeometry(const std::string& dataFile, bool& failed);
