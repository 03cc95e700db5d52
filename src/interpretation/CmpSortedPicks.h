// Picks on the 2D window's CMP-sorted display. Box 1 then shows the sorted
// ensembles file, whose trace j is a copy of the data-file trace the
// sorting map names for it. A pick set there keeps that data-file trace as
// its trace number (the "CMP number" of the pick) and the trace's nominal
// distance on the line, so the pick belongs to the line, not to one sorting:
// the sorted display draws, finds and fills it at the first of its traces
// that came from the pick's trace, and after another sorting (or on the
// unsorted line) it lies on the same trace again.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <vector>

struct TCmpSortedPicksGlobals {
  // Box 1 shows the sorted ensembles file.
  bool Shown = false;
  // Element j - 1: the data-file trace of sorted trace j (0 for none).
  std::vector<std::int32_t> SortedTraceMap;
  // Element i - 1: the first sorted trace that came from data-file trace i
  // (0 when the display holds none of it).
  std::vector<std::int32_t> FirstSortedTrace;
  // Element i - 1: the nominal distance of data-file trace i on the line.
  std::vector<double> TraceDistances;
  // Sorted trace j lies at SortedStart + (j - 1) x SortedIncrement.
  double SortedStart = 0;
  double SortedIncrement = 1;
};
inline TCmpSortedPicksGlobals CmpSortedPicks;

// The sorted display is shown: sortedTraceMap (element j - 1 the data-file
// trace of sorted trace j) for its first sortedCount traces, the nominal
// distances of the data file's traces, and the sorted display's start and
// trace increment.
void ShowCmpSortedPicks(const std::vector<std::int32_t>& sortedTraceMap, std::int32_t sortedCount,
                        const std::vector<double>& traceDistances, double sortedStart,
                        double sortedIncrement);
// Box 1 shows a plain profile again: picks keep their own distances.
void HideCmpSortedPicks();

// Whether picks in the window are placed by the sorted display (box 1's
// window while it is shown).
bool CmpSortedWindow(int window);

// The first sorted trace that came from data-file trace cmp, and its
// distance on the sorted display; 0 (distance untouched) when the display
// holds no trace of it.
std::int32_t FindFirstTraceOfCmp(std::int32_t cmp, double& distance);

// The data-file trace of sorted trace j; 0 outside the sorted display.
std::int32_t DataTraceOfSortedTrace(std::int32_t sortedTrace);
// The number of traces of the data file the sorted display came from.
std::int32_t CmpDataTraceCount();
// The nominal line distance of data-file trace i (0 outside the file).
double CmpDataTraceDistance(std::int32_t trace);
// The distance of sorted trace j on the sorted display.
double SortedTraceDistance(std::int32_t sortedTrace);

// Where pick p lies along the window's display: its distance, on the sorted
// display that of the first sorted trace of its trace. False when the
// sorted display holds none of its trace (the pick is not shown there).
bool PickDisplayDistance(const TPickRecord& p, int window, double& distance);

// For the routines that read the sorted file by a pick's trace number (the
// phase corrections): picks 1..count onto the sorted display's traces, each
// shown pick on the first sorted trace of its trace (at its distance there),
// a pick not shown with its trace negated, so that they pass it by ...
void PicksOntoSortedTraces(TotalLineGraphRecord& picks, std::int32_t count);
// ... and back: a sorted trace to its data-file trace and that trace's line
// distance, a negated trace to itself.
void PicksBackToDataTraces(TotalLineGraphRecord& picks, std::int32_t count);
