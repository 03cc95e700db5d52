// What the velocity-analysis window's loading keeps between loads: the four
// most recent ensemble files (while the program runs), the project folder a
// recent-file path belongs to, and the analysis defaults every new ensemble
// gets.
#pragma once
#include "model/PickSets.h"

#include <array>
#include <cstdint>
#include <string>

inline std::array<std::string, 4> RecentVelocityAnalysisFiles;

// name first: the same name keeps the order, the second entry swaps with the
// first, the third rotates the first three, any other pushes the list down.
void UpdateRecentFiles(const std::string& name);

// The project folder of a data file path: the path without its last two
// components (the data folder and the file). A path with fewer than two
// folders names no project folder: current is returned.
std::string ProjectDirectoryOfRecentFile(const std::string& path, const std::string& current);

// The defaults of a new ensemble (the header globals describe it): shot and
// model position, the end time, the analysed traces, the spectrum time
// window and velocity step.
void SetNewEnsembleDefaults();

// The data file's base name for its model file: the name without folder up
// to its first ".", upper case.
std::string DataFileBaseNameOf(const std::string& path);

// VSP travel times read alone: receivers along x (every receiver y the
// same) become receivers along y, shot x and y likewise; picks without a
// positive distance or receiver x are mirrored to positive depths; picks
// running upwards are reversed so that depth grows.
void NormalizeVspPickGeometry(TotalLineGraphRecord& picks, std::int32_t count);
// Tomography pick files: every pick's distance becomes its receiver y in
// VSP mode, else its receiver x.
void SetPickDistancesFromReceivers(TotalLineGraphRecord& picks, std::int32_t count, bool vsp);
