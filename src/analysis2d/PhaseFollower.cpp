/*
 * Tracks one phase from trace to trace of the primary data file and edits the picks in
 * PickSets.ActualPicks on the way. A mouse press builds a run from the panel state and FollowPhase
 * carries it out. When the phase leaves the shown section ahead, the autoscroll can carry the
 * session on through ContinuePhaseFollower, which starts at the place kept in last. The window
 * handles events between traces, so a stop arrives through ProcessingStatus.CancelRequested or the
 * follower's button flag, both tested before each trace. The flags busy and session turn away runs
 * and presses that such events could start.
 */
#include "analysis2d/PhaseFollower.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "interpretation/CmpSortedPicks.h"
#include "interpretation/PhaseCorrection.h"
#include "interpretation/PickOperations.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// busy covers one pass through FollowPhase, session the time from the press to the end of the
// autoscroll. Between two sections only session holds, which lets ContinuePhaseFollower start the
// next run but keeps a new press out.
bool busy = false;
bool session = false;
// Place and outcome of the latest run started by the press or the autoscroll. A viewer that calls
// FollowPhase with a run of its own leaves it untouched.
TPhaseFollowerRun last;

// Clears the flag on each way out of the press handler, an exception included; left true, it would
// block later presses.
struct TSession {
  TSession() { session = true; }
  ~TSession() { session = false; }
};

void Sync() {
  if (PickCommandHooks.SyncPickPanel) PickCommandHooks.SyncPickPanel();
}

// The point lies beyond the edge of the shown part of box 1 that the run
// walks towards: the right one, the left one with the distance axis
// flipped, the lower one when the display is rotated.
TImage& DisplayOf(const TPhaseFollowerRun& run) {
  return run.Display ? *run.Display : *DataAnalysisBox(1).Image;
}

TImage& WorkOf(const TPhaseFollowerRun& run) { return run.Work ? *run.Work : *DataAnalysisBox(1).Work; }

bool ActiveOf(const TPhaseFollowerRun& run) {
  return run.ActiveEnabled ? *run.ActiveEnabled : PickMode.PhaseFollowerActiveEnabled;
}

// With an image 800 wide and a right margin of 20, x = 781 lies beyond the edge and x = 780 does
// not. The rotated case is tested first, so a flipped axis plays no part in it.
bool BeyondEdgeAhead(const TPhaseFollowerRun& run, double time, double distance) {
  std::int32_t x = 0, y = 0;
  DataToPixel(x, y, run.Window, distance, time);
  const TImage& image = DisplayOf(run);
  if (PlotSettings.Rotate90Degree) return y > image.Height();
  if (PlotSettings.FlipXAxis) return x < DisplayWindows.AxisMarginLeft;
  return x > image.Width() - DisplayWindows.AxisMarginRight;
}

// The follower's button back at rest; the autoscroll carrying it ends.
void Release() {
  PickMode.PhaseFollowerActiveEnabled = false;
  PickMode.PhaseFollowerActiveDown = false;
  PickMode.PhaseFollowerRunning = false;
}

// StartedByMouse stays false here, so a continued run never applies the autostart. The panel
// values are read anew for each section.
TPhaseFollowerRun RunFrom(double distance, double time, std::int32_t trace, std::int32_t sample) {
  TPhaseFollowerRun r;
  r.DataFileName = Header.DataFileNames[1];
  r.Distance = distance;
  r.Time = time;
  r.Trace = trace;
  r.Sample = sample;
  r.EveryNth = PickMode.PhaseFollowerNthTrace;
  r.MaxDiff = PickMode.PhaseFollowerMaxDiff;
  r.Action = PickGestures.Action;
  r.DelayEvery = Settings.PlotDelay;
  return r;
}

// After a run: the next section by the autoscroll, or the end.
bool GoesOn(const TPhaseFollowerRun& r) {
  // A stop rule fails this test twice, through Stopped and through Completed. A button switched
  // off without a cancel request is caught by its own flag.
  return r.Trace < Header.TraceCount && !r.Stopped && r.Completed && r.LeftAhead &&
         PickMode.PhaseFollowerActiveEnabled && DisplayWindows.WindowHorScrollStep[1] != 0;
}

struct TBusy {
  TBusy() { busy = true; }
  ~TBusy() { busy = false; }
};

bool& Cancel() { return ProcessingStatus.CancelRequested; }

// Only markers above 100 have a comment text to look up. The text needs merely to begin with the
// configured word; an empty word matches nothing, as it would otherwise match each comment.
bool IsConstructionChange(std::int16_t marker) {
  if (marker <= 100) return false;
  std::string text;
  ReadCommentMarkerText(text, marker);
  const std::string& change = Settings.ConstructionChangeMarker;
  return !change.empty() && text.compare(0, change.size(), change) == 0;
}

// Traces count from 1: with a start of 10 and an increment of 0.5, trace 5 lies at 12.
double DistanceOfTrace(std::int32_t trace, const TTraceHeaderRecord& h) {
  if (PlotSettings.UseTraceHeaderDistances) return h.Distance;
  return ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
}

// Samples count from 1, so StartTime itself gives sample 1, and times outside the trace are held
// at its first or last sample. Without a positive increment the division is avoided.
std::int32_t SampleOfTime(double time) {
  if (!(Header.TimeIncrement > 0)) return 1;
  return std::clamp(platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1), 1,
                    std::max(1, Header.SamplesPerTrace));
}

// The start after the last construction change or ensemble change before
// the pressed trace.
std::int32_t AutoStartTrace(TProfileTraceReader& r, std::int32_t trace) {
  if (!r.Read(trace)) return trace;
  const std::int32_t ensemble = r.TraceHeader().EnsembleNumber;
  Cancel() = false;
  for (std::int32_t t = trace - 1; t >= 1 && !Cancel(); --t) {
    if (!r.Read(t)) break;
    const std::int16_t marker = r.TraceHeader().Marker;
    if (marker > 100) {
      if (IsConstructionChange(marker)) return t;
      // Other comment markers are passed over without the ensemble test.
      continue;
    }
    // Trace t already belongs to the neighbouring ensemble, so the start is one further on. If the
    // pressed trace 50 has ensemble 7 and that begins at trace 40, the walk back stops at 39 and
    // returns 40.
    if (r.TraceHeader().EnsembleNumber != ensemble) return t + 1;
  }
  return 1;
}

// A pick at the follower's place on trace through the editing at the mouse:
// change or remove the trace's last pick, or set a new one.
// Box 1 showing the CMP-sorted display: the follower walks the sorted
// traces, and the picks belong to the data-file traces they came from.
bool OnCmpDisplay(const TPhaseFollowerRun& run) { return run.Window == 1 && CmpSortedPicks.Shown; }

// Change falls back to setting a new pick where the trace has none, while Remove then does nothing
// and returns false. A run can therefore cross gaps in the existing picks with either action.
bool PickOnTrace(const TPhaseFollowerRun& run, const TProfileTraceReader& r, std::int32_t trace, double time,
                 float amplitude, TPickEditAction action) {
  TPickAtMouse at;
  at.Trace = trace;
  at.TraceHeader = r.TraceHeader();
  at.Distance = DistanceOfTrace(trace, at.TraceHeader);
  at.Time = time;
  at.Amplitude = amplitude;
  TPickEditRequest q;
  q.RemoveDoublePicksAuto = PickGestures.RemoveDoublePicksAuto;
  q.ChangePickPosition = PickGestures.ChangePickPosition;
  q.UseCode = Settings.PickUseCode;
  q.Code = PickSets.PickCode;
  q.Velocity = PickMode.PickVelocity;
  q.Display = &DisplayOf(run);
  q.Work = &WorkOf(run);
  q.Window = run.Window;
  q.LineTag = run.LineTag;
  q.CmpMode = OnCmpDisplay(run);
  float lastTime = 0;
  std::int32_t index = 0;
  // The pick table holds data-file trace numbers, so a sorted trace number must be translated
  // before the search.
  const std::int32_t picked = q.CmpMode ? DataTraceOfSortedTrace(trace) : trace;
  const bool onTrace = FindLastPickOnTrace(PickSets.ActualPickCount, PickSets.ActualPicks, picked, lastTime,
                                           index, Settings.PickUseCode, PickSets.PickCode);
  q.Action = TPickEditAction::Set;
  if (action == TPickEditAction::Change && onTrace) {
    // The change lands on the trace's own pick: it is the nearest in distance.
    at.Distance = PickAt(PickSets.ActualPicks, index).Distance;
    q.Action = TPickEditAction::Change;
  } else if (action == TPickEditAction::Remove) {
    if (!onTrace) return false;
    // Removal aims at the stored position of the pick, not at the followed phase, which may lie at
    // another time.
    at.Distance = PickAt(PickSets.ActualPicks, index).Distance;
    at.Time = lastTime;
    q.Action = TPickEditAction::Remove;
  }
  return EditPickAtMouse(at, q, PickSets.ActualPickCount, PickSets.ActualPicks);
}

// The window's events may read other headers (the cursor read-outs): the
// run keeps describing its own file.
void ProcessMessagesKeepingHeader(std::int32_t pauseMs) {
  const THeaderGlobals header = Header;
  if (pauseMs > 0) PauseProcessingEvents(pauseMs);
  if (PhaseFollowerHooks.BringToFront) PhaseFollowerHooks.BringToFront();
  if (PhaseFollowerHooks.ProcessMessages) PhaseFollowerHooks.ProcessMessages();
  if (pauseMs > 0) PauseProcessingEvents(pauseMs);
  Header = header;
}

} // namespace

bool PhaseFollowerBusy() { return busy; }

// Events are handled at least once, even for a pause of 0 ms. A slow handler can make the pause
// longer than asked.
void PauseProcessingEvents(std::int32_t ms) {
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::milliseconds(ms);
  do {
    if (PhaseFollowerHooks.ProcessMessages) PhaseFollowerHooks.ProcessMessages();
    if (clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (clock::now() < until);
}

bool IsTimeVisibleInWindow(int window, double time, double distance, const TImage* shown) {
  if (PlotSettings.UseReductionVelocity) {
    float factor = 1, perBase = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, perBase, unit, true);
    // The time is lowered by the travel time at the plot velocity: 100 away from the shot position
    // at v = 2 takes off 50. A zero velocity leaves the time as it is.
    const double v = static_cast<double>(Settings.PlotVelocity) * factor;
    if (v != 0) time -= std::fabs(distance - Header.ShotPosition) / v;
  }
  std::int32_t x = 0, y = 0;
  DataToPixel(x, y, window, distance, time);
  x = std::min(x, 32000);
  const TImage& image = shown ? *shown : *DataAnalysisBox(std::clamp(window, 1, 4)).Image;
  const TDisplayWindows& d = DisplayWindows;
  return x >= d.AxisMarginLeft && y >= d.AxisMarginTop && x <= image.Width() - d.AxisMarginRight &&
         y <= image.Height();
}

void FollowPhase(TPhaseFollowerRun& run) {
  if (run.DataFileName.empty() || busy) return;
  TProfileTraceReader r(run.DataFileName);
  if (!r.Open()) return;
  const TBusy running;
  // The options are copied, so changes in the panel while events are handled do not alter the
  // rules of a run under way.
  const TPhaseFollowerOptions o = PhaseFollowerOptions;
  const bool enabledAtStart = ActiveOf(run);
  run.Completed = true;
  run.Stopped = false;
  run.FirstPickSet = false;
  run.LeftAhead = false;
  const std::int32_t n = std::max(1, run.EveryNth);
  run.EveryNth = n;
  const std::int32_t delayEvery = std::max(1, run.DelayEvery);

  std::int32_t start = run.Trace;
  if (run.StartedByMouse && o.AutoStart && run.Action == TPickEditAction::Set && enabledAtStart)
    start = AutoStartTrace(r, run.Trace);
  std::int32_t stopTrace = 0;
  // Taken before this run adds picks of its own, so the stop refers to the last pick of the table
  // as it was at the press.
  if (o.LastPickStop && PickSets.ActualPickCount > 0)
    stopTrace = PickAt(PickSets.ActualPicks, PickSets.ActualPickCount).TraceNo;
  double stopDistance = 0;
  if (OnCmpDisplay(run)) stopTrace = FindFirstTraceOfCmp(stopTrace, stopDistance);
  start = start > n - 1 ? start - start % n : start + start % n;
  if (!r.Read(start)) return;

  std::int32_t sample = std::clamp(run.Sample, 1, std::max(1, Header.SamplesPerTrace));
  // The sign at the starting sample fixes the polarity for the whole run; later traces are
  // searched with the same one.
  const std::int32_t polarity = SignOf(r.Sample(sample));
  float amplitude = 0;
  double time = 0;
  FindPhaseExtremum(true, amplitude, time, polarity, sample, run.MaxDiff, r.Samples());
  const bool edited = PickOnTrace(run, r, start, time, amplitude, run.Action);
  run.FirstPickSet = edited && run.Action != TPickEditAction::Remove;
  // On the CMP-sorted display in the order of the display's traces.
  if (OnCmpDisplay(run)) PicksOntoSortedTraces(PickSets.ActualPicks, PickSets.ActualPickCount);
  SortPicksByTraceNumber(false, PickSets.ActualPickCount, PickSets.ActualPicks);
  // The sorted numbers served only for the ordering; the stored picks go back to their data-file
  // traces.
  if (OnCmpDisplay(run)) PicksBackToDataTraces(PickSets.ActualPicks, PickSets.ActualPickCount);
  run.Trace = start;
  run.Sample = sample;
  run.Time = time;
  run.Distance = DistanceOfTrace(start, r.TraceHeader());

  // Drops a request left over from before the walk, including one that broke off the search for
  // the automatic start.
  Cancel() = false;
  bool found = false;
  std::int32_t ensemble = r.TraceHeader().EnsembleNumber;
  for (std::int32_t t = start + 1; t <= Header.TraceCount; ++t) {
    // With the button off at the start the loop ends at once, so such a run edits just the first
    // trace.
    if (Cancel() || !enabledAtStart || !ActiveOf(run)) break;
    if (!r.Read(t)) break;
    const TTraceHeaderRecord& h = r.TraceHeader();
    // The stop rules wait until one trace after the start has been followed, so a change directly
    // behind the start does not end the run.
    if (found) {
      const bool comment = h.Marker > 100;
      bool stop = false;
      if (o.AutoStop && comment && IsConstructionChange(h.Marker)) stop = true;
      const bool otherComment = o.AutoStop && comment && !IsConstructionChange(h.Marker);
      if (!otherComment) {
        // The comparison is with the trace before, as ensemble moves along with the walk.
        if (o.AutoStop && h.EnsembleNumber != ensemble) stop = true;
        if (o.LastPickStop && t == stopTrace) stop = true;
      }
      if (stop) {
        // Raising the cancel flag makes Stopped true below, so the autoscroll does not carry the
        // run past a stop rule.
        Cancel() = true;
        run.Completed = false;
        break;
      }
    }
    ensemble = h.EnsembleNumber;
    // The search runs on each trace, also on those that get no pick, so the largest step applies
    // from one trace to the next and not across n traces.
    FindPhaseExtremum(false, amplitude, time, polarity, sample, run.MaxDiff, r.Samples());
    const double distance = DistanceOfTrace(t, h);
    // The phase has left the shown part of the section.
    if (!IsTimeVisibleInWindow(run.Window, time, distance, &DisplayOf(run))) {
      run.LeftAhead = BeyondEdgeAhead(run, time, distance);
      break;
    }
    found = true;
    if (t % n != 0) continue;
    PickOnTrace(run, r, t, time, amplitude, run.Action);
    // The run's place moves only with a pick. With n = 5 and the phase leaving the section at
    // trace 23, Trace stays 20 and the next section resumes there.
    run.Distance = distance;
    run.Time = time;
    run.Trace = t;
    run.Sample = SampleOfTime(time);
    // With n = 5 and delayEvery = 4 the window gets its turn at traces 20, 40, 60 and so on. Until
    // then a stop press is not noticed.
    if (t % (delayEvery * n) == 0)
      ProcessMessagesKeepingHeader(o.PhaseFollowerDelay * kPhaseFollowerDelayUnitMs);
  }
  run.Stopped = Cancel();
}

void PhaseFollowerMouseDown(double distance, double time, std::int32_t trace, std::int32_t sample) {
  if (session) return;
  const TSession running;
  // Handling events can load another header, and RunFrom takes the data file name from this one.
  const THeaderGlobals header = Header;
  if (PhaseFollowerHooks.ProcessMessages) PhaseFollowerHooks.ProcessMessages();
  Header = header;
  // Both must be set before FollowPhase, which reads the button once at the start to decide
  // whether to walk at all.
  PickMode.PhaseFollowerActiveEnabled = PickMode.PhaseFollowerActiveDown = true;
  Sync();
  last = RunFrom(distance, time, trace, sample);
  last.StartedByMouse = true;
  FollowPhase(last);
  // Further runs change the picks this one set.
  if (PickGestures.Action == TPickEditAction::Set && last.FirstPickSet)
    PickGestures.Action = TPickEditAction::Change;
  if (GoesOn(last)) SpeedButton1Click(TAutoscrollSender::SpeedButton1);
  Release();
  // A stop rule or a stop press leaves this shared flag raised; it is lowered so that it does not
  // outlast the session.
  ProcessingStatus.CancelRequested = false;
  Sync();
}

void ContinuePhaseFollower() {
  if (busy || !PickMode.PhaseFollowerActiveEnabled) return;
  // The resumed run starts on the trace that already holds its last pick. After a setting press
  // the action is Change by then, so that pick is edited rather than doubled.
  TPhaseFollowerRun next = RunFrom(last.Distance, last.Time, last.Trace, last.Sample);
  FollowPhase(next);
  last = next;
  if (!GoesOn(last)) Release();
}

// Only raises the request and drops the button; a run under way returns by itself at its next
// trace.
void StopPhaseFollower() {
  ProcessingStatus.CancelRequested = true;
  Release();
  Sync();
}

bool PhaseFollowerSessionActive() { return session; }
