// The trace-header update that follows the save of each row of the project
// file-header table: coordinates from the file header, a geometry table or
// a GPS log found by the file's name in the project's ASCII folder, then
// optionally a grid conversion, an antenna-offset correction, smoothing,
// distances and markers. Each step rewrites the profile whole or not at all
// (the named operations and imports); only a failed "fileheader" source
// stops the save.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The sources of the update list, in their order (index = source number).
const std::vector<std::string>& ProjectUpdateSources();
// The conversions of the conversion list, the two Swiss CH1903+ ones last.
const std::vector<std::string>& ProjectUpdateConversions();

// The option controls as the update reads them.
struct TProjectUpdateOptions {
  std::string Source = "no";
  int LatitudeIndex = 0; // 0 "x-coord", 1 "y-coord"
  bool ReadFromOneFile = false, NoDegreeConversion = false, ConsiderBlankGpsLines = false,
       AsciiInterpolUseDistances = false, OffsetOnXPosition = false;
  std::string Conversion = "no";
  bool ConversionEnabled = true;
  std::string ConversionZone = "utm32n";
  float Offset = 0, LateralOffset = 0; // or the x and y values to subtract
  int OffsetSmooth = 10;
  int OffsetSmoothDirection = 1; // 0 back, 1 middle, 2 forward
  bool OffsetsFromFile = false, OffsetsFromHeader = false, CorrectForOffset = false;
  float SmoothCoordinates = 4;
  bool SmoothXY = false, SmoothZ = false;
  bool CalculateDistances = false, CalculateDistancesEnabled = true;
  bool InsertMarkers = false;
};

// Which option controls the source shows and how they read.
struct TProjectUpdatePanels {
  bool OffsetEdits = false, Smoothing = false, OffsetsFromFile = false, UtmLatitude = true,
       GpsLatitude = false, OneFile = false, AsciiInterpol = false, NoDegree = false, ConsiderBlank = false,
       ConversionEnabled = true, CalculateDistancesEnabled = true, OffsetOnXPosition = false;
  std::string OffsetLabel = "offset:", LatOffsetLabel = "lat. offset:";
  std::string ConsiderBlankCaption = "consider blank lines";
  std::string ConsiderBlankHint;
};
TProjectUpdatePanels ProjectUpdatePanelsFor(const std::string& source, bool correctForOffset,
                                            bool allSingleShots);

// One save run: the offset tables and the file chosen once for all files.
class TProjectTraceHeaderUpdate {
public:
  explicit TProjectTraceHeaderUpdate(TProjectUpdateOptions& options) : o_(options) {}

  // Asks for the one GPS file of "read from one file" (filter and folder);
  // "" when cancelled.
  std::function<std::string(const std::string& filter, const std::string& folder)> ChooseFile;

  // Before the first file: the tables at 0, entry 1, CorrectOffset.txt read
  // when the offsets come from it ("offsets from file" is unchecked when it
  // cannot be read).
  void Prepare(bool allSingleShots);
  // After the file's parameter file is written (its header is loaded).
  // False when the "fileheader" source failed: the save stops.
  bool UpdateFile(const std::string& dataFile, bool firstFile);

  std::array<float, 129> OffsetAlong{}, OffsetLateral{};
  int OffsetIndex = 1;

private:
  bool RunSource(const std::string& dataFile, bool firstFile, bool& failed);
  void RunGpsTimes(const std::string& dataFile, bool firstFile, bool interpolateFirst, bool& failed);
  void CorrectOffsets(const std::string& dataFile, bool sourceStep);
  std::string OneFile(const std::string& filter);

  TProjectUpdateOptions& o_;
  bool allSingleShots_ = false;
  bool fileChosen_ = false;
  std::string chosenFile_;
};

// The source file of a data file: <ASCII>/<NAME><extension>, or the name
// without its trailing "_" when that exists; "" for an empty folder name.
std::string ProjectSourceFile(const std::string& dataFile, const std::string& extension);
