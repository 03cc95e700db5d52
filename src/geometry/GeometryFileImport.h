// Geometry tables into the trace headers: lines of "trace distance shot-x
// shot-y receiver-x receiver-y shot-z receiver-z" (a line may end after any
// column from the second on), matched to the traces by their trace number
// or by their distance along the line.
#pragma once
#include <string>

// Lines by trace number; only the first TraceCount lines are read. With
// interpolate the named traces become supports and the others are filled
// in between and beyond them.
void ImportGeometryFile(bool& failed, const std::string& dataFile, const std::string& geometryFile,
                        bool interpolate);

// Every trace takes the values interpolated (or extrapolated) from the two
// lines nearest its nominal position ProfileStart + (i - 1) x increment;
// the kept lines are those whose distance grows.
void ImportGeometryFileByDistance(bool& failed, const std::string& dataFile, const std::string& geometryFile);
