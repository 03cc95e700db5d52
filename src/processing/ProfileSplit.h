// "split file": the input profile cut into numbered profiles
// PROCDATA/<base><nnnn>.00T (with .00R) at the trace numbers of the
// edit-value table (the points picked in the 2D window). A multi-shot file
// splits into single-shot files, a 3D block into its lines, an ordinary
// profile into pieces that keep their positions along the line.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <string>

// The base name asked for (reduced to one name component, at most 72
// characters); filter value 3 adds the profile ends as split points (3 both,
// 2 the first trace, 1 the last). Each part's history is the input's with
// the step once. Cancelled question, empty name or fewer than two split
// points: nothing happens.
void SplitDataFile(TTwoDStepArgs& args, bool showNames);

// PROCDATA/<base><nnnn>.00T of part `part`.
std::string SplitPartFileName(const std::string& base, std::int32_t part);

void AddProfileSplitRoutines(TTwoDRoutineTable& table);
