// Data in every module window before the soak's random steps: a window
// without data refuses its runs at the first check, so the faults of a run
// (a close during it, a second start, a huge value in its arithmetic) are
// reached only with something loaded. All of it lies in the soak's folder.
#pragma once
#include "support/ShellTestSupport.h"

#include <string>
#include <vector>

namespace soakdata {

// Loads into each module window the layout has made: a CMP line (three
// ensembles with their models) in the velocity window, a two-layer model
// with its FD raster in the modelling window, a pick set in the travel-time
// window, the 3D volume of the walk again in the 3D window, the walk's line
// set in the fixed-array viewer and two parallel scans in the scan tool.
// Returns what was loaded, one line a window, for the soak's record; a
// window the layout lacks, or data that could not be made, gets a line
// saying so. With onlyNew only the velocity, modelling, travel-time and 3D
// windows made anew since the last call get theirs (after a step closed
// one and the main window's button made it again).
std::vector<std::string> LoadIntoModuleWindows(testsupport::ShellEnvironment& env, bool onlyNew = false);

} // namespace soakdata
