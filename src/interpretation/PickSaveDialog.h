// The pick-save dialog's state and its save: the current picks leave the
// program here. The dialog (windows/interpretation/PickSaveForm) mirrors
// these controls; the save completes the set's header from the edits and the
// profile, refreshes the pick positions, keeps only the current code when
// asked and hands the set to the writer of the chosen format.
#pragma once
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickExportsDxf.h"
#include "interpretation/PickExportsKml.h"
#include "interpretation/PickExportsVelmor.h"
#include "model/PickSets.h"

#include <array>
#include <functional>
#include <vector>
#include <cstdint>
#include <string>

inline constexpr int kPickSaveFormatCount = 11;
inline constexpr std::array<const char*, kPickSaveFormatCount> kPickSaveFormats = {
    "Korvex Win",   "ASCII-free format",     "ASCII kml file",
    "ASCII-colums", "ASCII-2D tomography",   "ASCII-3D tomography",
    "GeoTomCG",     "ASCII-pick difference", "DXF",
    "Velmor",       "Velmor Migration"};

// Formats whose writer is part of the program; the others are shown
// disabled.
bool PickSaveFormatAvailable(int format);

struct TPickSaveControls {
  // 0 the 2D window's primary line, 1 3D picks, 10 the fixed-array viewer.
  std::int32_t PickSaveMode = 0;
  std::int32_t FormatIndex = 0;
  bool AutomaticName = false;
  bool BackupFile = false;
  bool AutoSaveCheck = false;
  bool AutoSaveKorvexWin = false;
  bool AutoSaveAsciiColumns = false;
  bool CloseAfterSaving = false;
  // The "KorvexWin/KorvexDos" group.
  std::string GlobalCodeEdit;
  std::string LayerNumberEdit;
  std::string MeanVelocityEdit;
  bool CheckForShotReceiversPositions = true;
  bool SaveOnlyPicksWithActualCode = false;
  // "ASCII-colums": the columns group, the velocity box and every n-th pick.
  TAsciiColumnOptions Columns;
  std::string VelocityEdit;
  // "ASCII kml file": the KML and depth-output groups; the zone list shows
  // "zone" until one is chosen.
  TKmlOptions Kml;
  std::string KMLNthPick = "1";
  std::string KMLVelocity;
  std::string KMLElevationReferenceEdit = "0";
  // "DXF": its group (the depth output is the KML one).
  TDxfOptions Dxf;
  std::string DXFNthPick = "1";
  std::string DXFRadius = "1";
  // "Velmor": object number, velocity in m/ns, "direction,position",
  // amplitude classes and reference amplitude, air trigger.
  std::string VM1ONREdit;
  std::string VM1VelocityEdit = "0.13";
  std::string VM1RichtungEdit;
  std::string AmplitudeClassEdit = "9";
  std::string ReferenceAmpEdit = "2048";
  bool LuftTriggerung = false;
  // The file chosen in the save dialog of "path".
  std::string ChosenOutputFile;
  // "export several exist.picks into 1 ASCII-file" (formats 1 and 3), its
  // twin in the tomography group (4, 5, 6) and the DXF group's.
  bool ExportSeveralPickFiles = false;
  bool ExportSeveralPickFiles1 = false;
  bool DXFSeveralPickFiles = false;
  // The pick files chosen for a merged export (full paths).
  std::vector<std::string> ChosenPickFiles;
  // The label beside the file name.
  std::string FileNameLabel = "filename: ";
  // The 2D window's "3D-picks" box is checked (the positions stay).
  bool PickUse3DPicks = false;
  // The crosshole layout's own choice, "ASCII-3D tomography" (0) or
  // "Korvex Win" (1), and its "view graph".
  std::int32_t CrossholeFormatIndex = 0;
  bool ViewGraph = false;
};
inline TPickSaveControls PickSaveControls;

struct TPickSaveHooks {
  // The open dialog of several pick files (multi-selection in folder, the
  // filter "pick files|*.PCK"); false when cancelled. The names go to
  // PickSaveControls.ChosenPickFiles.
  std::function<bool(const std::string& title, const std::string& folder)> ChoosePickFiles;
  // "view graph" of the crosshole tomography save: the velocity-depth curve
  // in the single-chart window.
  std::function<void(const std::vector<float>& velocities, const std::vector<float>& depths)>
      ShowVelocityDepth;
};
inline TPickSaveHooks PickSaveHooks;

// The most files a merged export takes.
inline constexpr std::size_t kMaxMergedPickFiles = 5000;

// The several-files choice: the chosen names sorted case-blind, upper case
// without folder, at most 5000 (more are refused with the message, the
// first 5000 kept). Empty when cancelled or nothing was chosen.
std::vector<std::string> ChooseSeveralPickFiles(const std::string& title);

// Whether the chosen format exports several files (format 7 never).
bool PickSaveExportsSeveralFiles();
// "angles" is offered for "ASCII-colums" of 3-component data, one file.
bool PickSaveAnglesEnabled();

// The name the dialog derives from the current line.
std::string PickSaveAutomaticName();
// The file the chosen format writes for the name in the file-name box.
std::string PickSaveTargetFile();
// The file-name label for the name in the box: "filename: - file already
// exists" when the target can be read, else "filename:".
void UpdatePickSaveFileLabel();
// The edits of the dialog taken from the current set (as the dialog shows).
void FillPickSaveEditsFromPicks();

// The save of "save" (automatic: the save on leaving pick mode). Returns
// true when the dialog closes after it.
bool PickSaveRun(bool automatic);

// The velocity-depth curve of crosshole picks: per pick with a travel time
// above 0, the straight-ray velocity between its source and receiver in the
// display velocity unit, at the mean depth (z) of the two.
struct TVelocityDepthCurve {
  std::vector<float> Velocities;
  std::vector<float> Depths;
};
TVelocityDepthCurve CrossholeVelocityDepth(std::int32_t count, const TotalLineGraphRecord& picks);

// Source and receiver positions of picks 1..count from the trace headers of
// dataFile (picks on traces outside the profile keep theirs); false when the
// trace headers cannot be read.
bool RefreshPickPositions(std::int32_t count, TotalLineGraphRecord& picks, const std::string& dataFile);
