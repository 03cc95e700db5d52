// The trace-header table: every trace header of a profile as one row of
// texts (row 0 the titles), read back with the program's number rules,
// written into the profile whole or not at all, and the file header's
// geometry derived from it or rebuilt into it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTraceHeaderRecord;

// Columns: 0 trace-nr., 1 distance, 2-4 shot x/y/z, 5-7 receiver x/y/z,
// 8 time delay, 9 gain, 10 time collect (the last two only for the data
// format codes 2 and 3), 11 rec.interval while a non-equidistant spread is
// edited.
struct TTraceHeaderTable {
  int Columns = 11;
  std::vector<std::vector<std::string>> Cells; // [row][column]
  int RowCount() const { return static_cast<int>(Cells.size()); }
};

// 0 after an import of shots, 1 trace-gain adjustment, 2 ordinary viewing,
// 3 the compact geometry panel (the panel writes the parameter file).
struct TTraceHeaderTableGlobals {
  std::int32_t TraceHeaderTableMode = 2;
  bool TraceHeaderTableChanged = false;
  bool AllReceiversZero = false;
  // The receiver intervals of a non-equidistant spread, entry n for row n
  // (1 .. 1024; later rows have none).
  std::vector<double> ReceiverIntervals = std::vector<double>(1025, 0.0);
  // "update only shot coord." as last left, restored on every showing.
  bool UpdateOnlyShotCoordinatesSetting = false;
};
inline TTraceHeaderTableGlobals TraceHeaderTableState;

inline constexpr const char* kFlipBeforeUpdateMessage =
    "start coordinate in profile direction greater than endcoordinate - please flip the file before updating "
    "the "
    "fileheaders";

// 10 rows, the titles of the present columns, a blank in every data cell.
void ClearTraceHeaderTable(TTraceHeaderTable& t, int columns);
// Row i (from 1; below 1 taken as 1) from the header; a row at or beyond
// the last one is added.
void SetRowFromTraceHeader(TTraceHeaderTable& t, int i, const TTraceHeaderRecord& h);
// The positions, time delay (and gain and time collect) of row n into h,
// CMP as the midpoints; the other fields stay. A cell that is no number
// throws EConvertError; an empty one counts 0.
void ReadTraceHeaderFromRow(const TTraceHeaderTable& t, int n, TTraceHeaderRecord& h);

// The table of the data file, its parameter file loaded first; false with
// "error during opening input file " when it cannot be opened.
bool LoadTraceHeaderTable(const std::string& dataFile, TTraceHeaderTable& t);
// Every trace of the data file with its header from its row; the profile is
// replaced only by the complete rewritten file. False when it was kept.
bool SaveTraceHeaderTable(const std::string& dataFile, const TTraceHeaderTable& t);

// The file header's start and end coordinates, shot position and trace
// increment from the rows; false after the flip message (nothing written).
// mode 3 changes the header in memory only.
bool UpdateFileHeaderFromTable(const TTraceHeaderTable& t, std::int32_t mode);
// Distances, shots and receivers of every row from the file header;
// onlyShots keeps the receivers as the table has them. With the interval
// column (spread) the receivers along the spread (x for single shots, y
// otherwise) follow from the first by the intervals of the rows, and the
// header's end coordinate and trace increment from the last; true then.
bool UpdateTableFromFileHeader(TTraceHeaderTable& t, bool onlyShots, bool spread = false);

// The file-header values of the "fileheader coordinates" boxes of single
// shots (1), boreholes (5) and VSP (6): shot-pos., shot-offset, rec.start,
// rec.end, rec.offset.
struct TFileHeaderCoordinates {
  double ShotPos = 0, ShotOffset = 0, RecStart = 0, RecEnd = 0, RecOffset = 0;
};
TFileHeaderCoordinates FileHeaderCoordinatesOfHeader();
// Back into the header with the rest of the geometry that follows.
void TakeFileHeaderCoordinatesIntoHeader(const TFileHeaderCoordinates& c);
// "data type: single shot", "data type: single shot/borehole", "data type:
// single shot/VSP".
std::string FileHeaderDataTypeText(std::int32_t dataType);
// Adds or removes the interval column (from ReceiverIntervals).
void SetIntervalColumn(TTraceHeaderTable& t, bool on);

// Rows from startRow towards endRow (endRow itself kept) take the values
// on the line between the two rows' values; all: every column 1 .. last.
void InterpolateTableColumn(TTraceHeaderTable& t, int column, int startRow, int endRow, bool all);

// A cell as the single-column commands read it: an empty cell (or the
// blank of a filler row) is no number either; throws EConvertError.
double StrictTableCell(const TTraceHeaderTable& t, int row, int column);
// The single-column commands on the rows holding a trace; a cell that is
// not a number throws EConvertError and changes nothing.
void AddToTableColumn(TTraceHeaderTable& t, int column, double value);
void MultiplyTableColumn(TTraceHeaderTable& t, int column, double value);
void TakeOverForAllRows(TTraceHeaderTable& t, int column, int row);

// The rows as DST lines; false with "error during assigning file ".
bool SaveTableAsDst(const TTraceHeaderTable& t, const std::string& path);
