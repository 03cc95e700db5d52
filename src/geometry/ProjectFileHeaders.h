// The project file-header table: the parameter files of many profiles of a
// project as the rows of one table of texts (direction, start and end
// coordinates, increments, start time, shot values, comments, channel),
// edited by hand or interpolated down a column, kept as an ASCII geometry
// table (.TAB), relocated by a marker, printed, and saved back file by file.
// The table works on the header globals file by file; its window is
// windows/geometry/ProjectFileHeadersForm.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class TPrintDevice;
}

inline constexpr int kHeaderTableColumns = 16;
inline constexpr int kMaxHeaderTableFiles = 5000;

using THeaderTableRow = std::array<std::string, kHeaderTableColumns>;

// Row 0 holds the captions; row r >= 1 belongs to MultiFileList[r].
struct TProjectHeaderGrid {
  std::vector<THeaderTableRow> Rows;
  // The time unit box and its label (off for time slices).
  bool TimeDimensionEnabled = true;
  // Row r, the table grown to hold it.
  THeaderTableRow& Row(int r);
  std::string Cell(int r, int c) const;
};

struct TProjectHeaderTableGlobals {
  // 1-based; [0] unused. Upper-case names without directory.
  std::vector<std::string> MultiFileList = std::vector<std::string>(1);
  std::int32_t MultiFileCount = 0;
  // The folder of the listed files, with a trailing "/".
  std::string MultiFileDirectory;
  bool HeaderTableCommonDataType = false;
  std::int32_t HeaderTableDataType = 0;
  bool HeaderTableInterpolationArmed = false;
  double HeaderTableInterpolationStartValue = 0, HeaderTableInterpolationEndValue = 0;
  int HeaderTableInterpolationColumn = 0, HeaderTableInterpolationRow = 0;
};

inline TProjectHeaderTableGlobals ProjectHeaderTable;

// The data file of row r and its parameter file read into the header
// globals (slot 1).
std::string HeaderTableDataFile(int r);
void ReadHeaderTableFile(int r, int decodeMode);

// Row count back to 10, default captions; with byCommonType and one data
// type shared by all files, that type's captions. Rows 1..9 hold " ".
void SetUpHeaderTableCaptions(TProjectHeaderGrid& grid, bool byCommonType);
// The header values into row r (the table grows as needed).
void WriteHeaderTableRow(TProjectHeaderGrid& grid, int r);
// The cells of row r into the header values. A cell that is no number stops
// the row there with "wrong input" (the values taken before it stay); false
// then.
bool ReadHeaderTableRow(TProjectHeaderGrid& grid, int r);

// The open dialog's folder and filter for the folder choice ("rawdata" or
// any other text for processed data); FileNameFilter is set to a fitting
// one when it does not fit.
struct THeaderTableFileChoice {
  std::string Folder, Filter;
};
THeaderTableFileChoice HeaderTableFileChoice(const std::string& filepath);
// The chosen files (full names; none when the dialog was cancelled) sorted
// into the list, at most 5000, and their headers loaded into the grid.
void ChooseHeaderTableFiles(TProjectHeaderGrid& grid, const std::vector<std::string>& chosen);
void LoadHeaderTableFiles(TProjectHeaderGrid& grid);

// What "update table" and "save" take from the window's check boxes and
// lists.
struct THeaderTableSaveOptions {
  bool UpdatePlotSettings = false, UpdateAxisNames = false, FixTraceIncrement = true,
       FixEndCoordinate = false, UpdateDistanceDimension = false, UpdateTimeDimension = false,
       UpdateDataType = false, UpdateValueDimension = false, UpdateUtmZone = false,
       ParameterFileOldFormat = false;
  std::string DistanceDimension, TimeDimension, DataType, ValueDimension, UtmZone;
};

// Every row recomputed from its file and its cells; nothing is written.
void UpdateHeaderTable(TProjectHeaderGrid& grid, const THeaderTableSaveOptions& options);

// False (message shown) when the header values may not be saved.
bool CheckHeaderTableValues();

// Writes every row into its file's parameter file; after each file
// afterFile runs (the trace-header update) and a false from it stops the
// save, as a failed check does. The caller has asked for the confirmation.
// False when the save stopped early.
bool SaveHeaderTable(TProjectHeaderGrid& grid, const THeaderTableSaveOptions& options,
                     const std::function<bool(const std::string& dataFile, bool first)>& afterFile);

// Moves every line so that its n-th marker lies at position (table only,
// until "save"). Returns the names of the files without a usable marker.
std::vector<std::string> RelocateHeaderTableByMarker(TProjectHeaderGrid& grid, const std::string& position,
                                                     const std::string& number, bool commentMarker,
                                                     bool fixEndCoordinate);

// The interpolation down a column: the first call after arming takes the
// start cell, the next one the end cell; true when the button is to be
// released. A cell that is no number throws EConvertError.
bool InterpolationCellChosen(TProjectHeaderGrid& grid, int row, int column);

// The ASCII geometry table <project>/ASCII/<name>.TAB: rows 1..MultiFileCount,
// the 16 cell texts separated by TAB, CR LF. False (message shown) when it
// cannot be written.
bool SaveGeometryTable(const TProjectHeaderGrid& grid, std::string name);
// Reads a table into the grid (the texts only; "save" writes them); rows
// whose data file is missing are dropped with a message.
void LoadGeometryTable(TProjectHeaderGrid& grid, const std::string& file, bool rawData);
// The next field of a table line from position (0-based); blanks separate
// the fields too, except the comment columns 13 and 14; a field ending in
// "." gets a "0".
std::string NextGeometryTableField(const std::string& line, std::size_t& position, int column);

// One document on the printer: a line per grid row, each cell after a
// blank; false (the printer's error shown) when the output failed.
bool PrintHeaderTable(const TProjectHeaderGrid& grid, platform::TPrintDevice& printer);
