/*
 * Switches the 2D window in and out of its layer-show mode and carries out the panel's commands.
 * SpeedLayerShowClick checks the display form, then changes the shared split, line and panel
 * state; the window itself is reached through optional hooks, which are skipped when unset.
 * Loading and flipping both set the layer show's file name and then replot through Reset1Click.
 * DrawLayerShowOfWindow reads that name when the window plots.
 */
#include "analysis2d/LayerShowMode.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LayerShowViews.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/ProfileRange.h"
#include "graphics/LayerShowDrawing.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"

namespace {

void Sync() {
  if (LayerShowModeHooks.Sync) LayerShowModeHooks.Sync();
}

// The display forms whose axes the layer image cannot follow.
bool RefusedDisplay() {
  // The first match decides the message: a display both rotated and flipped reports only the
  // rotation.
  const char* refusal = PlotSettings.Rotate90Degree ? "layer show not supported with Rotate90Degree display"
                        : PlotSettings.FlipYAxis    ? "layer show not supported with FlipYAxis display"
                        : PlotSettings.UseReductionVelocity
                            ? "layer show not supported with reduction velocity display"
                            : nullptr;
  if (!refusal) return false;
  platform::ShowInformation(refusal);
  return true;
}

// Adaptation is switched off in any case, while the pick panel is hidden only if either picking
// flag was set.
void LeaveOtherModes() {
  Adaptation.AdaptationActive = false;
  if (PickPanelState.SpeedPickDown || PlotWindowState.SpeedPick) {
    PickPanelState.SpeedPickDown = false;
    PlotWindowState.SpeedPick = false;
    if (LayerShowModeHooks.HidePickPanel) LayerShowModeHooks.HidePickPanel();
  }
}

void ShowPanel(bool shown) {
  if (LayerShowModeHooks.ShowLayerShowPanel) LayerShowModeHooks.ShowLayerShowPanel(shown);
}

void EnterMode() {
  LeaveOtherModes();
  // The split and the mode flag are set before ShowPanel, because its hook lays the boxes out from
  // this state.
  DisplayWindows.VerticalSplit = true;
  DisplayWindows.HorizontalSplit = false;
  PlotSettings.ShowSecondLine = false;
  LayerShowPanelState.VelocityText = platform::FormatGeneral(Settings.PlotVelocity, 7);
  LayerShowPanelState.FillWithVelocities = false;
  BoxLayout.LayerShowFillWithVelocities = false;
  PlotWindowState.SpeedLayerShow = true;
  ShowPanel(true);
}

void LeaveMode() {
  // Only the compact layout gives up the split here; otherwise the boxes stay divided after the
  // mode ends.
  if (Settings.CompactLayout) {
    DisplayWindows.VerticalSplit = false;
    DisplayWindows.HorizontalSplit = false;
    PlotSettings.ShowSecondLine = false;
  }
  LayerShowPanelState.FillWithVelocities = false;
  BoxLayout.LayerShowFillWithVelocities = false;
  PlotWindowState.SpeedLayerShow = false;
  LayerShowPanelState.ColorsDown = false;
  LayerShowPanelState.Load1To4Down = false;
  LayerShowPanelState.SecLineDown = false;
  PlotSettings.Rotate90DegreeEnabled = true;
  DisplayWindows.DisplayedLineCount = 2;
  ShowPanel(false);
}

// The toggle is passed by reference and stays down while the dialog runs, since it tells the
// dialog which task to do. It is released afterwards, even without a dialog hook, and Sync then
// shows that on the panel.
void RunDialogWhileDown(bool& down) {
  if (!down) return;
  if (LayerShowModeHooks.RunLayerShowDialog) LayerShowModeHooks.RunLayerShowDialog();
  down = false;
  Sync();
}

} // namespace

void SpeedLayerShowClick(bool down) {
  LayerShowPanelState.SpeedLayerShowDown = down;
  if (down) {
    LayerShowPanelState.SecLineDown = false;
    PlotSettings.Rotate90DegreeEnabled = true;
  }
  DisplayWindows.DisplayedLineCount = 2;
  // A refusal releases the button and returns before EnterMode, so the split and the other modes
  // are left alone. Sync is needed here too, or the control would still look pressed.
  if (down && RefusedDisplay()) {
    LayerShowPanelState.SpeedLayerShowDown = false;
    Sync();
    return;
  }
  if (down)
    EnterMode();
  else
    LeaveMode();
  Sync();
}

void CreateButtonClick() { RunDialogWhileDown(LayerShowPanelState.CreateDown); }
void CreateLayerReportClick() { RunDialogWhileDown(LayerShowPanelState.CreateReportDown); }
void CreateLayerVelocityClick() { RunDialogWhileDown(LayerShowPanelState.CreateVelocityDown); }

bool LoadLayerShowClick() {
  std::vector<std::string> files;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  if (!RunOpenFileDialog(folder, "layer show (*.LAY)|*.LAY", false, files)) return false;
  // The name has to be stored before the reset, whose replot draws the layer show under that name.
  DataAnalysisState.LayerShowFileName = files[0];
  Reset1Click(TDataAnalysisSender::Reset1);
  return true;
}

void XFlipLayerShowClick() {
  const std::string input = DataAnalysisState.LayerShowFileName;
  if (input.empty()) return;
  std::string name;
  if (!InputQueryAnsi("new layer-show name", "enter new layer show name", name)) return;
  // A typed extension is removed before the name is cleaned and .LAY added, so "a.LAY" does not
  // become "a.LAY.LAY". A name with nothing left ends the command.
  name = platform::SafeFileNameComponent(platform::ChangeFileExt(name, ""));
  if (name.empty()) return;
  const std::string target =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), name + ".LAY");
  // The profile length is offered as the flip distance: a profile from 10 to 60 suggests 50.
  std::string distance = platform::FormatGeneral(ProfileRange.ProfileEnd - ProfileRange.ProfileStart, 7);
  if (!InputQueryAnsi("flip distance", "enter flip distance", distance)) return;
  float x = 0;
  try {
    TextToSingle(distance, x);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return;
  }
  bool error = false;
  RewriteLayerShowFile(input, target, error, x);
  // On an error the loaded layer show stays the current one; the name changes only once the new
  // file is written.
  if (error) return;
  DataAnalysisState.LayerShowFileName = target;
  Reset1Click(TDataAnalysisSender::Reset1);
}

void VelocityEditChange(const std::string& text) {
  // The text is kept even when it is no number yet, so a half-typed entry such as "-" is
  // remembered without a message.
  LayerShowPanelState.VelocityText = text;
  if (text.empty() || text == "-") return;
  try {
    TextToSingle(text, Settings.PlotVelocity);
  } catch (const EConvertError&) {
    platform::ShowErrorOk("'" + text + "' is not a valid velocity");
  }
}

void LegendSizeEditChange(const std::string& text) {
  try {
    // Text that is no integer is passed over silently, as it occurs while typing.
    TextToInteger(text, LayerShowPanelState.LegendSize);
  } catch (const EConvertError&) {
  }
}

void DrawLayerShowOfWindow() {
  // The views are tried first, and only when they report nothing drawn does the single loaded
  // layer show go into boxes 1 and 2. With the mode off, DrawLayerShowViews is not called at all.
  if (!PlotWindowState.SpeedLayerShow || DrawLayerShowViews()) return;
  const std::string& name = DataAnalysisState.LayerShowFileName;
  if (!name.empty()) DrawLayerShowIntoBoxes(name, 1, 2, Header.DataFileNames[1]);
}
