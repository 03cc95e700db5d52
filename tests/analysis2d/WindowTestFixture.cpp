#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "geometry/HeaderState.h"
#include "geometry/ProfileRange.h"
#include "graphics/DisplayWindows.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotSettings.h"
#include "graphics/PlotWindowState.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "interpretation/PickSets.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "processing/EditValues.h"
#include "processing/StepGlobals.h"
#include "shell/MainWindow.h"
#include "shell/Settings.h"
#include "shell/StartupState.h"
#include "shell/WindowRoutines.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace window2dtest {

void ResetWindowGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  HeaderState = THeaderState{};
  ProfileRange = TProfileRangeGlobals{};
  DisplayWindows = TDisplayWindows{};
  PlotWindowState = TPlotWindowState{};
  PlotOptionHandlers = TPlotOptionHandlers{};
  TraceDrawing = TTraceDrawingGlobals{};
  TracePass = TTracePassGlobals{};
  PlotAxes = TPlotAxesGlobals{};
  WindowRoutines = TWindowRoutineGlobals{};
  EditValueTable = TEditValueTable{};
  StepGlobals = TStepGlobals{};
  ProjectTree = TProjectTreeGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  PickSets = TPickSetGlobals{};
  MainWindowState = TMainWindowGlobals{};
  StartupState = TStartupGlobals{};
  StartupState.ApplicationTitle = "Korvexw";
  DataAnalysisState = TDataAnalysisState{};
  DataAnalysisHooks = TDataAnalysisHooks{};
  BoxLayout = TBoxLayoutGlobals{};
  BoxLayoutServices = TBoxLayoutServices{};
  PlotScaleZoom = TPlotScaleZoomGlobals{};
  PlotScaleZoomServices = TPlotScaleZoomServices{};
  CursorCoordinates = TCursorCoordinateGlobals{};
  CursorCoordinateServices = TCursorCoordinateServices{};
  Palettes = TPaletteGlobals{};
  ResetStandardPalettes(false);
  SetActiveColorTablesFromSlot(3);
  platform::Dialogs::Reset();
  SetWindowSize(800, 600);
}

std::string WriteLine(const std::string& folder, const std::string& name, const TLine& line) {
  const std::string dataFile = platform::JoinPath(folder, name);
  const THeaderGlobals kept = Header;
  ResetFileHeaderGlobals();
  Header.DataFormatCode = line.FormatCode;
  Header.SamplesPerTrace = line.Samples;
  Header.TraceCount = line.Traces;
  Header.TraceIncrement = line.TraceIncrement;
  Header.TimeIncrement = line.TimeIncrement;
  Header.TimeRange = line.Samples * line.TimeIncrement;
  Header.ProfileDirection = "X";
  Header.XStart = 0;
  Header.XEnd = (line.Traces - 1) * static_cast<double>(line.TraceIncrement);
  Header.PlotScale = 32;
  Header.WiggleScale = 1;
  Header.PlotMode = line.PlotMode;
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false));

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength()));
  for (int t = 1; t <= line.Traces; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = line.Samples;
    h.Distance = (t - 1) * static_cast<double>(line.TraceIncrement);
    h.Gain = 1;
    if (line.Receiver) {
      // The record is packed: the positions go through aligned copies.
      double x = 0, y = 0;
      line.Receiver(t, x, y);
      h.ReceiverX = x;
      h.ReceiverY = y;
    }
    auto& samples = TraceIo.TraceSamples;
    samples.fill(0.0f);
    for (int i = 1; i <= line.Samples; ++i)
      samples[static_cast<std::size_t>(i)] = line.Sample(t, i);
    bool failed = false;
    WriteTraceRecord(file, samples.data(), TraceIo.TraceHeaderRecord, line.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
  }
  file.Close();
  EXPECT_EQ(file.IOResult(), 0);
  Header = kept;
  return dataFile;
}

TProject::TProject() {
  std::filesystem::create_directories(dir.file("ROHDATA"));
  std::filesystem::create_directories(dir.file("PROCDATA"));
  Settings.ProjectDirectory = dir.str();
}

std::string TProject::Raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }
std::string TProject::Processed(const std::string& name) const { return dir.file("PROCDATA/" + name); }

void ChooseFiles(const std::vector<std::string>& files) {
  platform::Dialogs::QueueModal("OpenFileDialog1", [files] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    return static_cast<int>(files.empty() ? platform::mrCancel : platform::mrOk);
  });
}

void SetWindowSize(int width, int height) {
  DataAnalysisState.WindowWidth = width;
  DataAnalysisState.WindowHeight = height;
  DataAnalysisState.ToolPanelsHeight = 70;
  DataAnalysisState.LastPlotAreaHeight =
      height - 70 - BoxLayout.FileInfoHeight - BoxLayout.ImageBoxBottomSpace;
  DataAnalysisState.LastPlotAreaWidth = width - BoxLayout.ImageBoxLeft - BoxLayout.FormBorderAllowance;
}

int NonWhitePixels(int n) {
  const QImage& picture = DataAnalysisBox(n).Image->Picture().Picture();
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
  return count;
}

} // namespace window2dtest
