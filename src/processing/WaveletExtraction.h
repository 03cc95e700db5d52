// "extract wavelet": a reference trace made of the mean of the traces in a
// distance range, cut to a time window; the output is a profile of one trace
// that can serve wherever a wavelet or reference trace file is asked for.
#pragma once
#include "processing/RoutineTable.h"

// Filter values 1 and 2: the time window; 3 and 4: the distance range.
// Options 1 to 4 are set to the first and last sample and the first and last
// trace used. A window that ends before it starts is refused with a message
// and nothing is written; a range given backwards gives an all-zero trace.
void ExtractWavelet(TTwoDStepArgs& args);

void AddWaveletExtractionRoutines(TTwoDRoutineTable& table);
