/*
 * Turns key presses, menu items and the scale edit of the 2D window into changes of the file
 * slots, the plot scale and the display settings. The line commands move file names between the
 * slots and then share one replot routine, which reloads the distances and may restore the kept
 * zoom. Slot 1 is the primary line, and its header has to be reloaded whenever its name changes,
 * because later steps read the global header. Features that plug in later are reached through
 * hooks, which are tested before they are called.
 */
#include "analysis2d/WindowCommands.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <utility>

namespace {

constexpr float kPlotScaleKeyStep = 0.2f;

// Returns a reference into the header's name table, so assigning, moving or swapping through it
// changes the slots themselves.
std::string& Slot(int n) { return Header.DataFileNames[static_cast<std::size_t>(n)]; }

// The replot after a change of the shown lines.
void ReplotChangedLines() {
  Reset1Click(TDataAnalysisSender::Reset1);
  LoadTraceDistancesOfPrimaryLine();
  // The reset comes first because it would undo a restored zoom; the kept zoom is therefore
  // applied last, and only while the keep button is down.
  if (DataAnalysisState.Controls.SpeedButton20 && WindowCommandHooks.RestoreSavedZoom)
    WindowCommandHooks.RestoreSavedZoom();
}

void RotateSlots() {
  // The clamp keeps both slot indexes within the boxes. With three lines A, B, C the slots become
  // B, C, A; with a count of 1 the name is moved out and back again.
  const int n = std::clamp(DisplayWindows.DisplayedLineCount, 1, kDataAnalysisBoxCount);
  std::string first = std::move(Slot(1));
  for (int k = 1; k < n; ++k)
    Slot(k) = std::move(Slot(k + 1));
  Slot(n) = std::move(first);
  ReplotChangedLines();
}

void SwapPrimaryAndSecond(TSecondToPrimarySender sender) {
  LoadFileHeaderOfSlot(1);
  DataAnalysisState.AdjustTraceGainMode = false;
  if (sender == TSecondToPrimarySender::SpeedButton15) {
    std::swap(Slot(1), Slot(2));
  } else {
    // Slot 2 keeps its name here, so both slots name the same file and the second line is hidden
    // instead of cleared.
    Slot(1) = Slot(2);
    PlotSettings.ShowSecondLine = false;
  }
  // Slot 1 now names another file, and the format code tested below must come from that file's
  // header.
  LoadFileHeaderOfSlot(1);
  PlotSettings.TraceGain = false;
  DataAnalysisState.adjusttracegain1Enabled = Header.DataFormatCode == 2 || Header.DataFormatCode == 3;
  ReplotChangedLines();
  if (DataAnalysisState.Controls.ImageInfo1) {
    ShowFileInfoLabel(1);
    ShowFileInfoLabel(2);
  }
}

// The name proposed for "save as Korvex file": the line's file name in
// upper case without its extension.
std::string ProposedKorvexName() {
  const std::string name = platform::ExtractFileName(ProjectNameInputs.ActualLineName);
  const auto dot = name.rfind('.');
  // Only the last extension is dropped: "line.01.dat" is proposed as "LINE.01".
  return UpperCaseAnsi(dot == std::string::npos ? name : name.substr(0, dot));
}

} // namespace

char DataAnalysisKeyPress(char key) {
  // Neither this key nor Escape ends the handler here; both run on through the tests below and are
  // returned to the control unchanged.
  if (key == '#' && DataAnalysisState.Controls.gpsmap1 && WindowCommandHooks.ViewPicksOnGpsMap)
    WindowCommandHooks.ViewPicksOnGpsMap();
  if (key == kEscapeKey) {
    ProcessingStatus.CancelRequested = true;
    if (PickMode.PhaseFollowerActiveEnabled) {
      PickMode.PhaseFollowerActiveEnabled = PickMode.PhaseFollowerActiveDown = false;
      PickMode.PhaseFollowerRunning = false;
    }
  }
  const bool stepKey = key == '<' || key == '>';
  const float sign = key == '<' ? -1.0f : 1.0f;
  // The adaptation mode takes the step keys before autoscroll and the plot scale see them. With a
  // change of 5 percent, "<" passes -0.05 to the hook; the key counts as used even when no hook is
  // set.
  if (Adaptation.AdaptationActive) {
    if (!stepKey) return key;
    if (WindowCommandHooks.ChangeAdaptationParameter)
      WindowCommandHooks.ChangeAdaptationParameter(sign * Adaptation.AdaptationChangePercent / 100);
    return ' ';
  }
  // While autoscroll runs, step keys leave the plot scale alone and go on to the control; Escape
  // also stops the scrolling.
  if (WindowCommandHooks.AutoscrollRunning && WindowCommandHooks.AutoscrollRunning()) {
    if (key == kEscapeKey && WindowCommandHooks.StopAutoscroll) WindowCommandHooks.StopAutoscroll();
    return key;
  }
  if (!stepKey) return key;
  StepPlotScale(sign * kPlotScaleKeyStep);
  ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  SpeedButton6Click();
  return ' ';
}

void ShowSingleLine() {
  PlotSettings.ShowSecondLine = false;
  DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = false;
  Reset1Click(TDataAnalysisSender::Reset1);
}

void SecondToPrimaryClick(TSecondToPrimarySender sender) {
  // This test must come first: in the compact layout the menu item means saving, however many
  // lines are shown, while the two buttons still move lines.
  if (Settings.CompactLayout && sender == TSecondToPrimarySender::ChangeSecondToPrimary) {
    SaveAsKorvexFile();
    return;
  }
  if (DisplayWindows.DisplayedLineCount > 2) {
    RotateSlots();
    return;
  }
  if (PlotSettings.ShowSecondLine && !Slot(2).empty()) SwapPrimaryAndSecond(sender);
}

bool SaveAsKorvexFile() {
  std::string name = ProposedKorvexName();
  if (!InputQueryAnsi("name filter", "enter Korvexw file name", name) || name.empty()) return false;
  // The name is copied, so it stays the same whatever the header load below does to the shared
  // header data.
  const std::string primary = Slot(1);
  if (primary.empty()) return false;
  // A typed name stays one file name inside PROCDATA.
  const std::string base = platform::SafeFileNameComponent(name);
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  LoadFileHeaderOfSlot(1);
  // Without a readable header the copy is not started, so no output is written.
  if (Header.HeaderReadFailed) return false;
  return CopyProfileWithHeader(primary, platform::JoinPath(folder, base + ".dat"),
                               platform::JoinPath(folder, base + ".par"));
}

bool ShowAmplitudesClick(bool requested) {
  auto& shown = Settings.DataAnalysis.ShowAmplitudes;
  const bool locked = DataAnalysisState.Controls.SpeedPick || DataAnalysisState.Controls.ShowXyzCoordinates;
  // The lock works in one direction only: a shown item cannot be switched off while locked, but a
  // hidden one can still be switched on.
  shown = (locked && shown) ? true : requested;
  return shown;
}

void ShowColorBarsClick(bool checked) {
  Settings.DataAnalysis.ShowColorBars = checked;
  FormResize(TResizeSender::ShowColorBarsItem);
}

void PlotscaleEditChange(const std::string& text) {
  const bool normalized = PlotSettings.TraceNormalize;
  try {
    // The mode and the normalised flag choose which of four scale fields receives the number. The
    // mode is compared with the same text that SpeedButton21Click stores.
    if (Header.PlotMode != "Wigglemode") {
      TextToSingle(text, normalized ? PlotSettings.PlotScaleNorm : Header.PlotScale);
    } else if (normalized) {
      TextToInteger(text, Header.WiggleScaleNorm);
    } else {
      TextToSingle(text, Header.WiggleScale);
    }
  } catch (const EConvertError&) {
    // Half-typed text stays in the edit; the scale keeps its value.
    return;
  }
  // Reached only after a successful conversion, so the stored text and the scale always change
  // together.
  PlotScaleZoom.PlotscaleEdit = text;
  SyncPlotScaleAndClipRange(false);
}
