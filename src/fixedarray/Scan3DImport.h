// The scan tool's import: the instrument files of one survey converted by
// the import engine into the one raw profile ROHDATA/<name>.dat, on the
// fixed-array and baseline path after converting them one by one to learn
// direction, start, cross position and length of each and to order them;
// the import report; and the proposal of scan counts from an import.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Most files the fixed-array and baseline path keeps in its per-file table.
inline constexpr int kMaxScanTableFiles = 3000;

enum class TScanAnalyseSender { XButton, YButton, AcquisitionTypeGroup };

// What the engine needs of the window; unset hooks cancel or do nothing.
struct TScan3DHooks {
  // The file choice (multiple files, filter and folder given); the chosen
  // full paths, none when cancelled.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& filter)> ChooseFiles;
  // The import report's lines in the list-box window.
  std::function<void(const std::vector<std::string>& lines)> ShowImportReport;
  // Shows the continuous file with the found scan starts marked (modal);
  // the user may change the edit-value table there.
  std::function<void(const std::string& dataFile)> ShowScanStarts;
};
inline TScan3DHooks Scan3DHooks;

// One file of the fixed-array and baseline path, as its conversion left it.
struct TScanFileInfo {
  std::string Name; // upper case, without folder
  std::string Direction;
  double Start = 0, Cross = 0;
  std::int32_t Traces = 0;
  bool SecondPolarization = false;
};

// The key by which the files are combined: direction letter, polarization
// ("1"/"2" for the types of two polarizations, else "_"), the cross
// position as a number padded with "_" to 15 characters, "_", the name.
std::string ScanSortKey(const TScanFileInfo& file, bool twoPolarizations);

// The counts, line increment and combined order that a set of converted
// files gives (type a, format f): x and y counted apart, traces per scan
// the longest file of each direction (for a = 0 or 1 with the later starts
// added), the files ordered by their keys.
struct TScanFileCount {
  std::int32_t NX = 0, TX = 0, NY = 0, TY = 0;
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  double SmallestStart = 0;
  bool HaveLineIncrement = false;
  double LineIncrement = 0;
  std::vector<std::string> Order;
};
TScanFileCount CountScanFiles(const std::vector<TScanFileInfo>& files, int a, double traceIncrement);

// The multi-file list of the simple path: upper-case names, alphabetical,
// reverse alphabetical for rd6.
std::vector<std::string> SimpleScanFileOrder(const std::vector<std::string>& chosen, int format);

// Sets error when the file choice is cancelled, the project directory is
// missing, too many files are chosen for the per-file table, or the import
// fails.
void ImportScanFiles(bool& error);
void ShowImportReport();
void AnalyseXScansClick(TScanAnalyseSender sender);
// The proposal question of the analyse buttons.
std::string ScanCountProposalText(std::int32_t n, std::int32_t traceCount);

// The RD6 import tells the open tool of every grid line it converts
// (direction 1 = y), and of the scan increment on its first trace.
void UpdateScanToolFromRd6(int direction, std::int32_t tracesPerLine, std::int32_t lineNumber, bool firstTrace,
                           float lineIncrement);
