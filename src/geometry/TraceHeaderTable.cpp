/*
 * Keeps the trace headers of a profile as a table of text cells and moves values between that
 * table, the profile's trace headers and the Header globals. Row 0 holds the titles and row n
 * belongs to trace n; a row whose first cell is a single blank is filler. SetRowFromTraceHeader
 * and ReadTraceHeaderFromRow convert in the two directions, and loading, saving and the updates
 * build on them. Receiver intervals and status flags live in TraceHeaderTableState, outside the
 * table.
 */
#include "geometry/TraceHeaderTable.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderAsciiExport.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderUpdate.h"
#include "geometry/TracePositions.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>

namespace {

// The order must match the values in SetRowFromTraceHeader and the column numbers in
// ReadTraceHeaderFromRow. Narrower tables drop titles from the end: 9 columns stop at the time
// delay.
std::vector<std::string> Titles(int columns) {
  std::vector<std::string> t = {"trace-nr.",  "distance", "shot-x",       "shot-y",
                                "shot-z",     "rec.-x",   "rec.-y",       "rec.-z",
                                "time delay", "gain",     "time collect", "rec.interval"};
  t.resize(static_cast<std::size_t>(columns));
  return t;
}

std::string Text(double v) { return platform::FormatGeneral(v, 12); }

// Lenient reading: a row or column past the table's end counts as 0. StrictTableCell is the
// counterpart that refuses blanks.
double Cell(const TTraceHeaderTable& t, int row, int column) {
  if (row < 0 || row >= t.RowCount() || column >= t.Columns) return 0;
  std::string s = t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  // The filler rows hold a single blank: no number, like an empty cell.
  if (s == " ") s.clear();
  return static_cast<double>(TextToExtended(s));
}

void SetCell(TTraceHeaderTable& t, int row, int column, double v) {
  t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Text(v);
}

bool StartsWith(const std::string& s, char c) {
  return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == c;
}

} // namespace

// Starts with the titles and nine filler rows. The blank in column 0 is what SetIntervalColumn and
// MapTableColumn later test to tell fillers from traces.
void ClearTraceHeaderTable(TTraceHeaderTable& t, int columns) {
  t.Columns = columns;
  t.Cells.assign(10, std::vector<std::string>(static_cast<std::size_t>(columns), " "));
  t.Cells[0] = Titles(columns);
}

// Missing rows up to i are added as blanks: in a fresh table of 10 rows, i = 9 leads to 11 rows
// and i = 12 to 14. An i below 1 writes to row 1, so the titles are not overwritten.
void SetRowFromTraceHeader(TTraceHeaderTable& t, int i, const TTraceHeaderRecord& h) {
  if (i < 1) i = 1;
  // Filling the last row adds one, so the table always ends in a row to
  // type into.
  while (i >= t.RowCount() - 1)
    t.Cells.emplace_back(static_cast<std::size_t>(t.Columns), " ");
  // Taken only after the loop, since growing Cells can move the rows and invalidate an earlier
  // reference.
  auto& row = t.Cells[static_cast<std::size_t>(i)];
  row[0] = std::to_string(i);
  const double values[] = {h.Distance,  h.ShotX,     h.ShotY,     h.ShotZ, h.ReceiverX,
                           h.ReceiverY, h.ReceiverZ, h.TimeDelay, h.Gain,  h.TimeCollect};
  for (int c = 1; c < t.Columns && c <= 10; ++c)
    row[static_cast<std::size_t>(c)] = Text(values[c - 1]);
  const auto& intervals = TraceHeaderTableState.ReceiverIntervals;
  if (t.Columns > 11 && i < static_cast<int>(intervals.size()))
    row[11] = Text(intervals[static_cast<std::size_t>(i)]);
}

// Switches between 11 and 12 columns; the 9-column table has no interval column and is left alone.
// Switching off drops the cell texts but not ReceiverIntervals, so switching on again shows the
// stored intervals, not entries typed since.
void SetIntervalColumn(TTraceHeaderTable& t, bool on) {
  if (t.Columns < 11 || (t.Columns == 12) == on) return;
  t.Columns = on ? 12 : 11;
  const auto& intervals = TraceHeaderTableState.ReceiverIntervals;
  for (int r = 0; r < t.RowCount(); ++r) {
    auto& row = t.Cells[static_cast<std::size_t>(r)];
    if (!on) {
      row.resize(11);
    } else if (r == 0) {
      row.push_back("rec.interval");
    } else {
      const bool filled = row[0] != " " && r < static_cast<int>(intervals.size());
      row.push_back(filled ? Text(intervals[static_cast<std::size_t>(r)]) : std::string(" "));
    }
  }
}

// Fields without a column keep what h held before, which in a 9-column table includes gain and
// time collect. The midpoint has no column and is recomputed.
void ReadTraceHeaderFromRow(const TTraceHeaderTable& t, int n, TTraceHeaderRecord& h) {
  h.Distance = Cell(t, n, 1);
  h.ShotX = Cell(t, n, 2);
  h.ShotY = Cell(t, n, 3);
  h.ShotZ = Cell(t, n, 4);
  h.ReceiverX = Cell(t, n, 5);
  h.ReceiverY = Cell(t, n, 6);
  h.ReceiverZ = Cell(t, n, 7);
  h.TimeDelay = static_cast<float>(Cell(t, n, 8));
  if (t.Columns >= 11) {
    h.Gain = static_cast<float>(Cell(t, n, 9));
    h.TimeCollect = Cell(t, n, 10);
  }
  h.CmpX = (h.ShotX + h.ReceiverX) / 2;
  h.CmpY = (h.ShotY + h.ReceiverY) / 2;
}

bool LoadTraceHeaderTable(const std::string& dataFile, TTraceHeaderTable& t) {
  // Must come first: DataFormatCode decides whether the table gets the gain and time collect
  // columns.
  ReadParameterFileOfDataFile(dataFile);
  ClearTraceHeaderTable(t, Header.DataFormatCode >= 2 ? 11 : 9);
  std::vector<TTraceHeaderRecord> headers;
  if (!ReadAllTraceHeaders(dataFile, headers)) {
    platform::ShowError("error during opening input file " + dataFile);
    return false;
  }
  // Cleared by the first nonzero receiver x or y; z is not looked at.
  TraceHeaderTableState.AllReceiversZero = true;
  for (std::size_t n = 0; n < headers.size(); ++n) {
    SetRowFromTraceHeader(t, static_cast<int>(n) + 1, headers[n]);
    if (headers[n].ReceiverX != 0 || headers[n].ReceiverY != 0)
      TraceHeaderTableState.AllReceiversZero = false;
  }
  return true;
}

bool SaveTraceHeaderTable(const std::string& dataFile, const TTraceHeaderTable& t) {
  LoadProfileParameters(dataFile);
  // Every row is read before anything is written, so a cell that is no
  // number stops the save with the profile untouched.
  std::vector<TTraceHeaderRecord> rows(static_cast<std::size_t>(std::max(Header.TraceCount, 0)));
  TTraceHeaderTable copy = t;
  for (std::int32_t n = 1; n <= Header.TraceCount && n < t.RowCount(); ++n) {
    TTraceHeaderRecord h{};
    ReadTraceHeaderFromRow(copy, n, h);
    rows[static_cast<std::size_t>(n - 1)] = h;
  }
  TTraceHeaderRewrite r;
  r.RecordOutputName = true;
  // Copies only what the table shows, so other fields such as ensemble number and marker keep
  // their values from the file. Traces past the table's end stay unchanged. The lambda refers to
  // rows and t, which must outlive the rewrite.
  r.Change = [&](std::int32_t n, TTraceHeaderRecord& h) {
    if (n >= t.RowCount()) return;
    const TTraceHeaderRecord& v = rows[static_cast<std::size_t>(n - 1)];
    h.Distance = v.Distance;
    h.ShotX = v.ShotX;
    h.ShotY = v.ShotY;
    h.ShotZ = v.ShotZ;
    h.ReceiverX = v.ReceiverX;
    h.ReceiverY = v.ReceiverY;
    h.ReceiverZ = v.ReceiverZ;
    h.TimeDelay = v.TimeDelay;
    if (t.Columns >= 11) {
      h.Gain = v.Gain;
      h.TimeCollect = v.TimeCollect;
    }
    h.CmpX = v.CmpX;
    h.CmpY = v.CmpY;
  };
  return RewriteTraceHeaders(dataFile, r);
}

// Derives start, end and increment of the profile from the receiver columns. Type 0 takes the
// first and last trace; the other types take the smallest and largest coordinate, along y for
// types 5 and 6 and along x otherwise, so their range does not depend on row order.
bool UpdateFileHeaderFromTable(const TTraceHeaderTable& t, std::int32_t mode) {
  Header.TraceIncrement = 0;
  const std::int32_t n = std::min(Header.TraceCount, t.RowCount() - 1);
  if (n < 1) return false;
  TTraceHeaderRecord first{}, last{};
  ReadTraceHeaderFromRow(t, 1, first);
  ReadTraceHeaderFromRow(t, n, last);
  const bool yAxis = Header.DataType == 5 || Header.DataType == 6;
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  for (std::int32_t i = 1; i <= n; ++i) {
    TTraceHeaderRecord h{};
    ReadTraceHeaderFromRow(t, i, h);
    const float v = static_cast<float>(yAxis ? h.ReceiverY : h.ReceiverX);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The results are rounded to float precision, the same precision in which lo and hi are tracked.
  const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  if (Header.DataType == 0) {
    Header.XStart = f(first.ReceiverX);
    Header.YStart = f(first.ReceiverY);
    Header.XEnd = f(last.ReceiverX);
    Header.YEnd = f(last.ReceiverY);
    Header.ZStart = Header.ZEnd = 0;
    Header.ShotPosition = Header.ShotLateralOffset = 0;
    // A line that runs against its profile direction is refused before the parameter file is
    // written.
    if ((StartsWith(Header.ProfileDirection, 'X') && Header.XStart > Header.XEnd) ||
        (StartsWith(Header.ProfileDirection, 'Y') && Header.YStart > Header.YEnd)) {
      platform::ShowInformation(kFlipBeforeUpdateMessage);
      return false;
    }
    ComputeSlopedTraceIncrement();
  } else {
    if (yAxis) {
      Header.YStart = lo;
      Header.YEnd = hi;
      Header.XStart = f(first.ReceiverX);
    } else {
      Header.XStart = lo;
      Header.XEnd = hi;
      Header.YStart = f(first.ReceiverY);
    }
    // For these types ZStart and ZEnd carry the shot coordinates, the same pairing that
    // TakeFileHeaderCoordinatesIntoHeader keeps.
    Header.ZStart = f(first.ShotX);
    Header.ZEnd = f(first.ShotY);
    Header.ShotPosition = static_cast<float>(first.ShotX);
    Header.ShotLateralOffset = static_cast<float>(first.ShotY);
    // Four traces from 0 to 30 give 30 / 3 = 10; a single trace keeps the 0 set on entry.
    if (Header.TraceCount > 1) Header.TraceIncrement = (hi - lo) / static_cast<float>(Header.TraceCount - 1);
  }
  // Modes 1 and 2 direct the output to the parameter file named in the globals; mode 0 leaves the
  // output name as it is. With another mode only the globals change.
  if (mode == 1 || mode == 2) {
    Header.OutputParameterFileName = Header.FourthParameterFileName;
    WriteFileHeaderRecord(false);
  } else if (mode == 0) {
    WriteFileHeaderRecord(true);
  }
  return true;
}

// Recomputes each row from the file header. onlyShots keeps the receivers, though spread still
// sets their coordinate along the line. A true result tells that the header's end and increment
// were changed too, not just the table.
bool UpdateTableFromFileHeader(TTraceHeaderTable& t, bool onlyShots, bool spread) {
  spread = spread && t.Columns > 11;
  auto& intervals = TraceHeaderTableState.ReceiverIntervals;
  const bool alongX = Header.DataType == 1;
  // Every interval is read before a row changes, so a cell that is no
  // number leaves the table as it was.
  std::vector<double> v(static_cast<std::size_t>(std::max(Header.TraceCount, 0)) + 1, 0.0);
  if (spread)
    for (std::int32_t n = 1; n <= Header.TraceCount && n < t.RowCount(); ++n)
      v[static_cast<std::size_t>(n)] = Cell(t, n, 11);
  double along = 0;
  for (std::int32_t n = 1; n <= Header.TraceCount && n < t.RowCount(); ++n) {
    TTraceHeaderRecord h{};
    ReadTraceHeaderFromRow(t, n, h);
    const TTracePosition p =
        ComputeTracePositionFromHeader(n, 1, Header.ProfileDirection, Header.ProfileConstantDirection, false);
    h.Distance = p.Distance;
    h.ShotX = Header.ShotPosition;
    h.ShotY = Header.ShotLateralOffset;
    if (!onlyShots) {
      h.ReceiverX = p.X;
      h.ReceiverY = p.Y;
    }
    if (spread) {
      // Has to be stored before SetRowFromTraceHeader runs, because that fills column 11 from
      // ReceiverIntervals and would otherwise bring the old interval back.
      if (n < static_cast<std::int32_t>(intervals.size()))
        intervals[static_cast<std::size_t>(n)] = v[static_cast<std::size_t>(n)];
      // Row 1 gives the start and its own interval is not added. Start 0 with intervals 2 and 3 in
      // rows 2 and 3 gives positions 0, 2, 5.
      along = n == 1 ? (alongX ? h.ReceiverX : h.ReceiverY) : along + v[static_cast<std::size_t>(n)];
      (alongX ? h.ReceiverX : h.ReceiverY) = along;
      h.Distance = along;
    }
    h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    h.CmpY = (h.ShotY + h.ReceiverY) / 2;
    SetRowFromTraceHeader(t, n, h);
  }
  if (spread && Header.TraceCount > 1) {
    (alongX ? Header.XEnd : Header.YEnd) = along;
    // The increment becomes the mean spacing: positions 0, 2, 5 with a header start of 0 give 5 /
    // 2 = 2.5.
    const double start = alongX ? Header.XStart : Header.YStart;
    Header.TraceIncrement = static_cast<float>((along - start) / (Header.TraceCount - 1));
  }
  TraceHeaderTableState.TraceHeaderTableChanged = true;
  TraceHeaderTableState.AllReceiversZero = false;
  return spread && Header.TraceCount > 1;
}

// Presents the header as positions along the line and offsets across it. Type 1 runs along x,
// every other type along y, where ShotLateralOffset is the position and ShotPosition the offset.
TFileHeaderCoordinates FileHeaderCoordinatesOfHeader() {
  TFileHeaderCoordinates c;
  if (Header.DataType == 1) {
    c = {Header.ShotPosition, Header.ShotLateralOffset, Header.XStart, Header.XEnd, Header.YStart};
  } else {
    c = {Header.ShotLateralOffset, Header.ShotPosition, Header.YStart, Header.YEnd, Header.XStart};
  }
  return c;
}

// Inverse of FileHeaderCoordinatesOfHeader, but other types than 1, 5 and 6 leave the header
// untouched. The receiver offset goes into both start and end of the cross axis, which keeps the
// line parallel to its own axis.
void TakeFileHeaderCoordinatesIntoHeader(const TFileHeaderCoordinates& c) {
  const std::int32_t type = Header.DataType;
  if (type != 1 && type != 5 && type != 6) return;
  if (type == 1) {
    Header.ShotPosition = static_cast<float>(c.ShotPos);
    Header.ShotLateralOffset = static_cast<float>(c.ShotOffset);
    Header.XStart = c.RecStart;
    Header.XEnd = c.RecEnd;
    Header.YStart = Header.YEnd = c.RecOffset;
  } else {
    Header.ShotLateralOffset = static_cast<float>(c.ShotPos);
    Header.ShotPosition = static_cast<float>(c.ShotOffset);
    Header.YStart = c.RecStart;
    Header.YEnd = c.RecEnd;
    Header.XStart = Header.XEnd = c.RecOffset;
  }
  Header.ZStart = Header.ShotPosition;
  Header.ZEnd = Header.ShotLateralOffset;
  if (Header.TraceCount > 1)
    Header.TraceIncrement = static_cast<float>((c.RecEnd - c.RecStart) / (Header.TraceCount - 1));
}

std::string FileHeaderDataTypeText(std::int32_t dataType) {
  if (dataType == 5) return "data type: single shot/borehole";
  if (dataType == 6) return "data type: single shot/VSP";
  return "data type: single shot";
}

// Fills linearly between two rows in either direction; with all set, every column but the trace
// number. With 10 in row 2 and 30 in row 6, row 3 gets 10 + 20 * 1 / 4 = 15. endRow itself is not
// rewritten.
void InterpolateTableColumn(TTraceHeaderTable& t, int column, int startRow, int endRow, bool all) {
  if (startRow == endRow) return;
  const int first = all ? 1 : column, lastColumn = all ? t.Columns - 1 : column;
  const int step = endRow > startRow ? 1 : -1;
  for (int c = first; c <= lastColumn; ++c) {
    const double a = Cell(t, startRow, c), b = Cell(t, endRow, c);
    for (int r = startRow; r != endRow; r += step)
      SetCell(t, r, c, a + (b - a) * (r - startRow) / (endRow - startRow));
  }
}

// Throws EConvertError for a blank or for text that is no number, where Cell would take a blank
// for an empty value. Row and column must exist, as they are not checked here.
double StrictTableCell(const TTraceHeaderTable& t, int row, int column) {
  const std::string& s = t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (IsNoNumberText(s) || s == " ") throw EConvertError("'" + s + "' is not a valid floating point value");
  return static_cast<double>(TextToExtended(s));
}

namespace {

// Every cell of the column read strictly before one is changed, so a bad
// cell leaves the whole column as it was. The blank filler rows of a short
// profile hold no trace and stay blank.
void MapTableColumn(TTraceHeaderTable& t, int column, const std::function<double(double)>& f) {
  if (column < 0 || column >= t.Columns) return;
  std::vector<std::pair<int, double>> values;
  for (int r = 1; r < t.RowCount(); ++r) {
    // Fillers are skipped before the strict read, which would throw on their blanks.
    if (t.Cells[static_cast<std::size_t>(r)][0] == " ") continue;
    values.emplace_back(r, f(StrictTableCell(t, r, column)));
  }
  for (const auto& [r, v] : values)
    SetCell(t, r, column, v);
}

} // namespace

// The EConvertError of a bad cell passes through to the caller, with the column still unchanged.
void AddToTableColumn(TTraceHeaderTable& t, int column, double value) {
  MapTableColumn(t, column, [value](double v) { return v + value; });
}

void MultiplyTableColumn(TTraceHeaderTable& t, int column, double value) {
  MapTableColumn(t, column, [value](double v) { return v * value; });
}

// Copies the text as it stands, without checking that it is a number; the titles in row 0 are
// spared.
void TakeOverForAllRows(TTraceHeaderTable& t, int column, int row) {
  const std::string v = t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  for (int r = 1; r < t.RowCount(); ++r)
    t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)] = v;
}

// All lines are built before the file is written, so a cell that fails to parse cannot leave a
// partial file. Rows beyond TraceCount are not exported.
bool SaveTableAsDst(const TTraceHeaderTable& t, const std::string& path) {
  std::vector<std::string> lines;
  const int n = std::min(t.RowCount() - 1, Header.TraceCount);
  for (int r = 1; r <= n; ++r) {
    TTraceHeaderRecord h{};
    ReadTraceHeaderFromRow(t, r, h);
    lines.push_back(DstLine(r, h));
  }
  if (!platform::WriteTextLines(path, lines)) {
    platform::ShowError("error during assigning file " + path);
    return false;
  }
  return true;
}
