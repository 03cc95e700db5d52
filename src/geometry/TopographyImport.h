// Heights from a topography profile (x, z pairs) into the shot and receiver
// elevations of the traces, optionally with the line laid out along the
// ground surface; and acquisition times from the columns of a table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTopographyPoint {
  double X = 0, Z = 0;
};

// The z at x between the nearest points left and right of it; the end
// points' z beyond them. points sorted by x, at least one.
double TopographyHeightAt(const std::vector<TTopographyPoint>& points, double x);

struct TTopographyOptions {
  bool DistanceAlongTopography = false; // "get distance along topography"
  bool ApplyXZTopography = false;       // "apply x-z topography"
  bool UseHeaderX = false;              // "use x-traceheadercoord."
  bool UpdateReceiverZ = false;         // "update receiver z-pos."
  bool UpdateShotZ = false;             // "update shot z-pos."
};

void ImportTopography(bool& failed, const std::string& dataFile, const std::string& topographyFile,
                      const TTopographyOptions& options);

// Value mode of the column table: hhmmss.ss times into TimeCollect.
inline constexpr int kColumnTimeOfDay = 10;

struct TColumnTable {
  bool CountFromZero = true;
  int ChannelColumn = 1;
  long Channel = 1;
  int ValueMode = kColumnTimeOfDay;
  int ValueColumn = 8;
  int TraceColumn = 2;
  int HeaderLines = 1;
};

void ImportTraceTimesFromColumns(bool& failed, const std::string& dataFile, const std::string& tableFile,
                                 const TColumnTable& table);
