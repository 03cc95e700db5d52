// "suppress multiples": for every multiple order the line's picked phase is
// moved to the time of that multiple, the traces are flattened on it, the
// average over neighbouring traces is subtracted in a window around it, and
// the traces are moved back; each order works on the result of the one
// before, on a working copy of the line, and the last result is the output.
#pragma once
#include "processing/RoutineTable.h"

#include <string>

// Option 1 = 1 suppresses the primary phase too; filter value 1 the time
// range, 2 the time lag before the phase, 3 the number of multiples, 4 the
// traces averaged.
void SuppressMultiples(TTwoDStepArgs& args);

// The pick file of the line: LINEDATA/<line>.PCK, or .TRV when there is no
// .PCK. The line is the flow's input while a flow runs, else the profile in
// slot 1.
std::string LinePickFile();

void AddSuppressMultiplesRoutines(TTwoDRoutineTable& table);
