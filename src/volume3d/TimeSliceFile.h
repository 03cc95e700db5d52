// The time-slice parameter file: the project's PARM.TSL, which keeps the
// last values of the time-slice dialog and the 3D generation, and the *.tsl
// files the dialog saves, loads and runs as batches. One value a line, no
// key names: lines 1-15 the raster, time and choice values, line 16 the typed
// output name, lines 17-27 (only while the 3D window exists) its individual
// cut and the data scaling. Reals in the 23-character exponent form, CR LF.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the 3D window lends the file while it exists: its individual-cut spin
// edits IndCutX1..IndCutZ3 and IndCutTolerance (10 values in file order).
// Without the hooks the window does not exist and lines 17-27 are neither
// written nor read.
struct TTimeSliceFileHooks {
  std::function<std::array<std::int32_t, 10>()> ReadIndividualCut;
  // Sets the spin edits; the window's change handlers must not redraw meanwhile.
  std::function<void(const std::array<std::int32_t, 10>& values, std::size_t count)> SetIndividualCut;
};
inline TTimeSliceFileHooks TimeSliceFileHooks;

inline constexpr const char* kTimeSliceFileFilter = "timeslice parameters(*.tsl)|*.tsl";

// <project>/PARM.TSL
std::string ProjectTimeSliceParameterFile();

// The lines the file gets from the parameter set (without line ends).
std::vector<std::string> TimeSliceParameterLines();

// Writes the file (useProjectFile: PARM.TSL, else name). The file is replaced
// only when it is whole; a failure is reported ("error during writing file
// <name>") and false returned, the earlier file staying as it was.
bool WriteTimeSliceParameterFile(const std::string& name, bool useProjectFile);

// Reads the file into the parameter set, value after value while the file
// lasts. A missing file changes nothing; a line that is not a number ends
// the reading there, the values read before it stay.
void ReadTimeSliceParameterFile(const std::string& name, bool useProjectFile);
