// What the modelling window's tomography panel does with the data before a
// run: merging several data files, the format of the first line, the mean
// apparent velocity and the ranges of the data, the surface points taken
// from the receivers, the column tops of the start raster; and the batch
// tools: the tomography batch file (one parameter a line, one run a column)
// and the several-lines file fdshots.<n> of an FD run over many shots.
#pragma once
#include "model/TomographyParameters.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Copies every non-empty line of the files (lines of blanks too) into
// target, written whole or not at all. False with the system's message
// ("error during assigning ASCII-file " + file, "error during assigning
// help ASCII-file " + target).
bool MergeTomographyDataFiles(const std::vector<std::string>& files, const std::string& target);

struct TTomographyDataRange {
  double MeanVelocity = 0; // apparent, times 1000 for seismic wave codes
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
  std::int32_t Lines = 0;
};
// Over every line of eight numbers: the distance of source and receiver
// (2D: the depth from y with depthFromY, else from z; y counts 0) over the
// time, and the ranges of sources and receivers.
TTomographyDataRange MeanTomographyDataVelocity(const std::string& file, bool threeD, bool depthFromY,
                                                std::int32_t waveCode);

// The receiver positions (x, depth) of the data, sorted by x, one per x,
// every k-th kept when more than 250 remain (k = (count - 1) div 250 + 1).
// At most 1048576 positions are read.
std::vector<std::pair<double, double>> TomographyTopographyPoints(const std::string& file, bool depthFromY);

// Per column (1-based, 1..nx + 1) one more than the deepest row (0-based)
// whose value is not above the air threshold (1 for seismic, 0 else), from
// the raster of nx + 1 columns of nz + 1 values. Zeros without the file.
std::vector<std::int32_t> ReadStartRasterTopIndices(const std::string& raster, std::int32_t nx, std::int32_t nz,
                                                    bool seismic);

// The tomography batch file: line i (1..16) holds a label and the values of
// field i for every run; further lines and values beyond 1000 are ignored.
// Reading stops at an empty line.
struct TTomographyBatchTable {
  std::vector<std::vector<double>> Rows;
  // The number of values of the last line read.
  std::int32_t Runs() const { return Rows.empty() ? 0 : static_cast<std::int32_t>(Rows.back().size()); }
};
bool ReadTomographyBatchFile(const std::string& file, TTomographyBatchTable& table);
// Sets the fields of run j (1-based) into the record (missing values 0).
void ApplyTomographyBatchRun(const TTomographyBatchTable& table, std::int32_t run, TTomographyParameterRecord& p);

// The several-lines file: shots along a line from (x, z) start to end every
// increment, receiver line fixed or moving with the shot, every position
// limited to the model range.
struct TSeveralLinesInput {
  double ShotXStart = 0, ShotXEnd = 0, ShotZStart = 0, ShotZEnd = 0, Increment = 0;
  double RecXStart = 0, RecXEnd = 0, RecZStart = 0, RecZEnd = 0;
  bool MovingLine = false;
  std::string Name;
  double ModelXMin = 0, ModelXMax = 0, ModelZMin = 0, ModelZMax = 0;
  std::int32_t Width = 10, Decimals = 3;
};
// The lines; empty (with "shotincrement <= 0" shown) for an increment not
// above 0, and for one that gives more than kMaxSeveralLinesShots shots.
inline constexpr std::int64_t kMaxSeveralLinesShots = 100000;
std::vector<std::string> SeveralLinesFileLines(const TSeveralLinesInput& in, bool& ok);
