// The edit grid of the trace-editing dialog and the edit-value table behind
// it: the headings per step, the two transfers (the grid is the master while
// the dialog is open: grid -> table -> points redrawn in the 2D window), the
// row operations, the point taken from a click in the 2D window, the "save"
// and "load" buttons and the generators that fill the table from the data
// ("ReadMarker", "batch save", "calc.markerincr.", "generate per.groups",
// "get 0 traces", "get factors for 3D-file", "apply on whole line").
#pragma once
#include "procdialogs/TraceEditDialog.h"

#include <string>

void ResetEditGrid(bool clearTable);
void SetEditToStringGrid();
// moveFromActualize: the sender is "ActualizeProfile" (a "move" grid is
// then applied to the 2D display trace by trace).
void TransferGridToEditValues(bool moveFromActualize = false);
void UpdateCumulativeMarkers();
// A click into column 0 of a data row (the row-number column).
void StringGrid1MouseDown(std::int32_t col, std::int32_t row);
void StringGrid1RowMoved();
void StringGrid1KeyUp(bool enterKey);
// The point of the last left click in the 2D window into the grid
// (removed instead with "Remove" checked).
void TakeClickedPoint();
// The edit values of the checked step over box 1 of the 2D window: the
// curve, polygon, trace ranges or marker boxes. For a replot also the
// view-only marker positions of "markerinterpol", and the marker boxes only
// while the edit grid is shown.
void DrawEditValuesOverBox1(bool replot);
// The checked step takes points from the 2D window.
bool CheckedStepTakesPoints();

void SaveEditValuesClick();
void LoadEditValuesClick();

void ReadMarkerClick();
void BatchSaveMarkerFileClick();
void CalcMarkerIncClick();
void InterpolateGroupsClick();
void LoadPickDataClick();
void ApplyOnAllShotsClick();
void GetZeroTracesButtonClick();
void GetFactorsFor3DFileClick();
void ActualizeProfileClick();
void SkipTracesSpinEditChange(const std::string& text);

// Runs OpenFileDialog1 set up by the caller; mrOk when a file was chosen.
int RunTraceEditFileDialog(TTraceEditFileDialog& dialog, const char* name);

inline constexpr const char* kSourceNotAvailable = " not available";
