// "merge files" joins the input with the profiles of SecondaryFileList in
// trace direction: attached along the line, interleaved by position, the
// lines of 3D files interleaved, or averaged trace by trace. "merge in
// timedir." multiplexes channel files: each output trace holds the traces
// of the same number of all channel files one after another in time.
#pragma once
#include "processing/RoutineTable.h"

// Option 1: 0 "attach profiles", 1 "merge inline", 2 "3D-files",
// 3 "3D-files meand.", 4 "stack profiles".
void MergeFiles(TTwoDStepArgs& args);

// Option 1 = 1 takes the input and the listed files; otherwise the channel
// files <input name without its last 5 characters><digit 0..9>.<extension>
// that exist. Totals above 65000 samples are refused.
void MergeFilesInTimeDirection(TTwoDStepArgs& args);

void AddProfileMergeRoutines(TTwoDRoutineTable& table);
