/*
 * Carries out the commands of the pick panel on two shared sets, the primary picks in
 * PickSets.ActualPicks and the secondary picks shown for comparison. Files are read into a set,
 * which is then sorted by trace number and drawn into the boxes. Each box has a Work picture as
 * background and an Image that is shown: a redraw copies Work back to Image and draws the primary
 * picks on top, while secondary picks are copied into Work and so survive it. The window is
 * reached through PickCommandHooks, whose empty entries are skipped. Panel switches are partly
 * kept twice, in Settings and in PickMode, and the click handlers keep both in step.
 */
#include "analysis2d/PickCommands.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "analysis2d/ThreeDPickDisplay.h"
#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "graphics/ImageCopy.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

TotalLineGraphRecord& Actual() { return PickSets.ActualPicks; }
std::int32_t& ActualCount() { return PickSets.ActualPickCount; }

void Sync() {
  if (PickCommandHooks.SyncPickPanel) PickCommandHooks.SyncPickPanel();
}

// The phase follower's stop button goes back to its rest state.
void ReleasePhaseFollower() {
  PickMode.PhaseFollowerActiveEnabled = false;
  PickMode.PhaseFollowerActiveDown = false;
}

// Filters 2 to 6 open in the ASCII folder and the others in LINEDATA, so filter 3 starts in ASCII
// and filter 1 or 7 in LINEDATA. The crosshole layout ignores the filter.
std::string PickLoadFolder() {
  const std::string project = Settings.ProjectDirectory;
  if (Settings.CrossholeLayout)
    return Settings.CrossholeFromModuleMenu ? platform::JoinPath(project, "ASCII") : project;
  const std::int32_t f = PickPanelState.PickFilterIndex;
  return platform::JoinPath(project, f >= 2 && f <= 6 ? "ASCII" : "LINEDATA");
}

// The pick files the user chooses and the reader kind of the chosen filter.
bool ChoosePickFiles(std::vector<std::string>& files, std::int32_t& kind) {
  const std::string filter = Settings.CrossholeLayout ? "pick data (*.TOM)|*.TOM" : kPickFileFilter;
  const std::int32_t shown = Settings.CrossholeLayout ? 1 : PickPanelState.PickFilterIndex;
  // A cancelled dialog leaves kind and the remembered filter as they were, and the callers then
  // read nothing.
  if (!RunOpenFileDialog(PickLoadFolder(), filter, true, files, shown)) return false;
  if (Settings.CrossholeLayout) {
    kind = kPickKindTomo3D;
    return true;
  }
  // The filter the user ended on is remembered: it selects the reader here and the folder the next
  // time. The crosshole branch returns earlier, so its single filter does not overwrite it.
  PickPanelState.PickFilterIndex = DataAnalysisState.OpenFileDialog1.FilterIndex;
  kind = PickKindOfFilterIndex(PickPanelState.PickFilterIndex);
  return true;
}

// The colour and code the pick panel takes from a loaded set.
void TakeColourOfLoadedSet() {
  Actual().LineGraphHeader.PickColor = static_cast<std::int32_t>(PickDrawing.PickColorPanel);
  if (!PickMode.PickUseLayerShowColorsBox || ActualCount() < 1) return;
  const TPickRecord& first = PickAt(Actual(), 1);
  // Colours repeat every 100 codes: code 305 takes colour 5, and code 200 gives 0 and so takes
  // colour 100. A layer number is not reduced this way; one above 100 also ends at colour 100.
  const std::int32_t k = PickMode.PickUseCodeBox ? first.Code % 100 : Actual().LineGraphHeader.LayerNumber;
  PickDrawing.PickColorPanel = LayerShowColorOfCode(k < 1 || k > 100 ? 100 : k);
  // The panel takes the full code, not the reduced one used for the colour.
  PickSets.PickCode = first.Code;
}

void ReadPrimaryFiles(const std::vector<std::string>& files, std::int32_t kind) {
  // The first chosen name is the one RefreshPickClick reads again.
  if (!files.empty()) PickFiles.LastPickFileName = files.front();
  ReadActualPickFiles(files, kind, true, [] { RedrawActualPicks(); });
}

void ReadSecondaryFiles(const std::vector<std::string>& files, std::int32_t kind) {
  if (!files.empty()) PickFiles.SecondaryPickFileName = files.front();
  // Nothing is drawn here; the caller asks for a replot, as secondary picks belong to the
  // background.
  ReadSecondaryPickFiles(files, kind, true);
}

void Replot() {
  if (PickCommandHooks.Replot) PickCommandHooks.Replot();
}

// Box 1 is the only one that counts here; the further boxes go through DrawSecondLinePickOverlays.
bool PickingShown(int n) {
  return PickPanelState.SpeedPickDown && DataAnalysisState.PickDrawingEnabled && n == 1;
}

// With a box per component, box n shows the picks set on the traces of its
// component; they stay in the one pick set of the line.
bool ShowsOwnComponent(int n) { return n <= 3 && ComponentOfBox(n) >= 0; }

void DrawComponentPicks(int n) {
  // The extract is a local copy, so drawing one component leaves the line's full set unchanged.
  TotalLineGraphRecord own;
  std::int32_t ownCount = 0;
  ExtractChannelPicks(Actual(), own, ActualCount(), ownCount, 1, ActualCount(), 3, ComponentOfBox(n));
  // The extract gets the header of the full set, with its colour and layer number. The caller has
  // to repaint the box.
  own.LineGraphHeader = Actual().LineGraphHeader;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  if (ownCount >= 1)
    PlotPicksIntoImage(*box.Image, *box.Work, n, ownCount, own, 1, ownCount, TPickDrawOptions{});
}

} // namespace

void ReadActualPickFiles(const std::vector<std::string>& files, std::int32_t kind, bool useDataFile,
                         const std::function<void()>& redraw) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    bool error = false;
    ReadPickFile(ActualCount(), Actual(), error, files[i], i == 0, true, false, kind, useDataFile);
    // Colour and follower button are handled before the error test, so they follow a failed file
    // as well.
    TakeColourOfLoadedSet();
    ReleasePhaseFollower();
    // A file that cannot be read is skipped without sorting or redrawing, and the remaining files
    // are still tried.
    if (error) continue;
    SortPicksByTraceNumber(false, ActualCount(), Actual());
    if (redraw) redraw();
  }
}

void ReadSecondaryPickFiles(const std::vector<std::string>& files, std::int32_t kind, bool useDataFile) {
  TotalLineGraphRecord& set = PickSets.SecondaryPicks;
  std::int32_t& count = PickSets.SecondaryPickCount;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Marks where the picks of this file begin, so that the recoding below leaves those of earlier
    // files alone. If the first file gave 40 picks and the second raises the count to 65, picks 41
    // to 65 are recoded.
    const std::int32_t before = i == 0 ? 0 : count;
    bool error = false;
    ReadPickFile(count, set, error, files[i], i == 0, false, false, kind, useDataFile);
    if (!Settings.PickUseCode) {
      // Without pick codes the whole file gets one code, its layer number less one: layer 3 gives
      // code 2.
      const std::int32_t code = set.LineGraphHeader.LayerNumber - 1;
      for (std::int32_t k = before + 1; k <= count; ++k)
        PickAt(set, k).Code = code;
    }
    if (!error) SortPicksByTraceNumber(false, count, set);
  }
}

void SpeedPickClick(bool down) {
  // The print and the read-out line take the pick mode from the window
  // state, as they take the adaptation and layer-show modes.
  PickPanelState.SpeedPickDown = down;
  PlotWindowState.SpeedPick = down;
  if (down) {
    // A velocity already set is kept; the plot velocity only fills in for one that is not
    // positive.
    if (!(PickMode.PickVelocity > 0)) PickMode.PickVelocity = Settings.PlotVelocity;
    if (!Header.DataFileNames[1].empty()) LoadFileHeaderOfSlot(1);
    if (PickCommandHooks.ShowPickPanel) PickCommandHooks.ShowPickPanel(true);
    SetInitialPickValues();
    Sync();
    return;
  }
  // Saving must come before ClearPickSet below, which empties the very set that is saved.
  AutoSavePicks();
  if (PickCommandHooks.ShowPickPanel) PickCommandHooks.ShowPickPanel(false);
  ClearPickSet(Actual(), ActualCount());
  Sync();
}

void LoadPickClick() {
  std::vector<std::string> files;
  std::int32_t kind = kPickKindBinary;
  if (!ChoosePickFiles(files, kind)) return;
  ReadPrimaryFiles(files, kind);
  Sync();
}

void LoadSecPicksClick(bool down) {
  PickPanelState.LoadSecPicksDown = down;
  // The set is emptied in both directions: releasing the button removes the secondary picks, and
  // pressing it makes room for the chosen files.
  ClearPickSet(PickSets.SecondaryPicks, PickSets.SecondaryPickCount);
  if (!down) {
    Replot();
    return;
  }
  // Chosen files and the automatic file of each line share the one secondary set, so each mode
  // switches the other off. PickAutoLoadSecFilesClick does the reverse.
  PickPanelState.PickAutoLoadSecFiles = false;
  Sync();
  std::vector<std::string> files;
  std::int32_t kind = kPickKindBinary;
  if (!ChoosePickFiles(files, kind)) return;
  ReadSecondaryFiles(files, kind);
  Replot();
}

void ResetPickClick() {
  if (PickPanelState.ConfirmPickActions && !platform::AskYesNo("you want to reset all picks ?")) return;
  ClearPickSet(Actual(), ActualCount());
  ReleasePhaseFollower();
  TDataAnalysisBox& box = DataAnalysisBox(1);
  // Copying the background back wipes the drawn primary picks from box 1; emptying the set alone
  // would leave them on the screen.
  CopyImageToImage(*box.Work, *box.Image, SRCCOPY);
  box.Image->Repaint();
  // A fresh start picks again rather than change or remove nothing.
  PickGestures.Action = TPickEditAction::Set;
  Sync();
}

void SortPicksButtonClick() {
  if (Settings.PickUseCode)
    SortPicksByCode(false, ActualCount(), Actual());
  else
    SortPicksByTraceNumber(false, ActualCount(), Actual());
}

void RemoveDoublePicksButtonClick() {
  // Sorting brings the picks of one trace next to each other before doubles are looked for.
  SortPicksByTraceNumber(false, ActualCount(), Actual());
  RemoveDoublePicks(ActualCount(), Actual(), false, 0, PickSets.PickCode);
  RedrawActualPicks();
}

void XFlipPicksClick() {
  FlipPicksInX(ActualCount(), Actual(), ProfileRange.ProfileStart, ProfileRange.ProfileEnd,
               Header.TraceCount);
  RedrawActualPicks();
}

void PickCodeApplyOnAllClick() {
  SetPickCodeInTraceRange(ActualCount(), Actual(), PickSets.PickCode, 1, Header.TraceCount);
  RedrawActualPicks();
}

void PickCodeApplyOnRangeClick() {
  // The distances are divided by the increment below, so a line without a positive one is left
  // alone.
  if (!(Header.TraceIncrement > 0)) return;
  double low = 0, high = 0;
  // Both limits are parsed before any code is changed; a bad entry in either shows one message and
  // leaves the picks as they are.
  for (auto [text, value] :
       {std::pair{&PickPanelState.MinRangeEdit, &low}, std::pair{&PickPanelState.MaxRangeEdit, &high}}) {
    try {
      TextToDouble(*text, *value);
    } catch (const EConvertError&) {
      platform::ShowError("'" + *text + "' is not a valid floating point value");
      return;
    }
  }
  // Gives the trace at or before a distance, counted from 1. With a start of 0 and an increment of
  // 0.5, the distance 10.3 makes 20.6, which is cut to 20 and gives trace 21.
  const auto traceOf = [](double d) {
    // Saturating: a distance far off the line names the first or last trace
    // a 32-bit number can.
    return platform::Trunc32(platform::Trunc((d - ProfileRange.ProfileStart) / Header.TraceIncrement) + 1.0L);
  };
  SetPickCodeInTraceRange(ActualCount(), Actual(), PickSets.PickCode, traceOf(low), traceOf(high));
  RedrawActualPicks();
}

// Reads the remembered files again; the secondary one only while its button is down. The replot
// follows whatever the outcome, as the secondary picks are part of the background.
void RefreshPickClick() {
  bool error = false;
  if (!PickFiles.LastPickFileName.empty())
    ReadPickFile(ActualCount(), Actual(), error, PickFiles.LastPickFileName, true, false, false,
                 kPickKindBinary, true);
  if (PickPanelState.LoadSecPicksDown && !PickFiles.SecondaryPickFileName.empty())
    ReadPickFile(PickSets.SecondaryPickCount, PickSets.SecondaryPicks, error, PickFiles.SecondaryPickFileName,
                 true, false, false, kPickKindBinary, true);
  Replot();
}

void PickAutoLoadSecFilesClick(bool checked) {
  PickPanelState.PickAutoLoadSecFiles = checked;
  if (checked) {
    PickPanelState.LoadSecPicksDown = false;
    ClearPickSet(PickSets.SecondaryPicks, PickSets.SecondaryPickCount);
    // The further boxes now show picks of their own lines, so the primary picks are no longer laid
    // over them. Clearing the check box does not bring this setting back.
    Settings.PlotPicksOnSecondLine = false;
  }
  Sync();
}

void SavePickClick() {
  // The colour goes into the header of the set before the save panel opens, so the set carries the
  // panel's current choice.
  Actual().LineGraphHeader.PickColor = static_cast<std::int32_t>(PickDrawing.PickColorPanel);
  PickSaveControls.PickSaveMode = PlotWindowState.PickUse3DPicks ? 1 : 0;
  PickSaveControls.PickUse3DPicks = PlotWindowState.PickUse3DPicks;
  if (PickCommandHooks.ShowPickSave) PickCommandHooks.ShowPickSave();
}

// Each branch starts from a clean background, as drawing alone would leave moved or removed picks
// visible. The display with a box per component is tested first and so takes precedence over the
// 3D picks.
void RedrawActualPicks() {
  if (ShowsOwnComponent(1)) {
    for (int n = 1; n <= std::min(DisplayWindows.DisplayedLineCount, 3); ++n) {
      TDataAnalysisBox& box = DataAnalysisBox(n);
      CopyImageToImage(*box.Work, *box.Image, SRCCOPY);
      DrawComponentPicks(n);
      box.Image->Repaint();
    }
    return;
  }
  if (PlotWindowState.PickUse3DPicks) return DrawThreeDPicks(1, ActualCount(), true, 1);
  TDataAnalysisBox& box = DataAnalysisBox(1);
  CopyImageToImage(*box.Work, *box.Image, SRCCOPY);
  TPickDrawOptions options;
  PlotPicksIntoImage(*box.Image, *box.Work, 1, ActualCount(), Actual(), 1, ActualCount(), options);
  box.Image->Repaint();
}

// The code, colour and check box handlers all end here, so the drawing colour is derived in one
// place. Layer colours apply only with both switches on; otherwise the general pick colour is
// used.
void PickCodeEditChange(std::int32_t code) {
  PickSets.PickCode = code;
  PickDrawing.PickColorPanel = PickMode.PickUseCodeBox && PickMode.PickUseLayerShowColorsBox
                                   ? LayerShowColorOfCode(code)
                                   : static_cast<TColor>(Settings.PicksColor);
  PickDrawing.UseLayerShowColors = PickMode.PickUseLayerShowColorsBox;
  RedrawActualPicks();
}

void PickUseCodeBoxClick(bool checked) {
  // Settings.PickUseCode steers sorting, loading and the pick search, while the PickMode copy
  // steers the colours. Setting only one would draw the picks by another rule than the one they
  // are edited by.
  Settings.PickUseCode = checked;
  PickMode.PickUseCodeBox = checked;
  PickMode.ChangePickCodeEnabled = checked;
  PickCodeEditChange(PickSets.PickCode);
}

void PickUseLayerShowColorsBoxClick(bool checked) {
  Settings.PickUseLayerShowColors = checked;
  PickMode.PickUseLayerShowColorsBox = checked;
  PickCodeEditChange(PickSets.PickCode);
}

std::uint32_t PickColorChosen(std::uint32_t color) {
  if (PickMode.PickUseCodeBox && PickMode.PickUseLayerShowColorsBox) {
    // Finds the table place of the current code: 305 gives 5 and index 4, while 200 gives 0, which
    // stands for 100 and index 99. The correction also keeps negative codes inside the table.
    std::int32_t k = PickSets.PickCode % 100;
    if (k <= 0) k = 100;
    LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)] = color;
  } else if (!PickMode.PickUseCodeBox) {
    Settings.PicksColor = color;
  }
  PickCodeEditChange(PickSets.PickCode);
  return color;
}

void ChangePickCodeClick() {
  const std::optional<std::string> answer = platform::Dialogs::InputQuery("new code", "enter the new code", "");
  // Cancel and an empty answer both leave the codes alone, and so does text that is no number,
  // after a message.
  if (!answer || answer->empty()) return;
  std::int32_t code = 0;
  try {
    TextToInteger(*answer, code);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  ChangePickCode(PickSets.ActualPickCount, PickSets.ActualPicks, code, PickSets.PickCode);
  if (PickCommandHooks.Replot) PickCommandHooks.Replot();
}

void PickRemoveNonDoublePicksClick() {
  SortPicksByTraceNumber(true, PickSets.ActualPickCount, PickSets.ActualPicks);
  RemoveNonDoublePicks(PickSets.ActualPickCount, PickSets.ActualPicks);
  RedrawActualPicks();
}

// Draws into the images without repainting them. The order matters: secondary picks first, so that
// the primary ones lie on top.
void DrawPickOverlays(int n) {
  if (!PickingShown(n)) return;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  if (PickPanelState.LoadSecPicksDown && PickSets.SecondaryPickCount >= 1) {
    TPickDrawOptions secondary;
    secondary.SecondaryStyle = true;
    PlotPicksIntoImage(*box.Image, *box.Work, n, PickSets.SecondaryPickCount, PickSets.SecondaryPicks, 1,
                       PickSets.SecondaryPickCount, secondary);
    // Makes the secondary picks part of the background. RedrawActualPicks restores Image from
    // Work, so without this copy the first edit of a primary pick would wipe them out.
    CopyImageToImage(*box.Image, *box.Work, SRCCOPY);
  }
  if (ActualCount() < 1) return;
  if (ShowsOwnComponent(n)) return DrawComponentPicks(n);
  // 3D picks are laid onto every shown line once the replot is over.
  if (!PlotWindowState.PickUse3DPicks)
    PlotPicksIntoImage(*box.Image, *box.Work, n, ActualCount(), Actual(), 1, ActualCount(),
                       TPickDrawOptions{});
}

void DrawSecondLinePickOverlays(int n) {
  if (!PickPanelState.SpeedPickDown || !DataAnalysisState.PickDrawingEnabled || n < 2 ||
      n > kDataAnalysisBoxCount)
    return;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TotalLineGraphRecord& secondary = PickSets.SecondaryPicks;
  std::int32_t& secondaryCount = PickSets.SecondaryPickCount;
  // A loaded secondary set comes first, then the line's own file, and only without either the
  // primary picks.
  const bool shown = PickPanelState.LoadSecPicksDown && secondaryCount >= 1;
  // Needs both check boxes; the one for further lines has no effect while automatic loading as a
  // whole is off.
  const bool ownFile = !shown && PickPanelState.PickAutoLoadSecFiles && PickPanelState.PickAutoLoad;
  if (ownFile) {
    // Each shown line brings its own picks for comparison; a line without
    // a pick file shows none, without a message.
    const std::string file = AutoLoadPickFileOfSlot(n);
    // A missing file counts as an error from the start. The set must then be emptied, because it
    // is reused from box to box and would still hold the picks of the line before.
    bool error = !FileExistsByReset(file);
    if (error)
      ClearPickSet(secondary, secondaryCount);
    else
      ReadPickFile(secondaryCount, secondary, error, file, true, false, false, kPickKindBinary, false);
    if (!error) SortPicksByTraceNumber(false, secondaryCount, secondary);
  }
  if (shown || ownFile) {
    TPickDrawOptions options;
    options.SecondaryStyle = true;
    PlotPicksIntoImage(*box.Image, *box.Work, n, secondaryCount, secondary, 1, secondaryCount, options);
    CopyImageToImage(*box.Image, *box.Work, SRCCOPY);
    // With comparison picks in the box the primary ones are left out, even when they are set to
    // appear on further lines.
    return;
  }
  if (ActualCount() < 1) return;
  if (ShowsOwnComponent(n)) return DrawComponentPicks(n);
  if (Settings.PlotPicksOnSecondLine && !PlotWindowState.PickUse3DPicks)
    PlotPicksIntoImage(*box.Image, *box.Work, n, ActualCount(), Actual(), 1, ActualCount(),
                       TPickDrawOptions{});
}

// The functions read the global state when they are called, so later changes of the picks or the
// panel take effect without installing them again.
void InstallPickOverlayHooks() {
  OffscreenOverlayHooks.DrawCurrentPicks = [](TCanvas& canvas, int slot) {
    DrawPickPolylineInWindow(canvas, slot, PickSets.ActualPickCount, PickSets.ActualPicks);
  };
  PickOperationHooks.DifferencePick = [] { return PickPanelState.DifferencePick; };
  PickReadingHooks.PickVelocity = [] { return PickMode.PickVelocity; };
}

// Drops the window's callbacks together, so none of them can be called afterwards. The hooks for
// the difference pick and the pick velocity stay, as they read only global state.
void ReleasePickHooks() {
  PickCommandHooks = TPickCommandHooks{};
  PickReadingHooks.ShowPickTraceCheck = nullptr;
  OffscreenOverlayHooks.DrawCurrentPicks = nullptr;
}

std::string AutoLoadPickFile() { return AutoLoadPickFileOfSlot(1); }

std::string AutoLoadPickFileOfSlot(int slot) {
  // Slots outside 1 to 12 are moved to the nearest valid one, which keeps the array access in
  // range.
  return AutoLoadPickFileOfLine(Header.DataFileNames[static_cast<std::size_t>(std::clamp(slot, 1, 12))],
                                PickPanelState.PickAutoLoadPostPosition);
}

// The data file line1.dat with the suffix A leads to LINE1A.PCK in the LINEDATA folder of the
// project. Only the name is formed; whether the file exists is for the caller to test.
std::string AutoLoadPickFileOfLine(const std::string& dataFile, const std::string& postPosition) {
  std::string name = ExtractFileNameUpper(dataFile);
  RemoveFileExtension(name);
  // The typed suffix stays part of one name inside LINEDATA.
  name = platform::SafeFileNameComponent(name + postPosition);
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), name + ".PCK");
}

void AutoLoadLinePicks(bool pickingOnly) {
  // With pickingOnly set, the picks are loaded only while the pick mode is on.
  if (!PickPanelState.PickAutoLoad || (pickingOnly && !PickPanelState.SpeedPickDown)) return;
  if (Header.DataFileNames[1].empty()) return;
  const std::string file = AutoLoadPickFile();
  if (!FileExistsByReset(file)) {
    // Without a file for this line the set is emptied, otherwise the picks of the line before
    // would stay and appear to belong to this one.
    ClearPickSet(Actual(), ActualCount());
    return;
  }
  // Remembered so that RefreshPickClick reads this file again.
  PickFiles.LastPickFileName = file;
  bool error = false;
  ReadPickFile(ActualCount(), Actual(), error, file, true, true, false, kPickKindBinary, true);
  TakeColourOfLoadedSet();
  if (!error) SortPicksByTraceNumber(false, ActualCount(), Actual());
}

void AutoSavePicks() {
  TPickSaveControls& c = PickSaveControls;
  if (!c.AutoSaveCheck) return;
  if (platform::MessageDlg("do you wish to save the actual picks using the automatic filename?",
                           platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
    return;
  // The save controls are filled in as the user would do it, as PickSaveRun gets its choices from
  // them. They are changed only after the question was answered with yes.
  c.AutomaticName = true;
  c.PickUse3DPicks = PlotWindowState.PickUse3DPicks;
  // The two formats are independent: both, one or neither may be written, each by a run of its own
  // with the format index set just before.
  if (c.AutoSaveKorvexWin) {
    c.FormatIndex = 0;
    PickSaveRun(true);
  }
  if (c.AutoSaveAsciiColumns) {
    c.FormatIndex = 3;
    PickSaveRun(true);
  }
  // The runs above changed the shared controls, so the save panel is brought up to date with them.
  if (PickCommandHooks.SyncPickSave) PickCommandHooks.SyncPickSave();
}
