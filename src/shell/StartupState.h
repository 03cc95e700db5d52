// The start-up state of the global data model: what the program knows about
// itself (its file, title, folders, help book) and the defaults that every
// unit finds in place before the settings file is read. `InitStartupState`
// runs once, inside the main window's creation, after the layout has been
// chosen. One instance, `StartupState`.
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

// What InitStartupState asks of the main window.
class TModuleMenuHost {
public:
  virtual ~TModuleMenuHost() = default;
  virtual void ShowModuleMenuItems() = 0;
};

// The folder of a program file without its trailing "/" ("" for a program
// in "/").
std::string ProgramDirectoryOf(const std::string& programFilePath);
// Where the program keeps its own files: programDirectory when files can be
// created there, else $XDG_DATA_HOME/Korvex2DLite (~/.local/share/...),
// created when missing.
std::string ChooseProgramDataDirectory(const std::string& programDirectory);
// True when a file can be created in dir.
bool DirectoryIsWritable(const std::string& dir);

// The start-up initialisation of the global data model, in its fixed order:
// module flags, program folders, module menu items, help book, project
// folders, fonts, palettes (PALETTE.FIL read, or written anew with the
// standard palettes), plot and print defaults, axis and header defaults,
// the time-slice parameters, layer-show colours, the screen, the cursor and
// the delay calibration.
void InitStartupState(TModuleMenuHost* mainWindow);

// The stored sizes of the data-analysis, 3D-interpretation, fixed-array,
// velocity-analysis and 3D-cube windows and the velocity window's
// reflection type start at 0 (no stored size).
void ClearStoredWindowSizes();
