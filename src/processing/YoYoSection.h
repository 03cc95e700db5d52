// "Yo-Yo section": the profile is fk-filtered twice (positive, then negative
// wavenumbers); of every shot position the first trace whose ray midpoint
// lies in the bin is taken, and its up- and downgoing halves are joined into
// one trace of double length, the joint at the two-way time of the midpoint.
#pragma once
#include "processing/RoutineTable.h"

inline constexpr std::int32_t kMaxYoYoTraces = 65000;
inline constexpr const char* kYoYoTraceLimitMessage = "max. traces for yoyo-section restricted to ";

// Filter value 1 the midpoint, 2 the bin size (distance unit), 3 the traces
// per part of the fk filtering, 4 the velocity (velocity unit).
void YoYoSection(TTwoDStepArgs& args);

void AddYoYoSectionRoutines(TTwoDRoutineTable& table);
