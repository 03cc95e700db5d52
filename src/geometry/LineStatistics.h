// The statistics that compare many lines of a project at a glance: per data
// file the largest and the mean absolute amplitude and the dominant
// frequency, optionally within a time window, the range of each over all
// files, the time span of the files, and the table of them as CSV text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The three statistics in the order the charts show them.
enum class TLineStatistic { Max = 0, Mean = 1, Frequency = 2 };

struct TLineStatisticsFile {
  // Name relative to `TLineStatistics::Directory`.
  std::string Name;
  bool Marked = false;
  // Absolute values.
  float Values[3] = {0, 0, 0};
};

struct TLineStatisticsRange {
  float Low = 0;
  float High = 0;
};

struct TLineStatistics {
  // Folder of the listed files, without a trailing separator.
  std::string Directory;
  // File k of the list (1-based) is Files[k - 1].
  std::vector<TLineStatisticsFile> Files;
  TLineStatisticsRange Ranges[3];
  float TimeStart = 0;
  float TimeEnd = 0;
  // Set when the time window changed since the last computation.
  bool Stale = false;
};

// More files than this are not taken into the list.
inline constexpr std::size_t kLineStatisticsMaxFiles = 65536;

// The list text of file `number`: the number right-aligned in 4 characters,
// a blank, the name.
std::string LineStatisticsEntryText(int number, const std::string& name);

// Starts a new list from chosen files (full paths, in the dialog's order):
// the directory of the first, the names without it, nothing marked.
void SetLineStatisticsFiles(TLineStatistics& s, const std::vector<std::string>& paths);

struct TLineStatisticsWindow {
  bool Restricted = false;
  float Start = 0;
  float End = 0;
};

// Computes every file's statistics in list order; `progress` hears the count
// done after each file. A file whose parameter file cannot be read stops at
// once (false): the files before keep their new values, the rest their old
// ones, and the time span stays as it was.
bool ComputeLineStatistics(TLineStatistics& s, const TLineStatisticsWindow& window,
                           const std::function<void(int)>& progress = {});

// The y range of a chart: from 0 (startAtZero) or the statistic's minimum to
// its maximum.
TLineStatisticsRange LineStatisticsYRange(const TLineStatistics& s, TLineStatistic which, bool startAtZero);

// The file (1-based) under chart position x, 0 when none.
int LineStatisticsFileAt(const TLineStatistics& s, double x);

// The CSV lines: a header, then one line per file (only the marked ones when
// asked) with its number (width 5), name and the three values with the
// pick-export width and decimals.
std::vector<std::string> LineStatisticsCsv(const TLineStatistics& s, bool onlyMarked, int places,
                                           int decimals);

// A number in general format with the given significant digits.
std::string LineStatisticsGeneral(double value, int digits);
