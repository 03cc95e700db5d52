#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "geometry/HeaderState.h"
#include "geometry/LayerCodeTable.h"
#include "geometry/ProfileRange.h"
#include "graphics/DisplayWindows.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotSettings.h"
#include "graphics/PlotWindowState.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "processing/EditValues.h"
#include "processing/StepGlobals.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

namespace plottest {

void ResetPlotGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  HeaderState = THeaderState{};
  ProfileRange = TProfileRangeGlobals{};
  DisplayWindows = TDisplayWindows{};
  EditValueTable = TEditValueTable{};
  StepGlobals = TStepGlobals{};
  PlotWindowState = TPlotWindowState{};
  PlotOptionHandlers = TPlotOptionHandlers{};
  TraceDrawing = TTraceDrawingGlobals{};
  TracePass = TTracePassGlobals{};
  PlotAxes = TPlotAxesGlobals{};
  InitCodeColorTable();
  Palettes = TPaletteGlobals{};
  ResetStandardPalettes(false);
  SetActiveColorTablesFromSlot(3);
  platform::Dialogs::Reset();
}

std::string WriteProfile(const std::string& folder, const std::string& name, const TProfileLayout& layout) {
  const std::string dataFile = platform::JoinPath(folder, name);
  ResetFileHeaderGlobals();
  Header.DataFormatCode = layout.FormatCode;
  Header.SamplesPerTrace = layout.Samples;
  Header.TraceCount = layout.Traces;
  Header.TraceIncrement = layout.TraceIncrement;
  Header.TimeIncrement = layout.TimeIncrement;
  Header.TimeRange = layout.Samples * layout.TimeIncrement;
  Header.StartTime = layout.StartTime;
  Header.ProfileDirection = "X";
  Header.XStart = 0;
  Header.XEnd = (layout.Traces - 1) * static_cast<double>(layout.TraceIncrement);
  Header.PlotScale = 32;
  Header.MarkerFlag = layout.MarkerFlag;
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false));

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength()));
  for (int t = 1; t <= layout.Traces; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = layout.Samples;
    h.Distance = (t - 1) * static_cast<double>(layout.TraceIncrement);
    h.EnsembleNumber = 1;
    h.Gain = 1;
    if (layout.Trace) layout.Trace(t, h);
    auto& samples = TraceIo.TraceSamples;
    samples.fill(0.0f);
    for (int i = 1; i <= layout.Samples; ++i)
      samples[static_cast<std::size_t>(i)] = layout.Sample ? layout.Sample(t, i) : 0.0f;
    bool failed = false;
    WriteTraceRecord(file, samples.data(), TraceIo.TraceHeaderRecord, layout.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
  }
  file.Close();
  EXPECT_EQ(file.IOResult(), 0);
  Header.DataFileNames[1] = dataFile;
  return dataFile;
}

TPlotWindow::TPlotWindow(int width, int height) : Image(width, height) {
  CreateAppPalette(Palette, 0, nullptr);
}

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
