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

// The table := the points of a topography file (x and z per line) as trace
// numbers along the profile (the header globals describe it) and heights,
// a point before the first trace left out and a negative height taken as
// 0. error is set when the file cannot be opened or holds more points than
// the table, which is then left empty; the message has been shown.
void ReadTopographyIntoEditValues(bool& error, const std::string& topographyFile);

// The table := the positions (in EditValueTimes) of the traces of dataFile
// (the header globals describe it) whose comment marker's text begins with
// the construction-change text. At most the table's capacity; a file that
// cannot be opened leaves the table as it was (false).
bool CollectConstructionChangeMarkers(const std::string& dataFile);
// The same for every comment marker with a text; with onlyConstruction,
// only those whose text is the construction-change text exactly.
bool CollectCommentMarkerPositions(const std::string& dataFile, bool onlyConstruction);
