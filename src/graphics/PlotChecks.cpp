/*
 * Decides whether a profile can be plotted and reports through Failed and message boxes. One check
 * tests the header already in memory and only ever sets Failed; the other assumes failure, loads
 * the header itself, and clears Failed only after the block range of the slot is filled in.
 */
#include "graphics/PlotChecks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"

#include <cmath>

void CheckProfileBeforePlot(bool& Failed, std::string& DataFileName) {
  if (DataFileName.empty() || Header.ParameterFileName.empty()) {
    platform::ShowError("no profile loaded");
    Failed = true;
  } else if (Header.TraceIncrement <= 0) {
    platform::ShowError("traceincrement <= 0");
    Failed = true;
  } else if (Header.TimeIncrement <= 0) {
    platform::ShowError("timeincrement <= 0");
    Failed = true;
  }
}

void CheckPlotParameters(bool& Failed, std::string& DataFileName, int Slot) {
  Failed = true;
  if (DataFileName.empty()) return;
  if (PlotSettings.ZoomX <= 0) PlotSettings.ZoomX = 1;
  if (PlotSettings.ZoomY <= 0) PlotSettings.ZoomY = 1;
  // ReadFileHeaderRecord is given no file name, so the name has to be in Header first.
  Header.ParameterFileName = ParameterFileNameOf(DataFileName);
  ReadFileHeaderRecord(Slot, 1, 0);
  if (Header.HeaderReadFailed) return;
  if (Header.TraceIncrement <= 0) {
    platform::ShowError("traceincrement <= 0");
    return;
  }
  if (Header.TimeIncrement <= 0) {
    platform::ShowError("timeincrement <= 0");
    return;
  }
  if (Header.TimeDimension.empty())
    platform::ShowWarning("time dimension not set - please change within edit fileheader");
  // Slot indexes the window arrays below, so it must be tested before them.
  if (!IsDisplayWindowNumber(Slot)) return;
  auto& d = DisplayWindows;
  const double traces = (d.PlotXMax[Slot] - ProfileRange.ProfileStart) / Header.TraceIncrement;
  const double samples = (d.PlotYMax[Slot] - Header.StartTime) / Header.TimeIncrement;
  // The negated comparison also refuses NaN. A range of 100 with increment 0.5 counts as 200
  // traces.
  if (!(traces <= 1e9) || !(samples <= 1e9)) return;
  d.PlotBlockCount = 1;
  d.PlotBlockIndex = 1;
  d.WindowBlockXStart[Slot] = d.PlotXMin[Slot];
  d.WindowBlockXEnd[Slot] = d.PlotXMax[Slot];
  d.WindowActXStart[Slot] = d.PlotXMin[Slot];
  d.WindowActXEnd[Slot] = d.PlotXMax[Slot];
  Failed = false;
}
