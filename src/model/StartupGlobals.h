// What the program knows about itself and the start values other units find
// in place (`StartupState`), and the main window's globals that other units
// read (`MainWindowState`). Start-up fills them (shell/StartupState.h and the
// main window); every unit may read them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kProgramName = "Korvex2DLite";
inline constexpr const char* kCompactHelpFile = "Korvex2DLite.CHM";
inline constexpr const char* kFullHelpFile = "KorvexW.CHM";
inline constexpr std::int32_t kImportTracesPerFileLimit = 1048576;

struct TStartupGlobals {
  // The program file (absolute), set by the program entry before any window
  // exists; tests set it to place the program folder where they like.
  std::string ProgramFilePath;
  // The application title: "Korvex2DLite", "Korvex2DLite_" for a second
  // instance; it selects the layout of the main window.
  std::string ApplicationTitle = kProgramName;
  // The arguments after the program name.
  std::vector<std::string> CommandLineArguments;
  // The help book of the layout (ProgramDirectory + "/Korvex2DLite.CHM" or
  // "/KorvexW.CHM"); its topics are local pages (platform/Desktop.h).
  std::string HelpFileName;

  // Start values of other units' settings, held here until their windows'
  // units take them over.
  std::int32_t ImportTracesPerFileLimit = kImportTracesPerFileLimit;
  std::int32_t ImportCaller = 0;
  std::string ConversionSequence = "no";
  float ZoomWindowFactorX = 0.5f;
  float ZoomWindowSize = 0.5f;
  float ZoomWindowFactorY = 1;
  bool UsePicks3D = false;
  std::int32_t TravelTimePickCount = 0;
  // How the modelling window was opened: 0 from the module menu, 1 or 2
  // from the travel-time window.
  std::int32_t ModellingCaller = 0;
};

inline TStartupGlobals StartupState;

// What the main window sets for the 2D window to read when it is shown.
struct TMainWindowGlobals {
  // Import format of the preselected or running import (0 none).
  std::int32_t SelectedImportFormatCode = 0;
  // 0 none, 1 open the command-line file as raw data, 2 as processed data.
  std::int32_t CommandLineOpenMode = 0;
  // Main window height minus its picture (or start box), and its frame
  // width plus 2; other windows size themselves with them.
  std::int32_t MainWindowChromeHeight = 0;
  std::int32_t WindowFrameWidth = 0;
};

inline TMainWindowGlobals MainWindowState;
