// One import run, as the Start button of the import dialog performs it:
// take and check the dialog's values, let the user choose the input files
// (one file, many files, a list file, a geometry file list or a
// multi-component file), build the list of input names, map the format
// name to its code and hand everything to the conversion engine or a
// special importer; afterwards keep the import defaults and, for shot data,
// open the trace-header table. A direct import (a file named on the command
// line or opened directly in the 2D window) runs the same routine without a
// file dialog.
//
// The open dialog runs through the dialog facade as the modal "OpenDialog1":
// its set-up and its answer are `ImportRunState.OpenDialog1`, so a test
// answers it by filling `Files` in a queued handler.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The run's open dialog.
struct TImportOpenDialog {
  std::string InitialDir;
  // "label|pattern|label|pattern".
  std::string Filter;
  bool AllowMultiSelect = false;
  // The chosen files (full paths).
  std::vector<std::string> Files;
};

struct TImportRunGlobals {
  TImportOpenDialog OpenDialog1;
  // The save dialog of the report copy ("SaveDialog1"): Files[0] is the
  // chosen name.
  TImportOpenDialog SaveDialog1;
  // The error flag of the run, passed to the checks, the engine and the
  // special importers.
  bool ImportFailed = false;
  // The toggling Start button: down only while the SCSI tape window is open.
  bool StartConversionDown = false;
};

inline TImportRunGlobals ImportRunState;

// What the run needs of other windows; the import dialog connects them.
// Unset hooks do nothing, except where a comment says otherwise.
struct TImportRunHooks {
  // Production: runs a file dialog on ImportRunState.OpenDialog1 and
  // returns the modal result.
  std::function<int()> ExecuteOpenDialog;
  // Production: runs a save dialog on ImportRunState.SaveDialog1.
  std::function<int()> ExecuteSaveDialog;
  // Disables (false) or re-enables (true) the module windows around a run.
  std::function<void(bool enabled)> EnableModuleWindows;
  // The plot options' axis-title edits (x, y, depth).
  std::function<std::vector<std::string>()> PlotOptionsAxisTexts;
  // The SCSI tape input window, shown modally; unset: the format is
  // answered as not implemented.
  std::function<int()> ShowScsiTapeInput;
  // The 3D-radar importers (HDF5 ".3dr" files, ".vol" scans with ".nav");
  // unset: the format is answered as not implemented.
  std::function<void(bool& failed)> Import3DRadarHdf5;
  std::function<void(bool& failed)> Import3DRadarScanFiles;
  // The trace-header table in its import mode, shown modally after a
  // single-shot, borehole or VSP import.
  std::function<void()> ShowTraceHeaderTable;
  // The files the 2D window's "load" chose (full paths): in the compact and
  // crosshole layouts the direct import converts the first of them.
  std::function<std::vector<std::string>()> LoadDialogFiles;
};

inline TImportRunHooks ImportRunHooks;

// The Start button.
void StartConversionClick();
// Showing the dialog while a direct-import code is set: converts the one
// file at once with default settings.
void StartDirectImport();

// The input list of the chosen files (Algorithms 2 of the run). Fills
// ImportSettings.MultiFileList/MultiFileCount; false when the run ends
// here (the message has been shown).
bool BuildImportFileList(const std::vector<std::string>& chosenFiles);
// Copies <project>/IMPORT.REP into a text file chosen in a save dialog,
// its first line naming the date and time of the copy. Nothing happens in
// the compact and crosshole layouts.
void SaveImportReportAs();

// Longest accepted input name (without folder).
bool ImportFileNamesTooLong();
