/*
 * Drives the views that fill several boxes of the 2D window with layer shows, and the editor for
 * the layer code colours. The button handlers first set the panel flags, the displayed line count,
 * the split and the file slots, and then trigger a replot; DrawLayerShowViews tells its caller
 * whether the layer shows are already taken care of. The drawing options are built afresh from the
 * panel state, so the button flags must be right before a draw starts. The colour handlers share
 * the entry number in PlotScaleZoom, which counts from 1 while the table arrays count from 0.
 */
#include "analysis2d/LayerShowViews.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/LayerShowVelocityBackground.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/SlotHeader.h"
#include "graphics/LayerShowDrawing.h"
#include "graphics/PlotChecks.h"
#include "interpretation/LayerShowFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <algorithm>

TLayerShowDrawOptions LayerShowPanelOptions() {
  const TLayerShowPanelState& p = LayerShowPanelState;
  TLayerShowDrawOptions o;
  o.ShowPicks = p.ShowPicks;
  o.UseLayerColors = p.UseColors;
  o.LegendPosition = p.LegendPosition;
  o.Fill = p.Fill;
  // The velocity fill is a variant of the fill: with Fill off it stays off, whatever its own
  // switch says.
  o.FillWithVelocities = p.Fill && p.FillWithVelocities;
  o.VelocityText = p.VelocityText;
  o.LegendPrefix = p.LegendName;
  o.LegendRows = p.LegendRows;
  o.LegendSize = p.LegendSize;
  o.DistAxis = p.DistAxis;
  o.Grid = p.Grid;
  // Either multi-box view keeps the top margin, so both flags have to be set before the options
  // are read.
  o.KeepTopMargin = p.Load1To4Down || p.SecLineDown;
  return o;
}

namespace {

void Sync() {
  if (LayerShowModeHooks.Sync) LayerShowModeHooks.Sync();
}

std::string LineDataFolder() { return platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"); }

constexpr const char* kLayerShowFilter = "layer show (*.LAY)|*.LAY";
constexpr const char* kColorFileFilter = "layershow colors(*.lco)|*.lco";

// Two boxes or fewer, or a split already chosen, leave the split as it is.
void SwitchOnVerticalSplitForSeveralBoxes() {
  TDisplayWindows& d = DisplayWindows;
  if (!d.VerticalSplit && !d.HorizontalSplit && d.DisplayedLineCount > 2) d.VerticalSplit = true;
}

TLayerShowDrawOptions PanelOptions() { return LayerShowPanelOptions(); }

// Gives a box that has no size yet the size of the model's image, for the visible image and its
// work copy alike. A box with both dimensions above zero keeps its own size.
void SizeLike(TDataAnalysisBox& box, const TDataAnalysisBox& model) {
  if (box.Image->Width() > 0 && box.Image->Height() > 0) return;
  box.Image->SetBounds(model.Image->Width(), model.Image->Height());
  box.Work->SetBounds(model.Image->Width(), model.Image->Height());
}

void LabelBox(int n, const std::string& text) {
  if (!DataAnalysisState.Controls.ImageInfo1) return;
  TInfoLabel& info = DataAnalysisBox(n).Info;
  info.Caption = text;
  info.Visible = true;
}

// Layer show i in box i, each in the frame of box 1. Box 1 goes last: it
// takes the depth frame, which the others are drawn from.
void DrawFourLayerShows() {
  const std::vector<std::string>& files = LayerShowPanelState.Load1To4Files;
  const int n = static_cast<int>(std::min<std::size_t>(files.size(), 4));
  TDataAnalysisBox& first = DataAnalysisBox(1);
  // Box 1's own images are the layer target of the last pass, so the profile arguments are scratch
  // images of the same size.
  TImage profile, profileWork;
  profile.SetBounds(first.Image->Width(), first.Image->Height());
  profileWork.SetBounds(first.Image->Width(), first.Image->Height());
  TLayerShowDrawOptions o = PanelOptions();
  // Picks stay off here whatever the panel says, unlike in DrawLayerShowIntoBoxes.
  o.ShowPicks = false;
  for (int i = n; i >= 1; --i) {
    TDataAnalysisBox& box = DataAnalysisBox(i);
    SizeLike(box, first);
    bool error = false;
    DrawLayerShow(files[static_cast<std::size_t>(i - 1)], profile, profileWork, *box.Image, *box.Work, 1, i,
                  error, LayerShows.LayerNames, o);
    box.ImageVisible = true;
    LabelBox(i, files[static_cast<std::size_t>(i - 1)]);
    box.Image->Repaint();
  }
}

} // namespace

void DrawLayerShowIntoBoxes(const std::string& name, int source, int target, const std::string& dataFile) {
  TDataAnalysisBox& profile = DataAnalysisBox(source);
  TDataAnalysisBox& layers = DataAnalysisBox(target);
  SizeLike(layers, profile);
  TLayerShowDrawOptions o = PanelOptions();
  o.MarkerDataFile = dataFile;
  o.VelocityBackground = PlotVelocityBackground;
  bool error = false;
  DrawLayerShow(name, *profile.Image, *profile.Work, *layers.Image, *layers.Work, source, target, error,
                LayerShows.LayerNames, o);
  layers.ImageVisible = true;
  LabelBox(target, name);
  profile.Image->Repaint();
  layers.Image->Repaint();
}

void LayerShowColorClick(bool down) {
  LayerShowPanelState.ColorsDown = down;
  if (down) ShowLayerShowColorEntry();
  Sync();
}

void LayerShowColorEditChange(int n) {
  if (n < 1 || n > kLayerCodeCount) return;
  PlotScaleZoom.LayerShowColorEdit = n;
  ShowLayerShowColorEntry();
  Sync();
}

void LayerShowColorAClick() {
  // The entry shown counts from 1: entry 1 is element 0 of the table.
  const std::size_t i = static_cast<std::size_t>(PlotScaleZoom.LayerShowColorEdit - 1);
  std::uint32_t colour = LayerCodeTable.LayerShowColors[i];
  // The dialog works on a copy of the colour, so a cancelled or unavailable dialog leaves the
  // table unchanged.
  if (!LayerShowModeHooks.RunColorDialog || !LayerShowModeHooks.RunColorDialog(colour)) return;
  LayerCodeTable.LayerShowColors[i] = colour;
  LayerShowColorEditChange(PlotScaleZoom.LayerShowColorEdit);
}

void LayerShowThickAClick(bool on) {
  LayerCodeTable.LayerShowThickness[static_cast<std::size_t>(PlotScaleZoom.LayerShowColorEdit - 1)] = on;
  PlotScaleZoom.LayerShowThickA = on;
}

void LayerShowDashAClick(bool on) {
  LayerCodeTable.LayerShowDash[static_cast<std::size_t>(PlotScaleZoom.LayerShowColorEdit - 1)] = on;
  PlotScaleZoom.LayerShowDashA = on;
}

void LayerShowColorSaveClick() {
  auto& d = AdaptationMode.SaveDialog1;
  d.InitialDir = Settings.ProjectDirectory;
  d.Filter = kColorFileFilter;
  d.DefaultExt = "LCO";
  d.FileName.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [] {
    // Without a hook the dialog counts as cancelled and nothing is written.
    return AdaptationModeHooks.ExecuteSaveDialog ? AdaptationModeHooks.ExecuteSaveDialog()
                                                 : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk || d.FileName.empty()) return;
  std::string name = d.FileName;
  // Only a name without any extension gets one: "table" becomes "table.LCO", while "table.txt"
  // stays as typed.
  if (platform::ExtractFileExt(name).empty()) name += ".LCO";
  if (!SaveLayerColorFile(name)) platform::ShowError("error during opening outputfile " + name);
}

void LayerShowColorLoadClick() {
  std::vector<std::string> files;
  if (!RunOpenFileDialog(Settings.ProjectDirectory, kColorFileFilter, false, files)) return;
  ReadLayerColorFile(files[0]);
  // Selecting the same entry again brings the colour box in line with the table just read.
  LayerShowColorEditChange(PlotScaleZoom.LayerShowColorEdit);
}

void Load1To4LayerShowsClick(bool down, bool reuseChoice) {
  TLayerShowPanelState& p = LayerShowPanelState;
  p.Load1To4Down = down;
  if (!down) {
    Sync();
    SpeedButton6Click();
    return;
  }
  // Reuse needs a remembered choice; with none the dialog opens all the same.
  if (!reuseChoice || p.Load1To4Files.empty()) {
    std::vector<std::string> files;
    if (!RunOpenFileDialog(LineDataFolder(), kLayerShowFilter, true, files)) {
      // A cancelled dialog releases the button again, and the files remembered from before are
      // kept.
      p.Load1To4Down = false;
      Sync();
      return;
    }
    // Sorting comes before the cut, so of five files a to e the first four by name, a to d, remain
    // whatever order the dialog gave them in.
    std::sort(files.begin(), files.end());
    if (files.size() > 4) files.resize(4);
    p.Load1To4Files = files;
  }
  TDisplayWindows& d = DisplayWindows;
  const int n = static_cast<int>(p.Load1To4Files.size());
  // A single layer show goes into box 1 alone and needs no further lines on display.
  if (n > 1) {
    d.DisplayedLineCount = n;
    PlotSettings.ShowSecondLine = true;
  }
  if (!d.VerticalSplit && !d.HorizontalSplit) d.VerticalSplit = true;
  Sync();
  // The replot with the current zoom, without coming back here.
  p.Load1To4Down = false;
  SpeedButton6Click();
  p.Load1To4Down = true;
  // The layer shows go over what the replot has just drawn, and the flag set again above makes
  // their options keep the top margin.
  DrawFourLayerShows();
  // The larger count served only the replot; DrawFourLayerShows goes by the number of files
  // instead.
  d.DisplayedLineCount = 2;
  Sync();
}

void LoadSecLineAndLayerShowClick(bool down) {
  TLayerShowPanelState& p = LayerShowPanelState;
  TDisplayWindows& d = DisplayWindows;
  p.SecLineDown = down;
  // The rotation is locked while this view is on and is available again once the button is
  // released or no layer show is chosen.
  PlotSettings.Rotate90DegreeEnabled = !down;
  if (!down) {
    d.DisplayedLineCount = 2;
    PlotSettings.ShowSecondLine = false;
    Sync();
    Reset1Click(TDataAnalysisSender::Reset1);
    return;
  }
  PlotSettings.Rotate90Degree = false;
  DataAnalysisState.Controls.Image0Visible = false;
  std::vector<std::string> lines;
  if (RunOpenFileDialog(Settings.ProjectDirectory, "korvexw data(*.??t)|*.??t", false, lines)) {
    // The second profile takes slot 3, and slots 2 and 4 are emptied because their boxes show the
    // layer images.
    Header.DataFileNames[2].clear();
    Header.DataFileNames[4].clear();
    Header.DataFileNames[3] = lines[0];
    d.DisplayedLineCount = 3;
    bool failed = false;
    CheckPlotParameters(failed, Header.DataFileNames[3], 3);
    // A file that fails the check is dropped from the slot, which also skips the layer show dialog
    // below.
    if (failed) Header.DataFileNames[3].clear();
    // The header globals have to describe the primary line again after the check of slot 3.
    LoadFileHeaderOfSlot(1);
  }
  std::vector<std::string> shows;
  // A name still in slot 3 is enough, so cancelling the first dialog with a profile already there
  // leads on to the choice of its layer show.
  if (!Header.DataFileNames[3].empty() &&
      RunOpenFileDialog(LineDataFolder(), kLayerShowFilter, false, shows)) {
    DataAnalysisState.SecondLayerShowFileName = shows[0];
    d.DisplayedLineCount = 4;
    PlotSettings.ShowSecondLine = true;
  } else {
    d.DisplayedLineCount = 2;
    p.SecLineDown = false;
    PlotSettings.Rotate90DegreeEnabled = true;
  }
  SwitchOnVerticalSplitForSeveralBoxes();
  Sync();
  Reset1Click(TDataAnalysisSender::Reset1);
}

bool DrawLayerShowViews() {
  const TLayerShowPanelState& p = LayerShowPanelState;
  // Load1To4LayerShowsClick draws these itself after its replot, so the answer here only keeps the
  // caller from drawing the single layer show.
  if (p.Load1To4Down) return true; // drawn by the view's own command
  if (!p.SecLineDown) return false;
  const std::string& first = DataAnalysisState.LayerShowFileName;
  if (!first.empty()) DrawLayerShowIntoBoxes(first, 1, 2, Header.DataFileNames[1]);
  const std::string& second = DataAnalysisState.SecondLayerShowFileName;
  if (!second.empty() && !Header.DataFileNames[3].empty()) {
    // The second pair is drawn with the header of slot 3 loaded; slot 1 is loaded again afterwards
    // for whoever reads the header globals next.
    LoadFileHeaderOfSlot(3);
    DrawLayerShowIntoBoxes(second, 3, 4, Header.DataFileNames[3]);
    LoadFileHeaderOfSlot(1);
  }
  return true;
}
