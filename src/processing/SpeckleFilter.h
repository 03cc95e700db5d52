// The speckle filter: an adaptive filter over a profile section that blends
// each value with the mean of a square window around it, steered by the
// window's coefficient of variation (Lee, enhanced Lee, Kuan, Gamma MAP),
// the directional means of EPOS, a plain box low-pass, or a cosine blend.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// Kinds by the dialog's item index (option 1).
enum class TSpeckleKind : std::int32_t { Lee = 0, EnhancedLee, Kuan, GammaMap, Epos, BoxLowpass, Cosine };

// The sector 1..8 of a window offset (trace offset di, sample offset dj),
// counted in 45 degree steps from the direction of increasing traces
// towards increasing samples, each sector ending at its diagonal.
std::int32_t DirectionSector(std::int32_t di, std::int32_t dj);

// The step routine; silent leaves the status memo alone (the time-slice
// filter of 3D files calls it so).
void SpeckleFilter(TTwoDStepArgs& args, bool silent = false);

void AddSpeckleFilterRoutines(TTwoDRoutineTable& table);
