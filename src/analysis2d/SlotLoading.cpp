/*
 * Puts profile files into the slots of the 2D window and runs the loads and replots that show
 * them. LoadDataClick prepares with BeginLoad, takes one path according to the sender and finishes
 * in EndLoad, even after a cancelled dialog or a failed plot check. The paths work on shared
 * globals (Header, DisplayWindows, PlotSettings), so slot names, split flags and zoom must be set
 * before a slot is drawn. Reset1Click and the plain case of SpeedButton6Click lay out the boxes
 * and come back through LoadDataClick as senders Reset1 and Plot1, so opening a secondary line can
 * nest one load inside another.
 */
#include "analysis2d/SlotLoading.h"

#include "analysis2d/CoreCommands.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/LayerShowViews.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/RecentFiles.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/ThreeDPickDisplay.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

using S = TDataAnalysisSender;

TDataAnalysisState& State() { return DataAnalysisState; }
TDataAnalysisControls& Controls() { return DataAnalysisState.Controls; }
// Gives a reference, so callers assign or clear a slot through it. Slot numbers index the array
// directly: slot 1, the primary line, is element 1.
std::string& SlotFile(int n) { return Header.DataFileNames[static_cast<std::size_t>(n)]; }

bool AnySplit() {
  const auto& d = DisplayWindows;
  return d.HorizontalSplit || d.VerticalSplit || d.OverlaySplit;
}
bool SideBySideOrStacked() { return DisplayWindows.HorizontalSplit || DisplayWindows.VerticalSplit; }

// The hook may be unset, for instance before the window has installed it; the call then does
// nothing.
void SyncControls() {
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

std::string RawFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"); }
std::string ProcessedFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"); }

// The 3-component view ends when another line is opened.
void SwitchOffThreeComponentView() { PlotWindowState.ThreeComponentMode = false; }
// A new primary line ends a live GPS synchronisation: its trace coordinates
// belong to the line being left.
void SwitchOffThreeComponentAndGps() {
  SwitchOffThreeComponentView();
  StopGpsSynchronization();
}

// The picks of the line being replaced go, unless 3D picks stay loaded.
void EmptyPicksUnless3D() {
  // The picks survive only when 3D picks are in use and their reset option is off; in the other
  // three combinations they are cleared.
  if (PlotWindowState.PickUse3DPicks && !Controls().PickUse3DResetPicks) return;
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
}

// The name of the opened file up to its first ".".
void SetDataFileBaseName(const std::string& file) {
  const std::string name = platform::ExtractFileName(file);
  // "line7.01.dat" gives "line7". Without a dot, find returns npos and substr keeps the whole
  // name.
  ProjectTree.DataFileBaseName = name.substr(0, name.find('.'));
}

// The plot check of slot n; a file that fails it leaves the slot empty, so
// that no later replot or processing step takes it for a loaded profile.
bool CheckSlot(int n) {
  // The flag must start as false, because it is handed to the check and read back afterwards as
  // the verdict.
  bool failed = false;
  CheckPlotParameters(failed, SlotFile(n), n);
  if (failed) SlotFile(n).clear();
  return !failed;
}

// Needed only when every file brings its own plot options and the lines are overlaid; otherwise
// Header is left alone.
void ReadPrimaryHeaderForOverlayOptions() {
  if (PlotOptionsGlobals.PlotOptionsFromEachFileHeader && DisplayWindows.OverlaySplit) ReadHeaderOfDataFile(1);
}

// Supplies the slot's file name to the plot routine. In the calls here fromHeader and newFile are
// true together, for a newly opened slot 1 only, while keepScroll is true only for the Plot1
// replot.
void DrawSlot(int n, bool fromHeader, bool prepareView, bool keepScroll, bool newFile) {
  PlotSlotProfile(n, SlotFile(n), fromHeader, prepareView, keepScroll, newFile);
}

// "profile line within second window": where the line of slot other lies
// in box n, when box n shows a profile or a time slice.
void MarkLineOfSlotInBox(int n, int other) {
  // The header of slot n must be loaded first, since DataType has to describe box n and not the
  // line being marked. Slot n's header stays loaded afterwards, so callers reload that of slot 1.
  LoadFileHeaderOfSlot(n);
  const int mode = Header.DataType;
  if (mode == 0 || mode == 4) PlotProfileLineWithinWindow(other, n, mode, false);
}

bool MarkLinesInEachOther() {
  return LineMarkOptions.profilelinewithinsecondwindow1 && DisplayWindows.DisplayedLineCount > 1;
}

// Slots 2..4 as far as they are shown, with the same flags; with
// markFirstLine the line of slot 1 is marked in box 2.
void DrawSecondarySlots(bool prepareView, bool keepScroll, bool markFirstLine = false) {
  // With the second line switched off nothing is drawn here, even if slots 2 to 4 still hold file
  // names.
  if (!PlotSettings.ShowSecondLine) return;
  // A slot without a file has nothing to plot: the layer-show views keep
  // boxes for layer images there.
  for (int n = 2; n <= std::min(DisplayWindows.DisplayedLineCount, 4); ++n) {
    if (SlotFile(n).empty()) continue;
    DrawSlot(n, false, prepareView, keepScroll, false);
    if (n != 2 || !markFirstLine) continue;
    MarkLineOfSlotInBox(2, 1);
    // The mark has just been drawn into Image; copying it to Work keeps both pictures of box 2 the
    // same.
    CopyImageToImage(*DataAnalysisBox(2).Image, *DataAnalysisBox(2).Work, SRCCOPY);
    // MarkLineOfSlotInBox left the header of slot 2 in the globals, so the primary line's header
    // is brought back.
    LoadFileHeaderOfSlot(1);
  }
}

bool IsPrimarySingleOpen(S sender) {
  return sender == S::rohdata1 || sender == S::procdata1 || sender == S::procdatafilter1;
}
bool IsSecondarySingleOpen(S sender) {
  return sender == S::rohdata2 || sender == S::procdata2 || sender == S::procdatafilter2;
}
bool IsMultipleOpen(S sender) {
  return sender == S::rohdata14 || sender == S::procdata14 || sender == S::procdatafilter14;
}

// The processed-data filter with the name filter asked for (on filter).
std::string AskNamedFilter(std::string& filter) {
  // A cancelled query or an empty text falls through to the general processed-data filter, so the
  // file dialog still opens. The text is edited in the caller's setting, which lets an accepted
  // name be offered again next time.
  if (InputQueryAnsi("name filter", "enter individual name filter", filter) && !filter.empty())
    return NamedProcessedDataFilter(filter);
  return kProcessedDataFilter;
}

// Folder and filter of an open command; the name-filter commands ask for
// their filter first.
void OpenDialogSetup(S sender, std::string& folder, std::string& filter) {
  auto& s = Settings;
  switch (sender) {
  case S::rohdata1:
  case S::rohdata2:
  case S::rohdata14:
    folder = RawFolder();
    // Only the multiple raw open can start in the import directory, and only for a crosshole
    // layout that was not started from the module menu.
    if (sender == S::rohdata14 && s.CrossholeLayout && !s.CrossholeFromModuleMenu) folder = s.ImportDirectory;
    filter = kRawDataFilter;
    return;
  case S::procdatafilter1:
  case S::procdatafilter14:
    folder = ProcessedFolder();
    filter = AskNamedFilter(s.FileNameFilter);
    return;
  case S::procdatafilter2:
    folder = ProcessedFolder();
    // The second line's filter starts as a copy of the first one's and is independent of it once
    // it holds text.
    if (s.SecondFileNameFilter.empty()) s.SecondFileNameFilter = s.FileNameFilter;
    filter = AskNamedFilter(s.SecondFileNameFilter);
    return;
  default:
    folder = ProcessedFolder();
    filter = kProcessedDataFilter;
    return;
  }
}

// Primary opens label button 24 (raw) or 8 (processed). Secondary opens all share button 25, so
// the kind of file is also kept in LastSecondOpenMode.
void SetSingleOpenCaptions(S sender) {
  auto& c = Controls();
  auto& s = State();
  switch (sender) {
  case S::rohdata1:
    c.SpeedButton24Caption = "raw";
    break;
  case S::procdata1:
    c.SpeedButton8Caption = "proc";
    break;
  case S::procdatafilter1:
    c.SpeedButton8Caption = "procf";
    break;
  case S::rohdata2:
    c.SpeedButton25Caption = "raw", s.LastSecondOpenMode = "secondraw";
    break;
  case S::procdata2:
    c.SpeedButton25Caption = "proc", s.LastSecondOpenMode = "secondproc";
    break;
  case S::procdatafilter2:
    c.SpeedButton25Caption = "procf", s.LastSecondOpenMode = "secondprocf";
    break;
  default:
    break;
  }
}

void OpenSecondaryLine(S sender) {
  PlotSettings.ShowSecondLine = true;
  // The boxes for two lines already exist here, so drawing slot 2 is enough and slot 1 keeps its
  // picture.
  if (SideBySideOrStacked()) {
    DrawSlot(2, false, true, false, false);
    return;
  }
  // A second line needs a split to appear in. Lines are overlaid, except in point mode, where they
  // get a vertical split.
  if (Header.PlotMode != "Pointmode")
    DisplayWindows.OverlaySplit = true;
  else
    DisplayWindows.VerticalSplit = true;
  // The layout may have changed, so both slots are replotted. This runs a complete LoadDataClick
  // for Reset1, including its EndLoad, before the outer load reaches its own EndLoad.
  Reset1Click(sender);
}

void OpenPrimaryLine() {
  // Without a split there is no place for a second line, so the flag is dropped before the layout
  // and the drawing depend on it.
  if (!AnySplit()) PlotSettings.ShowSecondLine = false;
  // The zoom goes back to 1 before the boxes are sized and the new line is drawn, so the old
  // line's zoom does not carry over.
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  GenerateBoxSizes(true);
  WarnIfFileExceeds2GB(SlotFile(1));
  // Picks and cores are loaded before the drawing, so that they are available when the profile is
  // plotted.
  AutoLoadLinePicks(true);
  AutoLoadLineCores();
  DrawSlot(1, true, true, false, true);
  HideZoomTrackBar();
  OldFileAct(SlotFile(1));
  LoadTraceDistancesOfPrimaryLine();
  // The new layout applies to both lines, so a second line that is still shown has to be drawn
  // again.
  if (PlotSettings.ShowSecondLine) DrawSlot(2, false, true, false, false);
}

// Path a: one primary or secondary line. The dialog comes first: a
// cancelled choice leaves the loaded lines, their picks and the window as
// they were.
void OpenSingleFile(S sender) {
  std::string folder, filter;
  OpenDialogSetup(sender, folder, filter);
  std::vector<std::string> files;
  if (!RunOpenFileDialog(folder, filter, false, files)) return;
  const bool primary = IsPrimarySingleOpen(sender);
  // Only the six single-open senders arrive here, so whatever is not primary belongs in slot 2.
  const int slot = primary ? 1 : 2;
  ForgetLineCrossingPoints();
  SwitchOffThreeComponentView();
  DisplayWindows.DisplayedLineCount = 2;
  SetSingleOpenCaptions(sender);
  Controls().Image0Visible = false;
  if (primary) {
    StopGpsSynchronization();
    // Picks of the line being left are offered for saving first.
    if (PickPanelState.SpeedPickDown) AutoSavePicks();
    // Must follow the saving above, otherwise the picks would be gone before they could be stored.
    EmptyPicksUnless3D();
    State().AdjustTraceGainMode = false;
    // The sizes of the line being left must not be taken for those of the new one.
    Header.TraceCount = 0;
    Header.SamplesPerTrace = 0;
  }
  SlotFile(slot) = files.front();
  SetDataFileBaseName(SlotFile(slot));
  // CheckSlot has already emptied the slot. Nothing is drawn, but the old picks are gone by now,
  // and LoadDataClick still runs EndLoad.
  if (!CheckSlot(slot)) return SyncControls();
  if (primary) ReadPrimaryHeaderForOverlayOptions();
  if (primary)
    OpenPrimaryLine();
  else
    OpenSecondaryLine(sender);
}

void SetMultipleOpenCaptions(S sender) {
  auto& c = Controls();
  if (sender == S::rohdata14) {
    c.SpeedButton24Caption = "raw";
  } else if (sender == S::procdatafilter14) {
    // The multiple open also sets the mode and name filter for the next second line, so that one
    // starts with the same kind of file. A raw open leaves both as they are.
    c.SpeedButton8Caption = "procf";
    State().LastSecondOpenMode = "secondprocf";
    Settings.SecondFileNameFilter = Settings.FileNameFilter;
  } else {
    c.SpeedButton8Caption = "proc";
    State().LastSecondOpenMode = "secondproc";
  }
}

// Path b: up to four lines, the first four of the chosen names in
// alphabetical order.
void OpenSeveralFiles(S sender) {
  std::string folder, filter;
  OpenDialogSetup(sender, folder, filter);
  std::vector<std::string> files;
  if (!RunOpenFileDialog(folder, filter, true, files)) return;
  ForgetLineCrossingPoints();
  DataAnalysisBox(3).Info.Visible = DataAnalysisBox(4).Info.Visible = true;
  SwitchOffThreeComponentAndGps();
  PlotSettings.Rotate90Degree = false;
  Controls().Image0Visible = false;
  SetMultipleOpenCaptions(sender);
  std::sort(files.begin(), files.end());
  // Six chosen files give m = 4 when there are four boxes, and the last two in sorted order are
  // dropped.
  const int m = std::min<int>(static_cast<int>(files.size()), kDataAnalysisBoxCount);
  // The count is never set below 2: a single file gives m = 1 and a count of 2, and ShowSecondLine
  // = false then keeps slot 2 from being drawn.
  DisplayWindows.DisplayedLineCount = m < 2 ? 2 : m;
  PlotSettings.ShowSecondLine = m >= 2;
  // An overlay alone does not count as a split here; several lines get a vertical split unless a
  // horizontal or vertical one is already set.
  if (!SideBySideOrStacked() && m > 1) DisplayWindows.VerticalSplit = true;
  GenerateBoxSizes(true);
  // The picks of the lines being left go first, so that the first new
  // line's own pick file, read with "autom.load", stays loaded and drawn.
  EmptyPicksUnless3D();
  for (int e = 1; e <= m; ++e) {
    SlotFile(e) = files[static_cast<std::size_t>(e - 1)];
    // A file that fails leaves its own slot empty and the loop goes on. Later files keep their
    // slot numbers and do not move up.
    if (!CheckSlot(e)) continue;
    if (e == 1) {
      AutoLoadLinePicks(false);
      DrawSlot(1, true, true, false, true);
      LoadTraceDistancesOfPrimaryLine();
    } else {
      DrawSlot(e, false, true, false, false);
    }
  }
}

// Path c: the lines the map window's line choice has put into the slots.
void OpenChosenLines() {
  ForgetLineCrossingPoints();
  SwitchOffThreeComponentAndGps();
  Controls().SpeedButton8Caption = "int.";
  Controls().Image0Visible = false;
  EmptyPicksUnless3D();
  // The slot names were filled in before this call. Only slot 1 is checked here, and without a
  // usable primary line none of the others is drawn.
  if (!CheckSlot(1)) return SyncControls();
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  // An existing split is kept. Otherwise the choice is the same as in OpenSecondaryLine: overlay,
  // or a vertical split in point mode.
  if (!AnySplit() && PlotSettings.ShowSecondLine) {
    if (Header.PlotMode != "Pointmode")
      DisplayWindows.OverlaySplit = true;
    else
      DisplayWindows.VerticalSplit = true;
  }
  GenerateBoxSizes(true);
  DrawSlot(1, true, true, false, true);
  HideZoomTrackBar();
  OldFileAct(SlotFile(1));
  LoadTraceDistancesOfPrimaryLine();
  if (!PlotSettings.ShowSecondLine) return;
  DrawSlot(2, false, true, false, false);
  if (DisplayWindows.DisplayedLineCount > 2) {
    DataAnalysisBox(3).Info.Visible = true;
    DrawSlot(3, false, true, false, false);
  }
  if (DisplayWindows.DisplayedLineCount > 3) {
    DataAnalysisBox(4).Info.Visible = true;
    DrawSlot(4, false, true, false, false);
  }
}

// Path e: the primary line alone, for the batch print.
void LoadForPrint() {
  PlotSettings.ShowSecondLine = false;
  // The side-by-side and stacked splits are switched off so that slot 1 is laid out alone. They
  // are not restored here.
  DisplayWindows.HorizontalSplit = DisplayWindows.VerticalSplit = false;
  const bool passed = CheckSlot(1);
  // The boxes are laid out even after a failed check; only the drawing depends on it.
  GenerateBoxSizes(true);
  if (passed) DrawSlot(1, false, true, false, false);
}

// Path f: the profile an import has just written.
void ShowImportResult() {
  SwitchOffThreeComponentAndGps();
  DisplayWindows.DisplayedLineCount = 2;
  // Any target other than 1 means slot 2. An import into slot 2 keeps the picks, because the
  // primary line has not changed.
  const bool primary = State().ImportTargetSlot == 1;
  const int slot = primary ? 1 : 2;
  SlotFile(slot) = ProjectTree.ImportDataFileName;
  if (primary) {
    EmptyPicksUnless3D();
    DrawSlot(1, true, true, false, true);
  } else {
    DrawSlot(2, false, true, false, false);
  }
}

// Path h: a recent file becomes the primary line, its project the current
// project.
void OpenRecentFile(const std::string& path) {
  SwitchOffThreeComponentAndGps();
  DisplayWindows.DisplayedLineCount = 2;
  // The project changes only for a file that exists, so a stale entry in the list creates no
  // project folders. The path still goes through the plot check below.
  if (platform::FileExists(path)) {
    Settings.ProjectDirectory = ProjectDirectoryOfProfile(path);
    CreateProjectSubdirectories(Settings.ProjectDirectory);
  }
  SlotFile(1) = path;
  SetDataFileBaseName(path);
  const bool passed = CheckSlot(1);
  // With options taken from each file, the header is read and the palettes and plot scale are
  // updated before the drawing, so that the overlay starts with this file's settings.
  if (passed && PlotOptionsGlobals.PlotOptionsFromEachFileHeader && DisplayWindows.OverlaySplit) {
    ReadHeaderOfDataFile(1);
    ActualizePredefinedPalettesAndPlotScale(S::RecentFile);
  }
  // Runs before the failure return, so the old line's picks go even when the recent file cannot be
  // shown.
  EmptyPicksUnless3D();
  if (!passed) return SyncControls();
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  GenerateBoxSizes(true);
  LoadTraceDistancesOfPrimaryLine();
  DrawSlot(1, true, true, false, true);
  if (PlotSettings.ShowSecondLine) DrawSlot(2, false, true, false, false);
}

void BeginLoad(S sender) {
  auto& c = Controls();
  // The two replots leave button 20 as it is, while every open, print or import releases it.
  if (c.SpeedButton20 && sender != S::Plot1 && sender != S::Reset1) c.SpeedButton20 = false;
  // Boxes 3 and 4 are often not drawn in a load, so their old captions are removed beforehand.
  DataAnalysisBox(3).Info.Caption.clear();
  DataAnalysisBox(4).Info.Caption.clear();
}

// Crossings are searched once per open, then drawn into every shown box.
void DrawCrossingsOfThisOpen() {
  auto& s = State();
  // Once the flag is set, later replots skip both the search and the drawing below.
  if (!s.Controls.crossingpoints1 || s.CrossingPointsComputed) return;
  ComputeLineCrossingPoints();
  // With a single line the flag stays false, so the search runs again at the next load, when a
  // second line may have been added.
  s.CrossingPointsComputed = PlotSettings.ShowSecondLine;
  for (int l = 1; l <= std::min(DisplayWindows.DisplayedLineCount, kDataAnalysisBoxCount); ++l)
    PlotLineCrossings(l);
}

void EndLoad(S sender) {
  // Cleared only now because the Plot1 path reads the request while it draws; clearing it earlier
  // would lose the rebuild.
  State().PlotRebuildRequested = false;
  DrawLayerShowOfWindow();
  // A replot with the current zoom keeps palettes and scale, so the update is skipped for Plot1.
  // The 3D picks and crossings follow, on top of the finished profiles.
  if (sender != S::Plot1) ActualizePredefinedPalettesAndPlotScale(sender);
  DrawThreeDPicksAfterReplot();
  DrawCrossingsOfThisOpen();
  SyncControls();
}

} // namespace

void LoadDataClick(TDataAnalysisSender sender, const std::string& recentFile) {
  BeginLoad(sender);
  if (IsPrimarySingleOpen(sender) || IsSecondarySingleOpen(sender)) {
    OpenSingleFile(sender);
  } else if (IsMultipleOpen(sender)) {
    OpenSeveralFiles(sender);
  } else if (sender == S::IntChoiceForm) {
    OpenChosenLines();
  } else if (sender == S::Reset1) {
    DrawSlot(1, false, true, false, false);
    // The marking goes both ways: the line of slot 2 is drawn into box 1 here, and that of slot 1
    // into box 2 by DrawSecondarySlots. The latter has to wait until box 2 has been plotted.
    if (MarkLinesInEachOther()) {
      MarkLineOfSlotInBox(1, 2);
      LoadFileHeaderOfSlot(1);
    }
    DrawSecondarySlots(true, false, MarkLinesInEachOther());
  } else if (sender == S::print1) {
    LoadForPrint();
  } else if (sender == S::import1) {
    ShowImportResult();
  } else if (sender == S::Plot1) {
    // The view is prepared again only when a rebuild was requested. The scroll position is kept in
    // either case.
    DrawSlot(1, false, State().PlotRebuildRequested, true, false);
    DrawSecondarySlots(State().PlotRebuildRequested, true);
  } else {
    // Every sender without a branch above ends up here, so a new sender needs its own branch or
    // must pass a valid path in recentFile.
    OpenRecentFile(recentFile);
  }
  EndLoad(sender);
  // A recorded movie takes every new picture of the window.
  if (Controls().creatempegfile1 && DataAnalysisHooks.MovieSlide) DataAnalysisHooks.MovieSlide();
}

void Reset1Click(TDataAnalysisSender sender) {
  auto& c = Controls();
  if (c.SpeedButton20 && (sender == S::SpeedButton10 || sender == S::Reset1)) c.SpeedButton20 = false;
  c.SpeedButton10Down = true;
  // Cleared so that the next SpeedButton6Click does a normal replot and does not go to
  // Load1To4LayerShowsClick.
  if (PlotWindowState.SpeedLayerShow) LayerShowPanelState.Load1To4Down = false;
  auto& p = PlotSettings;
  // A change of plot options keeps the current zoom; every other sender returns to full extent.
  if (sender != S::PlotOptions) p.ZoomX = p.ZoomY = p.WindowScaleX3D = p.WindowScaleY3D = 1;
  GenerateBoxSizes(true);
  if (Header.UserXAxisName) Header.XAxisName = p.UserXAxisText;
  if (Header.UserYAxisName) Header.YAxisName = p.UserYAxisText;
  if (p.UserDepthAxisName) Header.DepthAxisName = p.DepthAxisEdit;
  // Passes Reset1 and not the caller's sender, so the slots are redrawn without a file dialog, and
  // an open command that calls this function cannot open its file twice.
  LoadDataClick(S::Reset1);
  HideZoomTrackBar();
  // The scroll range grows with the zoom: a ScrollSize of 1000 and a zoom of 2.5 give 2500, and at
  // zoom 1 it is ScrollSize itself.
  const auto scrollMax = [](float zoom) {
    return static_cast<int>(platform::Round(static_cast<double>(Settings.ScrollSize) * zoom));
  };
  for (int n = 1; n <= 2; ++n) {
    TDataAnalysisBox& box = DataAnalysisBox(n);
    // With the plot rotated by 90 degrees the range goes to the vertical bar and follows ZoomY.
    // The other bar keeps its maximum.
    if (p.Rotate90Degree)
      box.VerScrollBar.Max = scrollMax(p.ZoomY);
    else
      box.HorScrollBar.Max = scrollMax(p.ZoomX);
  }
  c.SpeedButton10Down = false;
  SyncControls();
}

void SpeedButton6Click() {
  // Layer shows loaded into boxes 1 to 4 have their own replot, which replaces everything below.
  if (LayerShowPanelState.Load1To4Down) return Load1To4LayerShowsClick(true, true);
  // The velocity background is laid out per box: a full replot.
  if (PlotWindowState.SpeedLayerShow && LayerShowPanelState.Fill && LayerShowPanelState.FillWithVelocities)
    return Reset1Click(TDataAnalysisSender::Reset1);
  auto& c = Controls();
  c.SpeedButton6Down = true;
  GenerateBoxSizes(false);
  LoadDataClick(S::Plot1);
  HideZoomTrackBar();
  c.SpeedButton6Down = false;
  SyncControls();
}

void HideZoomTrackBar() {
  auto& c = Controls();
  // One action can call this more than once. A later call returns here and leaves any working-info
  // text written in the meantime.
  if (!c.TrackBar1Enabled) return;
  c.TrackBar1Position = 0;
  c.TrackBar1Enabled = false;
  c.TrackBar1Visible = false;
  c.WorkingInfo.clear();
}

bool RunOpenFileDialog(const std::string& initialDir, const std::string& filter, bool multiple,
                       std::vector<std::string>& files, std::int32_t filterIndex) {
  auto& d = DataAnalysisState.OpenFileDialog1;
  d.InitialDir = initialDir;
  d.Filter = filter;
  d.AllowMultiSelect = multiple;
  d.FilterIndex = filterIndex;
  // The dialog object is reused, so the names of an earlier run must be removed or they could pass
  // for a new choice.
  d.Files.clear();
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [] {
    // Without an installed hook the dialog counts as cancelled, so callers leave their slots
    // unchanged.
    return DataAnalysisHooks.ExecuteOpenFileDialog ? DataAnalysisHooks.ExecuteOpenFileDialog()
                                                   : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk || d.Files.empty()) return false;
  files = d.Files;
  if (!multiple) files.resize(1);
  return true;
}

std::string NamedProcessedDataFilter(const std::string& nameFilter) {
  return "procdata - filter |" + nameFilter;
}

void LoadTraceDistancesOfPrimaryLine() {
  std::int32_t recordLength = 0;
  LoadPrimaryTraceDistances(recordLength);
  // Puts the primary line's header back into the globals, so callers can rely on Header describing
  // slot 1 afterwards.
  LoadFileHeaderOfSlot(1);
}

void ResetDataAnalysisSlots() {
  auto& s = DataAnalysisState;
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    TDataAnalysisBox& box = DataAnalysisBox(n);
    box.ImageVisible = false;
    box.Info.Visible = false;
    box.Info.Caption.clear();
  }
  s.Controls.Image0Visible = false;
  s.Controls.WorkingInfoVisible = false;
  PlotWindowState.ThreeComponentMode = false;
  // The plot area is what the fixed parts leave over: a window height of 800 less 100 for panels,
  // 20 for file info and 30 at the bottom gives 650.
  s.LastPlotAreaHeight =
      s.WindowHeight - s.ToolPanelsHeight - BoxLayout.FileInfoHeight - BoxLayout.ImageBoxBottomSpace;
  s.LastPlotAreaWidth = s.WindowWidth - BoxLayout.ImageBoxLeft - BoxLayout.FormBorderAllowance;
  s.CachedPlotValid = false;
  s.MoveTraceNumber = 1;
  StepGlobals.ProcessingLabel = 0;
  ClearEditValueTable();
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    // Assigning a new bitmap frees the previous one, so pointers to the old box bitmaps must not
    // be kept across a reset.
    s.BoxBitmaps[static_cast<std::size_t>(n)] = std::make_unique<TBitmap>();
    s.BoxBitmaps[static_cast<std::size_t>(n)]->Monochrome = false;
    s.BoxBitmapIsNew[static_cast<std::size_t>(n)] = true;
  }
  ForgetLineCrossingPoints();
  GenerateBoxSizes(true);
  for (auto& name : Header.DataFileNames)
    name.clear();
  Header.TraceCount = Header.SamplesPerTrace = 0;
  Header.TraceIncrement = Header.TimeIncrement = 0;
  SyncControls();
}

void OpenCommandLineProfile(const std::string& dataFile) {
  if (!platform::FileExists(dataFile)) {
    platform::ShowError("error during reading parameterfile " + ParameterFileNameOf(dataFile));
    return;
  }
  Settings.ProjectDirectory = ProjectDirectoryOfProfile(dataFile);
  CreateProjectSubdirectories(Settings.ProjectDirectory);
  SlotFile(1) = dataFile;
  SetDataFileBaseName(dataFile);
  ReadHeaderOfDataFile(1);
  // Here the header read decides, not CheckSlot, but the rule is the same: a slot whose file
  // cannot be used is emptied. The project directory has already changed by then.
  if (Header.HeaderReadFailed) {
    SlotFile(1).clear();
    return SyncControls();
  }
  Reset1Click(S::Reset1);
  LoadTraceDistancesOfPrimaryLine();
}
