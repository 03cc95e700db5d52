/*
 * Edits the header values of many data files in one table with a row per file. The global Header
 * is the working record for one file at a time: a file is read into it, table cells are laid over
 * it, the end coordinate or the increment is derived, and the result goes back to the cells or to
 * the parameter file. Row r belongs to entry r of MultiFileList; row 0 holds the captions and
 * entry 0 is empty. Whether the files share one data type decides what several columns mean, so
 * that has to be settled before captions and rows are written.
 */
#include "geometry/ProjectFileHeaders.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "geometry/FileHeaderEditing.h"
#include "graphics/Canvas.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>

namespace {

auto& T() { return ProjectHeaderTable; }

// The position in this list is the column number used by the row functions and the saved table, so
// the order cannot change here alone.
const char* const kDefaultCaptions[kHeaderTableColumns] = {
    "filename", "dir.",      "con.",      "x-start",   "x-end",      "y-start",   "y-end",     "trace-inc.",
    "numb.",    "time-inc.", "starttime", "shot pos.", "shot offs.", "comment 1", "comment 2", "channel"};

const char* const kTooManyFiles = "max.number of datafiles of 5000 reached";
const char* const kDifferentTypes = "you have choosen profile with different data types";

// The stored type is that of the file read last, so it speaks for the other files only while the
// common flag is set.
bool CommonType(std::int32_t type) {
  return T().HeaderTableCommonDataType && T().HeaderTableDataType == type;
}

std::string G10(double v) { return platform::FormatGeneral(v, 10); }
// Single-precision values carry about seven digits; more would show the
// binary rounding of the stored value ("0.1000000015").
std::string G10(float v) { return platform::FormatGeneral(v, 7); }

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first letter of a direction cell when it is X or Y.
bool DirectionLetter(const std::string& cell, std::string& letter) {
  if (cell.empty()) return false;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cell[0])));
  // Another letter, such as Z, is refused, and ReadHeaderTableRow then keeps the direction already
  // in Header.
  if (c != 'X' && c != 'Y') return false;
  letter = std::string(1, c);
  return true;
}

bool DataFileOpens(const std::string& file, int& error) {
  platform::TBinaryFile f(file);
  const bool opened = f.OpenRead(1);
  // Taken before Close so that it tells how the open went; the result after closing is dropped.
  error = f.IOResult();
  f.Close();
  f.IOResult();
  return opened;
}

void ResetInterpolation() { T().HeaderTableInterpolationArmed = false; }

} // namespace

// Grows the table when needed, which can move all rows: a reference from an earlier call may be
// invalid after asking for a higher row.
THeaderTableRow& TProjectHeaderGrid::Row(int r) {
  if (r >= static_cast<int>(Rows.size())) Rows.resize(static_cast<std::size_t>(r) + 1);
  return Rows[static_cast<std::size_t>(r)];
}

// Outside the table this gives an empty text and, unlike Row, adds nothing.
std::string TProjectHeaderGrid::Cell(int r, int c) const {
  if (r < 0 || r >= static_cast<int>(Rows.size()) || c < 0 || c >= kHeaderTableColumns) return {};
  return Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
}

std::string HeaderTableDataFile(int r) {
  // The list holds upper-case names; the file keeps its own spelling.
  return platform::ResolveExisting(T().MultiFileDirectory + T().MultiFileList[static_cast<std::size_t>(r)]);
}

// Overwrites the global Header, so values of the file before have to be used first. The name left
// in FourthParameterFileName is the one SaveHeaderTable writes to.
void ReadHeaderTableFile(int r, int decodeMode) {
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(HeaderTableDataFile(r));
  ReadFileHeaderRecord(1, decodeMode, 0);
}

// Replaces all rows, so cells have to be stored after this call. The caption of column 12 depends
// on the type in Header, which is that of the file read last.
void SetUpHeaderTableCaptions(TProjectHeaderGrid& grid, bool byCommonType) {
  grid.Rows.assign(10, THeaderTableRow{});
  THeaderTableRow& c = grid.Rows[0];
  for (int i = 0; i < kHeaderTableColumns; ++i)
    c[static_cast<std::size_t>(i)] = kDefaultCaptions[i];
  c[12] = Header.DataType == 0 ? "S/R-distance" : "shot offs.";
  grid.TimeDimensionEnabled = true;
  if (byCommonType && T().HeaderTableCommonDataType) {
    // Replaces the captions from column 3 on; four texts reach up to column 6.
    const auto set = [&c](std::initializer_list<const char*> texts) {
      std::size_t i = 3;
      for (const char* t : texts)
        c[i++] = t;
    };
    switch (T().HeaderTableDataType) {
    case 1:
      set({"rec-start", "rec-end", "rec-offs.", ""});
      break;
    case 2:
      set({"", "", "", ""});
      break;
    case 3:
      set({"x-start", "", "y-start", ""});
      break;
    // Columns 5 and 6 hold z for this type, in step with WriteHeaderTableRow and
    // ReadHeaderTableRow, and the time columns 9 and 10 are captioned as y.
    case 4:
      set({"x-start", "x-end", "z-start", "z-end"});
      c[9] = "y-increment";
      c[10] = "y-start";
      grid.TimeDimensionEnabled = false;
      break;
    case 5:
      set({"rec-offs.", "", "rec-start", "rec-end"});
      c[11] = "shot offs.";
      c[12] = "shot pos.";
      break;
    case 6:
      set({"rec-offs.", "", "rec-start", "rec-end"});
      c[11] = "shot pos.";
      c[12] = "";
      break;
    default:
      break;
    }
  }
  for (std::size_t r = 1; r < 10; ++r)
    grid.Rows[r].fill(" ");
}

// Copies Header into row r, so the file of that row has to be in Header. When the files share a
// data type, the cells that type does not use are set to 0; in a mixed table they show what the
// header holds.
void WriteHeaderTableRow(TProjectHeaderGrid& grid, int r) {
  const auto& h = Header;
  THeaderTableRow& row = grid.Row(r);
  const bool timeSlices = CommonType(4);
  row[0] = T().MultiFileList[static_cast<std::size_t>(r)];
  row[1] = h.ProfileDirection;
  row[2] = h.ProfileConstantDirection;
  row[3] = G10(h.XStart);
  row[4] = G10(h.XEnd);
  row[5] = G10(timeSlices ? h.ZStart : h.YStart);
  row[6] = G10(timeSlices ? h.ZEnd : h.YEnd);
  row[7] = G10(h.TraceIncrement);
  row[8] = std::to_string(h.LineNumber);
  row[9] = G10(h.TimeIncrement);
  row[10] = G10(h.StartTime);
  row[11] = G10(h.ShotPosition);
  row[12] = G10(h.DataType != 0 ? h.ShotLateralOffset : h.SRDistance);
  row[13] = h.HeaderComment1;
  row[14] = h.HeaderComment2;
  row[15] = platform::FormatFixed(h.ChannelNumber, 10, 0);
  if (!T().HeaderTableCommonDataType) return;
  switch (T().HeaderTableDataType) {
  case 1:
    row[6] = "0";
    break;
  case 2:
    row[3] = row[4] = row[5] = row[6] = "0";
    break;
  case 5:
    row[4] = "0";
    break;
  case 6:
    row[4] = row[12] = "0";
    break;
  default:
    break;
  }
}

// Lays the cells of row r over Header; fields without a column keep what the file gave them. Types
// 1, 5 and 6 have fixed directions that override the cells. A failed conversion shows a message
// and returns false, with the fields before it already changed.
bool ReadHeaderTableRow(TProjectHeaderGrid& grid, int r) {
  auto& h = Header;
  THeaderTableRow& row = grid.Row(r);
  // For r from 1 up, row 1 exists once row r was fetched, so this call cannot move the rows and
  // the reference above stays valid.
  const THeaderTableRow first = grid.Row(1);
  // Columns 3 to 8 count only while the first file's row holds them.
  const auto taken = [&first](int c, auto& value) {
    // An empty cell in row 1 sets the value to 0 for every file, whatever the file's own row
    // holds.
    if (first[static_cast<std::size_t>(c)].empty()) {
      value = 0;
      return false;
    }
    return true;
  };
  try {
    row[0] = T().MultiFileList[static_cast<std::size_t>(r)];
    std::string letter;
    if (DirectionLetter(row[1], letter)) h.ProfileDirection = letter;
    if (DirectionLetter(row[2], letter)) h.ProfileConstantDirection = letter;
    if (h.DataType == 1) h.ProfileDirection = "X", h.ProfileConstantDirection = "Y";
    if (h.DataType == 5 || h.DataType == 6) h.ProfileDirection = "Y", h.ProfileConstantDirection = "X";
    // When all files are of type 2, the coordinates stay as read from the file.
    if (!CommonType(2)) {
      if (taken(3, h.XStart)) TextToDouble(row[3], h.XStart);
      if (taken(4, h.XEnd)) TextToDouble(row[4], h.XEnd);
      // The end follows the start here, because for these types column 4 carries no coordinate of
      // its own.
      if (CommonType(5) || CommonType(6)) h.XEnd = h.XStart;
      if (CommonType(4)) {
        if (taken(5, h.ZStart)) TextToDouble(row[5], h.ZStart);
        if (taken(6, h.ZEnd)) TextToDouble(row[6], h.ZEnd);
      } else {
        if (taken(5, h.YStart)) TextToDouble(row[5], h.YStart);
        if (taken(6, h.YEnd)) TextToDouble(row[6], h.YEnd);
        if (CommonType(1)) h.YEnd = h.YStart;
        if (T().HeaderTableDataType == 6) h.ZEnd = 0;
      }
    }
    if (taken(7, h.TraceIncrement)) TextToSingle(row[7], h.TraceIncrement);
    if (taken(8, h.LineNumber)) {
      float line = static_cast<float>(h.LineNumber);
      TextToSingle(row[8], line);
      h.LineNumber = platform::Round32(line);
    }
    TextToSingle(row[9], h.TimeIncrement);
    TextToDouble(row[10], h.StartTime);
    TextToSingle(row[11], h.ShotPosition);
    TextToSingle(row[12], h.DataType != 0 ? h.ShotLateralOffset : h.SRDistance);
    SetHeaderComment(row[13], row[14]);
    TextToSingle(row[15], h.ChannelNumber);
  } catch (const EConvertError&) {
    platform::ShowInformation("wrong input");
    return false;
  }
  return true;
}

THeaderTableFileChoice HeaderTableFileChoice(const std::string& filepath) {
  // This is a reference, so a replaced filter also changes the setting for later choices.
  std::string& filter = Settings.FileNameFilter;
  THeaderTableFileChoice choice;
  if (filepath == "rawdata") {
    // A filter left from the other folder is replaced: *.00t becomes *.dat here, while *.dat
    // passes the test in the other branch because it ends in t.
    if (filter.empty() || ExtractUpperExtension(filter) != "DAT") filter = "*.dat";
    choice.Folder = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
    choice.Filter = "rohdata(*.dat)|" + filter;
  } else {
    if (filter.empty() || std::toupper(static_cast<unsigned char>(filter.back())) != 'T') filter = "*.??t";
    choice.Folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA") + "/";
    choice.Filter = "procdata - filter |" + filter;
  }
  return choice;
}

// The list is cut to the maximum before sorting, so the files left out are the last ones handed
// over, not the last by name. One directory, that of the first file, is stored for all, so the
// files have to come from the same folder.
void ChooseHeaderTableFiles(TProjectHeaderGrid& grid, const std::vector<std::string>& chosen) {
  auto& t = T();
  t.MultiFileCount = static_cast<std::int32_t>(chosen.size());
  if (t.MultiFileCount > kMaxHeaderTableFiles) {
    t.MultiFileCount = kMaxHeaderTableFiles;
    platform::ShowError(kTooManyFiles);
  }
  std::vector<std::string> names(chosen.begin(), chosen.begin() + t.MultiFileCount);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ExtractFileNameUpper(a) < ExtractFileNameUpper(b);
  });
  // Entry 0 stays empty so that entry and row numbers agree.
  t.MultiFileList.assign(1, std::string());
  for (const std::string& n : names)
    t.MultiFileList.push_back(ExtractFileNameUpper(n));
  if (!chosen.empty()) t.MultiFileDirectory = ExtractDirectoryPart(chosen.front(), true);
  LoadHeaderTableFiles(grid);
}

// Goes through the files twice. The first pass finds out whether they share a type, which captions
// and rows depend on; the second reads each header again because Header holds one file at a time.
void LoadHeaderTableFiles(TProjectHeaderGrid& grid) {
  auto& t = T();
  t.HeaderTableCommonDataType = true;
  for (int r = 1; r <= t.MultiFileCount; ++r) {
    ReadHeaderTableFile(r, 1);
    // Comparing with the file before is enough, since the flag is not set back to true within the
    // loop.
    if (r > 1 && Header.DataType != t.HeaderTableDataType) t.HeaderTableCommonDataType = false;
    t.HeaderTableDataType = Header.DataType;
  }
  if (!t.HeaderTableCommonDataType) platform::ShowWarning(kDifferentTypes);
  SetUpHeaderTableCaptions(grid, true);
  for (int r = 1; r <= t.MultiFileCount; ++r) {
    ReadHeaderTableFile(r, 1);
    WriteHeaderTableRow(grid, r);
  }
}

namespace {

// The header of row r derived again from its cells: the end coordinate of a
// fixed increment or the increment of fixed end coordinates.
void DeriveRow(TProjectHeaderGrid& grid, int r, const THeaderTableSaveOptions& o) {
  // Expects the file of row r in Header, since the cells replace only part of it. Writing the row
  // back shows the derived value in the table, along with the directions forced for the data type.
  ReadHeaderTableRow(grid, r);
  if (o.FixTraceIncrement)
    FitProfileEndToLength(o.FixEndCoordinate);
  else
    ComputeSlopedTraceIncrement();
  WriteHeaderTableRow(grid, r);
}

} // namespace

// Brings only the table up to date; storing the values in the parameter files is left to
// SaveHeaderTable.
void UpdateHeaderTable(TProjectHeaderGrid& grid, const THeaderTableSaveOptions& o) {
  for (int r = 1; r <= T().MultiFileCount; ++r) {
    ReadHeaderTableFile(r, o.UpdatePlotSettings ? 1 : 0);
    DeriveRow(grid, r, o);
  }
}

// Tests Header, not the cells, so the row has to be read into it first.
bool CheckHeaderTableValues() {
  const auto& h = Header;
  if (h.TraceIncrement <= 0) {
    platform::ShowError("traceincrement must not be <= 0");
    return false;
  }
  const char d = h.ProfileDirection.empty()
                     ? ' '
                     : static_cast<char>(std::toupper(static_cast<unsigned char>(h.ProfileDirection[0])));
  // Equal start and end coordinates fail too. In direction X a profile of a single trace is
  // exempt, as it has no length; a direction other than X, Y or Z is not tested.
  const bool wrong = (d == 'X' && h.TraceCount > 1 && h.XEnd <= h.XStart) ||
                     (d == 'Y' && h.YEnd <= h.YStart) || (d == 'Z' && h.ZEnd <= h.ZStart);
  if (wrong) {
    platform::ShowError("endcoordinate in profile direction must not be smaller than startcoordinate");
    return false;
  }
  return true;
}

namespace {

// The order matters: the distance dimension comes first because the time dimension may be copied
// from it, and the data type comes before the test for type 4. In a table of one common type, type
// 4 takes the distance dimension and an entered time dimension is ignored.
void TakeOverCommonChoices(const THeaderTableSaveOptions& o) {
  auto& h = Header;
  if (o.UpdateDistanceDimension) {
    h.DistanceDimension = o.DistanceDimension.substr(0, 20);
    SetDefaultXAxisName();
  }
  if (o.UpdateDataType) {
    h.DataType = DataTypeOfName(o.DataType);
    if (o.DataType == "timeslice") h.TimeDimension = h.DistanceDimension;
  }
  if (h.DataType == 4 && T().HeaderTableCommonDataType) {
    h.TimeDimension = h.DistanceDimension;
    SetDefaultYAxisName();
  } else if (o.UpdateTimeDimension) {
    h.TimeDimension =
        o.TimeDimension == "distance-dim." ? h.DistanceDimension : o.TimeDimension.substr(0, 20);
    SetDefaultYAxisName();
  }
  if (o.UpdateValueDimension) h.ValueDimension = o.ValueDimension.substr(0, 20);
  if (o.UpdateUtmZone) h.UtmZone = o.UtmZone;
}

} // namespace

// Finishes each file before the next, so the files written before a stop stay written. The result
// is false when the value check or afterFile stopped the run; a file that is skipped or cannot be
// written does not change it.
bool SaveHeaderTable(TProjectHeaderGrid& grid, const THeaderTableSaveOptions& o,
                     const std::function<bool(const std::string&, bool)>& afterFile) {
  // Kept because the flags are global and may be cleared for the loop; both ways out of the loop
  // pass the lines that restore them.
  const bool userX = Header.UserXAxisName, userY = Header.UserYAxisName;
  // Without "UpdateAxisNames" every file keeps its own axis titles.
  if (!o.UpdateAxisNames) Header.UserXAxisName = Header.UserYAxisName = false;
  bool complete = true;
  for (int r = 1; r <= T().MultiFileCount; ++r) {
    const std::string data = HeaderTableDataFile(r);
    // Compared in upper case so that names differing only in case count as the same file.
    if (Upper(ParameterFileNameOf(data)) == Upper(data)) {
      // Its parameter file would be the data file itself: writing it would
      // destroy the profile.
      platform::ShowError("data file has no parameterfile of its own: " + data);
      continue;
    }
    ReadHeaderTableFile(r, o.UpdatePlotSettings ? 1 : 0);
    DeriveRow(grid, r, o);
    if (!CheckHeaderTableValues()) {
      complete = false;
      break;
    }
    TakeOverCommonChoices(o);
    // The name was set by ReadHeaderTableFile, so the header goes back to the parameter file it
    // came from.
    Header.OutputParameterFileName = Header.FourthParameterFileName;
    const bool written =
        o.ParameterFileOldFormat ? WriteLegacyFileHeaderRecord(false) : WriteFileHeaderRecord(false);
    if (!written) {
      // The file's message is shown; its trace headers stay as they were.
      continue;
    }
    // Called only once the parameter file has been written; the second argument is true for row 1.
    if (afterFile && !afterFile(data, r == 1)) {
      complete = false;
      break;
    }
  }
  Header.UserXAxisName = userX;
  Header.UserYAxisName = userY;
  return complete;
}

// Returns the names of the files that could not be relocated; their rows stay as they are. A
// position that is no number counts as 0, and a marker number that is none as 1.
std::vector<std::string> RelocateHeaderTableByMarker(TProjectHeaderGrid& grid, const std::string& position,
                                                     const std::string& number, bool commentMarker,
                                                     bool fixEndCoordinate) {
  std::vector<std::string> notRelocated;
  const double p = IsNoNumberText(position) ? 0 : static_cast<double>(TextToExtended(position));
  std::int32_t n = 1;
  if (!IsNoNumberText(number)) TextToInteger(number, n);
  for (int r = 1; r <= T().MultiFileCount; ++r) {
    ReadHeaderTableFile(r, 1);
    if (!RelocateByMarker(HeaderTableDataFile(r), p, n, commentMarker)) {
      notRelocated.push_back(T().MultiFileList[static_cast<std::size_t>(r)]);
      continue;
    }
    FitProfileEndToLength(fixEndCoordinate);
    WriteHeaderTableRow(grid, r);
  }
  return notRelocated;
}

// Works in two calls. The armed call stores the start cell, disarms and returns false, meaning
// that an end cell is still expected. The next call fills the cells between and returns true. An
// end cell in another column fills nothing and returns true as well.
bool InterpolationCellChosen(TProjectHeaderGrid& grid, int row, int column) {
  auto& t = T();
  if (!t.HeaderTableInterpolationArmed && column != t.HeaderTableInterpolationColumn) {
    platform::ShowError("interpolation only allowed within one column");
    return true;
  }
  // A cell of the blank fill counts as empty.
  std::string text = grid.Cell(row, column);
  if (text.find_first_not_of(' ') == std::string::npos) text.clear();
  const double value = static_cast<double>(TextToExtended(text));
  if (t.HeaderTableInterpolationArmed) {
    t.HeaderTableInterpolationStartValue = value;
    t.HeaderTableInterpolationColumn = column;
    t.HeaderTableInterpolationRow = row;
    t.HeaderTableInterpolationArmed = false;
    return false;
  }
  t.HeaderTableInterpolationEndValue = value;
  const int first = t.HeaderTableInterpolationRow;
  const double start = t.HeaderTableInterpolationStartValue;
  if (row == first) return true;
  const int step = row > first ? 1 : -1;
  // Begins at the start cell, which is rewritten with its own value, and stops before the end
  // cell. From 10 in row 2 to 40 in row 5, rows 3 and 4 get 20 and 30. Going upwards both row
  // differences are negative, so the same formula holds.
  for (int r = first; r != row; r += step) {
    const double v = start + (value - start) * (r - first) / static_cast<double>(row - first);
    grid.Row(r)[static_cast<std::size_t>(column)] = platform::FormatGeneral(v, 12);
  }
  return true;
}

// The captions are left out. Cells are parted by tabs because NextGeometryTableField lets a
// comment end only at a tab.
bool SaveGeometryTable(const TProjectHeaderGrid& grid, std::string name) {
  RemoveFileExtension(name);
  const std::string file = ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/" + name + ".TAB";
  std::vector<std::string> lines;
  for (int r = 1; r <= T().MultiFileCount; ++r) {
    std::string line;
    for (int c = 0; c < kHeaderTableColumns; ++c)
      line += (c ? "\t" : "") + grid.Cell(r, c);
    lines.push_back(line);
  }
  if (!platform::WriteTextLines(file, lines)) {
    platform::ShowError("error during opening file " + name);
    return false;
  }
  return true;
}

// Takes the field at pos and leaves pos on the separator behind it, so the columns of a line have
// to be asked for in order. A run of separators counts as one. The comment columns 13 and 14 end
// only at a tab, which keeps the blanks inside them. At the end of the line the field is empty.
std::string NextGeometryTableField(const std::string& line, std::size_t& pos, int column) {
  const bool comment = column == 13 || column == 14;
  const auto separator = [comment](char ch) { return ch == '\t' || (!comment && ch == ' '); };
  while (pos < line.size() && separator(line[pos]))
    ++pos;
  std::string field;
  while (pos < line.size() && !separator(line[pos]))
    field += line[pos++];
  // A number written as 5. becomes 5.0 in the table.
  if (!comment && !field.empty() && field.back() == '.') field += '0';
  return field;
}

// Goes through the lines twice. The first pass reads the headers of the files that open, only to
// learn whether they share a type; the captions need that, and setting them clears the rows. The
// second pass stores the cells, which come from the text and not from the files' headers. If the
// text cannot be read, the present table stays as it was.
void LoadGeometryTable(TProjectHeaderGrid& grid, const std::string& file, bool rawData) {
  auto& t = T();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening file " + file);
    return;
  }
  ResetInterpolation();
  t.MultiFileDirectory =
      ProjectSubdirectory(Settings.ProjectDirectory, rawData ? "ROHDATA" : "PROCDATA") + "/";
  t.MultiFileCount = 0;
  t.HeaderTableCommonDataType = true;
  t.MultiFileList.assign(1, std::string());
  bool anyRead = false;
  for (const std::string& line : lines) {
    // Entry 0 counts in the size, so exactly kMaxHeaderTableFiles names get in.
    if (static_cast<int>(t.MultiFileList.size()) > kMaxHeaderTableFiles) {
      platform::ShowError(kTooManyFiles);
      break;
    }
    std::size_t pos = 0;
    const std::string name = NextGeometryTableField(line, pos, 0);
    int error = 0;
    if (!DataFileOpens(t.MultiFileDirectory + name, error)) continue;
    // Added before the header is read, because ReadHeaderTableFile finds the file through its
    // entry.
    t.MultiFileList.push_back(name);
    ReadHeaderTableFile(static_cast<int>(t.MultiFileList.size()) - 1, 1);
    if (anyRead && Header.DataType != t.HeaderTableDataType) t.HeaderTableCommonDataType = false;
    anyRead = true;
    t.HeaderTableDataType = Header.DataType;
  }
  SetUpHeaderTableCaptions(grid, true);
  // The list is built anew together with count and rows, so that the three agree when a file is
  // left out.
  t.MultiFileList.assign(1, std::string());
  bool dropped = false;
  for (const std::string& line : lines) {
    if (t.MultiFileCount >= kMaxHeaderTableFiles) {
      platform::ShowError(kTooManyFiles);
      break;
    }
    std::size_t pos = 0;
    THeaderTableRow row;
    for (int c = 0; c < kHeaderTableColumns; ++c)
      row[static_cast<std::size_t>(c)] = NextGeometryTableField(line, pos, c);
    const std::string data = t.MultiFileDirectory + row[0];
    int error = 0;
    if (!DataFileOpens(data, error)) {
      platform::ShowInformation("error " + std::to_string(error) + " for load file " + data);
      dropped = true;
      continue;
    }
    ++t.MultiFileCount;
    t.MultiFileList.push_back(row[0]);
    grid.Row(t.MultiFileCount) = row;
  }
  if (dropped) platform::ShowInformation("some files not found - they are not taken within the table");
  if (!t.HeaderTableCommonDataType) platform::ShowWarning(kDifferentTypes);
}

// Prints the grid as it stands, captions and blank rows included, with one text line per row.
bool PrintHeaderTable(const TProjectHeaderGrid& grid, platform::TPrintDevice& printer) {
  if (!printer.BeginDoc("ProjectFileHeadersForm")) {
    platform::ShowError(printer.Error());
    return false;
  }
  // Keeps the resolution at 1 or more should the device report 0.
  const int dpi = std::max(1, printer.Caps().DpiY);
  const int height = FontPixelHeight(Settings.TextFont, dpi);
  for (std::size_t r = 0; r < grid.Rows.size(); ++r) {
    std::string line;
    for (const std::string& cell : grid.Rows[r])
      line += " " + cell;
    platform::TPageText text;
    text.X = 0;
    // Lines are two text heights apart: at a height of 40 pixels, row 3 starts at 240.
    text.Y = static_cast<int>(r) * 2 * height;
    text.Text = line;
    text.Font = Settings.TextFont;
    text.PixelHeight = height;
    printer.AddText(text);
  }
  if (!printer.EndDoc()) {
    platform::ShowError(printer.Error());
    return false;
  }
  return true;
}
