#include "analysis2d/FileStepping.h"

#include "analysis2d/CoreCommands.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotHeader.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ViewCommands.h"
#include "datafile/FileNameRoutines.h"
#include "graphics/PlotChecks.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"

#include <array>
#include <string>

namespace {

using S = TDataAnalysisSender;

// The neighbour becomes the primary line only when its header passes the
// plot checks; a refused file leaves the line (and its header) as it was.
bool StepPrimaryName(bool forward) {
  std::string& primary = Header.DataFileNames[1];
  const std::string old = primary;
  std::string next = old;
  StepToNeighbourDataFile(next, DataAnalysisState.Controls.SpeedButton8Caption, forward);
  if (next == old) return false;
  bool failed = false;
  CheckPlotParameters(failed, next, 1);
  if (failed) {
    primary = old;
    LoadFileHeaderOfSlot(1);
    return false;
  }
  primary = next;
  return true;
}

// "keep" holds the zoom (stored before the new header moved the view) over
// the replot; otherwise the new line is shown at full extent. Reset1 as the
// sender would release "keep".
void ReplotSteppedLine() {
  const bool keep = DataAnalysisState.Controls.SpeedButton20;
  Reset1Click(S::None);
  LoadTraceDistancesOfPrimaryLine();
  if (keep) getzoomvalues1Click();
}

void LoadPicksOfSteppedLine() {
  if (!PickPanelState.SpeedPickDown || !PickPanelState.PickAutoLoad) return;
  AutoLoadLinePicks(true);
  if (DataAnalysisState.Controls.SpeedButton20)
    SpeedButton6Click();
  else
    Reset1Click(S::None);
}

} // namespace

bool SpeedButton18Click(bool forward) {
  if (Header.DataFileNames[1].empty()) return false;
  ForgetLineCrossingPoints();
  const bool picking = PickPanelState.SpeedPickDown;
  // The picks of the line being left are offered for saving first.
  if (picking) AutoSavePicks();
  if (DataAnalysisState.Controls.SpeedButton20) savezoomvalues1Click();
  if (!StepPrimaryName(forward)) return false;
  if (picking && !PlotWindowState.PickUse3DPicks)
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  ReplotSteppedLine();
  LoadPicksOfSteppedLine();
  AutoLoadLineCores();
  return true;
}
