// "mov.window spectrum": amplitude spectra in a time window moving down the
// traces, written as a time-frequency section (one trace per frequency, one
// sample per window). The spectra of the chosen traces are averaged into one
// section, or with option 2 = 1 each trace gives a file of its own.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// The sizes of a run from the current header and the step's values.
struct TMovingWindowSizes {
  std::int32_t L = 2, H = 1, S = 1, S1 = 1, S2 = 1;
  std::int32_t N = 2; // transform length
  std::int32_t F = 1; // frequencies
  std::int32_t W = 1; // windows
  float Df = 0;
};
TMovingWindowSizes MovingWindowSizesOf(const TTwoDStepArgs& args);

void MovingWindowSpectrum(TTwoDStepArgs& args);

void AddMovingWindowSpectrumRoutines(TTwoDRoutineTable& table);
