// The VaveDov3u input of the 3D reader: a description file ("<name>.hd":
// format marker, data-file name, extent, node counts, spacings) and a text
// file of x, y, z, value points, either in grid order or scattered (marker
// "2" or "3", interpolated onto the grid by inverse cube distances).
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct TVaveDov3uSource {
  bool Scattered = false;
  std::string DataFile;
  std::int32_t Nx = 0, Ny = 0, Ns = 0;
  // Grid-order kind: the data file read point after point.
  std::ifstream Stream;
  // Scattered kind: the points in file order.
  std::vector<float> X, Y, Z, Value;
};

// The description of inputDataFile (extension replaced by ".hd") into the
// header globals and source; the data-file name there replaces
// inputDataFile. False when the description cannot be read or its node
// counts are not all at least 1 (nothing shown: the caller reports it).
bool ReadVaveDov3uDescription(std::string& inputDataFile, TVaveDov3uSource& source, std::int32_t actWindow);

// The statistics pass: value scale (1000 when every value lies below 10 in
// magnitude), mean offset, zero level and plot scale of the display, and
// the parameter file written beside the data and read back. False when the
// data file cannot be opened.
bool VaveDov3uStatistics(TVaveDov3uSource& source, std::int32_t actWindow);

// Made ready for the trace pass: the file reopened at its start, or the
// scattered points read into memory. False when it cannot be opened.
bool OpenVaveDov3uSamples(TVaveDov3uSource& source);

// Samples 1..Ns of grid node j (from 1) times the value scale.
void VaveDov3uNodeSamples(TVaveDov3uSource& source, std::int32_t j, float* samples, std::int32_t actWindow);

// "<name>" with its last three characters replaced by "PAR".
std::string VaveDov3uParameterFileName(const std::string& dataFile);
