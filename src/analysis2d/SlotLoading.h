// Opening profiles into the slots of the 2D window, reloading and replotting
// them. LoadDataClick is the one open and reload routine: the sender chooses
// the path (a single primary or secondary line, up to four lines, the line
// choice of the map window, the two replots, the batch-print load, an import
// result, a recent-file entry). Reset1Click replots every shown slot at full
// extent, SpeedButton6Click with the current zoom; the other windows of the
// program call these after they changed data or settings.
#pragma once
#include "analysis2d/DataAnalysisState.h"

#include <cstdint>
#include <string>
#include <vector>

// recentFile is the path of the recent-file entry (sender RecentFile).
void LoadDataClick(TDataAnalysisSender sender, const std::string& recentFile = "");
void Reset1Click(TDataAnalysisSender sender);
void SpeedButton6Click();

// Sets up OpenFileDialog1 with folder, filter (filterIndex: the pair shown
// first) and the multiple choice, runs it through the dialog facade (modal
// "OpenFileDialog1") and returns the chosen files; false (files untouched)
// when it was cancelled or gave none. OpenFileDialog1.FilterIndex then
// tells the filter chosen.
bool RunOpenFileDialog(const std::string& initialDir, const std::string& filter, bool multiple,
                       std::vector<std::string>& files, std::int32_t filterIndex = 1);

// The file-dialog filters of the open commands.
inline constexpr const char* kRawDataFilter = "rohdata(*.dat)|*.dat";
inline constexpr const char* kProcessedDataFilter = "procdata(*.??t)|*.??t";
// "procdata - filter |" + name filter.
std::string NamedProcessedDataFilter(const std::string& nameFilter);

// The project-level work after a load: the trace distances of the primary
// line (trace-header distances for the plot and the read-outs).
void LoadTraceDistancesOfPrimaryLine();

// The smooth-zoom track bar goes back to 0, disabled and hidden, and the
// working-info text is emptied (only while the bar is enabled).
void HideZoomTrackBar();

// The reset of the window's slots and boxes (SetInitialValues): no slot
// holds a file, the header's trace and sample counts and increments are 0,
// every box and label hidden, the box bitmaps new, the edit-value table
// empty, the plot cache invalid; the plot area follows the window size and
// ToolPanelsHeight (set by the window before), and the boxes are laid out.
void ResetDataAnalysisSlots();

// The profile named on the command line (raw or processed) becomes the
// primary line: its project is the parent of its ROHDATA or PROCDATA
// folder, else its own folder (with the project folders created there);
// the window replots at full extent. A missing file is reported and
// changes nothing.
void OpenCommandLineProfile(const std::string& dataFile);
