/*
 * Applies one pick edit at the mouse to the list and its count, then updates the window's image.
 * EditPickAtMouse limits count, translates the mouse's trace on the CMP-sorted display, and passes
 * on to SetPick, RemovePick or ChangePick. FindNearestPick chooses the pick to remove or change.
 * Continuous removing and changing share PickEditing.ContinuousPickIndex between calls: the press
 * stores where the stretch begins and drag steps move on from there, so a press has to come before
 * the drag.
 */
#include "graphics/PickEditing.h"

#include "datafile/ProfileRange.h"
#include "graphics/PickDrawing.h"
#include "interpretation/CmpSortedPicks.h"
#include "interpretation/PickInterpolation.h"
#include "interpretation/PickOperations.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool CodeFits(const TPickRecord& p, bool codeOnly, std::int32_t code) { return !codeOnly || p.Code == code; }

std::size_t W(int window) { return static_cast<std::size_t>(std::clamp(window, 1, kDisplayWindowCount)); }

void Draw(const TPickEditRequest& r, std::int32_t count, const TotalLineGraphRecord& picks,
          std::int32_t first, std::int32_t last, bool erase) {
  if (!r.Display || !r.Work) return;
  TPickDrawOptions o;
  o.EraseStyle = erase;
  PlotPicksIntoImage(*r.Display, *r.Work, r.Window, count, picks, first, last, o);
}

// All picks again over the clean copy: an erased symbol may have covered
// part of a neighbour.
void RedrawAll(const TPickEditRequest& r, std::int32_t count, const TotalLineGraphRecord& picks) {
  if (!r.Display || !r.Work) return;
  TPickDrawOptions o;
  o.RestoreFirst = true;
  // PlotPicksIntoImage returns before restoring the image when first > last, so an emptied list
  // still asks for 1..1. That way the symbol of the last removed pick disappears.
  PlotPicksIntoImage(*r.Display, *r.Work, r.Window, count, picks, 1, std::max(count, 1), o);
  r.Display->Repaint();
}

// On the CMP-sorted display the mouse's trace (after the conversion of
// EditPickAtMouse) is a data-file trace: the picks' traces run over the
// data file, and "forward" along the display is by the sorted traces.
std::int32_t LastTrace(const TPickEditRequest& r) {
  return r.CmpMode ? CmpDataTraceCount() : Header.TraceCount;
}

// Drag steps compare positions through this, since data-file trace numbers need not rise along the
// sorted display. If trace 40 is shown at position 12 and trace 7 at 13, going from 40 to 7 is
// forward.
std::int32_t ShownTrace(std::int32_t trace, const TPickEditRequest& r) {
  if (!r.CmpMode) return trace;
  double distance = 0;
  return FindFirstTraceOfCmp(trace, distance);
}

double ShownDistance(const TPickRecord& p, const TPickEditRequest& r) {
  double distance = p.Distance;
  PickDisplayDistance(p, r.Window, distance);
  return distance;
}

double PickDistanceOfTrace(const TPickAtMouse& at, const TPickEditRequest& r) {
  if (r.CmpMode) return CmpDataTraceDistance(at.Trace);
  if (PlotSettings.UseTraceHeaderDistances) return at.TraceHeader.Distance;
  // Trace 1 lies at ProfileStart: with a start of 10 and an increment of 0.5, trace 5 is at 10 + 4
  // * 0.5 = 12.
  return ProfileRange.ProfileStart + (at.Trace - 1) * static_cast<double>(Header.TraceIncrement);
}

void PlaceAtTrace(TPickRecord& p, const TPickAtMouse& at, const TPickEditRequest& r) {
  const TTraceHeaderRecord& h = at.TraceHeader;
  p.Distance = PickDistanceOfTrace(at, r);
  p.ShotX = h.ShotX;
  p.ShotY = h.ShotY;
  p.ShotZ = h.ShotZ;
  p.RecX = h.ReceiverX;
  p.RecY = h.ReceiverY;
  p.RecZ = h.ReceiverZ;
  p.TraceNo = at.Trace;
}

TPickRecord NewPick(const TPickAtMouse& at, const TPickEditRequest& r) {
  TPickRecord p{};
  PlaceAtTrace(p, at, r);
  double time = at.Time;
  // The mouse's time is read off the reduced display at the mouse's
  // distance; the pick is shown at its trace's distance (on the sorted
  // display the mouse's distance is already that of its trace).
  if (PlotSettings.UseReductionVelocity)
    CorrectPickTimeForReduction(at.Distance, r.CmpMode ? at.Distance : p.Distance, time);
  p.Time = time;
  p.Amplitude = at.Amplitude;
  p.Velocity = r.Velocity;
  p.Code = r.Code;
  p.ShotNo = r.LineTag;
  return p;
}

// A fast drag skips traces: the traces between the previous pick and the
// new last one get picks on the line between them (the new pick stays last).
void FillGapBeforeLast(const TPickEditRequest& r, std::int32_t& count, TotalLineGraphRecord& picks) {
  if (count < 2 || PlotSettings.UseTraceHeaderDistances || r.DataFileName.empty()) return;
  // Neighbouring or backward traces leave no gap. From 10 to 11 the test 10 >= 10 returns; from 10
  // to 14 it is 10 >= 13, which fails, and the traces 11 to 13 are to be filled.
  if (ShownTrace(PickAt(picks, count - 1).TraceNo, r) >= ShownTrace(PickAt(picks, count).TraceNo, r) - 1)
    return;
  TPickInterpolationRequest q;
  q.CmpDisplay = r.CmpMode;
  q.DataFileName = r.DataFileName;
  q.First = count;
  q.Second = count - 1;
  q.MoveEndPick = true;
  q.Code = r.Code;
  q.Velocity = r.Velocity;
  q.LineTag = r.LineTag;
  InterpolatePicksBetween(q, count, picks);
}

void ErasePick(std::int32_t& count, TotalLineGraphRecord& picks, std::int32_t index) {
  picks.LineGraphValues.erase(picks.LineGraphValues.begin() + (index - 1));
  --count;
}

bool SetPick(const TPickAtMouse& at, const TPickEditRequest& r, std::int32_t& count,
             TotalLineGraphRecord& picks) {
  if (at.Trace < 1 || at.Trace > LastTrace(r)) return false;
  // A continuous drag only adds picks moving forward along the display.
  if (r.ContinuousMode && r.Dragging && count >= 1 &&
      ShownTrace(PickAt(picks, count).TraceNo, r) >= ShownTrace(at.Trace, r))
    return false;
  if (r.RemoveDoublePicksAuto)
    for (std::int32_t i = 1; i <= count; ++i)
      if (PickAt(picks, i).TraceNo == at.Trace) return false;
  // Records beyond count are cut off first, so that the new pick follows the last counted one.
  picks.LineGraphValues.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (!AppendPick(picks, count, NewPick(at, r))) return false;
  // Remembers the new pick's index before gap picks go in ahead of it. If it was 6 and three are
  // filled in, count becomes 9 and 6..9 are drawn.
  const std::int32_t added = count;
  if (r.ContinuousMode && r.Dragging) FillGapBeforeLast(r, count, picks);
  Draw(r, count, picks, added, count, false);
  if (r.Display) r.Display->Repaint();
  return true;
}

bool RemovePick(const TPickAtMouse& at, const TPickEditRequest& r, std::int32_t& count,
                TotalLineGraphRecord& picks) {
  if (count < 1) return false;
  const std::int32_t found =
      FindNearestPick(r.Window, at.Distance, at.Time, count, picks, 1, 0, r.UseCode, r.Code, r.LineTag);
  if (found == 0) return false;
  std::int32_t& kept = PickEditing.ContinuousPickIndex;
  if (r.ContinuousMode && r.Dragging) {
    if (found <= kept || ShownTrace(PickAt(picks, found).TraceNo, r) > ShownTrace(at.Trace, r)) return false;
    // The stretch from the last kept pick up to the found one goes, with a
    // code only the picks of that code.
    std::int32_t survivors = 0;
    // Runs downwards because ErasePick shifts the later picks, which would make an upward loop
    // skip some.
    for (std::int32_t i = found; i > kept; --i) {
      if (CodeFits(PickAt(picks, i), r.UseCode, r.Code))
        ErasePick(count, picks, i);
      else
        ++survivors;
    }
    // Picks of other codes stay and count as kept, so the next step starts after them. With kept
    // 3, found 6 and one survivor, two picks go and kept becomes 4.
    kept += survivors;
  } else {
    // The press removes one pick and puts the mark just before it, so a drag goes on with the pick
    // that takes its index.
    kept = found - 1;
    ErasePick(count, picks, found);
  }
  RedrawAll(r, count, picks);
  return true;
}

// A continuous change drag: the picks after the last kept one up to the
// found one give way to the pick at the mouse (and the picks filling the gap
// to it), in list order.
bool ReplaceStretch(const TPickAtMouse& at, const TPickEditRequest& r, std::int32_t found,
                    std::int32_t& count, TotalLineGraphRecord& picks) {
  std::int32_t& kept = PickEditing.ContinuousPickIndex;
  if (kept < 1 || found <= kept || ShownTrace(PickAt(picks, found).TraceNo, r) > ShownTrace(at.Trace, r))
    return false;
  if (at.Trace < 1 || at.Trace > LastTrace(r)) return false;
  // The new stretch is built apart, so indices into picks stay valid until the result is complete.
  // It starts with the kept pick because FillGapBeforeLast needs two ends.
  TotalLineGraphRecord block;
  std::int32_t blockCount = 0;
  AppendPick(block, blockCount, PickAt(picks, kept));
  AppendPick(block, blockCount, NewPick(at, r));
  FillGapBeforeLast(r, blockCount, block);
  // The kept pick is left out here, as the block brings it along. With kept 3, found 6, two gap
  // picks and no survivors of other codes, the list becomes picks 1 and 2, four block picks, then
  // pick 7 onwards.
  std::vector<TPickRecord> result(picks.LineGraphValues.begin(), picks.LineGraphValues.begin() + (kept - 1));
  result.insert(result.end(), block.LineGraphValues.begin(), block.LineGraphValues.end());
  for (std::int32_t i = kept + 1; i <= found; ++i)
    if (!CodeFits(PickAt(picks, i), r.UseCode, r.Code)) result.push_back(PickAt(picks, i));
  result.insert(result.end(), picks.LineGraphValues.begin() + found, picks.LineGraphValues.begin() + count);
  picks.LineGraphValues.swap(result);
  count = static_cast<std::int32_t>(picks.LineGraphValues.size());
  // Looks up the new pick's index for the next drag step by where it is shown; it is the block's
  // last entry, as gap picks go in before it. A result of 0 makes later drag steps return false
  // until a press sets the mark again.
  kept = FindNearestPick(r.Window, ShownDistance(PickAt(block, blockCount), r), at.Time, count, picks, 1, 1,
                         r.UseCode, r.Code, r.LineTag);
  RedrawAll(r, count, picks);
  return true;
}

bool ChangePick(const TPickAtMouse& at, const TPickEditRequest& r, std::int32_t& count,
                TotalLineGraphRecord& picks) {
  if (count < 1) return false;
  const std::int32_t found = FindNearestPick(
      r.Window, at.Distance, at.Time, count, picks,
      r.ContinuousMode && r.Dragging ? PickEditing.ContinuousPickIndex : 1, 1, r.UseCode, r.Code, r.LineTag);
  if (found == 0) return false;
  if (r.ContinuousMode && r.Dragging) return ReplaceStretch(at, r, found, count, picks);
  if (r.ContinuousMode) PickEditing.ContinuousPickIndex = found;
  TPickRecord& p = PickAt(picks, found);
  p.Amplitude = at.Amplitude;
  p.Code = r.Code;
  // With the mouse off the profile's traces only the position stays; amplitude, code and time
  // still change.
  if (r.ChangePickPosition && at.Trace >= 1 && at.Trace <= LastTrace(r)) PlaceAtTrace(p, at, r);
  p.Time = at.Time;
  RedrawAll(r, count, picks);
  return true;
}

} // namespace

std::int32_t FindNearestPick(int window, double distance, double time, std::int32_t count,
                             const TotalLineGraphRecord& picks, std::int32_t startIndex, int mode,
                             bool codeOnly, std::int32_t code, std::int32_t lineTag) {
  const TDisplayWindows& d = DisplayWindows;
  const double xp = d.WindowXPerPixel[W(window)];
  const double yp = d.WindowYPerPixel[W(window)];
  if (!(xp > 0)) return 0;
  count = UsablePickCount(picks, count);
  const bool fixedArrayLine = (window == 10 || window == 11) && lineTag >= 0;
  const bool boxLine = !fixedArrayLine && window >= 1 && window <= 4 && PlotWindowState.PickUse3DPicks;
  // Hides the function of the same name to add the line test, and reaches it through the leading
  // ::.
  const auto CodeFits = [&](const TPickRecord& p, bool only, std::int32_t c) {
    if (fixedArrayLine && p.ShotNo != lineTag) return false;
    if (boxLine && p.ShotNo != window) return false;
    return ::CodeFits(p, only, c);
  };
  std::int32_t best = 0;
  if (mode == 0) {
    double least = 1e20;
    for (std::int32_t i = 1; i <= count; ++i) {
      const TPickRecord& p = PickAt(picks, i);
      double shown = p.Distance;
      if (!CodeFits(p, codeOnly, code) || !PickDisplayDistance(p, window, shown)) continue;
      // Both offsets are in pixels so they can be weighed together: 2.5 at 0.5 per pixel is 5, 3
      // at 0.25 is 12, and the pick is 13 pixels away. Without a time scale only distance counts.
      const double dx = (shown - distance) / xp;
      const double dy = yp > 0 ? (p.Time - time) / yp : 0;
      const double s = std::sqrt(dx * dx + dy * dy);
      if (s < least) {
        least = s;
        best = i;
      }
    }
    return best;
  }
  double least = 1e20;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    double shown = p.Distance;
    if (!CodeFits(p, codeOnly, code) || !PickDisplayDistance(p, window, shown)) continue;
    const double s = std::fabs(shown - distance);
    if (s <= least) {
      least = s;
      best = i;
    }
  }
  if (best == 0) return 0;
  // The exact comparison below relies on shown distances being obtained the same way; picks whose
  // distances differ even slightly are treated as separate.
  double atDistance = PickAt(picks, best).Distance;
  PickDisplayDistance(PickAt(picks, best), window, atDistance);
  double leastTime = 1e20, leastIndex = 1e20;
  std::int32_t second = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    double shown = p.Distance;
    if (!CodeFits(p, codeOnly, code) || !PickDisplayDistance(p, window, shown) || shown != atDistance)
      continue;
    const double t = std::fabs(p.Time - time);
    const double k = std::fabs(static_cast<double>(i - startIndex));
    // With a startIndex other than 1 a pick must beat the best so far in both time and index. From
    // 5, pick 6 with time difference 1 is kept over pick 8 with 0.5, as 3 is not below 1.
    if (t < leastTime && (startIndex == 1 || k < leastIndex)) {
      leastTime = t;
      leastIndex = k;
      second = i;
    }
  }
  return second != 0 ? second : best;
}

bool FindLastPickOnTrace(std::int32_t count, const TotalLineGraphRecord& picks, std::int32_t trace,
                         float& time, std::int32_t& index, bool codeOnly, std::int32_t code) {
  count = UsablePickCount(picks, count);
  for (std::int32_t i = count; i >= 1; --i) {
    const TPickRecord& p = PickAt(picks, i);
    if (p.TraceNo == trace && CodeFits(p, codeOnly, code)) {
      index = i;
      time = static_cast<float>(p.Time);
      return true;
    }
  }
  // Index 1 is no hit here and time stays untouched, so callers have to look at the result.
  index = 1;
  return false;
}

bool EditPickAtMouse(const TPickAtMouse& mouse, const TPickEditRequest& request, std::int32_t& count,
                     TotalLineGraphRecord& picks) {
  count = UsablePickCount(picks, count);
  TPickAtMouse at = mouse;
  TPickEditRequest r = request;
  // On the CMP-sorted display the mouse is at the distance of its sorted
  // trace, and the trace edited is the data-file trace that one came from.
  r.CmpMode = request.CmpMode && CmpSortedPicks.Shown;
  if (r.CmpMode) {
    // Both lookups take the sorted number from mouse, as at.Trace is overwritten with the
    // data-file trace.
    at.Distance = SortedTraceDistance(mouse.Trace);
    at.Trace = DataTraceOfSortedTrace(mouse.Trace);
  }
  switch (r.Action) {
  case TPickEditAction::Set:
    return SetPick(at, r, count, picks);
  case TPickEditAction::Remove:
    return RemovePick(at, r, count, picks);
  case TPickEditAction::Change:
    return ChangePick(at, r, count, picks);
  }
  return false;
}
