#include "LayoutTestProfiles.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "geometry/LayerCodeTable.h"
#include "geometry/ProfileRange.h"
#include "graphics/DisplayWindows.h"
#include "graphics/Palettes.h"
#include "graphics/PlotSettings.h"
#include "graphics/PlotWindowState.h"
#include "graphics/TraceDrawing.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/Settings.h"
#include "shell/StartupState.h"
#include "shell/WindowRoutines.h"

#include <gtest/gtest.h>

namespace layouttest {

void ResetLayoutGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  ProfileRange = TProfileRangeGlobals{};
  DisplayWindows = TDisplayWindows{};
  PlotWindowState = TPlotWindowState{};
  TraceDrawing = TTraceDrawingGlobals{};
  WindowRoutines = TWindowRoutineGlobals{};
  Palettes = TPaletteGlobals{};
  LayerCodeTable = TLayerCodeTable{};
  DataAnalysisState = TDataAnalysisState{};
  DataAnalysisHooks = TDataAnalysisHooks{};
  BoxLayout = TBoxLayoutGlobals{};
  BoxLayoutServices = TBoxLayoutServices{};
  PlotScaleZoom = TPlotScaleZoomGlobals{};
  PlotScaleZoomServices = TPlotScaleZoomServices{};
  CursorCoordinates = TCursorCoordinateGlobals{};
  CursorCoordinateServices = TCursorCoordinateServices{};
  StartupState.ApplicationTitle = kProgramName;
  platform::Dialogs::Reset();
}

std::string WriteSmallProfile(const std::string& folder, const std::string& name,
                              const TSmallProfile& shape) {
  const std::string dataFile = platform::JoinPath(folder, name);
  ResetFileHeaderGlobals();
  Header.DataFormatCode = shape.FormatCode;
  Header.SamplesPerTrace = shape.Samples;
  Header.TraceCount = shape.Traces;
  Header.TraceIncrement = shape.TraceIncrement;
  Header.TimeIncrement = shape.TimeIncrement;
  Header.TimeRange = shape.Samples * shape.TimeIncrement;
  Header.StartTime = shape.StartTime;
  Header.ProfileDirection = "X";
  Header.XStart = 0;
  Header.XEnd = (shape.Traces - 1) * static_cast<double>(shape.TraceIncrement);
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false));

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength()));
  for (int t = 1; t <= shape.Traces; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = shape.Samples;
    h.Distance = (t - 1) * static_cast<double>(shape.TraceIncrement);
    h.CmpSortNumbers[0] = 1000 + t;
    h.CmpSortNumbers[1] = 2000 + t;
    h.CmpSortNumbers[2] = 3000 + t;
    h.FieldRecordNumber = 4000 + t;
    auto& samples = TraceIo.TraceSamples;
    samples.fill(0.0f);
    for (int i = 1; i <= shape.Samples; ++i)
      samples[static_cast<std::size_t>(i)] = shape.Sample(t, i);
    bool failed = false;
    WriteTraceRecord(file, samples.data(), TraceIo.TraceHeaderRecord, shape.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
  }
  file.Close();
  return dataFile;
}

} // namespace layouttest
