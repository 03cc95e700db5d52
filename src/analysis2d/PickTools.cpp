/*
 * Tools that work on the primary picks already held in PickSets: correction, interpolation,
 * nudging by arrow and a single-level undo. Numbers typed in the panel reach PickMode through
 * PickConvertTextToInput, which has to run before a step that reads them;
 * PickEnableOrDisablePlotOptions writes them back as text. Correction and interpolation of the
 * primary line load the header of slot 1 first, because Header is shared by all slots.
 * CorrectActualPicks, InterpolateActualPicks, NudgeActualPicks and RestoreUndoPicks change only
 * the picks and leave drawing to their callers, while the click handlers that change picks end in
 * RedrawActualPicks.
 */
#include "analysis2d/PickTools.h"

#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickCommands.h"
#include "base/NumberText.h"
#include "datafile/SlotHeader.h"
#include "interpretation/CmpSortedPicks.h"
#include "interpretation/PhaseCorrection.h"
#include "interpretation/PickInterpolation.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <vector>

namespace {

TotalLineGraphRecord& Actual() { return PickSets.ActualPicks; }
std::int32_t& ActualCount() { return PickSets.ActualPickCount; }
const std::string& PrimaryFile() { return Header.DataFileNames[1]; }

// Holds one state only: each TakeUndoPicks overwrites the one before it.
std::vector<TPickRecord> UndoPicks;

void SyncTools() {
  if (PickToolHooks.SyncPickTools) PickToolHooks.SyncPickTools();
}

// An edit's number, or no change for a text that holds none.
template <typename T> void ReadEdit(const std::string& text, T& value) {
  if (IsNoNumberText(text)) return;
  float v = 0;
  try {
    TextToSingle(text, v);
  } catch (const EConvertError&) {
    // A text that fails to convert leaves the old value standing, so a half-typed edit does not
    // zero a setting.
    return;
  }
  // Integer settings are rounded, not cut off: "2.6" gives 3.
  if constexpr (std::is_integral_v<T>)
    value = platform::Round32(v);
  else
    value = v;
}

// Corrects the picks from index first (counted from 1) to the newest one; without a primary file
// the picks stay as they are.
void Correct(std::int32_t type, std::int32_t halfWidth, std::int32_t first) {
  if (PrimaryFile().empty()) return;
  LoadFileHeaderOfSlot(1);
  CorrectActualPicks(PrimaryFile(), type, halfWidth, first);
}

// Mind the argument order: second comes before first, and callers pass the earlier pick as second.
// For picks 3 and 4 the call is (dataFile, 3, 4, ...), giving Second = 3 and First = 4.
void Interpolate(const std::string& dataFile, std::int32_t second, std::int32_t first, bool moveEnd,
                 std::int32_t step, std::int32_t lineTag) {
  TPickInterpolationRequest q;
  q.DataFileName = dataFile;
  q.First = first;
  q.Second = second;
  q.MoveEndPick = moveEnd;
  q.Step = step;
  q.Code = PickSets.PickCode;
  q.Velocity = PickMode.PickVelocity;
  q.LineTag = lineTag;
  // The primary line's picks, shown on the CMP-sorted display while it is.
  q.CmpDisplay = CmpSortedPicks.Shown && dataFile == PrimaryFile();
  InterpolatePicksBetween(q, ActualCount(), Actual());
}

} // namespace

void CorrectActualPicks(const std::string& dataFile, std::int32_t type, std::int32_t halfWidth, std::int32_t first) {
  TPhaseCorrectionRequest q;
  q.DataFileName = dataFile;
  q.First = first;
  q.Last = ActualCount();
  q.Type = type;
  q.HalfWidth = halfWidth;
  q.CodeOnly = Settings.PickUseCode;
  q.Code = PickSets.PickCode;
  q.Velocity = PickMode.PickVelocity;
  // On the CMP-sorted display the file holds the sorted traces: the picks
  // are corrected on them and given back to their data-file traces.
  const bool cmp = CmpSortedPicks.Shown && dataFile == PrimaryFile();
  // The two conversions belong together: an early return between them would leave the picks
  // holding sorted trace numbers.
  if (cmp) PicksOntoSortedTraces(Actual(), ActualCount());
  CorrectPicksToPhase(q, ActualCount(), Actual());
  if (cmp) PicksBackToDataTraces(Actual(), ActualCount());
}

void PickConvertTextToInput() {
  const TPickToolPanel& p = PickToolPanel;
  ReadEdit(p.NthPickEdit, PickMode.PhaseFollowerNthTrace);
  ReadEdit(p.PickDiffEdit, PickMode.PhaseFollowerMaxDiff);
  ReadEdit(p.PickVelEdit, PickMode.PickVelocity);
}

void PickEnableOrDisablePlotOptions() {
  TPickToolPanel& p = PickToolPanel;
  p.NthPickEdit = platform::FloatToText(static_cast<float>(PickMode.PhaseFollowerNthTrace));
  p.PickDiffEdit = platform::FloatToText(static_cast<float>(PickMode.PhaseFollowerMaxDiff));
  p.PickVelEdit = platform::FloatToText(PickMode.PickVelocity);
  // The button follows the check box alone, not whether a copy has been taken.
  p.UndoPicksButtonEnabled = p.CheckUndoPicks;
  SyncTools();
}

void PickCorrectButtonClick() {
  PickConvertTextToInput();
  Correct(PickToolPanel.CorrectPicksIndex, PickMode.PhaseFollowerMaxDiff, 1);
  RedrawActualPicks();
}

void CorrectForSecPicksClick() {
  // Unlike Correct, this still runs without a primary file and then uses Header as it stands.
  if (!PrimaryFile().empty()) LoadFileHeaderOfSlot(1);
  CorrectPicksBySecondaryPicks(1, ActualCount(), ActualCount(), Actual(), PickSets.SecondaryPickCount,
                               PickSets.SecondaryPicks);
  RedrawActualPicks();
}

void PickInterpolateClick() {
  if (PrimaryFile().empty() || ActualCount() < 1) return;
  LoadFileHeaderOfSlot(1);
  PickConvertTextToInput();
  InterpolateActualPicks(PrimaryFile(), 0);
  RedrawActualPicks();
}

void InterpolateActualPicks(const std::string& dataFile, std::int32_t lineTag) {
  // The count is taken once, so picks added during the loop below do not lengthen it.
  const std::int32_t n = ActualCount();
  if (n < 1) return;
  // Neighbours along the display: on the CMP-sorted display by the sorted
  // traces of the picks' traces.
  const bool cmp = CmpSortedPicks.Shown && dataFile == PrimaryFile();
  const auto shown = [cmp](std::int32_t trace) {
    double distance = 0;
    return cmp ? FindFirstTraceOfCmp(trace, distance) : trace;
  };
  if (PickToolPanel.AllUpDown) {
    // From the end backwards, up to the first pair of neighbouring traces.
    for (std::int32_t i = 1; i < n; ++i) {
      const std::int32_t a = shown(PickAt(Actual(), n - i).TraceNo),
                         b = shown(PickAt(Actual(), n - i + 1).TraceNo);
      // With picks on traces 10, 20, 29 and 30 the first pair compared is 29 and 30; they differ
      // by 1, so the loop ends and the gap from 10 to 20 stays open. Two picks on one trace stop
      // it as well.
      if (std::abs(b - a) < 2) break;
      Interpolate(dataFile, n - i, n - i + 1, false, 1, lineTag);
    }
  } else {
    // Only the last two picks are joined here, with the panel's trace step, and the end pick may
    // be moved.
    Interpolate(dataFile, n - 1, n, true, PickMode.PhaseFollowerNthTrace, lineTag);
  }
}

void PickCreateMarkerClick() {
  if (PrimaryFile().empty()) return;
  LoadFileHeaderOfSlot(1);
  Correct(kCorrectMarkerPicks, PickMode.PhaseFollowerMaxDiff, 1);
  RedrawActualPicks();
}

void LoadPerpendicularPicksClick() {
  // The question comes first because the load replaces the current picks; on "no" nothing is
  // touched.
  if (!platform::AskYesNo("you want to load perpendicular picks? - actual picks will be lost")) return;
  LoadPickClick();
  Correct(kCorrectAssignByCoordinates, PickMode.PhaseFollowerMaxDiff, 1);
  RedrawActualPicks();
}

// Moves the last pick, or with AllUpDown all picks, limited to the current code when codes are in
// use. The step is SpeedPickChangeValue samples or traces: 2 with a time increment of 0.5 shifts
// the time by 1.0. Header must already describe the primary line, since it is not loaded here.
bool NudgeActualPicks(TPickArrow arrow) {
  const std::int32_t count = UsablePickCount(Actual(), ActualCount());
  if (count < 1) return false;
  const std::int32_t s = PickToolPanel.SpeedPickChangeValue;
  const auto move = [&](TPickRecord& p) {
    switch (arrow) {
    case TPickArrow::Up:
      p.Time -= s * static_cast<double>(Header.TimeIncrement);
      break;
    case TPickArrow::Down:
      p.Time += s * static_cast<double>(Header.TimeIncrement);
      break;
    case TPickArrow::Left:
      p.TraceNo -= s;
      // Trace number and distance move together so that the pick stays on its trace's position.
      p.Distance -= s * static_cast<double>(Header.TraceIncrement);
      break;
    case TPickArrow::Right:
      p.TraceNo += s;
      p.Distance += s * static_cast<double>(Header.TraceIncrement);
      break;
    }
  };
  if (PickToolPanel.AllUpDown) {
    for (std::int32_t i = 1; i <= count; ++i)
      if (!Settings.PickUseCode || PickAt(Actual(), i).Code == PickSets.PickCode) move(PickAt(Actual(), i));
  } else {
    move(PickAt(Actual(), count));
  }
  return true;
}

void SpeedPickUpClick(TPickArrow arrow) {
  if (NudgeActualPicks(arrow)) RedrawActualPicks();
}

// PickMouseDown calls this before it acts on a press, so undo returns to the picks as they were
// before the latest press.
void TakeUndoPicks() {
  if (!PickToolPanel.CheckUndoPicks) return;
  const std::int32_t count = UsablePickCount(Actual(), ActualCount());
  UndoPicks.assign(Actual().LineGraphValues.begin(), Actual().LineGraphValues.begin() + count);
}

void RestoreUndoPicks() {
  // The copy is kept, so a second undo gives the same picks again; an empty copy empties the pick
  // set.
  Actual().LineGraphValues = UndoPicks;
  ActualCount() = static_cast<std::int32_t>(UndoPicks.size());
}

void UndoPicksButtonClick() {
  RestoreUndoPicks();
  RedrawActualPicks();
}

void CheckUndoPicksClick(bool checked) {
  PickToolPanel.CheckUndoPicks = checked;
  PickEnableOrDisablePlotOptions();
}

void ClearUndoPicks() {
  UndoPicks.clear();
  // clear alone would keep the vector's memory reserved.
  UndoPicks.shrink_to_fit();
}

std::int32_t UndoPickCount() { return static_cast<std::int32_t>(UndoPicks.size()); }

void AutoCorrectNewPicks(std::int32_t first) {
  // Callers pass the count before the edit plus 1: with 7 picks before, first is 8, and if none
  // was added 8 exceeds the count and nothing is corrected.
  if (!PickToolPanel.PickAutoCorrect || first > ActualCount()) return;
  // The half width is fixed at 5 here, whereas the correct button takes it from the panel.
  Correct(PickToolPanel.CorrectPicksIndex, 5, first);
  RedrawActualPicks();
}
