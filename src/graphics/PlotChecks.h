// The checks that every plot entry point runs before it draws a profile.
#pragma once
#include <string>

// Refuses a plot without a loaded profile or with non-positive increments
// ("no profile loaded", "traceincrement <= 0", "timeincrement <= 0"; error
// boxes) by setting Failed; a passing check leaves Failed as it was.
void CheckProfileBeforePlot(bool& Failed, std::string& DataFileName);
// Reads the parameter file of DataFileName into the header globals (display
// settings kept, display slot Slot), checks it and sets the distance range
// of the one plot block of the slot. Failed stays set when the file name is
// empty, the header could not be read, an increment is not positive or the
// plot range would cover more than 1e9 traces or samples.
void CheckPlotParameters(bool& Failed, std::string& DataFileName, int Slot);
