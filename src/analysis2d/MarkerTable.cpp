/*
 * Keeps the table of trace markers: fills it from a profile, text files, picks or file names,
 * edits it, saves it as text and writes it back into the trace headers. The rows live in the
 * shared edit value arrays, counted by EditValueCount, with the comments in MarkerTable beside
 * them; AddRow, RemoveRow and SwapRows keep all of these in step. A kind above 0 is a comment
 * marker, and -1 is a distance marker read from the file. Traces and distances are converted with
 * the header and profile range globals, so these must describe the profile being edited. Edits
 * only change the table until WriteMarkersIntoProfile rewrites the file.
 */
#include "analysis2d/MarkerTable.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickGestures.h"
#include "base/NumberText.h"
#include "base/Tokenizers.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "graphics/TraceMarkers.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

TEditValueTable& T() { return EditValueTable; }
// Indices must not be negative, since a negative one would turn into a huge unsigned value.
std::size_t U(std::int32_t i) { return static_cast<std::size_t>(i); }

// Comments are indexed by the row itself, leaving element 0 unused, whereas the number arrays use
// row - 1. The list grows on demand, so a reference obtained here holds only until a later call
// makes it grow.
std::string& Comment(std::int32_t row) {
  auto& c = MarkerTable.Comments;
  if (c.size() <= U(row)) c.resize(U(row) + 1);
  return c[U(row)];
}

void AddRow(std::int32_t trace, std::int32_t kind, double distance, const std::string& comment) {
  TEditValueTable& t = T();
  // A full table drops the row without a word; callers that must report this check the count
  // beforehand.
  if (t.EditValueCount >= kMaxMarkerRows) return;
  const std::int32_t row = ++t.EditValueCount;
  t.EditValueTraceNumbers[U(row - 1)] = trace;
  t.EditValueTraceNumbers2[U(row - 1)] = kind;
  t.EditValueTimes[U(row - 1)] = static_cast<float>(distance);
  t.EditValuePositions[U(row - 1)] = 0;
  Comment(row) = comment;
}

void RemoveRow(std::int32_t row) {
  TEditValueTable& t = T();
  const auto erase = [row, &t](auto& v) {
    // The rows behind the removed one move up by one place: removing row 2 of 4 moves elements 2
    // and 3 to 1 and 2. The arrays keep their length and only the count shrinks.
    std::move(v.begin() + row, v.begin() + t.EditValueCount, v.begin() + (row - 1));
  };
  erase(t.EditValueTraceNumbers);
  erase(t.EditValueTraceNumbers2);
  erase(t.EditValueTimes);
  erase(t.EditValuePositions);
  auto& c = MarkerTable.Comments;
  // Called for its side effect: the comment list may be shorter than the table, and the erase
  // below needs the element to exist.
  Comment(t.EditValueCount);
  c.erase(c.begin() + row);
  --t.EditValueCount;
}

void SwapRows(std::int32_t a, std::int32_t b) {
  TEditValueTable& t = T();
  std::swap(t.EditValueTraceNumbers[U(a - 1)], t.EditValueTraceNumbers[U(b - 1)]);
  std::swap(t.EditValueTraceNumbers2[U(a - 1)], t.EditValueTraceNumbers2[U(b - 1)]);
  std::swap(t.EditValueTimes[U(a - 1)], t.EditValueTimes[U(b - 1)]);
  std::swap(t.EditValuePositions[U(a - 1)], t.EditValuePositions[U(b - 1)]);
  std::swap(Comment(a), Comment(b));
}

std::string Number(double v) { return platform::FormatGeneral(v, 7); }

// Pads on the left to 15 characters; longer text is kept whole rather than cut.
std::string Right15(const std::string& s) { return s.size() >= 15 ? s : std::string(15 - s.size(), ' ') + s; }

// The numbers at the start of a line and the rest after them (one leading
// blank removed).
bool LeadingNumbers(const std::string& line, std::size_t n, std::vector<double>& values, std::string& rest) {
  values.clear();
  std::int32_t pos = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::string token;
    ExtractNextToken(line, pos, token);
    long double v = 0;
    // One missing or unreadable number rejects the whole line, which is how the importers pass
    // over headings and blank lines.
    if (token.empty() || !platform::ParseFloat(token, v)) return false;
    values.push_back(static_cast<double>(v));
  }
  // The position counts from 1 and may lie beyond the end of the line, in which case nothing is
  // left over.
  rest = pos >= 1 && static_cast<std::size_t>(pos) <= line.size() ? line.substr(U(pos - 1)) : std::string();
  return true;
}

std::string Extension(const std::string& file) {
  std::string e = std::filesystem::path(file).extension().string();
  // The dot goes, so "marks.tab" yields "TAB", the form the importers compare with.
  if (!e.empty()) e.erase(0, 1);
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return e;
}

} // namespace

std::int32_t MarkerRowCount() { return T().EditValueCount; }
// Rows run from 1 to MarkerRowCount(); this accessor and the two below do not check that.
std::int32_t MarkerTrace(std::int32_t row) { return T().EditValueTraceNumbers[U(row - 1)]; }
std::int32_t MarkerKind(std::int32_t row) { return T().EditValueTraceNumbers2[U(row - 1)]; }
float MarkerDistance(std::int32_t row) { return T().EditValueTimes[U(row - 1)]; }

// Trace 1 lies at the profile start: with a start of 10 and an increment of 0.5, trace 5 lies at
// 12.
double MarkerPositionOfTrace(std::int32_t trace) {
  return ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
}

std::int32_t MarkerTraceOfDistance(double distance) {
  // Without a positive trace increment there is no trace to compute; 0 stands for none, and
  // SortMarkers leaves such rows in place.
  if (!(Header.TraceIncrement > 0)) return 0;
  // The inverse of MarkerPositionOfTrace: 12 with a start of 10 and an increment of 0.5 is 4
  // steps, hence trace 5. The result is not limited to the traces of the file.
  return platform::Round32Plus((distance - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
}

void ClearMarkerTable() {
  // Only the count is reset; the old numbers stay in the arrays and are overwritten as rows are
  // added.
  T().EditValueCount = 0;
  MarkerTable.Comments.assign(1, std::string());
}

// Adds to the rows already there; a caller wanting only the file's markers clears the table first.
// A file that ends early still counts as loaded with the rows found so far.
bool LoadMarkers(const std::string& dataFile, TMarkerLoad which) {
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  for (std::int32_t n = 1; n <= Header.TraceCount; ++n) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const int code = TraceIo.TraceHeader().Marker;
    // Marker codes up to 100 are distance markers and larger ones stand for a comment text; 0
    // means no marker.
    if (which == TMarkerLoad::Distances && code != 0 && code <= 100)
      AddRow(n, -1, MarkerPositionOfTrace(n), "");
    if (which != TMarkerLoad::Distances && code > 100) {
      std::string text;
      ReadCommentMarkerText(text, code);
      // Loading comments takes every text, and the remaining choice only those equal to the
      // construction change text.
      if (which == TMarkerLoad::Comments || text == Settings.ConstructionChangeMarker)
        AddRow(n, 1, MarkerPositionOfTrace(n), text);
    }
  }
  file.Close();
  return true;
}

bool SetConstructionChangeComments() {
  bool changed = false;
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i) {
    std::string& comment = MarkerTable.Comments[static_cast<std::size_t>(i)];
    // Distance markers and rows that already have a text stay as they are.
    if (MarkerKind(i) <= 0 || !comment.empty()) continue;
    comment = Settings.ConstructionChangeMarker;
    changed = true;
  }
  if (changed) MarkerTable.CommentMarkersChanged = true;
  return changed;
}

std::int32_t FindNearestMarkerByDistance(double position) {
  std::int32_t best = 0;
  double least = 1e30;
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i) {
    const double d = std::fabs(MarkerDistance(i) - position);
    // The strict comparison lets the first of several equally near rows win, and an empty table
    // returns 0.
    if (d < least) {
      least = d;
      best = i;
    }
  }
  return best;
}

bool EditMarkerAtMouse(bool set, std::int32_t trace, double position) {
  if (set) {
    // AddRow would drop the row silently, so a full table is reported here.
    if (MarkerRowCount() >= kMaxMarkerRows) return false;
    // The new row goes to the end; the table is in trace order again only after SortMarkers.
    AddRow(trace, 1, position, "");
  } else {
    const std::int32_t row = FindNearestMarkerByDistance(position);
    if (row == 0) return false;
    RemoveRow(row);
  }
  MarkerTable.CommentMarkersChanged = true;
  return true;
}

// Sorts by trace through exchanges, leaving rows without a valid trace in their places: traces 5,
// 0, 3 become 3, 0, 5.
void SortMarkers() {
  const std::int32_t n = MarkerRowCount();
  for (std::int32_t i = 1; i < n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j)
      if (MarkerTrace(j) < MarkerTrace(i) && MarkerTrace(i) > 0 && MarkerTrace(j) > 0) SwapRows(i, j);
}

void ShiftMarkers(double increment) {
  // The traces move by whole steps while the distances move by the exact increment: 1.2 with a
  // trace increment of 0.5 shifts by 2 traces but adds 1.2 to the distance.
  const std::int32_t shift = Header.TraceIncrement > 0
                                 ? platform::Round32(increment / static_cast<double>(Header.TraceIncrement))
                                 : 0;
  TEditValueTable& t = T();
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i) {
    t.EditValueTraceNumbers[U(i - 1)] += shift;
    // Shifted rows become comment markers, distance markers included.
    t.EditValueTraceNumbers2[U(i - 1)] = 1;
    t.EditValueTimes[U(i - 1)] = static_cast<float>(t.EditValueTimes[U(i - 1)] + increment);
  }
  MarkerTable.CommentMarkersChanged = true;
}

void ResetMarkers(const std::string& filter) {
  if (filter.empty()) {
    ClearMarkerTable();
    return;
  }
  // After a removal the next row has moved to place i, so i advances only when the row stays.
  for (std::int32_t i = 1; i <= MarkerRowCount();)
    if (Comment(i) == filter)
      RemoveRow(i);
    else
      ++i;
}

void CreateStartEndMarkers(std::int32_t traceCount) {
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  AddRow(1, 1, MarkerPositionOfTrace(1), "");
  AddRow(traceCount, 1, MarkerPositionOfTrace(traceCount), "");
}

bool CreateMarkersFromAsciiFile(const std::string& file) {
  std::vector<std::string> lines;
  // The file is read before the table is cleared, so an unreadable file costs no markers.
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening Ascii-file " + file);
    return false;
  }
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  const std::string extension = Extension(file);
  // Only rows from here on are completed below; kept rows retain their trace and distance.
  const std::int32_t first = MarkerRowCount() + 1;
  double previous = ProfileRange.ProfileStart, previousIncrement = 0;
  bool firstMar = true;
  // The first line of a TAB file is passed over, as SaveMarkerTable writes the column headings
  // there.
  for (std::size_t k = extension == "TAB" ? 1 : 0; k < lines.size(); ++k) {
    std::vector<double> v;
    std::string rest;
    const std::size_t numbers = extension == "TAB" ? 3 : extension == "MAR" ? 2 : 1;
    if (!LeadingNumbers(lines[k], numbers, v, rest)) continue;
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    // A line without a comment of its own gets the construction change text.
    if (rest.find_first_not_of(' ') == std::string::npos) rest = Settings.ConstructionChangeMarker;
    if (extension == "TAB") {
      AddRow(static_cast<std::int32_t>(std::lround(v[0])), 1, v[1], rest);
    } else if (extension == "MAR") {
      // In a MAR file the second number is the step to the next marker, not to its own. With a
      // profile start of 0 and steps of 2 and 3, the first three rows lie at 0, 2 and 5.
      const double distance = firstMar ? ProfileRange.ProfileStart : previous + previousIncrement;
      firstMar = false;
      AddRow(static_cast<std::int32_t>(std::lround(v[0])), 1, distance, rest);
      previous = distance;
      previousIncrement = v[1];
    } else {
      // Other files give only a distance; the trace follows from it below.
      AddRow(0, 1, v[0], rest);
    }
  }
  // Distances that are all zero carry no information, so they are then computed from the trace
  // numbers. Otherwise the distance decides and replaces the trace number read from the file.
  bool allZero = true;
  for (std::int32_t i = first; i <= MarkerRowCount(); ++i)
    allZero = allZero && std::fabs(MarkerDistance(i)) <= 1e-20;
  TEditValueTable& t = T();
  for (std::int32_t i = first; i <= MarkerRowCount(); ++i) {
    if (allZero)
      t.EditValueTimes[U(i - 1)] = static_cast<float>(MarkerPositionOfTrace(MarkerTrace(i)));
    else
      t.EditValueTraceNumbers[U(i - 1)] = MarkerTraceOfDistance(MarkerDistance(i));
  }
  return true;
}

namespace {

// Degrees and minutes of a Hypack coordinate (DDDMM.mmmm scaled by 10000)
// as decimal minutes scaled back.
double HypackToMapUnits(double v) {
  // The last four digits before the decimal point hold the minutes times 100: 123045 is 12 degrees
  // and 30.45 minutes, which gives 750.45 minutes and a result of 7504500. Truncating towards zero
  // gives degrees and minutes the same sign for negative values.
  const double degrees = std::trunc(v / 10000);
  return (degrees * 60 + (v - degrees * 10000) / 100) * 10000;
}

std::string UpperFileName(const std::string& file) {
  std::string n = std::filesystem::path(file).filename().string();
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return n;
}

// The trace written in the eight characters before the last four of the
// path (eight digits before a three-letter extension); false without them.
bool TraceOfFileName(const std::string& file, std::int32_t& trace) {
  if (file.size() < 12) return false;
  // For "P00000123.JPG" the last twelve characters are "00000123.JPG" and the first eight of them
  // give trace 123. The last four are not examined.
  const std::string digits = file.substr(file.size() - 12, 8);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return false;
  // Eight digits are at most 99999999, which fits the 32-bit trace number.
  trace = std::stoi(digits);
  return true;
}

} // namespace

bool CreateMarkersFromXYFile(const std::string& file, TMarkerPointFile type, const std::string& dataFile) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening Ascii-file " + file);
    return false;
  }
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  for (const std::string& line : lines) {
    std::vector<double> v;
    std::string rest;
    if (!LeadingNumbers(line, 2, v, rest)) continue;
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (rest.find_first_not_of(' ') == std::string::npos) rest = Settings.ConstructionChangeMarker;
    // Hypack lines carry the two coordinates in the opposite order, so the second number becomes x
    // and the first y.
    const double x = type == TMarkerPointFile::Hypack ? HypackToMapUnits(v[1]) : v[0];
    const double y = type == TMarkerPointFile::Hypack ? HypackToMapUnits(v[0]) : v[1];
    std::int32_t trace = 1;
    double headerDistance = 0, rx = 0, ry = 0;
    FindTraceNearestPoint(0, trace, headerDistance, x, y, rx, ry, dataFile);
    // The distance comes from the trace header or from the trace number, according to the plot
    // setting, so that the marker matches the axis in use.
    const double distance =
        PlotSettings.UseTraceHeaderDistances ? headerDistance : MarkerPositionOfTrace(trace);
    AddRow(trace, 1, distance, rest);
  }
  return true;
}

bool ReadEquidistantMarkerIncrement(const std::string& edit, float& increment) {
  increment = 0;
  try {
    TextToSingle(edit, increment);
  } catch (const EConvertError&) {
    platform::ShowError("\"" + edit + "\" is no increment");
    return false;
  }
  // Zero and negative numbers are turned down without a message, while unreadable text has shown
  // one above.
  return increment > 0;
}

bool CreateEquidistantMarkers(const std::string& dataFile, double increment) {
  // The increment must be above zero, or the loop that fills in markers would not advance.
  if (!(increment > 0)) return false;
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  const std::string& text = Settings.ConstructionChangeMarker;
  bool first = true;
  double previous = 0;
  for (std::int32_t n = 1; n <= Header.TraceCount; ++n) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const int code = TraceIo.TraceHeader().Marker;
    // Only distance markers serve as supports; comment markers in the file are passed over.
    if (code == 0 || code > 100) continue;
    const double p = MarkerPositionOfTrace(n);
    // The in-between markers lie before this distance marker's own row.
    if (!first)
      for (double q = previous + increment; q < p && MarkerRowCount() < kMaxMarkerRows; q += increment)
        AddRow(MarkerTraceOfDistance(q), 1, q, text);
    // With supports at 0 and 10 and an increment of 4 the rows are 0, 4, 8 and 10. Counting
    // restarts at each support, and nothing is added before the first or after the last one.
    AddRow(MarkerTraceOfDistance(p), 1, p, text);
    first = false;
    previous = p;
  }
  file.Close();
  return true;
}

void CreateMarkersFromPicks(std::int32_t startNumber) {
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  // The pick count may exceed the stored values, so the smaller of the two bounds the loop.
  const std::int32_t count = std::min<std::int32_t>(
      PickSets.ActualPickCount, static_cast<std::int32_t>(PickSets.ActualPicks.LineGraphValues.size()));
  for (std::int32_t k = 1; k <= count; ++k) {
    const TPickRecord& pick = PickAt(PickSets.ActualPicks, k);
    // The comment is the running number: with a start number of 10 the first three picks are
    // labelled 10, 11 and 12.
    AddRow(pick.TraceNo, 1, pick.Distance, std::to_string(k + startNumber - 1));
  }
}

bool CreateMarkersFromFileNames(const std::vector<std::string>& files) {
  std::vector<std::int32_t> traces;
  for (const std::string& f : files) {
    std::int32_t trace = 0;
    // All names are checked before the table is touched, so one bad name leaves the markers as
    // they were.
    if (!TraceOfFileName(f, trace)) {
      platform::ShowError("no trace number of eight digits before the extension in the file name " + f);
      return false;
    }
    traces.push_back(trace);
  }
  if (!MarkerTable.KeepExisting) ClearMarkerTable();
  for (std::size_t k = 0; k < files.size(); ++k)
    AddRow(traces[k], 1, MarkerPositionOfTrace(traces[k]), UpperFileName(files[k]));
  return true;
}

bool CheckDuplicateMarkers() {
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i)
    for (std::int32_t j = i + 1; j <= MarkerRowCount(); ++j)
      if (MarkerTrace(i) == MarkerTrace(j)) {
        platform::ShowWarning("double markers at the same position found - please check within the table");
        return true;
      }
  return false;
}

std::vector<std::string> MarkerRowTexts(std::int32_t row) {
  if (row == 0) return {"trace no", "distance", "increment", "comment"};
  const bool comment = MarkerKind(row) > 0;
  // The increment is the distance from the row before, so it depends on the current order and is
  // negative where the table is unsorted.
  const double increment =
      row == 1 ? 0.0 : static_cast<double>(MarkerDistance(row)) - MarkerDistance(row - 1);
  return {std::to_string(MarkerTrace(row)) + (comment ? " x" : ""), Number(MarkerDistance(row)),
          row == 1 ? "0" : Number(increment), comment ? Comment(row) : std::string()};
}

bool SaveMarkerTable(const std::string& file) {
  std::vector<std::string> lines;
  // Row 0 supplies the heading line.
  for (std::int32_t row = 0; row <= MarkerRowCount(); ++row) {
    const auto cells = MarkerRowTexts(row);
    // Comment rows are written from the numbers rather than from the cells, whose trace text ends
    // in " x" and would not read back as three numbers.
    if (row > 0 && MarkerKind(row) > 0) {
      char numbers[96];
      const double increment =
          row == 1 ? 0.0 : static_cast<double>(MarkerDistance(row)) - MarkerDistance(row - 1);
      std::snprintf(numbers, sizeof numbers, "%15d %15.8E %15.8E ", MarkerTrace(row),
                    static_cast<double>(MarkerDistance(row)), increment);
      lines.push_back(numbers + cells[3]);
    } else {
      // The same three 15-character columns as above, so both kinds of row line up.
      lines.push_back(Right15(cells[0]) + " " + Right15(cells[1]) + " " + Right15(cells[2]) + " " + cells[3]);
    }
  }
  if (platform::WriteTextLines(file, lines)) return true;
  platform::ShowError("error during assignment of file " + file);
  return false;
}

bool WriteMarkersIntoProfile(const std::string& dataFile) {
  if (dataFile.empty()) return false;
  platform::TBinaryFile in(dataFile);
  const int length = TraceRecordLength();
  if (!in.OpenRead(length)) {
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  // The changed profile is built in a scratch file while the original is only read.
  const std::string scratch = platform::UniqueScratchName(dataFile);
  platform::TBinaryFile out(scratch);
  if (!out.Create(length)) {
    in.Close();
    platform::ShowError("error during opening outputdatafile " + scratch);
    return false;
  }
  // One element more than there are rows, as the rows count from 1.
  std::vector<bool> used(U(MarkerRowCount()) + 1, false);
  bool failed = false;
  for (std::int32_t i = 1; i <= Header.TraceCount && !failed; ++i) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      // Loading accepts a short file, but writing must not, since the copy would lack traces.
      failed = true;
      break;
    }
    const double p = MarkerPositionOfTrace(i);
    std::int32_t match = 0;
    // The first matching row wins, so of two markers at one trace only the upper one is written.
    for (std::int32_t r = 1; r <= MarkerRowCount() && match == 0; ++r) {
      if (MarkerTable.DistanceBased) {
        // A marker halfway between two traces is near enough to both: with an increment of 1 and a
        // marker at 2.5, the traces at 2 and 3 qualify. Marking the row as used gives it to the
        // first trace only.
        if (!used[U(r)] && std::fabs(MarkerDistance(r) - p) <= 0.5 * Header.TraceIncrement) {
          used[U(r)] = true;
          match = r;
        }
      } else if (MarkerKind(r) > 0 && MarkerTrace(r) == i) {
        match = r;
      }
    }
    std::int16_t code = TraceIo.TraceHeader().Marker;
    if (match > 0) {
      const std::string& text = Comment(match);
      // An empty comment is written as the plain marker code 1, and so is any comment while no
      // hook supplies its code.
      code = static_cast<std::int16_t>(text.empty()                   ? 1
                                       : MarkerTableHooks.CommentCode ? MarkerTableHooks.CommentCode(text)
                                                                      : 1);
    } else if (!(code <= 100 && !MarkerTable.ReplaceAllExisting)) {
      // A trace without a row keeps its old code only if that is at most 100 and replacing is off.
      // Comment codes are always cleared, so comments not loaded into the table are lost from the
      // profile.
      code = 0;
    }
    TraceIo.TraceHeader().Marker = code;
    WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     scratch, length, failed);
  }
  // Both files are closed before the scratch file takes the place of the profile.
  in.Close();
  out.Close();
  // The profile is replaced only by a complete copy; a failure anywhere
  // leaves it whole.
  if (failed || !platform::CommitScratchFile(scratch, dataFile)) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    platform::ShowError("error during opening inputdatafile " + dataFile + " for rewriting");
    return false;
  }
  MarkerTable.CommentMarkersChanged = false;
  return true;
}

void DrawMarkerBoxes() {
  TDataAnalysisBox& b = DataAnalysisBox(1);
  // Restoring the image from the work copy removes the boxes drawn before, so moved or deleted
  // markers leave no trace.
  CopyImageToImage(*b.Work, *b.Image, SRCCOPY);
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i)
    DrawMarkerBoxAtTrace(*b.Image, MarkerTrace(i), 1, MarkerKind(i) > 0);
  b.Image->Repaint();
}

bool MarkerMouseDown(int box, int x, int y) {
  if (!MarkerTable.PanelOpen) return false;
  // While the panel is open a click in another box is used up without effect; only a closed panel
  // returns false.
  if (box != 1) return true;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(x, y, 1, xValue, yValue, distance, time, depth, amplitude, second);
  const bool set = PickGestures.Action == TPickEditAction::Set;
  if (set)
    EditMarkerAtMouse(true, MarkerTraceOfDistance(distance), distance);
  else if (PickGestures.Action == TPickEditAction::Remove)
    EditMarkerAtMouse(false, 0, distance);
  // A hook that shows the rows takes the place of the redraw here.
  if (MarkerTableHooks.ShowRows)
    MarkerTableHooks.ShowRows();
  else
    DrawMarkerBoxes();
  return true;
}
