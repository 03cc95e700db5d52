// "spectrum spikes": narrow-band interference removed trace by trace. The
// strongest peak of a trace's amplitude spectrum that stands out from the
// spectrum around it is notched out, a given number of times per trace.
#pragma once
#include "processing/RoutineTable.h"

void FilterSpectrumSpikes(TTwoDStepArgs& args);

void AddSpectrumSpikeRoutines(TTwoDRoutineTable& table);
