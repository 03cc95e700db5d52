// `Cube3DPar.txt` in the project folder: the cube's angles, scales,
// magnification, the three points and tolerance of the individual cut and
// "flip z-axis", one integer per line (18 lines).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kCubeParameterFileName = "Cube3DPar.txt";
inline constexpr int kCubeParameterLines = 18;

// The project folder + "/Cube3DPar.txt".
std::string CubeParameterFilePath(const std::string& projectDirectory);

// Writes the 18 values as plain decimal lines through a scratch file, so a
// failed write leaves an earlier file whole; false (and the system's
// message) when the file cannot be written.
bool WriteCubeParameterFile(const std::string& path, const std::array<std::int32_t, kCubeParameterLines>& values);

// The integers of the file in order, at most 18; reading stops at the first
// line that is not an integer. Empty when the file cannot be opened.
std::vector<std::int32_t> ReadCubeParameterFile(const std::string& path);
