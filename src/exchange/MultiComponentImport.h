// The "multi components" sequence: every input file is one record of a
// multi-component receiver (its traces are the components). A component
// file (multicomponents.*) gives per input file the azimuth offset, the tilt
// and the angle of each component; the x, y and vertical components are
// picked from those angles, rotated into the x, y and z directions and
// written as three traces per file.
#pragma once
#include "platform/BinaryFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TMultiComponentState {
  // 1-based trace numbers of the components within the input file (0: none).
  std::int32_t ComponentX = 0;
  std::int32_t ComponentY = 0;
  std::int32_t ComponentVertical = 0;
  double ComponentAngleOffset = 0;
  double ComponentTiltAngle = 0;
  std::vector<double> ComponentAngles; // [i-1] is component i
  // The x, y and vertical traces of the current input file (samples 1..n).
  std::array<std::vector<float>, 3> Buffers;
};

inline TMultiComponentState MultiComponents;

// Reads the component line of the input file listEntry (its name as listed
// in the run) from the component file and picks the three components; the
// buffers are cleared for samples 1..samples. failed (message shown): the
// file cannot be opened or parsed, has no line for the input file, or that
// line lacks an x, y or vertical component.
void ReadMultiComponentGeometry(const std::string& componentFileName, const std::string& listEntry,
                                std::int32_t samples, bool& failed);
// Picks the x, y and vertical components from the angles of one line
// (sets ComponentX/Y/Vertical; false when one of them is missing).
bool PickComponents(const std::vector<double>& angles, double angleOffset);
// Copies trace traceNumber of the input file (samples 1..samples of
// traceSamples) into the buffer of its component, if it is one.
void CollectComponentTrace(std::int32_t traceNumber, const float* traceSamples, std::int32_t samples);
// Rotates the buffers in place into x, y and z by the angles and the tilt.
void RotateComponents(std::int32_t samples);
// Rotates and writes the three traces (x, y, vertical) with the current
// trace header; writtenCount counts the traces of the output and numbers
// the ensembles. failed: a write failed (nothing more is written).
void RotateAndWriteComponents(platform::TBinaryFile& output, const std::string& outputName,
                              std::int32_t recordLength, std::int32_t samples, std::int32_t& writtenCount,
                              bool& failed);
