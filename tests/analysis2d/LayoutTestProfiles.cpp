/*
 * Gives the layout tests a known starting point: one function assigns freshly constructed values
 * to the shared globals, the other writes a small synthetic profile to disk. The globals outlive a
 * single test, so the reset belongs before a test sets its own values. The profile writer stamps
 * predictable numbers into the trace headers and then lets the caller's own callback change them.
 */
#include "LayoutTestProfiles.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/TraceDrawing.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"

#include <gtest/gtest.h>

namespace layouttest {

void ResetLayoutGlobals() {
  testsupport::ResetProfileGlobals();
  PlotWindowState = TPlotWindowState{};
  TraceDrawing = TTraceDrawingGlobals{};
  WindowRoutines = TWindowRoutineGlobals{};
  Palettes = TPaletteGlobals{};
  LayerCodeTable = TLayerCodeTable{};
  DataAnalysisState = TDataAnalysisState{};
  PlotOptionsGlobals = TPlotOptionsGlobals{};
  DataAnalysisHooks = TDataAnalysisHooks{};
  BoxLayout = TBoxLayoutGlobals{};
  BoxLayoutServices = TBoxLayoutServices{};
  PlotScaleZoom = TPlotScaleZoomGlobals{};
  PlotScaleZoomServices = TPlotScaleZoomServices{};
  CursorCoordinates = TCursorCoordinateGlobals{};
  CursorCoordinateServices = TCursorCoordinateServices{};
  // This assignment touches just the title; the structs above are replaced whole.
  StartupState.ApplicationTitle = kProgramName;
  platform::Dialogs::Reset();
}

std::string WriteSmallProfile(const std::string& folder, const std::string& name,
                              const TSmallProfile& shape) {
  // Copies the base part of the shape, which is complete because TSmallProfile adds no fields.
  testsupport::TSyntheticProfile profile = shape;
  profile.Folder = folder;
  profile.Name = name;
  // The caller's callback runs last, so it can overwrite the numbers set here. It is reached
  // through shape, since profile.Trace now holds this lambda and would call itself.
  profile.Trace = [&shape](int t, TTraceHeaderRecord& h) {
    h.CmpSortNumbers[0] = 1000 + t;
    h.CmpSortNumbers[1] = 2000 + t;
    h.CmpSortNumbers[2] = 3000 + t;
    h.FieldRecordNumber = 4000 + t;
    if (shape.Trace) shape.Trace(t, h);
  };
  return testsupport::WriteSyntheticProfile(profile);
}

} // namespace layouttest
