// Crosshole and borehole radar geometry into the trace headers: the probe
// depths of a RAMAC position file (*.tlf), in vertical holes or along the
// measured holes of F1.FOT / F2.FOT, and the shot and receiver positions of
// a profile moved onto two deviated trajectories (x, y, z point lists).
// Both rewrite the profile in place; a failure leaves it as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TBoreholePoint {
  double X = 0, Y = 0, Z = 0;
};

// One line of a deviation table (F1.FOT, F2.FOT): measured depth and place.
struct TDeviationLine {
  double Depth = 0;
  TBoreholePoint At;
};

// The place at measured depth d: interpolated between the table lines
// around it, the first or last line's place beyond the table. An empty
// table gives the origin.
TBoreholePoint DeviationPositionAt(const std::vector<TDeviationLine>& table, double d);

// The place on a trajectory (sorted top first) whose height lies `depth`
// below its top (depth negative downwards, as the header z values are),
// measured along the hole; below the last point the hole goes on straight
// down.
TBoreholePoint PositionAlongTrajectory(const std::vector<TBoreholePoint>& points, double depth);

// Reads an x, y, z trajectory (blank, tab, "," or ";" separated; lines
// with fewer than three numbers are left out; at most 65000 points) and
// sorts it by z, top first. Open failure: "error during opening borehole
// file " + name, false.
bool ReadBoreholeTrajectory(const std::string& file, std::vector<TBoreholePoint>& points);

// The trace-header sources "RAMAC-borehole" (vertical holes at the two x
// positions) and "RAMAC-borehole/dev." (useDeviationFiles: the F1.FOT and
// F2.FOT tables in the folder of the *.tlf file).
void ImportRamacBorehole(bool& failed, const std::string& dataFile, const std::string& tlfFile,
                         double transmitterX, double receiverX, bool useDeviationFiles);

// "apply borehole deviations": shot and receiver onto the two trajectories.
void ApplyBoreholeDeviations(bool& failed, const std::string& dataFile, const std::string& transmitterFile,
                             const std::string& receiverFile);
