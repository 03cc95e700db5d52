#include "shell/StartupState.h"

#include "datafile/FileHeader.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotDefaults.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Paths.h"
#include "shell/SystemRoutines.h"

#include "platform/BinaryFile.h"

#include <cstdlib>
#include <random>

namespace {

void SetProgramFolders() {
  Settings.ProgramDirectory = ProgramDirectoryOf(StartupState.ProgramFilePath);
  Settings.ProgramDataDirectory = ChooseProgramDataDirectory(Settings.ProgramDirectory);
  // The project tree must be writable too, so the project root follows the
  // program's data folder.
  Settings.ProjectRootDirectory = Settings.ProgramDataDirectory;
  Settings.ProjectDirectory = Settings.ProjectRootDirectory;
}

void SetHelpFile() {
  StartupState.HelpFileName = platform::JoinPath(Settings.ProgramDirectory,
                                                 Settings.CompactLayout ? kCompactHelpFile : kFullHelpFile);
}

void SetDefaultFonts() {
  const TSettings defaults;
  Settings.TextFont = platform::TFontValue{"Arial", 7, 0, 0};
  Settings.SymbolFont = defaults.SymbolFont;
  Settings.NumberFont = defaults.NumberFont;
  Settings.ReportFont = defaults.ReportFont;
}

void SetAxisAndHeaderDefaults() {
  Settings.AxisLanguage = 0;
  Settings.AxisLanguageEnglish = true;
  Settings.VelocityDimension = "m/ns";
  Settings.PlotVelocity = 0.1f;
  StartupState.ConversionSequence = "no";
  Header.LineIncrement = 0;
  Header.FileNameFactor = 1;
  Header.InputScaling = 1;
  Header.AmplitudeZeroLevel = 0;
  Header.ShotPosition = 0;
  Header.ShotLateralOffset = 0;
  Header.SRDistance = 0;
}

void ClearModuleStartValues() {
  Settings.FileNameFilter.clear();
  StartupState.ImportCaller = 0;
  StartupState.ZoomWindowFactorX = 0.5f;
  StartupState.ZoomWindowSize = 0.5f;
  StartupState.ZoomWindowFactorY = 1;
  StartupState.UsePicks3D = false;
  StartupState.TravelTimePickCount = 0;
  Settings.LatLongStoreCode = 1;
}

std::string FallbackDataDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = platform::JoinPath(home, ".local/share");
  else
    base = "/tmp";
  return platform::JoinPath(base, kProgramName);
}

} // namespace

std::string ProgramDirectoryOf(const std::string& programFilePath) {
  std::string dir = platform::ExtractFileDir(programFilePath);
  // A program in the root folder has no folder name of its own.
  while (!dir.empty() && dir.back() == '/')
    dir.pop_back();
  return dir;
}

bool DirectoryIsWritable(const std::string& dir) {
  const std::string folder = dir.empty() ? "/" : dir;
  if (!platform::DirectoryExists(folder)) return false;
  // Try it: a probe file of a name of its own, so that two instances
  // starting together do not meet.
  std::random_device random;
  const std::string probe = platform::JoinPath(folder, ".korvex-write-probe-" + std::to_string(random()));
  platform::TBinaryFile file(probe);
  if (!file.Create(1)) return false;
  file.Close();
  platform::DeleteFile(probe);
  return true;
}

std::string ChooseProgramDataDirectory(const std::string& programDirectory) {
  if (DirectoryIsWritable(programDirectory)) return programDirectory;
  const std::string fallback = FallbackDataDirectory();
  platform::CreateDirectories(fallback);
  return fallback;
}

void ClearStoredWindowSizes() {
  Settings.DataAnalysis.DataAnalysisWindowWidth = 0;
  Settings.DataAnalysis.DataAnalysisWindowHeight = 0;
  Settings.ThreeDInterpretation.ThreeDInterpretationWindowWidth = 0;
  Settings.ThreeDInterpretation.ThreeDInterpretationWindowHeight = 0;
  Settings.FixedArray.FixedArrayWindowWidth = 0;
  Settings.FixedArray.FixedArrayWindowHeight = 0;
  Settings.VelocityAnalysis.VelocityAnalysisWindowWidth = 0;
  Settings.VelocityAnalysis.VelocityAnalysisWindowHeight = 0;
  Settings.VelocityAnalysis.VelocityReflectionType = 0;
  Settings.CubeDisplay.CubeDisplayWindowWidth = 0;
  Settings.CubeDisplay.CubeDisplayWindowHeight = 0;
}

void InitStartupState(TModuleMenuHost* mainWindow) {
  Settings.DataAnalysisModuleOn = Settings.CmpProcessingModuleOn = Settings.ThreeDModulesOn = true;
  Settings.ModellingModuleOn = Settings.TravelTimeModuleOn = true;
  SetProgramFolders();
  if (mainWindow) mainWindow->ShowModuleMenuItems();
  Settings.FirstActivation = true;
  SetHelpFile();
  StartupState.ImportTracesPerFileLimit = kImportTracesPerFileLimit;
  SetDefaultFonts();
  InitPalettesAtStartup();
  SetDefaultPlotSettings();
  SetDefaultPrintSettings();
  SetAxisAndHeaderDefaults();
  // Binary files opened for reading are opened read-only throughout
  // (platform::TBinaryFile::OpenRead), so there is no open mode to set.
  ClearModuleStartValues();
  ResetTimeSliceParameters();
  InitCodeColorTable();
  ResetFileHeaderGlobals();
  // The header reset clears the wiggle scale a parameter file gives only
  // when it is not 0; the display starts with the default plot settings'
  // scale, or wiggles would be drawn as straight lines until one is read.
  if (Header.WiggleScale == 0) Header.WiggleScale = kDefaultWiggleScale;
  bool flag = false;
  ReadDisplayCapabilities(flag);
  LoadCustomCursor();
  CalibrateDelayLoop(SystemRoutines.DelayLoopCount);
}
