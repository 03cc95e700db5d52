#include "analysis2d/FileStepping.h"

#include "analysis2d/CoreCommands.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ViewCommands.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/SlotHeader.h"
#include "graphics/PlotChecks.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using S = TDataAnalysisSender;

// The neighbour becomes the slot's line only when its header passes the
// plot checks; a refused file leaves the line as it was. The header globals
// describe the slot's line (or the refused one) afterwards: the caller reads
// the primary header again before it replots.
bool StepSlotName(int slot, const std::string& kind, bool forward) {
  std::string& name = Header.DataFileNames[static_cast<std::size_t>(slot)];
  if (name.empty()) return false;
  std::string next = name;
  StepToNeighbourDataFile(next, kind, forward);
  if (next == name) return false;
  bool failed = false;
  CheckPlotParameters(failed, next, slot);
  if (failed) return false;
  name = next;
  return true;
}

using TSlotNames = std::array<std::string, 5>;

// The slots that step with the primary line or instead of it: those of the
// second and further lines shown.
int LastSecondarySlot() {
  if (!PlotSettings.ShowSecondLine) return 1;
  return std::clamp<int>(DisplayWindows.DisplayedLineCount, 1, 4);
}

// The lines go back to the remembered ones; a slot whose neighbour was
// checked already gets the plot range of its own line again.
void RestoreSlotNames(const TSlotNames& remembered) {
  for (int n = 1; n <= 4; ++n) {
    std::string& name = Header.DataFileNames[static_cast<std::size_t>(n)];
    if (name == remembered[static_cast<std::size_t>(n)]) continue;
    name = remembered[static_cast<std::size_t>(n)];
    bool failed = false;
    CheckPlotParameters(failed, name, n);
  }
}

// Steps the lines that "1/2." and "2." choose; true when any line changed.
// With "1/2." the lines move together or not at all, so a line at the end of
// its folder holds the others where they are.
bool StepChosenSlots(bool forward) {
  const TDataAnalysisControls& c = DataAnalysisState.Controls;
  const bool both = c.SpeedButton22;
  const bool secondaryOnly = c.SpeedButton23;
  TSlotNames remembered;
  for (int n = 1; n <= 4; ++n)
    remembered[static_cast<std::size_t>(n)] = Header.DataFileNames[static_cast<std::size_t>(n)];
  bool allMoved = true;
  if (!secondaryOnly) allMoved = StepSlotName(1, c.SpeedButton8Caption, forward);
  if (both || secondaryOnly)
    for (int n = 2; n <= LastSecondarySlot(); ++n)
      if (!Header.DataFileNames[static_cast<std::size_t>(n)].empty() &&
          !StepSlotName(n, DataAnalysisState.LastSecondOpenMode, forward))
        allMoved = false;
  if (both && !allMoved) RestoreSlotNames(remembered);
  LoadFileHeaderOfSlot(1);
  for (int n = 1; n <= 4; ++n)
    if (Header.DataFileNames[static_cast<std::size_t>(n)] != remembered[static_cast<std::size_t>(n)])
      return true;
  return false;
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
  const std::string primary = Header.DataFileNames[1];
  if (!StepChosenSlots(forward)) return false;
  if (picking && !PlotWindowState.PickUse3DPicks && Header.DataFileNames[1] != primary)
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  ReplotSteppedLine();
  LoadPicksOfSteppedLine();
  AutoLoadLineCores();
  if (FileSteppingHooks.RefreshLineViews) FileSteppingHooks.RefreshLineViews();
  return true;
}

void SpeedButton22Click(bool down) {
  TDataAnalysisControls& c = DataAnalysisState.Controls;
  c.SpeedButton22 = down;
  if (down) c.SpeedButton23 = false;
}

void SpeedButton23Click(bool down) {
  TDataAnalysisControls& c = DataAnalysisState.Controls;
  c.SpeedButton23 = down;
  if (down) c.SpeedButton22 = false;
}
