// "VSP corridor stack": every trace of a vertical seismic profile is shifted
// by its first-arrival time (from a 1D velocity function and the
// source-receiver distance of its header) to two-way time, muted outside the
// corridor behind the first arrival, and either kept ("only correction") or
// stacked into one trace repeated option-3 times. With option 5 = 1 the
// upgoing waves are first separated by an fk filter of the whole profile.
#pragma once
#include "processing/RoutineTable.h"

#include <functional>
#include <string>

// Messages of the step.
inline constexpr const char* kVspVelocityNotPositiveMessage = "velocity <= 0";

// Option 1: 0 "stack", 1 "only correction"; option 2: 1 "no muting";
// option 3: copies of the stacked trace; option 5: 1 fk-filtered upgoing
// waves only; filter value 1 the corridor width, 2 the taper window (time
// unit). The velocity function is VelocityFunctions.ModelFileName.
void VspCorridorStack(TTwoDStepArgs& args);

// The distances of the first arrivals come from the trace-header
// coordinates; a profile whose traces have none gets them from its file
// header first (the geometry operation "fileheader", which the program
// connects at start-up). failed: the profile could not be given them.
struct TVspCorridorStackHooks {
  std::function<void(const std::string& dataFile, bool& failed)> CoordinatesFromFileHeader;
};
inline TVspCorridorStackHooks VspCorridorStackHooks;

// True when the first trace of the profile has no shot or receiver
// coordinate other than 0 (also for a profile that cannot be read).
bool FirstTraceWithoutCoordinates(const std::string& dataFile);

void AddVspCorridorStackRoutines(TTwoDRoutineTable& table);
