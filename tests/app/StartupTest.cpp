/*
 * Runs the program's startup and reads the outcome back from globals such as Windows, Settings and
 * StartupState. The tests cover the startup windows and their teardown, the defaults of the data
 * model, the layout derived from the title, the settings file and the choice of program folders.
 * Outside the folder test, a ShellEnvironment comes first. Whatever startup takes as input, such
 * as a settings file, has to be in place before CreateStartupWindows() or InitStartupState() is
 * called.
 */
#include "support/ShellTestSupport.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "model/LayerCodeTable.h"
#include "model/PrintSettings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Desktop.h"
#include "platform/TextFile.h"
#include "shell/SettingsFile.h"
#include "shell/SystemRoutines.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/shell/AboutBox.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/velocity/KorNmoForm.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>

namespace {

using testsupport::ShellEnvironment;

// The position ties this table to StartupWindows() and to Windows.CreationOrder: entry i must name
// the same window in all three. Adding a window means changing this table, that function and the
// literal 22 in the first test together.
const char* const kStartupTable[22] = {
    "KorvexWin",          "DataAnalysis",      "GlobalSettingsForm",
    "PlotOptions",        "OneDProcessing",    "TraceInterpolationProcessing",
    "DataImport",         "ProcessingStatus",  "Korvexw2DLiteGeometry_Processing",
    "SequenceProcessing", "DataZoomForm",      "KorvexPrint",
    "ShowImageForm",      "AboutBox",          "IntChoiceForm",
    "LayerShowForm",      "TraceHeaderForm",   "PickSave",
    "MultiChannelForm",   "FixedArray3D_Form", "GPSMapForm",
    "WiggleWindowForm"};

// The registry is read anew on each call, so a call after DestroyStartupWindows() sees the fields
// as they are then and not pointers saved earlier.
std::vector<QWidget*> StartupWindows() {
  TWindowRegistry& w = Windows;
  return {w.KorvexWin,          w.DataAnalysis,      w.GlobalSettingsForm,
          w.PlotOptions,        w.OneDProcessing,    w.TraceInterpolationProcessing,
          w.DataImport,         w.ProcessingStatus,  w.Korvexw2DLiteGeometry_Processing,
          w.SequenceProcessing, w.DataZoomForm,      w.KorvexPrint,
          w.ShowImageForm,      w.AboutBox,          w.IntChoiceForm,
          w.LayerShowForm,      w.TraceHeaderForm,   w.PickSave,
          w.MultiChannelForm,   w.FixedArray3D_Form, w.GPSMapForm,
          w.WiggleWindowForm};
}

TEST(Startup, CreatesTheTwentyTwoWindowsInTableOrderUnderTheirInstanceNames) {
  ShellEnvironment env;
  CreateStartupWindows();
  // A fatal check, because the loop indexes CreationOrder up to 21 and would run past the end of a
  // shorter list.
  ASSERT_EQ(Windows.CreationOrder.size(), 22u);
  const std::vector<QWidget*> windows = StartupWindows();
  for (std::size_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(kStartupTable[i]);
    EXPECT_EQ(Windows.CreationOrder[i], kStartupTable[i]);
    ASSERT_NE(windows[i], nullptr);
    // Entry 0 gives "TKorvexWin"; entry 7, ProcessingStatus, is the one whose class name is not
    // its instance name with a T in front.
    const std::string expectedClass =
        i == 7 ? std::string("TProcessingStatusForm") : "T" + std::string(kStartupTable[i]);
    EXPECT_EQ(windows[i]->metaObject()->className(), expectedClass);
  }
  // The module windows are created on first use only.
  EXPECT_EQ(Windows.KorNmoForm, nullptr);
  EXPECT_EQ(Windows.Kor3DAnalysis, nullptr);
  EXPECT_EQ(Windows.ModellingForm, nullptr);
  EXPECT_EQ(Windows.TravelTimeAnalysisForm, nullptr);
  EXPECT_EQ(Windows.Kor3DScanForm, nullptr);
  // The processing-status window is the progress channel's window.
  EXPECT_EQ(ProcessingStatusFormGlobals.ProcessingStatusForm, Windows.ProcessingStatus.data());

  DestroyStartupWindows();
  for (QWidget* w : StartupWindows())
    EXPECT_EQ(w, nullptr);
  // This second global refers to the settings window apart from the registry and must be cleared
  // too, or it would dangle after the teardown.
  EXPECT_EQ(GlobalSettingsFormGlobals.GlobalSettingsForm, nullptr);
}

TEST(Startup, InitStartupStateSetsTheDefaultsOfTheDataModel) {
  ShellEnvironment env;
  // Values a previous run could have left behind.
  Settings.AxisLanguage = 1;
  Settings.FileNameFilter = "*.05t";
  Settings.TextFont.Size = 30;
  TimeSliceParameters.XEnd = 7;
  LayerCodeTable.LayerShowColors[10] = 0x123456;
  Header.InputScaling = 5;
  // Zero makes the later check for a positive count show that the calibration ran.
  SystemRoutines.DelayLoopCount = 0;
  // With this flag set, the help file expected below is the one the layout test pairs with a
  // compact title.
  Settings.CompactLayout = true;

  InitStartupState(nullptr);

  EXPECT_EQ(Settings.ProgramDirectory, env.Program());
  EXPECT_EQ(Settings.ProgramDataDirectory, env.Program());
  EXPECT_EQ(Settings.ProjectRootDirectory, env.Program());
  EXPECT_EQ(Settings.ProjectDirectory, env.Program());
  EXPECT_EQ(StartupState.HelpFileName, env.File("Korvex2DLite.CHM"));
  EXPECT_TRUE(Settings.FirstActivation);
  // InitStartupState() leaves all five module flags on even with CompactLayout set. The layout
  // test, which runs CreateStartupWindows(), finds four of them off for a compact title.
  EXPECT_TRUE(Settings.CmpProcessingModuleOn && Settings.ThreeDModulesOn && Settings.ModellingModuleOn &&
              Settings.TravelTimeModuleOn && Settings.DataAnalysisModuleOn);
  EXPECT_EQ(StartupState.ImportTracesPerFileLimit, 1048576);
  EXPECT_EQ(Settings.TextFont, (platform::TFontValue{"Arial", 7, 0, 0}));
  EXPECT_EQ(Settings.NumberFont.Name, "Small");
  EXPECT_EQ(Settings.AxisLanguage, 0);
  EXPECT_TRUE(Settings.AxisLanguageEnglish);
  EXPECT_EQ(Settings.VelocityDimension, "m/ns");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.1f);
  EXPECT_EQ(StartupState.ConversionSequence, "no");
  EXPECT_TRUE(Settings.FileNameFilter.empty());
  EXPECT_EQ(Settings.LatLongStoreCode, 1);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorX, 0.5f);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowSize, 0.5f);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorY, 1);
  EXPECT_FLOAT_EQ(Header.InputScaling, 1);
  EXPECT_FLOAT_EQ(Header.WiggleScale, 0.01f) << "wiggles deflect before any line gives its scale";
  // Palettes: the file did not exist, so it was written with the six
  // standard palettes; palette 3 is active.
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(env.File("PALETTE.FIL"), lines));
  EXPECT_EQ(lines.size(), 6u * 131u);
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
  // Plot and print defaults.
  EXPECT_EQ(PrintSettings.PrinterJobTitle, "korvexw output");
  EXPECT_EQ(PlotSettings.TickNumber, 5);
  // Time-slice parameters in the line order of their file.
  const TTimeSliceParameters& t = TimeSliceParameters;
  // The count and code fields are cast to double so that one vector holds the whole set. The
  // second value, 1000, replaces the 7 planted in XEnd.
  EXPECT_EQ(std::vector<double>({t.XStart, t.XEnd, t.YStart, t.YEnd, t.XRaster, t.YRaster, t.TimeBegin,
                                 t.TimeEnd, t.XInterpolation, t.YInterpolation, double(t.SliceCount),
                                 double(t.FileNumber), double(t.Sorting), double(t.Summing),
                                 double(t.InterpolationType), t.InputScaling}),
            std::vector<double>({0, 1000, 0, 500, 2, 2, 10, 20, 2, 50, 2, 10, 0, 0, 0, 1}));
  // Layer-show colours: code 11 repeats code 1.
  EXPECT_EQ(LayerCodeTable.LayerShowColors[0], 0x008000u);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[10], 0x008000u);
  // Header defaults, screen, cursor and the delay calibration.
  EXPECT_EQ(Header.DataFormatCode, 2);
  EXPECT_GT(Settings.ScreenBitsPerPixel, 0);
  EXPECT_TRUE(platform::ProgramCursorRegistered());
  // The count depends on the speed of the machine, so no exact value can be expected.
  EXPECT_GT(SystemRoutines.DelayLoopCount, 0);
}

TEST(Startup, LayoutFollowsTheTitle) {
  struct Case {
    const char* title;
    TMainWindowLayout layout;
    const char* helpFile;
    bool otherModulesOn;
  };
  // A trailing underscore still gives the compact layout, while a title one character short of
  // Korvex2DLite falls through to the full one. Crosshole shares its help file with the full
  // layout but has the optional modules off.
  const Case cases[] = {
      {"Korvex2DLite", TMainWindowLayout::Compact, "Korvex2DLite.CHM", false},
      {"Korvex2DLite_", TMainWindowLayout::Compact, "Korvex2DLite.CHM", false},
      {"Tamridon Velspane crosshole", TMainWindowLayout::Crosshole, "KorvexW.CHM", false},
      {"Korvexw", TMainWindowLayout::Full, "KorvexW.CHM", true},
      {"Korvex2DLit", TMainWindowLayout::Full, "KorvexW.CHM", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ShellEnvironment env(c.title);
    EXPECT_EQ(LayoutFromTitle(c.title), c.layout);
    CreateStartupWindows();
    EXPECT_EQ(Settings.CompactLayout, c.layout == TMainWindowLayout::Compact);
    EXPECT_EQ(Settings.CrossholeLayout, c.layout == TMainWindowLayout::Crosshole);
    EXPECT_EQ(StartupState.HelpFileName, env.File(c.helpFile));
    // Data analysis stays on in all three layouts; the other four modules follow the table.
    EXPECT_TRUE(Settings.DataAnalysisModuleOn);
    EXPECT_EQ(Settings.CmpProcessingModuleOn, c.otherModulesOn);
    EXPECT_EQ(Settings.ThreeDModulesOn, c.otherModulesOn);
    EXPECT_EQ(Settings.ModellingModuleOn, c.otherModulesOn);
    EXPECT_EQ(Settings.TravelTimeModuleOn, c.otherModulesOn);
    EXPECT_EQ(Windows.KorvexWin->windowTitle().toStdString(), c.title);
  }
}

TEST(Startup, SettingsFileIsReadDuringTheMainWindowCreation) {
  ShellEnvironment env;
  testsupport::WriteText(env.File("Korvexw.Ini"), "[data-analysis window]\r\nwidth=150\r\nheight=150\r\n"
                                                  "[global settings]\r\nbitmap size=8000000\r\n");
  CreateStartupWindows();
  // A short stored height means no stored size; the width is kept.
  EXPECT_EQ(Settings.DataAnalysis.DataAnalysisWindowHeight, 0);
  EXPECT_EQ(Settings.DataAnalysis.DataAnalysisWindowWidth, 150);
  EXPECT_EQ(Settings.BitmapSizeLimit, 8000000);
  // The limit is in bytes: at 32 bits per pixel 8000000 / 4 gives 2000000 pixels. Below 8 bits the
  // integer division would give 0, so the divisor is held at 1.
  EXPECT_EQ(Settings.MaxBitmapPixels,
            8000000 / (Settings.ScreenBitsPerPixel >= 8 ? Settings.ScreenBitsPerPixel / 8 : 1));
}

TEST(Startup, ProgramFoldersOnThisSystem) {
  // The last slash and what follows are cut off, so a program directly under the root yields an
  // empty text and not "/".
  EXPECT_EQ(ProgramDirectoryOf("/korvex2dlite"), "");
  EXPECT_EQ(ProgramDirectoryOf("/opt/korvex/korvex2dlite"), "/opt/korvex");

  testsupport::TempDir dir;
  EXPECT_TRUE(DirectoryIsWritable(dir.str()));
  EXPECT_EQ(ChooseProgramDataDirectory(dir.str()), dir.str());
  // A program folder where nothing can be created (here: one that is not
  // there) sends the program's files to the user's data folder.
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv(), which may invalidate the text that getenv() returned. Afterwards old
  // serves only as a flag that tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  const std::string chosen = ChooseProgramDataDirectory(dir.file("missing"));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(chosen, dir.file("data") + "/Korvex2DLite");
  // The test itself creates neither "data" nor the folder below it, so their existence shows that
  // the choice creates the full path.
  EXPECT_TRUE(platform::DirectoryExists(chosen));
  EXPECT_FALSE(DirectoryIsWritable(dir.file("missing")));
}

} // namespace
