/*
 * Gives window tests a known start: globals reset, a temporary project directory and synthetic
 * profiles written into its folders. WindowProjectTest::SetUp resets the globals and then enters
 * the project directory, after which a test writes its lines through Raw or Processed. ChooseFiles
 * answers the file dialog in advance, and the two pixel counters let a test judge a picture
 * without comparing it with a stored one.
 */
#include "WindowTestFixture.h"

#include <algorithm>

#include "analysis2d/PickCommands.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"

#include "LayoutTestProfiles.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseGestures.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/ViewCommands.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PickSets.h"
#include "analysis2d/PickGestures.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace window2dtest {

void ResetWindowGlobals() {
  // The layout, zoom and read-out routines' globals, then the rest of the
  // window's: loading, drawing, the project and the main window.
  layouttest::ResetLayoutGlobals();
  HeaderState = THeaderState{};
  PlotOptionHandlers = TPlotOptionHandlers{};
  TracePass = TTracePassGlobals{};
  PlotAxes = TPlotAxesGlobals{};
  EditValueTable = TEditValueTable{};
  StepGlobals = TStepGlobals{};
  MouseReadouts = TMouseReadoutGlobals{};
  MouseGestures = TMouseGestureGlobals{};
  ViewCommands = TViewCommandGlobals{};
  Autoscroll = TAutoscrollGlobals{};
  ProjectTree = TProjectTreeGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  PickSets = TPickSetGlobals{};
  PickPanelState = TPickPanelState{};
  PickGestures = TPickGestureGlobals{};
  PickEditing = TPickEditingGlobals{};
  PickFiles = TPickFileGlobals{};
  PickSaveLink = TPickSaveLink{};
  PickDrawing = TPickDrawingGlobals{};
  LineMarkOptions = TLineMarkOptions{};
  MainWindowState = TMainWindowGlobals{};
  StartupState = TStartupGlobals{};
  // Set after StartupState has been replaced, which would otherwise wipe the title again.
  StartupState.ApplicationTitle = "Korvexw";
  // The standard palettes come first, then the active colour tables are taken from slot 3.
  ResetStandardPalettes(false);
  SetActiveColorTablesFromSlot(3);
  platform::Dialogs::Reset();
  // The plot area is computed from BoxLayout, so this has to follow the layout reset at the top.
  SetWindowSize(800, 600);
}

std::string WriteLine(const std::string& folder, const std::string& name, const TLine& line) {
  // Writing a profile goes through the header globals; the copy is put back afterwards, so a test
  // can write lines without losing its own header.
  const THeaderGlobals kept = Header;
  testsupport::TSyntheticProfile profile = line;
  profile.Folder = folder;
  profile.Name = name;
  // Replaces the callback copied from the line: defaults are set first, then the line's own
  // callback runs and can override them. The captured reference is good because the callback is
  // needed only during the write below.
  profile.Parameters = [&line] {
    Header.PlotScale = 32;
    Header.WiggleScale = 1;
    Header.PlotMode = line.PlotMode;
    if (line.Parameters) line.Parameters();
  };
  const std::string dataFile = testsupport::WriteSyntheticProfile(profile);
  Header = kept;
  return dataFile;
}

TProject::TProject() {
  std::filesystem::create_directories(dir.file("ROHDATA"));
  std::filesystem::create_directories(dir.file("PROCDATA"));
  Settings.ProjectDirectory = dir.str();
}

// Only builds the path and writes nothing, so it can also name a file that does not exist.
std::string TProject::Raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }
std::string TProject::Processed(const std::string& name) const { return dir.file("PROCDATA/" + name); }

void WindowProjectTest::SetUp() {
  ResetWindowGlobals();
  // The project member was built before SetUp ran, so its directory is entered again after the
  // reset.
  Settings.ProjectDirectory = project.dir.str();
}

std::string WindowProjectTest::Raw(const std::string& name, const TLine& line) const {
  return WriteLine(platform::JoinPath(project.dir.str(), "ROHDATA"), name, line);
}

std::string WindowProjectTest::Processed(const std::string& name, const TLine& line) const {
  return WriteLine(platform::JoinPath(project.dir.str(), "PROCDATA"), name, line);
}

void ChooseFiles(const std::vector<std::string>& files) {
  // The answer runs later, when the dialog is opened, so the list is captured by value. An empty
  // list stands for Cancel.
  platform::Dialogs::QueueModal("OpenFileDialog1", [files] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    return static_cast<int>(files.empty() ? platform::mrCancel : platform::mrOk);
  });
}

// Sets the sizes a real window would report. At 800 x 600 the plot area gets 600 - 70 = 530 rows
// less the file info and bottom space; the 70 in the formula must match ToolPanelsHeight.
void SetWindowSize(int width, int height) {
  DataAnalysisState.WindowWidth = width;
  DataAnalysisState.WindowHeight = height;
  DataAnalysisState.ToolPanelsHeight = 70;
  DataAnalysisState.LastPlotAreaHeight =
      height - 70 - BoxLayout.FileInfoHeight - BoxLayout.ImageBoxBottomSpace;
  DataAnalysisState.LastPlotAreaWidth = width - BoxLayout.ImageBoxLeft - BoxLayout.FormBorderAllowance;
}

// The mask drops the alpha byte, so white counts as white whatever its opacity.
int NonWhitePixels(int n) {
  const QImage& picture = DataAnalysisBox(n).Image->Picture().Picture();
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
  return count;
}

// Counts the pixels in which the shown image differs from its work copy, that is, what was drawn
// on top. Only the area common to both is compared, so differing sizes add nothing.
int MarksOverWork(int n) {
  const QImage& a = DataAnalysisBox(n).Image->Picture().Picture();
  const QImage& b = DataAnalysisBox(n).Work->Picture().Picture();
  int marks = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      marks += a.pixel(x, y) != b.pixel(x, y);
  return marks;
}

} // namespace window2dtest
