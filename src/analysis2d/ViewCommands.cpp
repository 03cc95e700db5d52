/*
 * Changes zoom, plot mode, axis placement and trace gain of the 2D window by writing the shared
 * settings objects, then has the plot redrawn and the controls synced. The handlers pass hardly
 * any data to each other directly: one stores a value in ViewCommands, PlotSettings or Header, and
 * later calls read it there. Commands that redraw do so only while slot 1 names a file, so a
 * setting can change with nothing loaded. The amplitude export takes its sample count, trace count
 * and spacing from the global header, which must therefore describe the exported file first.
 */
#include "analysis2d/ViewCommands.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseGestures.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

void SyncControls() {
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

} // namespace

void savezoomvalues1Click() {
  TViewCommandGlobals& v = ViewCommands;
  const TDisplayWindows& d = DisplayWindows;
  v.SavedZoomX = PlotSettings.ZoomX;
  v.SavedZoomY = PlotSettings.ZoomY;
  // The start of the view is the scroll offset plus the start of the plotted range, so a scrolled
  // view is stored by its real corner and not by that of the whole plot.
  v.SavedZoomXStart = static_cast<float>(d.WindowHorScrollOffset[1] + d.WindowActXStart[1]);
  v.SavedZoomYStart = static_cast<float>(d.WindowVerScrollOffset[1] + d.PlotYMin[1]);
}

void getzoomvalues1Click(bool fromKeepButton) {
  TViewCommandGlobals& v = ViewCommands;
  if (fromKeepButton) {
    v.SpeedButton20Caption = "keep";
    // A released button only resets the caption and syncs the controls; the present zoom and the
    // stored values stay as they are.
    if (!DataAnalysisState.Controls.SpeedButton20) {
      SyncControls();
      return;
    }
    // Saving first makes the stored zoom equal to the present one, so both factors below come out
    // as 1 and the plot is redrawn at the corner just stored.
    savezoomvalues1Click();
    v.SpeedButton20Caption = "kept";
  }
  const TPlotSettings& p = PlotSettings;
  // The plot routine takes factors relative to the present zoom: a saved 6 with a present 2 gives
  // 3. Stored zooms are 0 until the first save, and the test then skips the replot; it also keeps
  // the division away from zero.
  if (p.ZoomX > 0 && p.ZoomY > 0 && v.SavedZoomX > 0 && v.SavedZoomY > 0) {
    float fx = v.SavedZoomX / p.ZoomX, fy = v.SavedZoomY / p.ZoomY;
    // The corner goes in along the screen axes: time first when rotated.
    float ax = v.SavedZoomXStart, ay = v.SavedZoomYStart;
    if (p.Rotate90Degree) {
      std::swap(fx, fy);
      std::swap(ax, ay);
    }
    GenerateNewPlotScaleAndPlotData(fx, fy, ax, ay, true, 1);
  }
  SyncControls();
}

void SpeedButton12Click(int step) {
  TPlotSettings& p = PlotSettings;
  // Step 1 gives 1.1 and step -1 gives 0.9, so one step in and one step out end at 0.99 of the
  // start, before the lower limit of 1 applies.
  const float f = 1 + 0.1f * static_cast<float>(step);
  if (p.PixelsPerTraceMode) {
    p.WindowScaleX3D *= f;
  } else {
    p.ZoomX *= f;
    p.ZoomY *= f;
  }
  p.ZoomX = std::max(1.0f, p.ZoomX);
  p.ZoomY = std::max(1.0f, p.ZoomY);
  if (Header.DataFileNames[1].empty()) return;
  const TDisplayWindows& d = DisplayWindows;
  // The zoom has already been multiplied above, so the factors passed here are 1; anything else
  // would apply the step twice.
  GenerateNewPlotScaleAndPlotData(1, 1, static_cast<float>(d.WindowHorScrollOffset[1]),
                                  static_cast<float>(d.WindowVerScrollOffset[1]), false, 1);
}

void SpeedButton21Click(bool wiggle) {
  Header.PlotMode = wiggle ? "Wigglemode" : "Pointmode";
  Header.ShowWiggleInPointMode = wiggle;
  // The condition groups as (wiggle or header distances) ? 1 : 10, so only point mode without
  // header distances gets 10.
  Header.PlotEveryNthTrace = wiggle || PlotSettings.UseTraceHeaderDistances ? 1 : 10;
  if (wiggle) Header.PlotFirstTrace = 1;
  // This runs after the mode fields are set, because the palettes and the plot scale are to follow
  // the new mode, and before the redraw that uses them.
  ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  if (!Header.DataFileNames[1].empty()) SpeedButton6Click();
}

void traceheaderaxis1Click(TTraceHeaderAxisItem item) {
  TPlotWindowState& w = PlotWindowState;
  TViewCommandGlobals& v = ViewCommands;
  switch (item) {
  case TTraceHeaderAxisItem::Coordinates:
  case TTraceHeaderAxisItem::TimeCollect: {
    // The three positions exclude each other, so the other two are cleared before the chosen one
    // is toggled.
    w.TraceHeaderAxisAtTheBottom = w.TraceHeaderAxisAtMinDistance = false;
    bool& own = item == TTraceHeaderAxisItem::Coordinates ? v.TraceHeaderAxisCoordinates
                                                          : w.TraceHeaderAxisTimeCollect;
    // Coordinates and TimeCollect each keep a flag of their own, and the shared top position takes
    // over the new state of the one just clicked.
    own = !own;
    w.TraceHeaderAxisAtTheTop = own;
    break;
  }
  case TTraceHeaderAxisItem::Bottom:
    w.TraceHeaderAxisAtTheTop = w.TraceHeaderAxisAtMinDistance = false;
    w.TraceHeaderAxisAtTheBottom = !w.TraceHeaderAxisAtTheBottom;
    break;
  case TTraceHeaderAxisItem::MinDistance:
    w.TraceHeaderAxisAtTheTop = w.TraceHeaderAxisAtTheBottom = false;
    w.TraceHeaderAxisAtMinDistance = !w.TraceHeaderAxisAtMinDistance;
    break;
  }
  // The general flag is derived from the three positions after each click, so toggling the active
  // position off also switches the axis off as a whole.
  w.TraceHeaderAxis =
      w.TraceHeaderAxisAtTheTop || w.TraceHeaderAxisAtTheBottom || w.TraceHeaderAxisAtMinDistance;
  if (!Header.DataFileNames[1].empty()) Reset1Click(TDataAnalysisSender::Reset1);
}

void ShowSecondAxisClick(std::int32_t choice) {
  CursorCoordinates.ShowSecondAxis = choice;
  TPlotSettings& p = PlotSettings;
  // The margins have to be measured before the enlargement below. Starting from a fresh
  // measurement keeps repeated choices from adding up: a measured height of 30 becomes 45 each
  // time, not 45 and then 68.
  ComputeAxisMargins(*DataAnalysisBox(1).Image, p.AxisLabelWidth, p.AxisLabelHeight);
  if (choice != CursorCoordinates.CMPSortingGroup)
    p.AxisLabelHeight = platform::Round32(1.5 * static_cast<double>(p.AxisLabelHeight));
  SyncControls();
}

void SpeedDistanceClick(bool down) {
  MouseGestures.SpeedDistance = down;
  // The x-distance line and the velocity adaptations share the mouse: the
  // adaptation leaves while the distance is measured.
  if (down) PlotWindowState.SpeedVelAdaptation = false;
  SyncControls();
}

bool SetAdjustTraceGain(bool on) {
  TDataAnalysisState& s = DataAnalysisState;
  const bool was = s.AdjustTraceGainMode;
  // Without a primary line the request counts as off, and the caller gets false back to uncheck
  // its item.
  s.AdjustTraceGainMode = on && !Header.DataFileNames[1].empty();
  if (!s.AdjustTraceGainMode) {
    (void)was;
    SyncControls();
    return false;
  }
  PlotOptionsGlobals.ActiveLayerShowWindow = kPlotCallerDataAnalysis;
  // The header of slot 1 is loaded before the gains are read, since the gains belong to that file;
  // the redraw comes last so that it finds both the gains and the amplitude display switched on.
  LoadFileHeaderOfSlot(1);
  PlotSettings.TraceGain = true;
  ReadTraceGainsOfPrimaryFile();
  Settings.DataAnalysis.ShowAmplitudes = true;
  SpeedButton6Click();
  SyncControls();
  return true;
}


bool AmplitudeSumLines(const std::string& dataFile, std::vector<std::string>& lines) {
  lines.clear();
  const int ns = Header.SamplesPerTrace;
  const int length = TraceRecordLength();
  // Samples are stored from index 1 to ns, so ns is checked against the buffer limit before
  // anything is read into it.
  if (ns < 1 || ns > kMaxSamples || length <= 0) return false;
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(length)) return false;
  // A file shorter than its header claims is read only as far as it goes; the comparison at the
  // end then reports it as incomplete.
  const std::int64_t traces = std::min<std::int64_t>(Header.TraceCount, FileSize64(file));
  for (std::int64_t n = 1; n <= traces; ++n) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), ns);
    if (TraceIo.TraceReadShort) return false;
    double sum = 0;
    for (int k = 1; k <= ns; ++k)
      sum += std::fabs(TraceIo.TraceSamples[static_cast<std::size_t>(k)]);
    // The first trace lies at ProfileStart: with a start of 10 and an increment of 0.5, trace 3 is
    // written at 11.
    const double position = ProfileRange.ProfileStart + static_cast<double>(n - 1) * Header.TraceIncrement;
    lines.push_back(DefaultRealText(position) + " " + DefaultRealText(sum / ns));
  }
  // On false, lines may already hold the traces read so far, so a caller must check the result
  // before using them.
  return traces == Header.TraceCount;
}

bool sum1Click() {
  std::string name;
  if (!InputQueryAnsi("enter ASCII-filename for amplitude sums", "enter ASCII-filename", name)) return false;
  // The name stays one name inside the project's ASCII folder.
  name = platform::SafeFileNameComponent(name);
  // Cleaning the name can leave nothing of it, so the test comes after the cleaning and also
  // covers an empty entry.
  if (name.empty()) return false;
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError("no file loaded");
    return false;
  }
  // AmplitudeSumLines works from the global header, which may still describe another slot, so the
  // header of slot 1 is loaded first.
  LoadFileHeaderOfSlot(1);
  CursorCoordinates.CursorHeaderWindow = 1;
  std::vector<std::string> lines;
  const std::string target =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), name + ".txt");
  // All lines are collected before the target is written, so a failed read does not leave a partly
  // filled text file.
  if (!AmplitudeSumLines(Header.DataFileNames[1], lines)) {
    platform::ShowError("cannot read " + Header.DataFileNames[1]);
    return false;
  }
  if (!platform::WriteTextLines(target, lines)) {
    platform::ShowError("cannot write " + target);
    return false;
  }
  return true;
}
