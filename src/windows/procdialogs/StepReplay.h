// The sequence window's double click on a stored step: the step goes back
// into the processing dialog it came from (by its dialog code), with its
// group shown, its button checked and its stored options and values, and
// the dialog's "SequenceProc." box checked.
#pragma once

struct TProcessingStepRecord;

void ReplayStepIntoProcessingDialog(const TProcessingStepRecord& entry);
