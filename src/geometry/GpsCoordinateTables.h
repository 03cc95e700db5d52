// Coordinate tables of GPS and survey tools into the trace headers: one line
// per position with a trace (or marker) number and coordinates that are
// already numbers, in the layouts of the instruments that write them.
#pragma once
#include <cstdint>
#include <string>

enum TGpsTableType : int {
  kTableRamac = 0,    // *.cor: trace, date, time, latitude, N/S, longitude, E/W, altitude
  kTableWsktrans = 1, // *.utm, *.ut: trace, x, y, z
  kTableCsv = 2,      // *.csv: one header line; x, y (degree-minutes), z, trace
  kTableMMaster = 3,  // two header lines; marker number, x, y, -, -, distance
  kTableNwi = 4,      // *.nwi: trace, three fields, "y<x>" in degree-minutes
  kTableGeox = 6,     // *.geox: three header lines; trace, x, y, z plus the user-marker offsets
  kTableGec = 7,      // *.gec: 14 header lines (UTM zone on the sixth); trace, -, -, x, y, z
  kTableDb = 8,       // two header lines; distance (km), trace, x, y (cm), z; decimal commas
};

// value := d + (value - 100 d) / 60 with d the value rounded, divided by 100.
void DegreesMinutesToDegrees(double& value);

// traceDelay is subtracted from every trace number; latitudeAxis 1 exchanges
// the first and second coordinate. Always followed by the interpolation
// between the positioned traces.
void ImportGpsCoordinateTable(bool& failed, const std::string& dataFile, const std::string& tableFile,
                              std::int32_t traceDelay, int latitudeAxis, int type, bool noDegreeConversion);
