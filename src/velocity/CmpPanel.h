// What the 2D window's CMP panel keeps between its commands, and its plain
// routines: the ensemble range of the chosen sorting and its label texts,
// the shot or index table of the geometry tab, the ensemble list and its
// file per sorting, the geometry written as a *.dst text file, the shown
// ensembles saved as a processed profile, the receiver distances of a
// non-equidistant spread, the CMP coverage, and which NMO operation a
// button runs. The window shows this state; nothing here needs it.
#pragma once
#include "geometry/CmpGeometry.h"
#include "velocity/CmpSorting.h"
#include "velocity/LineGeometry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The sorting group "CMP", "shot", "receiver", "offset" (-1 none chosen).
enum TCmpSorting : std::int32_t { kNoSorting = -1, kSortCmp = 0, kSortShot = 1, kSortReceiver = 2, kSortOffset = 3 };

struct TCmpPanelGlobals {
  // The primary line while the mode shows sorted ensembles in its place.
  std::string CmpUnsortedDataFileName, CmpUnsortedParameterFileName;
  bool CmpSortedShown = false;
  // "use trace-header distances" and the trace increment as they were when
  // the mode started.
  bool SavedUseTraceHeaderDistances = false;
  float SavedTraceIncrement = 0;
  // The ensemble choice ("min.number", "max.number", "increment") within
  // the bounds of the chosen sorting.
  std::int32_t CmpFirstEnsemble = 1, CmpLastEnsemble = 0, CmpEnsembleStep = 1;
  std::int32_t CmpEnsembleLow = 1, CmpEnsembleHigh = 0;
  std::int32_t Sorting = kNoSorting;
  // The slant panel and the residual range.
  float SlantMinVelocity = 0, SlantMaxVelocity = 0, SlantVelocityStep = 0, NmoResidualRange = 0;
  // The standard-geometry box.
  TStandardGeometrySettings Std;
  // The record edits may write the trace edits (after a trace edit changed).
  bool StdRecordSyncEnabled = false;
  // The ticks of the ensemble list, entry 1 first.
  std::vector<bool> EnsembleTicks;
};
inline TCmpPanelGlobals CmpPanel;

TEnsembleKind EnsembleKindOf(std::int32_t sorting);
// The numbers of the sorting in g.
TSortNumberRange SortingRange(std::int32_t sorting, const TCmpGeometry& g);
// The sorting chosen: step 1, the range and its bounds its whole numbers.
void ChooseCmpSorting(std::int32_t sorting, const TCmpGeometry& g);
// The "min.number" and "max.number" labels of a sorting with its bounds,
// e.g. "1. CMP (>=1)" and "last CMP (<=12)".
std::pair<std::string, std::string> CmpSortingLabels(std::int32_t sorting, std::int32_t low, std::int32_t high);
// The two mean-increment labels of the last sort ("" for offset sorting).
std::pair<std::string, std::string> CmpMeanIncrementLabels(std::int32_t sorting);
// The label of box 1 while sorted ensembles are shown with "&FileInfo".
std::string CmpFileInfoLabel(const std::string& file, std::int32_t samples);
// The range or the ticked ensembles of the list.
TEnsembleChoice CmpEnsembleChoice(bool fromList);

// "next" (+1) and "prev." (-1): the range moves by the step, both ends
// then clamped into the bounds.
void StepCmpEnsembles(int direction);

// The buttons of the NMO box and the slant panel.
enum class TNmoButton { Stack, Correct, Residuals, Inverse, SlantStart };
std::int32_t NmoOperationOf(TNmoButton button, bool correctResiduals, std::int32_t sorting);

// The geometry table: "geometry" (0) one row per shot, "index file" (1) one
// row per trace, "no" (2) nothing; row 0 holds the column titles.
std::vector<std::vector<std::string>> CmpGeometryTableRows(std::int32_t show, TCmpGeometry& g);

// The ensemble list: entry texts ("CMP 3"), the list file of a sorting
// (<project>/CMP_Ensemble.list ...), one byte an entry.
std::string EnsembleListEntryText(std::int32_t sorting, std::int32_t n);
std::string EnsembleListFileName(std::int32_t sorting);
bool SaveEnsembleList(std::int32_t sorting, const std::vector<bool>& ticks);
// Ticks from the file: an entry beyond the file's end takes its last byte,
// surplus bytes are ignored; a missing or empty file changes nothing.
void LoadEnsembleList(std::int32_t sorting, std::vector<bool>& ticks);
// All unticked, then every step-th ensemble of first..last ticked.
void TakeOverEnsembleRange(std::vector<bool>& ticks, std::int32_t first, std::int32_t last, std::int32_t step);

// "save on AsciiFile": the chosen name without its extension (of at most
// four characters) + ".dst"; one line a trace: number, position, shot x, y,
// receiver x, y. Written whole or not at all (message shown, false).
std::string GeometryAsciiFileName(const std::string& chosen);
std::string GeometryAsciiLine(std::int32_t trace, const TCmpGeometry& g);
bool SaveGeometryAsciiFile(const std::string& chosen, const TCmpGeometry& g);

// "save on file": DUMMYDAT.DAT as <project>/PROCDATA/<name>.00t with its
// parameter file, the trace increment the line had (doubled for CMP
// ensembles). A name that would replace the unsorted line is refused.
bool SaveSortedEnsemblesAs(const std::string& name);

// "load from ASCII-file" of the standard geometry: one receiver distance a
// line into the first `channels` entries (at most `capacity`), the others
// 0; the numbers read are listed. False (message shown) on the errors.
bool LoadNonEquidistantReceivers(const std::string& file, std::int32_t channels, std::size_t capacity,
                                 std::vector<float>& offsets, std::vector<std::string>& listing);

// The traces of each CMP number CmpRange.Lowest .. Highest (entry 0 is
// CMP 0), sized by the highest CMP number.
std::vector<std::int32_t> CmpCoverage(const TCmpGeometry& g);
