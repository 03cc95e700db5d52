// "combine files f.CMP": the input and the profiles of SecondaryFileList
// combined into one file for CMP processing, either profile after profile
// (single shots, each trace tagged with its file and trace number) or
// position by position (common-offset lines: at every position the traces
// of all lines in a row, with shot, receiver and CMP positions from each
// line's source-receiver distance).
#pragma once
#include "processing/RoutineTable.h"

// Filter values 1..4 are rounded into options 1..4: option 1 0 profile after
// profile, 1 position by position, any other value no traces; option 2
// (position by position) 0 sets the positions from the geometry, any other
// value keeps the trace headers. A listed file that cannot be opened stops
// the run before anything is written.
void CombineFilesForCmp(TTwoDStepArgs& args);

void AddCmpGatherRoutines(TTwoDRoutineTable& table);
