#include "fixedarray/FixedArrayLines.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "fixedarray/FixedArrayState.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace {

std::size_t At(int n) { return static_cast<std::size_t>(n); }

bool LessCaseBlind(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

// The slices and the transverse section draw the lines at equal steps
// between the first and the last: a line missing from the set (or one out
// of step) puts every line after it at a wrong cross position, which the
// user must be told of.
void WarnLinesOffTheirPlace() {
  const auto& f = FixedArray;
  std::string off;
  for (int j = 1; j <= f.FixedArrayLineCount; ++j) {
    const double drawn = f.FirstLineCrossPosition + (j - 1) * f.LineSpacing;
    const double actual = f.FixedArrayLineCrossPositions[At(j)];
    if (std::abs(actual - drawn) > 0.1 * f.LineSpacing)
      off += "\n" + platform::ExtractFileName(f.FixedArrayLineFiles[At(j)]) + " at " + platform::FormatGeneral(actual, 7) +
             " (drawn at " + platform::FormatGeneral(drawn, 7) + ")";
  }
  if (!off.empty())
    platform::ShowWarning(std::string(kLinesOffTheirPlaceMessage) + platform::FormatGeneral(f.LineSpacing, 7) + ":" + off);
}

} // namespace

std::string FixedArrayOpenFilter(TFixedArrayLineKind kind, const std::string& nameFilter) {
  if (kind == TFixedArrayLineKind::Raw) return "rohdata(*.dat)|*.dat";
  if (kind == TFixedArrayLineKind::ProcessedFiltered && !nameFilter.empty())
    return "procdata - filter |" + nameFilter;
  return "procdata(*.??t)|*.??t";
}

std::string FixedArrayOpenFolder(TFixedArrayLineKind kind) {
  return platform::JoinPath(Settings.ProjectDirectory, kind == TFixedArrayLineKind::Raw ? "ROHDATA" : "PROCDATA");
}

void ReadHeaderOfFixedArrayLine(int n) {
  auto& f = FixedArray;
  const std::string& file = f.FixedArrayLineFiles[At(n)];
  Header.ParameterFileName = ParameterFileNameOf(file);
  Header.FourthParameterFileName = Header.ParameterFileName;
  // Slot 0: a line's header must not refresh the plot range of a display
  // window (the viewer's own windows are 9 to 12).
  ReadFileHeaderRecord(0, 1, 0);
  if (Header.HeaderReadFailed) return;
  f.FixedArrayLineCrossPositions[At(n)] = ProfileRange.ProfileCrossStart;
}

void SortLinesByCrossPosition() {
  auto& f = FixedArray;
  // One read per line: the order is that of comparing freshly read headers.
  for (int n = 1; n <= f.FixedArrayLineCount; ++n) ReadHeaderOfFixedArrayLine(n);
  for (int a = 1; a < f.FixedArrayLineCount; ++a) {
    double x = f.FixedArrayLineCrossPositions[At(a)];
    for (int c = a + 1; c <= f.FixedArrayLineCount; ++c) {
      if (f.FixedArrayLineCrossPositions[At(c)] < x) {
        std::swap(f.FixedArrayLineFiles[At(a)], f.FixedArrayLineFiles[At(c)]);
        std::swap(f.FixedArrayLineCrossPositions[At(a)], f.FixedArrayLineCrossPositions[At(c)]);
        x = f.FixedArrayLineCrossPositions[At(a)];
      }
    }
  }
}

bool LoadFixedArrayLineSet(const std::vector<std::string>& chosenFiles) {
  auto& f = FixedArray;
  const int count = static_cast<int>(std::min<std::size_t>(chosenFiles.size(), kMaxFixedArrayLines));
  if (count == 0) {
    f.TimeSlicesAvailable = false;
    f.FixedArrayLineCount = 0;
    return false;
  }
  // A refused set leaves the one shown before, with its header, in place.
  const TFixedArrayGlobals kept = f;
  const THeaderGlobals keptHeader = Header;
  const TProfileRangeGlobals keptRange = ProfileRange;
  const THeaderState keptState = HeaderState;
  f.TimeSlicesAvailable = false;
  f.FixedArrayLineCount = count;
  f.FixedArrayLineDirectory = platform::ExtractFileDir(chosenFiles[0]);
  std::vector<std::string> names;
  for (int j = 0; j < count; ++j) names.push_back(platform::ExtractFileName(chosenFiles[At(j)]));
  std::stable_sort(names.begin(), names.end(), LessCaseBlind);
  for (int j = 1; j <= count; ++j) {
    f.FixedArrayLineFiles[At(j)] = platform::JoinPath(f.FixedArrayLineDirectory, names[At(j - 1)]);
    f.FixedArrayLineCrossPositions[At(j)] = 0;
  }
  SortLinesByCrossPosition();

  bool consistent = true;
  for (int j = 1; j <= count; ++j) {
    ReadHeaderOfFixedArrayLine(j);
    // A line without its header would keep the line before's values: its
    // traces would later be read with another record length.
    if (Header.HeaderReadFailed) consistent = false;
    f.FixedArrayLineStartPositions[At(j)] = ProfileRange.ProfileStart;
    if (j == 1) f.FirstLineCrossPosition = ProfileRange.ProfileCrossStart;
    if (j == count && count > 1) f.LastLineCrossPosition = ProfileRange.ProfileCrossStart;
    if (j > 1) {
      const auto& s = HeaderState;
      if (Header.SamplesPerTrace != s.SavedSamples || Header.TraceCount != s.SavedTraces ||
          Header.TimeIncrement != s.SavedTimeIncrement || Header.TraceIncrement != s.SavedTraceIncrement)
        consistent = false;
    }
    SaveHeaderState();
  }
  f.CursorDistance = 0;
  f.CursorTime = 0;
  f.SliceSetStartTime = 0;
  f.SliceSetEndTime = Header.TimeRange;
  if (count > 1)
    f.LineSpacing = (f.LastLineCrossPosition - f.FirstLineCrossPosition) / (count - 1);
  else
    f.LastLineCrossPosition = f.FirstLineCrossPosition;
  if (!consistent) {
    platform::ShowError(kInconsistentLinesMessage);
    f = kept;
    Header = keptHeader;
    ProfileRange = keptRange;
    HeaderState = keptState;
    return false;
  }
  if (!(f.LineSpacing > 0)) {
    platform::ShowErrorOk(kLineSpacingMessage);
    f.LineSpacing = 1;
    f.LastLineCrossPosition = (count - 1) * 1.0 + f.FirstLineCrossPosition;
  } else {
    WarnLinesOffTheirPlace();
  }
  return f.FixedArrayLineCount > 0;
}
