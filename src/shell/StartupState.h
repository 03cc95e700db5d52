// The start-up state of the global data model: what the program knows about
// itself (its file, title, folders, help book) and the defaults that every
// unit finds in place before the settings file is read. `InitStartupState`
// runs once, inside the main window's creation, after the layout has been
// chosen. One instance, `StartupState`.
#pragma once
#include "model/StartupGlobals.h"

#include <cstdint>
#include <string>
#include <vector>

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

