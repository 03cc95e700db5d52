#include "analysis2d/PickGestures.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MouseGestures.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickTools.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "analysis2d/ThreeDPickDisplay.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct TPress {
  double Distance = 0;
  double Time = 0;
  float Amplitude = 0;
};

TPress Convert(int x, int y, int w) {
  TPress p;
  double xValue = 0, yValue = 0, depth = 0, second = 0;
  PixelToDataAndAmplitude(x, y, w, xValue, yValue, p.Distance, p.Time, depth, p.Amplitude, second);
  return p;
}

// Presses beyond the shown section pick nothing.
bool InsideShownSection(int w, const TPress& p) {
  const TDisplayWindows& d = DisplayWindows;
  const auto i = static_cast<std::size_t>(w);
  const bool distance = p.Distance >= d.WindowDistanceStart[i] && p.Distance <= d.WindowDistanceEnd[i];
  const bool time = p.Time >= d.WindowTimeStart[i] && p.Time <= d.WindowTimeEnd[i];
  if (PlotSettings.Rotate90Degree) return distance && time;
  return distance && (time || PlotSettings.UseReductionVelocity);
}

// Difference picking: each second pick is the investigation pick of the
// reference pick before it and takes its place (unless the distance is kept).
void PairDifferencePick() {
  const std::int32_t n = PickSets.ActualPickCount;
  if (PickGestures.Kind != TPickKind::Difference || n < 2 || n % 2 != 0 ||
      Settings.Dialog.UsePickDiffDistance)
    return;
  TPickRecord& p = PickAt(PickSets.ActualPicks, n);
  const TPickRecord& reference = PickAt(PickSets.ActualPicks, n - 1);
  p.Distance = reference.Distance;
  p.ShotX = reference.ShotX;
  p.ShotY = reference.ShotY;
  p.ShotZ = reference.ShotZ;
  p.RecX = reference.RecX;
  p.RecY = reference.RecY;
  p.RecZ = reference.RecZ;
}

// Where a pick pressed in a box is drawn: with the components in boxes of
// their own into the pressed box (a fourth box counts as the third), with
// 3D picks into box 1 in the pressed box's window, else into box 1. The
// pick always joins the primary line's pick set.
struct TPickTarget {
  int Box = 1;
  int Window = 1;
};
TPickTarget PickTargetOfBox(int box) {
  const auto& w = PlotWindowState;
  if (w.ThreeComponentMode && w.ThreeCompSortBox == 1) {
    const int b = std::clamp(box, 1, 3);
    return {b, b};
  }
  if (w.PickUse3DPicks) return {1, box};
  return {1, 1};
}

// The header of the pressed trace of box w's line: a pick takes its shot and
// receiver positions, also when no amplitude read-out has read the trace.
TTraceHeaderRecord PressedTraceHeader(int w, std::int32_t trace) {
  LoadFileHeaderOfSlot(w);
  double distance = 0;
  float amplitude = 0;
  ReadTraceSampleAndDistance(Header.DataFileNames[static_cast<std::size_t>(w)], trace, 1, distance,
                             amplitude);
  return TraceIo.TraceHeader();
}

// A press in a component's box picks a trace of that component: the
// nearest of every third trace the box shows. Its header and amplitude
// replace those of the trace under the cursor.
void SnapToComponent(TPickAtMouse& at, int component) {
  const std::int32_t traces = Header.TraceCount;
  if (component < 0 || traces < 1) return;
  const std::int32_t offset = component + 1;
  if (traces < offset) return;
  const auto step = static_cast<std::int32_t>(std::lround((at.Trace - offset) / 3.0));
  const std::int32_t trace = offset + 3 * std::clamp(step, 0, (traces - offset) / 3);
  if (trace == at.Trace) return;
  double distance = 0;
  float amplitude = 0;
  const std::int32_t sample = std::max(1, CursorCoordinates.CurrentSampleNumber);
  if (!ReadTraceSampleAndDistance(Header.DataFileNames[1], trace, sample, distance, amplitude)) return;
  at.Trace = trace;
  at.Amplitude = amplitude;
  at.TraceHeader = TraceIo.TraceHeader();
  CursorCoordinates.CurrentTraceNumber = trace;
}

// Remove and change in a component's box act on the picks that box shows
// only, never on a hidden pick of another component nearer the press.
bool EditComponentPick(const TPickAtMouse& at, TPickEditRequest r, int component) {
  TotalLineGraphRecord& all = PickSets.ActualPicks;
  const std::int32_t n = UsablePickCount(all, PickSets.ActualPickCount);
  std::vector<std::int32_t> position;
  TotalLineGraphRecord own;
  own.LineGraphHeader = all.LineGraphHeader;
  std::int32_t ownCount = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (PickAt(all, i).TraceNo >= 1 && (PickAt(all, i).TraceNo - 1) % 3 == component) {
      position.push_back(i);
      AppendPick(own, ownCount, PickAt(all, i));
    }
  const std::vector<TPickRecord> shown(own.LineGraphValues.begin(), own.LineGraphValues.begin() + ownCount);
  r.Display = r.Work = nullptr;
  if (!EditPickAtMouse(at, r, ownCount, own)) return false;
  const auto same = [](const TPickRecord& a, const TPickRecord& b) {
    return std::memcmp(&a, &b, sizeof(TPickRecord)) == 0;
  };
  if (static_cast<std::size_t>(ownCount) == shown.size()) {
    for (std::size_t k = 0; k < shown.size(); ++k)
      PickAt(all, position[k]) = PickAt(own, static_cast<std::int32_t>(k) + 1);
    return true;
  }
  std::size_t k = 0;
  while (k < static_cast<std::size_t>(ownCount) &&
         same(shown[k], PickAt(own, static_cast<std::int32_t>(k) + 1)))
    ++k;
  if (k >= position.size()) return false;
  all.LineGraphValues.erase(all.LineGraphValues.begin() + (position[k] - 1));
  PickSets.ActualPickCount = n - 1;
  return true;
}

bool Edit(int box, int x, int y, bool dragging) {
  const int w = box >= 2 && box <= kDataAnalysisBoxCount ? box : 1;
  const TPress p = Convert(x, y, w);
  if (!InsideShownSection(w, p)) return false;
  TPickAtMouse at;
  at.Distance = p.Distance;
  at.Time = p.Time;
  at.Amplitude = p.Amplitude;
  // The read-out names the trace only while amplitudes are shown.
  at.Trace = CursorCoordinates.CurrentTraceNumber > 0 ? CursorCoordinates.CurrentTraceNumber
                                                      : GestureTraceOfDistance(p.Distance);
  at.TraceHeader = PressedTraceHeader(w, at.Trace);
  if (!dragging) SnapToComponent(at, ComponentOfBox(PickTargetOfBox(w).Box));
  const TPickGestureGlobals& g = PickGestures;
  TPickEditRequest r;
  r.Action = g.Action;
  r.ContinuousMode = g.Kind == TPickKind::Continuous;
  r.Dragging = dragging;
  r.RemoveDoublePicksAuto = g.RemoveDoublePicksAuto;
  r.ChangePickPosition = g.ChangePickPosition;
  r.UseCode = Settings.PickUseCode;
  r.Code = PickSets.PickCode;
  r.Velocity = PickMode.PickVelocity;
  // A continuous drag draws its picks in box 1 as the primary line's.
  const TPickTarget target = dragging ? TPickTarget{} : PickTargetOfBox(w);
  r.Display = DataAnalysisBox(target.Box).Image.get();
  r.Work = DataAnalysisBox(target.Box).Work.get();
  r.Window = target.Window;
  r.DataFileName = Header.DataFileNames[1];
  // Box 1 showing the CMP-sorted ensembles: the pick goes to the data-file
  // trace of the pressed sorted trace.
  r.CmpMode = w == 1 && target.Window == 1 && CursorCoordinates.CmpSortedShown &&
              CursorCoordinates.SpeedCMPProcessing;
  // 3D picks are laid onto every shown line by their coordinates afterwards.
  const int component = dragging ? -1 : ComponentOfBox(target.Box);
  const bool threeD = !dragging && PlotWindowState.PickUse3DPicks && component < 0;
  if (threeD) r.Display = r.Work = nullptr;
  const std::int32_t before = PickSets.ActualPickCount;
  const bool changed = component >= 0 && g.Action != TPickEditAction::Set
                           ? EditComponentPick(at, r, component)
                           : EditPickAtMouse(at, r, PickSets.ActualPickCount, PickSets.ActualPicks);
  if (changed && g.Action == TPickEditAction::Set) {
    PairDifferencePick();
    AutoCorrectNewPicks(before + 1);
  }
  // A new pick is laid on as it is; a removed or changed one needs the boxes
  // redrawn from their clean copies.
  if (changed && threeD && g.Action == TPickEditAction::Set)
    DrawThreeDPicks(PickSets.ActualPickCount, PickSets.ActualPickCount, false, target.Window);
  else if (changed && threeD)
    DrawThreeDPicks(1, PickSets.ActualPickCount, true, target.Window);
  if (changed && component >= 0 && g.Action != TPickEditAction::Set) RedrawActualPicks();
  return changed;
}

void FollowFromPress(int box, int x, int y) {
  if (box != 1) return;
  const TPress p = Convert(x, y, 1);
  if (!InsideShownSection(1, p)) return;
  PickConvertTextToInput();
  const std::int32_t trace = CursorCoordinates.CurrentTraceNumber > 0 ? CursorCoordinates.CurrentTraceNumber
                                                                      : GestureTraceOfDistance(p.Distance);
  std::int32_t sample = CursorCoordinates.CurrentSampleNumber;
  if (sample < 1 && Header.TimeIncrement > 0)
    sample = static_cast<std::int32_t>(std::lround((p.Time - Header.StartTime) / Header.TimeIncrement)) + 1;
  PhaseFollowerMouseDown(p.Distance, p.Time, trace, sample);
}

void Sync() {
  if (PickCommandHooks.SyncPickPanel) PickCommandHooks.SyncPickPanel();
}

} // namespace

bool PickMouseDown(int box, bool right, int x, int y) {
  if (!PickPanelState.SpeedPickDown) return false;
  TPickGestureGlobals& g = PickGestures;
  TakeUndoPicks();
  if (right) {
    if (g.Kind == TPickKind::Continuous && g.Action != TPickEditAction::Remove) {
      g.Action = g.Action == TPickEditAction::Set ? TPickEditAction::Change : TPickEditAction::Set;
      Sync();
    } else if (g.Kind == TPickKind::Manual) {
      PickInterpolateClick();
    } else if (g.Kind == TPickKind::PhaseFollower && PickMode.PhaseFollowerActiveEnabled) {
      StopPhaseFollower();
    }
    return true;
  }
  if (g.Kind == TPickKind::PhaseFollower) {
    FollowFromPress(box, x, y);
    return true;
  }
  const bool increase = g.Kind == TPickKind::Manual && g.IncreasePickCode && g.Action == TPickEditAction::Set;
  if (increase) ++PickSets.PickCode;
  const bool added = Edit(box, x, y, false);
  if (g.Kind == TPickKind::Continuous && (added || !g.RemoveDoublePicksAuto)) g.ContinuousPickActive = true;
  Sync();
  return true;
}

bool PickMouseMove(int box, int x, int y) {
  const TPickGestureGlobals& g = PickGestures;
  if (!PickPanelState.SpeedPickDown || g.Kind != TPickKind::Continuous || !g.ContinuousPickActive)
    return false;
  if (MouseReadouts.MouseMoveCount % std::max(1, Settings.PlotDelay) == 0) Edit(box, x, y, true);
  return true;
}

void PickMouseUp() { PickGestures.ContinuousPickActive = false; }
