// The user-composed "ASCII-free format" of pick text files: sixteen possible
// columns, each with its place in the line (0 = not chosen), written in the
// order the user ticked them and separated by a tab, a blank or a comma. The
// same layout writes the lines (export format 1) and reads them back (reader
// kind 8), so a file goes back in with the layout it came out with. The
// layout persists in FreeAsciiFormat.txt (17 lines: the separator, then the
// sixteen places in the settings-file order).
#pragma once
#include "model/PickSets.h"

#include <array>
#include <cstdint>
#include <string>

// The columns in the order of the settings file.
enum TFreeAsciiColumn : int {
  kFreeTraceNumber,
  kFreeShotX,
  kFreeShotY,
  kFreeShotZ,
  kFreeRecX,
  kFreeRecY,
  kFreeRecZ,
  kFreeTravelTimes,
  kFreeAmplitudes,
  kFreeDepths,
  kFreeOriginalFileNames,
  kFreeProfileDistance,
  kFreeProfileConstant,
  kFreePickCodes,
  kFreeVelocities,
  kFreeElevations,
};
inline constexpr int kFreeAsciiColumns = 16;

// Check-box name, caption and place-label name of each column, by column.
struct TFreeAsciiColumnNames {
  const char* Box;
  const char* Caption;
  const char* Place;
};
extern const std::array<TFreeAsciiColumnNames, kFreeAsciiColumns> kFreeAsciiColumnNames;

struct TFreeAsciiFormat {
  // 0 tab, 1 blank, 2 comma.
  std::int32_t Separator = 0;
  std::array<double, kFreeAsciiColumns> Places{};
  std::array<bool, kFreeAsciiColumns> Checked{};
  std::int32_t ColumnCount = 0;
  // While set, a click on a column box renumbers the places.
  bool Renumber = true;
  // Depths from each pick's own velocity instead of the export velocity.
  bool UsePickVelocities = false;
  // Elevations from each pick's receiver z instead of the reference level.
  bool UseTraceHeaderElevations = true;
  std::string ElevationReferenceEdit = "0";
};
inline TFreeAsciiFormat FreeAsciiFormat;

// The full path of FreeAsciiFormat.txt (in the program's data folder).
std::string FreeAsciiFormatFile();

// A click on the box of column: its new state, then the renumbering (a
// newly ticked column goes to the end of the line, an unticked one closes
// its gap).
void FreeAsciiColumnClick(TFreeAsciiFormat& format, int column, bool checked);
// "reset": no column chosen.
void ResetFreeAsciiFormat(TFreeAsciiFormat& format);
// Writes or reads the settings file; an unwritable or unreadable file is
// skipped without a message (reading leaves the layout cleared).
void SaveFreeAsciiFormat(const TFreeAsciiFormat& format, const std::string& path);
void LoadFreeAsciiFormat(TFreeAsciiFormat& format, const std::string& path);
// The 23-character exponent text of a place as the settings file holds it.
std::string FreeAsciiPlaceText(double place);

// One line for pick index (1-based) of picks: velocity v is already in the
// data's units, profileConstant the cross position, fileName the data or
// pick file the pick comes from. An elevation reference that is no number
// sets badReference (the line is not written then).
std::string FreeAsciiPickLine(const TFreeAsciiFormat& format, const TotalLineGraphRecord& picks,
                              std::int32_t index, const std::string& fileName, float v, float profileConstant,
                              bool& badReference);

// Fills pick from one line by the layout. mismatch: the line holds fewer or
// more values than the layout has columns; traceNumbersGiven: the line gave
// a trace number and no distance; badNumber: a value is no number (the
// line then adds no pick). depthVelocity turns a depth into a time when the
// layout has depths but no times.
void ParseFreeFormatPickLine(const TFreeAsciiFormat& format, const std::string& line, TPickRecord& pick,
                             bool& mismatch, bool& traceNumbersGiven, bool& badNumber, double depthVelocity);

// The next token of line from pos: commas, blanks and tabs are skipped
// before it and end it; "" at the end of the line.
std::string NextFreeFormatToken(const std::string& line, std::size_t& pos);
