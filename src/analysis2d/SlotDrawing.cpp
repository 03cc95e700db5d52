/*
 * Draws a slot of the 2D window from its settings to the finished box. PlotSlotProfile settles
 * plot options, amplitudes and zoom in shared globals (Header, PlotSettings), has the plot engine
 * draw the profile, adds the layers on top and then puts temporary settings back. Each box has a
 * shown image and a work copy; layers drawn before CopyToWork belong to the copy, later ones do
 * not. Slot 1 has to come before the others, because the overlay is combined with the image of box
 * 1 and values saved while preparing slot 1 are used again after slots 2 to 4.
 */
#include "analysis2d/TwoColumnData.h"
#include "analysis2d/SlotDrawing.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/CoreCommands.h"
#include "analysis2d/DirectArrivalMarks.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "graphics/ContourLines.h"
#include "graphics/DIBSurface.h"
#include "graphics/ImageCopy.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/ScreenPlot.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>

namespace {

TDataAnalysisState& State() { return DataAnalysisState; }

bool NoSplit() { return !DisplayWindows.HorizontalSplit && !DisplayWindows.VerticalSplit; }
bool IsSplit() { return DisplayWindows.HorizontalSplit || DisplayWindows.VerticalSplit; }

// Slot 2 drawn into box 1 over the primary line (neither stacked nor side
// by side, at most two lines).
bool SecondLineOverlaysBox1() { return NoSplit() && DisplayWindows.DisplayedLineCount < 3; }

// Creates only what does not exist yet, so it can run before every drawing. The surfaces come
// first because the palette is handed to the display surface as it is made.
void EnsureDrawingSurfaces() {
  auto& s = State();
  if (!s.DisplaySurface) s.DisplaySurface = std::make_unique<TDIBSurface>(1, 1);
  if (!s.WorkSurface) s.WorkSurface = std::make_unique<TDIBSurface>(1, 1);
  if (!s.AppPalette) CreateDataAnalysisAppPalette(s.AppPalette, s.DisplaySurface.get());
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n)
    if (!s.BoxBitmaps[static_cast<std::size_t>(n)])
      s.BoxBitmaps[static_cast<std::size_t>(n)] = std::make_unique<TBitmap>();
}

// The palette of the active colour tables into the window's surfaces and
// boxes (the colour tables were changed before).
void UsePalette(std::int32_t index) {
  Palettes.ColorPaletteIndex = index;
  // An index outside 1..PaletteCount leaves the active colour tables alone; the application
  // palette is then rebuilt from the tables already active.
  if (index >= 1 && index <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(index);
  CreateDataAnalysisAppPalette(State().AppPalette, State().DisplaySurface.get());
  DataAnalysisBox(1).Image->Repaint();
  DataAnalysisBox(2).Image->Repaint();
}

// Step 1: whether the plot engine applies the plot options of the file.
bool PlotOptionsFromHeader(int n, const std::string& dataFile, bool requested) {
  const auto& c = PlotOptionsGlobals;
  const bool overlay = DisplayWindows.OverlaySplit;
  if (c.PlotOptionsFromEachFileHeader && (!overlay || n >= 2)) return true;
  // Under the overlay split, slot 1 keeps the scale, wiggle scale and fill mode now set: they are
  // saved, the file's header is read, and they are put back. PlotMode is saved after the read, so
  // it is the mode that read left in Header. FinishSlot uses all four again after slots 2 to 4.
  if (c.PlotOptionsFromEachFileHeader && overlay && n == 1) {
    auto& s = State();
    s.SavedPlotScale = Header.PlotScale;
    s.SavedWiggleScale = Header.WiggleScale;
    s.SavedWiggleFillMode = Header.WiggleFillMode;
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(dataFile);
    ReadFileHeaderRecord(n, 0, 0);
    Header.PlotScale = s.SavedPlotScale;
    Header.WiggleScale = s.SavedWiggleScale;
    Header.WiggleFillMode = s.SavedWiggleFillMode;
    s.SavedPlotMode = Header.PlotMode;
    return false;
  }
  // The caller's wish counts only while options are taken from the primary file's header;
  // otherwise the file's options are not applied.
  if (!c.PlotOptionsFromPrimaryFileHeader) return false;
  return requested;
}

// Step 2 (3-component part): which traces box n shows.
void ChooseThreeComponentTraces(int n) {
  if (!PlotWindowState.ThreeComponentMode) return;
  const std::int32_t component = ComponentOfBox(n);
  // "ensembles": every trace in the one box.
  Header.PlotEveryNthTrace = component < 0 ? 1 : 3;
  // Component 1, for example, starts at trace 2 and takes every third one: 2, 5, 8 and so on.
  Header.PlotFirstTrace = component < 0 ? 1 : component + 1;
}

void PrepareAmplitudes(int n, const std::string& dataFile) {
  const auto& p = PlotSettings;
  if ((p.ProfileNormalize && p.TraceNormalize) || p.AutoScale) {
    ComputeFileAmplitudeScale(dataFile, State().WindowMeanAmplitude[static_cast<std::size_t>(n)], true);
    // Auto scaling may change the plot scale, so this has to happen before the individual
    // percentage is applied and before the engine runs.
    if (p.AutoScale) ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  }
  ChooseThreeComponentTraces(n);
}

// Step 3: the zoom of boxes 2..4 by "zoom sec.files"; true when it was
// changed and is to be restored after drawing.
struct TSavedZoom {
  float ZoomX, ZoomY, ScaleX3D, ScaleY3D;
};

bool AdjustSecondaryZoom(int n, TSavedZoom& saved) {
  auto& p = PlotSettings;
  // Returns before saved is filled. That is fine because false tells the caller not to restore
  // from it.
  if (p.PixelsPerTraceMode) return false;
  saved = {p.ZoomX, p.ZoomY, p.WindowScaleX3D, p.WindowScaleY3D};
  const std::int32_t choice = PlotOptionsGlobals.SecondaryZoomBox;
  if (n == 1 || choice == 0) return false;
  // Choice 1 resets both directions to 1, choice 2 only y and choice 3 only x. Choice 0 and box 1
  // keep the zoom as it is.
  if (choice == 1 || choice == 3) p.ZoomX = p.WindowScaleX3D = 1;
  if (choice == 1 || choice == 2) p.ZoomY = p.WindowScaleY3D = 1;
  return true;
}

void RestoreZoom(const TSavedZoom& saved) {
  auto& p = PlotSettings;
  p.ZoomX = saved.ZoomX;
  p.ZoomY = saved.ZoomY;
  p.WindowScaleX3D = saved.ScaleX3D;
  p.WindowScaleY3D = saved.ScaleY3D;
}

void RunPlotEngine(int n, const std::string& dataFile, bool fromHeader, bool prepareView, bool keepScroll) {
  auto& s = State();
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TPlotProfileRequest r;
  r.Image = box.Image.get();
  r.ProfileBitmap = s.BoxBitmaps[static_cast<std::size_t>(n)].get();
  r.HorScrollBar = &box.HorScrollBar;
  r.VerScrollBar = &box.VerScrollBar;
  r.ShowColorBar = Settings.DataAnalysis.ShowColorBars;
  // The engine gets the colour bar of box 1 whichever slot it draws; a bar for a secondary line
  // comes from DrawOwnColorBar.
  r.ColorBarImage = DataAnalysisBox(1).ColorBar.get();
  r.KeepScrollPosition = keepScroll;
  r.FullReplot = prepareView;
  r.ReadHeader = true;
  r.DecodeDisplaySettings = fromHeader;
  r.WindowNumber = n;
  r.DataFileName = dataFile;
  // Fetched anew for each request, because CreateDataAnalysisAppPalette replaces the palette
  // object and an older pointer would dangle.
  r.Palette = s.AppPalette.get();
  r.WorkSurface = s.WorkSurface.get();
  r.DisplaySurface = s.DisplaySurface.get();
  PlotProfile(r);
}

void CopyToWork(int n) {
  TDataAnalysisBox& box = DataAnalysisBox(n);
  CopyImageToImage(*box.Image, *box.Work, SRCCOPY);
}

// Without a hook the window counts as visible.
bool WindowVisible() { return !DataAnalysisHooks.WindowVisible || DataAnalysisHooks.WindowVisible(); }

// The colour bar of a secondary line when every file brings its own plot
// options and the line is drawn in colour.
void DrawOwnColorBar(TImage& image) {
  if (!Settings.DataAnalysis.ShowColorBars || !PlotOptionsGlobals.PlotOptionsFromEachFileHeader ||
      Header.PlotMode != "Pointmode" || image.Width() <= 0 || image.Height() <= 0)
    return;
  DrawColorBar(image.Canvas(), clBtnFace, 0, 0, image.Width(), image.Height(), "AMPLITUDE");
  image.Repaint();
}

// The data area of box n inside its axis margins.
TRect DataArea(int n) {
  const auto& d = DisplayWindows;
  const TImage& image = *DataAnalysisBox(n).Image;
  return TRect{d.AxisMarginLeft, d.AxisMarginTop, image.Width() - d.AxisMarginRight,
               image.Height() - d.AxisMarginBottom};
}

// The contour lines of the slot's file over the data area of box n. The
// drawing reads the file's header; the header globals stay those of the
// slot drawn.
void DrawBoxIsolines(int n, const std::string& dataFile) {
  if (!PlotSettings.ShowIsolines || !WindowVisible()) return;
  const auto& d = DisplayWindows;
  const auto k = static_cast<std::size_t>(n);
  // A full copy, so that any field the contour drawing changes in Header is undone.
  const THeaderGlobals header = Header;
  TImage& image = *DataAnalysisBox(n).Image;
  DrawIsolines(image.Canvas(), dataFile, d.AxisMarginLeft, static_cast<float>(d.WindowDistanceStart[k]),
               static_cast<float>(d.WindowDistanceEnd[k]), static_cast<float>(d.WindowTimeStart[k]),
               static_cast<float>(d.WindowTimeEnd[k]), d.WindowXPerPixel[k], d.WindowYPerPixel[k], d.AxisMarginTop,
               DataArea(n));
  Header = header;
  image.Repaint();
}

// The trace-header date and time (or coordinate) labels of View >
// "TraceHeader axis" over box 1.
void DrawTraceHeaderAxisLabels(const std::string& dataFile) {
  const auto& w = PlotWindowState;
  if (!w.TraceHeaderAxis) return;
  const auto& d = DisplayWindows;
  TImage& image = *DataAnalysisBox(1).Image;
  const TRect area = DataArea(1);
  DrawTraceTimeOfDayLabels(dataFile, d.AxisMarginLeft, d.AxisMarginTop, w.TraceHeaderAxisTimeCollect,
                           w.TraceHeaderAxisAtMinDistance, w.TraceHeaderAxisAtTheBottom, w.TraceHeaderAxisAtTheTop,
                           image.Canvas(), d.WindowAxisIncrementX[1], d.WindowXPerPixel[1],
                           static_cast<float>(d.WindowDistanceStart[1]), area.Bottom - area.Top,
                           area.Right - area.Left);
  image.Repaint();
}

void DrawSlot1(std::string& dataFile, bool fromHeader, bool prepareView, bool keepScroll, bool newFile) {
  auto& s = State();
  s.BoxBitmaps[1]->Monochrome = false;
  // The header is read first because the DataFormatCode test below needs the value of the new
  // file. Trace gain is switched off so that the setting of the previous line does not carry over.
  if (newFile) {
    LoadFileHeaderOfSlot(1);
    s.AdjustTraceGainMode = false;
    PlotSettings.TraceGain = false;
    s.adjusttracegain1Enabled = Header.DataFormatCode == 2 || Header.DataFormatCode == 3;
  }
  RunPlotEngine(1, dataFile, fromHeader, prepareView, keepScroll);
  DataAnalysisBox(1).ImageVisible = true;
  // Isolines and trace-header labels belong to the clean picture the mouse
  // handlers restore from.
  DrawBoxIsolines(1, dataFile);
  DrawTraceHeaderAxisLabels(dataFile);
  CopyToWork(1);
  // The open marker panel keeps its boxes over the line.
  if (MarkerTable.PanelOpen) DrawMarkerBoxes();
  if (s.Controls.ImageInfo1) ShowFileInfoLabel(1);
  if (LineMarkOptions.ViewGeometryCheck) PlotDirectArrivalMarks(1);
  if (s.Controls.crossingpoints1) PlotLineCrossings(1);
  DrawTwoColumnDataOfPrimary();
  if (SlotDrawingHooks.DrawEditValues) SlotDrawingHooks.DrawEditValues();
  // Picks go on last: the work copy stays without them.
  if (WindowVisible()) DrawPickOverlays(1);
}

void DrawSlot2(std::string& dataFile, bool fromHeader, bool prepareView, bool keepScroll) {
  auto& s = State();
  auto& p = PlotSettings;
  // The overlay swaps both colours for the time of the drawing. They are restored at different
  // points: the wiggle colour before the isolines, the background only at the end.
  const std::uint32_t wiggleColor = p.WiggleColor;
  const std::uint32_t backgroundColor = p.BackgroundColor;
  const bool overlay = SecondLineOverlaysBox1();
  // ManScaling is a percentage: a scale of 4 with 50 is drawn at 2. PlotSlotProfile puts the
  // unscaled value back afterwards.
  if (PlotOptionsGlobals.IndividualScale) Header.PlotScale = s.Controls.ManScaling[2] * Header.PlotScale * 0.01f;
  if (overlay) {
    UsePalette(s.SecondLinePaletteIndex);
    p.WiggleColor = p.SecWiggleColor;
    // White has every bit set, so the SRCAND copy in PlaceSecondBox leaves box 1 unchanged
    // wherever the second line has only background.
    p.BackgroundColor = clWhite;
  }
  RunPlotEngine(2, dataFile, fromHeader, prepareView, keepScroll);
  if (IsSplit()) {
    DrawOwnColorBar(*DataAnalysisBox(2).ColorBar);
  } else {
    DrawOwnColorBar(*DataAnalysisBox(1).ColorBar);
    // Runs in every layout without a split, also when three or more lines are shown and the
    // overlay palette was not set above.
    UsePalette(PlotOptionsGlobals.Kor3DPaletteIndex);
  }
  p.WiggleColor = wiggleColor;
  DrawBoxIsolines(2, dataFile);
  // PlaceSecondBox takes the overlay from this work copy, so it must be made before that step; the
  // overlays drawn below stay out of it.
  CopyToWork(2);
  DrawSecondLinePickOverlays(2);
  if (WindowVisible() && s.Controls.ImageInfo1) ShowFileInfoLabel(2);
  if (s.Controls.crossingpoints1) PlotLineCrossings(2);
  p.BackgroundColor = backgroundColor;
}

void DrawSlot3Or4(int n, std::string& dataFile, bool fromHeader, bool prepareView, bool keepScroll) {
  auto& s = State();
  // The same percentage rule as for slot 2. The scale must be set before the engine runs, since
  // the engine is given no scale of its own in the request.
  if (PlotOptionsGlobals.IndividualScale)
    Header.PlotScale = s.Controls.ManScaling[static_cast<std::size_t>(n)] * Header.PlotScale * 0.01f;
  RunPlotEngine(n, dataFile, fromHeader, prepareView, keepScroll);
  if (IsSplit()) DrawOwnColorBar(*DataAnalysisBox(n).ColorBar);
  if (s.Controls.ImageInfo1) ShowFileInfoLabel(n);
  DataAnalysisBox(n).ImageVisible = true;
  DrawBoxIsolines(n, dataFile);
  CopyToWork(n);
  DrawSecondLinePickOverlays(n);
  if (s.Controls.crossingpoints1) PlotLineCrossings(n);
}

// Step 7.2: slot 2 over box 1 in the overlay, else in its own box.
void PlaceSecondBox(int n) {
  TDataAnalysisBox& box1 = DataAnalysisBox(1);
  TDataAnalysisBox& box2 = DataAnalysisBox(2);
  // The overlay applies only while slot 2 itself is drawn; any other slot takes the else branch
  // and marks box 2 as visible.
  if (NoSplit() && PlotSettings.ShowSecondLine && n == 2 && DisplayWindows.DisplayedLineCount < 3) {
    CopyImageToImage(*box2.Work, *box1.Image, SRCAND);
    // Makes the combined picture the work copy of box 1, so a restore from it keeps the second
    // line.
    CopyToWork(1);
    box1.Image->Repaint();
    box2.ImageVisible = false;
  } else {
    box2.ImageVisible = true;
  }
  box2.Info.Visible = box2.ImageVisible && State().Controls.ImageInfo1;
}

void FinishSlot(int n, const std::string& dataFile, bool zoomChanged, const TSavedZoom& zoom) {
  auto& s = State();
  const auto k = static_cast<std::size_t>(n);
  s.WindowProfileStart[k] = ProfileRange.ProfileStart;
  // Boxes beyond the displayed line count are hidden again here, since DrawSlot3Or4 marks its box
  // visible even when the layout does not show it.
  if (DisplayWindows.DisplayedLineCount < 3)
    DataAnalysisBox(3).ImageVisible = DataAnalysisBox(3).Info.Visible = false;
  if (DisplayWindows.DisplayedLineCount < 4)
    DataAnalysisBox(4).ImageVisible = DataAnalysisBox(4).Info.Visible = false;
  PlaceSecondBox(n);
  if (zoomChanged) RestoreZoom(zoom);
  // Taken while Header still describes slot n; the reload of slot 1 further down would replace
  // these values.
  s.WindowTraceIncrement[k] = Header.TraceIncrement;
  s.WindowTimeIncrement[k] = Header.TimeIncrement;
  DrawCoresAfterSlot(n, dataFile);
  if (SlotDrawingHooks.DrawOverSlot) SlotDrawingHooks.DrawOverSlot(n, dataFile);
  // Comes after the hook, which therefore runs before Header is switched back. Slots 3 and 4 get
  // no reload here, so their callers have to do it, as ManScalingChange does.
  if (n == 2) LoadFileHeaderOfSlot(1);
  if (DisplayWindows.OverlaySplit && n != 1) DataAnalysisBox(1).Image->Repaint();
  // Puts back what PlotOptionsFromHeader saved for slot 1, so slot 1 must have been drawn under
  // these settings before. It follows the reload so that the saved values are the ones that
  // remain.
  if (PlotOptionsGlobals.PlotOptionsFromEachFileHeader && DisplayWindows.OverlaySplit && n >= 2) {
    Header.PlotMode = s.SavedPlotMode;
    Header.PlotScale = s.SavedPlotScale;
    Header.WiggleScale = s.SavedWiggleScale;
    Header.WiggleFillMode = s.SavedWiggleFillMode;
    ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  }
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

int TextWidth(const std::string& text) {
  if (DataAnalysisHooks.InfoLabelTextWidth) return DataAnalysisHooks.InfoLabelTextWidth(text);
  // Without a measuring hook, six pixels per character are assumed: 40 characters count as 240.
  return 6 * static_cast<int>(text.size());
}

} // namespace

void PlotSlotProfile(int n, std::string& dataFileName, bool takePlotOptionsFromHeader, bool prepareView,
                     bool keepScroll, bool newFile) {
  if (n < 1 || n > kDataAnalysisBoxCount) return;
  EnsureDrawingSurfaces();
  const bool fromHeader = PlotOptionsFromHeader(n, dataFileName, takePlotOptionsFromHeader);
  // Saved before any percentage is applied. Without the restore below, percentages would pile up
  // from box to box: 4 at 50 percent gives 2, and the next box at 50 percent would get 1.
  const float plotScale = Header.PlotScale;
  PrepareAmplitudes(n, dataFileName);
  // Zeroed because AdjustSecondaryZoom may leave it unfilled; FinishSlot reads it only when
  // zoomChanged is true.
  TSavedZoom zoom{};
  const bool zoomChanged = AdjustSecondaryZoom(n, zoom);
  if (n == 1)
    DrawSlot1(dataFileName, fromHeader, prepareView, keepScroll, newFile);
  else if (n == 2)
    DrawSlot2(dataFileName, fromHeader, prepareView, keepScroll);
  else
    DrawSlot3Or4(n, dataFileName, fromHeader, prepareView, keepScroll);
  FinishSlot(n, dataFileName, zoomChanged, zoom);
  if (PlotOptionsGlobals.IndividualScale) Header.PlotScale = plotScale;
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

void ManScalingChange(int n, float percent) {
  if (n < 2 || n > kDataAnalysisBoxCount) return;
  // Stored even when the slot has no file, so the percentage is in place once one is drawn there.
  State().Controls.ManScaling[static_cast<std::size_t>(n)] = percent;
  std::string& file = Header.DataFileNames[static_cast<std::size_t>(n)];
  if (file.empty()) return;
  PlotSlotProfile(n, file, false, State().PlotRebuildRequested, true, false);
  // For n = 2 FinishSlot has already read the header of slot 1 again.
  if (n > 2) LoadFileHeaderOfSlot(1);
}

std::string FileInfoName(int n) {
  if (Settings.CompactLayout) return ProjectNameInputs.ActualLineName;
  return Header.DataFileNames[static_cast<std::size_t>(n)];
}

std::string ShortenedInfoName(const std::string& path) {
  const std::string folder = platform::ExtractFileDir(path);
  const std::string lead = folder.empty() ? std::string() : folder.substr(0, 1);
  // "/data/a.dat" becomes "/.../A.DAT" and "data/a.dat" becomes "d/.../A.DAT". The test of lead
  // avoids a doubled slash, and a path without a folder also starts with "/.../".
  return lead + (lead == "/" ? "" : "/") + ".../" + Upper(platform::ExtractFileName(path));
}

void ShowFileInfoLabel(int n) {
  if (n < 1 || n > kDataAnalysisBoxCount) return;
  auto& s = State();
  // A section scroll keeps the labels; the file walk changes the lines.
  if (s.ScrollInProgress && !Autoscroll.AutoScrollNextFile) return;
  TDataAnalysisBox& box = DataAnalysisBox(n);
  std::string name = FileInfoName(n);
  // Measured with fixed sample counts, so whether the name is shortened does not depend on the
  // counts of the file.
  if (TextWidth(name + " / traces: 1000 / samples: 1000") > box.Image->Width())
    name = ShortenedInfoName(name);
  // The counts come from Header, so it must still describe slot n when this is called; the slot
  // routines therefore call it before FinishSlot reloads slot 1.
  std::string text = std::to_string(n) + ". " + name + " / traces: " + std::to_string(Header.TraceCount) +
                     " / samples: " + std::to_string(Header.SamplesPerTrace);
  const auto& w = PlotWindowState;
  // With ThreeCompSortBox at 1, boxes 1 to 3 are labelled x, y and z. With other values boxes 2
  // and 3 get an empty caption, while box 1 keeps the normal text.
  if (w.ThreeComponentMode && w.ThreeCompSortBox == 1 && n <= 3) {
    static const char* const kComponent[] = {"x", "y", "z"};
    text = std::string(kComponent[n - 1]) + "-component of " + name;
  } else if (w.ThreeComponentMode && (n == 2 || n == 3)) {
    text.clear();
  }
  box.Info.Caption = text;
  box.Info.Visible = true;
  box.Info.Width = std::min(TextWidth(text), box.Image->Width());
}

void CreateDataAnalysisAppPalette(std::unique_ptr<TPalette>& palette, TDIBSurface* surface) {
  palette = std::make_unique<TPalette>();
  auto& entries = palette->LogPalette.palPalEntry;
  // All entries are filled first, so those the loop below does not reach stay white.
  for (auto& e : entries)
    e = TPaletteEntry{255, 255, 255, PC_RESERVED};
  for (int i = 10; i <= 245; ++i)
    entries[static_cast<std::size_t>(i)] =
        TPaletteEntry{PaletteRed(i - 10), PaletteGreen(i - 10), PaletteBlue(i - 10), PC_RESERVED};
  if (surface) surface->SetPalette(palette->LogPalette);
}
