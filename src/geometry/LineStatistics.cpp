/*
 * Computes amplitude and frequency statistics for a list of data files and turns them into chart
 * ranges, list text and CSV rows. SetLineStatisticsFiles builds the list; ComputeLineStatistics
 * then reads each file's parameters into the global Header, derives the sample window from them
 * and fills the values, ranges and time span that the chart and CSV functions read. Files are
 * numbered from 1 towards the user and stored from 0.
 */
#include "geometry/LineStatistics.h"

#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Printf(const char* format, int width, int decimals, double value) {
  char buffer[128];
  // Width and decimals fill the two stars of the format; text longer than the buffer is cut, not
  // overrun.
  std::snprintf(buffer, sizeof buffer, format, width, decimals, value);
  return buffer;
}

// The header globals belong to the line the 2D window shows; the
// computation reads every listed file through them, so they are given back.
class THeaderKeeper {
public:
  // Saving in the constructor and restoring in the destructor also covers the early return on an
  // unreadable parameter file.
  THeaderKeeper() : saved_(Header) {}
  ~THeaderKeeper() { Header = saved_; }
  THeaderKeeper(const THeaderKeeper&) = delete;
  THeaderKeeper& operator=(const THeaderKeeper&) = delete;

private:
  THeaderGlobals saved_;
};

// The first value replaces the range instead of widening it, otherwise the initial 0 or an earlier
// run's limits would remain. Values 5, 3, 8 give Low 3 and High 8, not Low 0.
void Widen(TLineStatisticsRange& r, float v, bool first) {
  if (first) {
    r.Low = r.High = v;
    return;
  }
  r.Low = std::min(r.Low, v);
  r.High = std::max(r.High, v);
}

} // namespace

std::string LineStatisticsEntryText(int number, const std::string& name) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%4d ", number);
  return buffer + name;
}

void SetLineStatisticsFiles(TLineStatistics& s, const std::vector<std::string>& paths) {
  s.Files.clear();
  if (paths.empty()) return;
  // Either separator is accepted. Only the first path's folder is kept, so all chosen files must
  // lie in it. A bare name gives ".", and a file in the root gives an empty folder, which still
  // works because the computation adds "/" itself.
  const auto slash = paths.front().find_last_of("\\/");
  s.Directory = slash == std::string::npos ? "." : paths.front().substr(0, slash);
  for (const std::string& path : paths) {
    if (s.Files.size() >= kLineStatisticsMaxFiles) break;
    const auto at = path.find_last_of("\\/");
    TLineStatisticsFile f;
    f.Name = at == std::string::npos ? path : path.substr(at + 1);
    s.Files.push_back(f);
  }
}

bool ComputeLineStatistics(TLineStatistics& s, const TLineStatisticsWindow& window,
                           const std::function<void(int)>& progress) {
  THeaderKeeper keep;
  double timeStart = 0, timeEnd = 0;
  for (std::size_t k = 0; k < s.Files.size(); ++k) {
    TLineStatisticsFile& f = s.Files[k];
    const std::string dataFile = s.Directory + "/" + f.Name;
    if (!ReadParameterFileOf(dataFile)) return false;
    std::int32_t first = 1, last = Header.SamplesPerTrace;
    // Times become 1-based sample numbers. With start time 0 and an increment of 0.5, a window of
    // 10 to 20 gives samples 21 to 41. A zero increment would divide by zero, so the whole trace
    // is taken then.
    if (window.Restricted && Header.TimeIncrement != 0) {
      first =
          static_cast<std::int32_t>(std::lround((window.Start - Header.StartTime) / Header.TimeIncrement)) +
          1;
      last =
          static_cast<std::int32_t>(std::lround((window.End - Header.StartTime) / Header.TimeIncrement)) + 1;
    }
    const double start = Header.StartTime;
    // The last sample lies one increment short of count times increment: 1001 samples of 0.5 from
    // 0 end at 500.
    const double end = (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement) + start;
    float frequency = 0, maxAbs = 0, meanAbs = 0;
    std::int32_t perPeriod = 0;
    EstimateFileDominantFrequencyInWindow(dataFile, frequency, maxAbs, meanAbs, perPeriod, first, last);
    // This order must match TLineStatistic, whose number picks the range in LineStatisticsYRange.
    f.Values[0] = std::fabs(maxAbs);
    f.Values[1] = std::fabs(meanAbs);
    f.Values[2] = std::fabs(frequency);
    for (int i = 0; i < 3; ++i)
      Widen(s.Ranges[i], f.Values[i], k == 0);
    timeStart = k == 0 ? start : std::min(timeStart, start);
    timeEnd = k == 0 ? end : std::max(timeEnd, end);
    if (progress) progress(static_cast<int>(k + 1));
  }
  // The span is stored only after the loop, which is why a failed run leaves it alone. A
  // restricted run reports the window asked for, and an empty list changes nothing.
  if (window.Restricted) {
    s.TimeStart = window.Start;
    s.TimeEnd = window.End;
  } else if (!s.Files.empty()) {
    s.TimeStart = static_cast<float>(timeStart);
    s.TimeEnd = static_cast<float>(timeEnd);
  }
  s.Stale = false;
  return true;
}

TLineStatisticsRange LineStatisticsYRange(const TLineStatistics& s, TLineStatistic which, bool startAtZero) {
  const TLineStatisticsRange& r = s.Ranges[static_cast<int>(which)];
  return {startAtZero ? 0.0f : r.Low, r.High};
}

int LineStatisticsFileAt(const TLineStatistics& s, double x) {
  // Rounding a non-finite position has no defined result, so it is turned away first. A position
  // belongs to the nearest file: 2.4 is file 2, while 0.4 rounds to 0 and hits none.
  if (!std::isfinite(x)) return 0;
  const long n = std::lround(x);
  return n >= 1 && n <= static_cast<long>(s.Files.size()) ? static_cast<int>(n) : 0;
}

std::vector<std::string> LineStatisticsCsv(const TLineStatistics& s, bool onlyMarked, int places,
                                           int decimals) {
  std::vector<std::string> lines;
  lines.push_back(std::string("number  filename ") + " max. value " + " mean value " + " dom.frequency ");
  for (std::size_t k = 0; k < s.Files.size(); ++k) {
    const TLineStatisticsFile& f = s.Files[k];
    if (onlyMarked && !f.Marked) continue;
    char number[16];
    // The number is the place in the full list, so marked files keep their numbers when the others
    // are left out.
    std::snprintf(number, sizeof number, "%5d", static_cast<int>(k + 1));
    std::string line = std::string(number) + "," + f.Name;
    for (float v : f.Values)
      line += "," + Printf("%*.*f", places, decimals, v);
    lines.push_back(line);
  }
  return lines;
}

std::string LineStatisticsGeneral(double value, int digits) {
  char buffer[64];
  // General format changes to an exponent when the digits do not suffice: 1234.5 with 3 digits
  // gives "1.23e+03".
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}
