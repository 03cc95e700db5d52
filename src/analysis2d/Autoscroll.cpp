#include "analysis2d/Autoscroll.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/FileStepping.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PhaseFollower.h"
#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"

#include <algorithm>

namespace {

void SyncControls() {
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

bool ScrollGoesOn(const TScrollBar& bar) {
  return (bar.Position < bar.Max && PickMode.PhaseFollowerRunning) ||
         (bar.Position > bar.Min && Autoscroll.AutoscrollLeft);
}

// One step of the leading bar; false when the bar did not move.
bool ScrollStep(TScrollBar& bar, bool rotated) {
  const int before = bar.Position;
  const int position = before + (PickMode.PhaseFollowerRunning ? 1 : -1);
  if (rotated)
    VerScrollBarScroll(1, TScrollCode::Position, position);
  else
    HorScrollBarScroll(1, TScrollCode::Position, position);
  bar.Position = std::max(bar.Min, std::min(bar.Max, bar.Position));
  return bar.Position != before;
}

// "file": the autoscroll walks through the profiles of the folder as "next"
// and "prev." would, until no line moves any more or Stop clears the flags.
// A line at the end of its folder ends the walk, also when only the second
// line steps ("2."), which a test of the primary name alone would stop at
// once.
void WalkThroughFiles() {
  TAutoscrollGlobals& a = Autoscroll;
  while (PickMode.PhaseFollowerRunning || a.AutoscrollLeft) {
    if (AutoscrollHooks.Delay && a.AutoScrollDelay > 0) AutoscrollHooks.Delay(a.AutoScrollDelay);
    const bool forward = PickMode.PhaseFollowerRunning;
    ++a.Steps;
    if (!SpeedButton18Click(forward)) PickMode.PhaseFollowerRunning = a.AutoscrollLeft = false;
    SyncControls();
    if (AutoscrollHooks.ProcessMessages) AutoscrollHooks.ProcessMessages();
  }
}

} // namespace

void SpeedButton1Click(TAutoscrollSender sender) {
  TAutoscrollGlobals& a = Autoscroll;
  TDataAnalysisState& s = DataAnalysisState;
  s.ScrollInProgress = true;
  if (sender == TAutoscrollSender::SpeedButton1) {
    PickMode.PhaseFollowerRunning = true;
    a.AutoscrollLeft = false;
    a.DownButton = 1;
  } else if (sender == TAutoscrollSender::SpeedButton2) {
    PickMode.PhaseFollowerRunning = false;
    a.AutoscrollLeft = true;
    a.DownButton = 2;
  }
  SyncControls();
  const bool rotated = PlotSettings.Rotate90Degree;
  TScrollBar& bar = rotated ? DataAnalysisBox(1).VerScrollBar : DataAnalysisBox(1).HorScrollBar;
  if (a.AutoScrollNextFile) WalkThroughFiles();
  while (!a.AutoScrollNextFile && !Header.DataFileNames[1].empty() && ScrollGoesOn(bar)) {
    if (AutoscrollHooks.Delay && a.AutoScrollDelay > 0) AutoscrollHooks.Delay(a.AutoScrollDelay);
    const bool moved = ScrollStep(bar, rotated);
    s.ScrollInProgress = true;
    ++a.Steps;
    if (AutoscrollHooks.ProcessMessages) AutoscrollHooks.ProcessMessages();
    // The phase follower rides on the scroll to the right.
    if (PickMode.PhaseFollowerRunning && PickMode.PhaseFollowerActiveEnabled) ContinuePhaseFollower();
    if (!rotated) {
      s.PickDrawingEnabled = true;
      if (s.Controls.gpsmap1 && BoxLayoutServices.ResetGpsMapPosition)
        BoxLayoutServices.ResetGpsMapPosition();
    }
    if (!moved) break;
  }
  PickMode.PhaseFollowerRunning = false;
  a.DownButton = 3;
  s.ScrollInProgress = false;
  SyncControls();
}

void SpeedButton3Click() {
  PickMode.PhaseFollowerRunning = false;
  Autoscroll.AutoscrollLeft = false;
  Autoscroll.DownButton = 3;
  SyncControls();
}

bool AutoscrollRunning() { return Autoscroll.DownButton == 1 || Autoscroll.DownButton == 2; }
