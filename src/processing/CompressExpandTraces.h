// The steps that change the number of traces or samples of a profile:
// "compress" keeps every n-th trace and m-th sample, "compress 3D-file"
// every n-th trace of every m-th line, "stack traces" averages groups of
// traces (or the traces at one position of consecutive ensembles),
// "subtract traces" subtracts the further traces of a group from its first,
// "expand" interpolates new traces and samples linearly.
#pragma once
#include "processing/RoutineTable.h"

void CompressExpandTraces(TTwoDStepArgs& args);

void AddCompressExpandRoutines(TTwoDRoutineTable& table);
