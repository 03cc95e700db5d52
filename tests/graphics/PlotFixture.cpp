/*
 * Builds the surroundings of a plot test: clean globals, a small profile on disk and a window to
 * draw into. A test resets the globals first, then writes a profile, which also changes Header,
 * and then plots it through a window. The window owns its image, palette and surfaces and lends
 * them to each request as plain pointers.
 */
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace plottest {

void ResetPlotGlobals() {
  testsupport::ResetProfileGlobals();
  HeaderState = THeaderState{};
  EditValueTable = TEditValueTable{};
  StepGlobals = TStepGlobals{};
  PlotWindowState = TPlotWindowState{};
  PlotOptionHandlers = TPlotOptionHandlers{};
  TraceDrawing = TTraceDrawingGlobals{};
  TraceHeaderArrays = TTraceHeaderArrayGlobals{};
  TracePass = TTracePassGlobals{};
  PlotAxes = TPlotAxesGlobals{};
  InitCodeColorTable();
  Palettes = TPaletteGlobals{};
  ResetStandardPalettes(false);
  // Slot 3 is activated last, once the standard palettes are back, so that nothing an earlier test
  // left in the slot is picked up.
  SetActiveColorTablesFromSlot(3);
  platform::Dialogs::Reset();
}

std::string WriteProfile(const std::string& folder, const std::string& name, const TProfileLayout& layout) {
  // Copying into the base type drops MarkerFlag, which is why the callback below reads it from
  // layout.
  testsupport::TSyntheticProfile profile = layout;
  profile.Folder = folder;
  profile.Name = name;
  profile.Parameters = [&layout] {
    Header.PlotScale = 32;
    Header.MarkerFlag = layout.MarkerFlag;
    // Runs after the defaults, so a test's own callback can override the plot scale and the marker
    // flag.
    if (layout.Parameters) layout.Parameters();
  };
  const std::string dataFile = testsupport::WriteSyntheticProfile(profile);
  Header.DataFileNames[1] = dataFile;
  return dataFile;
}

TPlotWindow::TPlotWindow(int width, int height) : Image(width, height) {
  CreateAppPalette(Palette, 0, nullptr);
}

// The request points into this window and must not outlive it; w must be a valid index into
// DataFileNames.
TPlotProfileRequest TPlotWindow::Request(const std::string& dataFile, int w) {
  Header.DataFileNames[static_cast<std::size_t>(w)] = dataFile;
  TPlotProfileRequest r;
  r.Image = &Image;
  r.ProfileBitmap = &Bitmap;
  r.HorScrollBar = &Hor;
  r.VerScrollBar = &Ver;
  r.WindowNumber = w;
  r.DataFileName = dataFile;
  r.OverviewImage = &Overview;
  r.ColorBarImage = &ColorBar;
  r.Palette = Palette.get();
  r.WorkSurface = &Work;
  r.DisplaySurface = &Display;
  return r;
}

void TPlotWindow::Plot(const std::string& dataFile, int w) {
  TPlotProfileRequest r = Request(dataFile, w);
  PlotProfile(r);
}

TColor SurfaceColorOfIndex(int c) { return PaletteEntryColor(c); }

} // namespace plottest
