// Edit values taken from what a profile already holds: the time delays of
// its trace headers as points of the static correction, and muting points
// repeated along the whole line. Neither stores more than the table's
// capacity.
#pragma once
#include <string>

// The table := the traces of dataFile (the header globals describe it)
// whose time delay differs from a neighbour's, with the first and the last
// trace; every trace for lines of 100 traces or fewer. Each entry holds the
// trace, its position along the line and its delay. A file that cannot be
// opened leaves the table as it was.
void CollectTraceHeaderShifts(const std::string& dataFile);

// The muting points of the table (the first at trace 1, at least two)
// repeated with the period of the last point's trace until TraceCount is
// passed; otherwise the error is shown and the table kept.
void RepeatMutingPointsPeriodically();
