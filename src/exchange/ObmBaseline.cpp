/*
 * Places converted lines relative to a baseline that the user picks as a file. Reading parses the
 * text into a baseline and named entries, matches the entries with the chosen import files and
 * keeps one placement per file in the shared ObmBaseline state. Placing a line later turns that
 * placement, the trace count and the trace increment into start and end coordinates in Header. The
 * read has to succeed first; until then placing does nothing.
 */
#include "exchange/ObmBaseline.h"

#include "base/NumericRoutines.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportRun.h"
#include "exchange/ImportTextRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <numbers>

namespace {

// The result tells whether a number was found; callers use value only when it is true.
bool TrailingValue(const std::string& line, double& value) {
  std::string number;
  TrailingNumberAfterColon(line, number);
  return ParseHeaderReal(number, value);
}

double TrailingValueOr(const std::string& line, double fallback) {
  double v = 0;
  return TrailingValue(line, v) ? v : fallback;
}

// Returns at most one name, and none when the dialog is cancelled or no dialog hook is set. The
// old selection is cleared first so that it cannot be returned again.
std::vector<std::string> ChooseBaselineFile() {
  auto& dialog = ImportRunState.OpenDialog1;
  dialog.InitialDir = Settings.ImportDirectory + "/";
  dialog.Filter = "baseline datafile|*.obm";
  dialog.AllowMultiSelect = false;
  dialog.Files.clear();
  const int result = platform::Dialogs::RunModal("OpenDialog1", [] {
    return ImportRunHooks.ExecuteOpenDialog ? ImportRunHooks.ExecuteOpenDialog() : int(platform::mrCancel);
  });
  if (result != platform::mrOk || dialog.Files.empty()) return {};
  return {dialog.Files.front()};
}

} // namespace

TObmBaseline ParseObmLines(const std::vector<std::string>& lines, const std::string& extension,
                           double defaultAngle) {
  TObmBaseline b;
  // Reading past the end yields an empty line, so a short file falls back to the default values
  // instead of indexing out of range.
  auto line = [&lines](std::size_t n) -> std::string { return n < lines.size() ? lines[n] : std::string(); };
  b.X1 = TrailingValueOr(line(2), 0);
  b.Y1 = TrailingValueOr(line(3), 0);
  b.X2 = TrailingValueOr(line(4), 0);
  b.Y2 = TrailingValueOr(line(5), 0);
  double count = TrailingValueOr(line(6), 0);
  std::size_t at = 7;
  while (at < lines.size() && static_cast<int>(b.Entries.size()) < kMaxObmEntries) {
    // A further group: five lines skipped, the sixth gives the next count.
    if (static_cast<double>(b.Entries.size() + 1) > count) {
      at += 5;
      if (at >= lines.size()) break;
      count = TrailingValueOr(line(at++), 0);
      continue;
    }
    TObmEntry e;
    // An entry takes four lines: name, distance, angle and position. The extension is added
    // because names are later compared whole with the chosen file names.
    e.Name = line(at).substr(0, 80) + extension;
    if (!TrailingValue(line(at + 1), e.B)) break;
    e.AngleDegrees = TrailingValueOr(line(at + 2), defaultAngle);
    e.A = TrailingValueOr(line(at + 3), 0);
    b.Entries.push_back(e);
    at += 4;
  }
  return b;
}

bool ReadObmBaselineFile(const std::string& extension) {
  TObmBaselineState& s = ObmBaseline;
  // Reset first, so any early return leaves the baseline inactive.
  s = TObmBaselineState{};
  if (ImportSettings.Meandering) {
    platform::ShowInformation(kObmMeanderingMessage);
    ImportSettings.Meandering = false;
  }
  const auto files = ChooseBaselineFile();
  if (files.empty()) return false;
  std::vector<std::string> lines;
  if (!ReadInstrumentTextLines(files.front(), lines) &&
      platform::MessageDlg("error during assigning baselinefile " + files.front(),
                           platform::TMsgDlgType::Warning, platform::mbOKCancel) != platform::mrOk)
    return false;
  // The text of MinMarkerEdit serves as the angle for entries without one; text that is no number
  // gives 0.
  double defaultAngle = 0;
  if (!ParseHeaderReal(ConversionRun.Dialog.MinMarkerEdit, defaultAngle)) defaultAngle = 0;
  const TObmBaseline b = ParseObmLines(lines, extension, defaultAngle);
  s.X1 = b.X1, s.Y1 = b.Y1, s.X2 = b.X2, s.Y2 = b.Y2;
  // The y difference comes first. The result is used as radians when lines are placed.
  s.Theta = VectorAngle(b.Y2 - b.Y1, b.X2 - b.X1);
  // The lines are taken to run across the baseline: from (0, 0) to (10, 2) it extends mainly along
  // x, so the profile direction becomes Y. Equal extents count as along x.
  const bool alongX = std::fabs(b.X2 - b.X1) >= std::fabs(b.Y2 - b.Y1);
  Header.ProfileDirection = alongX ? "Y" : "X";
  Header.ProfileConstantDirection = alongX ? "X" : "Y";
  // The smaller of count and list size keeps the indexing below inside MultiFileList.
  const std::int32_t n = std::min<std::int32_t>(
      ImportSettings.MultiFileCount, static_cast<std::int32_t>(ImportSettings.MultiFileList.size()));
  s.Files.assign(static_cast<std::size_t>(std::max(n, 0)), TObmPlacement{});
  bool missing = false;
  for (std::size_t f = 0; f < s.Files.size(); ++f) {
    const std::string chosen = UpperCaseAnsi(ImportSettings.MultiFileList[f]);
    // Names match regardless of case, and the last of several entries with the same name wins.
    for (const TObmEntry& e : b.Entries)
      if (UpperCaseAnsi(e.Name) == chosen)
        s.Files[f] = {true, e.B, e.AngleDegrees * std::numbers::pi / 180.0, e.A};
    missing = missing || !s.Files[f].Found;
  }
  if (missing) {
    // The question asks whether to cancel, so Yes and Cancel both drop the baseline. No keeps it,
    // and a file without an entry then starts at (X1, Y1) and runs along the baseline.
    const int answer = platform::MessageDlg(kObmMissingFileQuestion, platform::TMsgDlgType::Warning,
                                            platform::mbYesNoCancel);
    if (answer == platform::mrYes || answer == platform::mrCancel) return false;
  }
  s.Active = true;
  return true;
}

// Finds the point A along the baseline, turns by the line's angle and sets the start B before that
// point and the end length - B beyond it. With Theta 0, origin (0, 0), A 4, B 2, 90 degrees, 101
// traces and increment 0.1, the line runs from (4, 2) to (4, -8).
void PlaceLineByBaseline(std::int32_t fileIndex, std::int32_t n, double d) {
  const TObmBaselineState& s = ObmBaseline;
  if (!s.Active || fileIndex < 1 || fileIndex > static_cast<std::int32_t>(s.Files.size())) return;
  const TObmPlacement& p = s.Files[static_cast<std::size_t>(fileIndex - 1)];
  const double bx = s.X1 + std::cos(s.Theta) * p.A;
  const double by = s.Y1 + std::sin(s.Theta) * p.A;
  // n traces span n - 1 intervals; with 0 or 1 trace, start and end coincide.
  const double length = std::max(n - 1, 0) * d;
  const double direction = s.Theta - p.AngleRadians;
  Header.XStart = bx - std::cos(direction) * p.B;
  Header.YStart = by - std::sin(direction) * p.B;
  Header.XEnd = bx + std::cos(direction) * (length - p.B);
  Header.YEnd = by + std::sin(direction) * (length - p.B);
}
