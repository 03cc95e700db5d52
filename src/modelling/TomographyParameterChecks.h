// The tomography record before a tomography start, and the scans of the
// loaded tomography data file (one ray a line: time, ray number, source x,
// y, z, receiver x, y, z). Each failing check shows its error box (Abort)
// and the checks go on; the caller starts nothing when one failed.
#pragma once
#include "model/TomographyParameters.h"

#include <cstdint>
#include <string>

// The shown range (the zoom), the raster and the names into the record.
// Names longer than 20 (start) or 16 (final, which gets "_con" appended for
// its confidence file) characters are reported but stored, cut to 20. True
// when a check failed.
bool SetTomographyRasterFromDisplayRange(TTomographyParameterRecord& rec, const std::string& startName,
                                         const std::string& finalName, float xMin, float xMax, float zMin,
                                         float zMax, bool threeD, std::int32_t modelWaveCode);

// Names, data and increment of a start. True when a check failed.
bool CheckTomographyStart(const TTomographyParameterRecord& rec, bool haveDataFile);

// The extent of the data: apparent velocities (distance over time, times
// 1000 for seismic wave codes, 0 for times not above 0) into the velocity
// range of the ray display, the source and receiver ranges into the data
// ranges, x less offsetX. Without threeD the depth is y with depthFromY and
// z otherwise, and y counts 0. A file that cannot be read, or holds no ray,
// leaves the record as it was (false).
bool ScanTomographyVelocityRange(const std::string& file, bool threeD, bool depthFromY, double offsetX,
                                 std::int32_t waveCode, TTomographyParameterRecord& rec);

// Whether the y and the z values of all sources and receivers are 0.
struct TSecondCoordinateScan {
  bool Read = false; // the file was read and held at least one ray
  bool AllYZero = true, AllZZero = true;
};
TSecondCoordinateScan ScanSecondCoordinate(const std::string& file);
// The chosen second coordinate (y with chosenY) is 0 on every ray, the
// other one is not: the other is the depth the data mean.
bool ChosenSecondCoordinateAlwaysZero(const TSecondCoordinateScan& scan, bool chosenY);
