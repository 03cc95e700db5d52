// Picks set, changed and removed at the mouse position of a profile
// window, and the lookups the editing and the read-outs share. The edited
// picks are drawn (or erased) on the window's image at once.
#pragma once
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <string>

enum class TPickEditAction { Set, Change, Remove };

// What the window resolved under the mouse: distance and time, the
// amplitude there, the trace and that trace's header (coordinates).
struct TPickAtMouse {
  double Distance = 0;
  double Time = 0;
  float Amplitude = 0;
  std::int32_t Trace = 0;
  TTraceHeaderRecord TraceHeader{};
};

struct TPickEditRequest {
  TPickEditAction Action = TPickEditAction::Set;
  // "continuous pick", and the button is held during the drag.
  bool ContinuousMode = false;
  bool Dragging = false;
  // A set is refused on a trace that already holds a pick.
  bool RemoveDoublePicksAuto = false;
  // "change" also moves the pick to the mouse's trace.
  bool ChangePickPosition = false;
  // Edits touch only picks of Code ("pick use code").
  bool UseCode = false;
  std::int32_t Code = 0;
  float Velocity = 0;
  // Image, clean copy and window the picks are drawn on; no drawing
  // without images.
  TImage* Display = nullptr;
  TImage* Work = nullptr;
  int Window = 1;
  // The profile whose traces fill the gaps a continuous drag leaves.
  std::string DataFileName;
  // The shot number new picks carry: the fixed-array viewer's 3D picks note
  // the line they were set on there (0 elsewhere).
  std::int32_t LineTag = 0;
  // The press was on the CMP-sorted display: the mouse's trace is a sorted
  // trace, and a pick set there takes the data-file trace it came from and
  // that trace's distance on the line.
  bool CmpMode = false;
};

// The editing's memory between calls: the pick last set, changed or kept
// during continuous picking.
struct TPickEditingGlobals {
  std::int32_t ContinuousPickIndex = 0;
};
inline TPickEditingGlobals PickEditing;

// The pick nearest the mouse (0 for none, or when the window has no x
// scale). Mode 0: the smallest screen distance, the first of equal ones.
// Mode 1: the nearest distance (the last of equal ones), then among the
// picks at that distance the nearest time whose index is also nearer to
// startIndex (the index test skipped for startIndex 1). Only picks of the
// window's line count: while 3D picks are shown those whose line tag (the
// shot number) is the window, in the fixed-array windows 10 and 11 those of
// the line shown there (lineTag; every line when it is negative). On the
// CMP-sorted display a pick lies at the first sorted trace of its trace, and
// a pick of which it shows no trace is not found.
std::int32_t FindNearestPick(int window, double distance, double time, std::int32_t count,
                             const TotalLineGraphRecord& picks, std::int32_t startIndex, int mode,
                             bool codeOnly, std::int32_t code, std::int32_t lineTag = -1);

// The last pick lying on trace (of code, with codeOnly): its index and time;
// false and index 1 without one.
bool FindLastPickOnTrace(std::int32_t count, const TotalLineGraphRecord& picks, std::int32_t trace,
                         float& time, std::int32_t& index, bool codeOnly, std::int32_t code);

// One edit at the mouse; true when the set changed.
bool EditPickAtMouse(const TPickAtMouse& at, const TPickEditRequest& request, std::int32_t& count,
                     TotalLineGraphRecord& picks);
