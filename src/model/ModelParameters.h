// The finite-difference parameter record of the modelling tools: 73 values
// of four bytes (single or int32, little-endian) that describe the FD
// raster, source, receivers, signal and output of a wave simulation. It is
// the 292-byte tail of every model file and is read by other windows too:
// its wave code decides whether a model's times are in ms (the seismic
// codes, 10 and above) or in ns (the electromagnetic ones, below 10).
// Value n lies at byte 4 n; the comments give n.
#pragma once
#include <cstdint>
#include <string>

struct TFDParameterRecord {
  float XMin = 0, XMax = 0, ZMin = 0, ZMax = 0, YMin = 0, YMax = 0; // 0..5
  float DeltaX = 0;                                                 // 6
  std::int32_t Nx = 0, Nz = 0, Ny = 0;                              // 7..9
  float SourceX = 0, SourceZ = 0;                                   // 10, 11
  float CutY = 0;                                                   // 12: y of the 2D cut in 3D runs
  float ReceiverStartX = 0, ReceiverStartZ = 0;                     // 13, 14
  float Reserved15 = 0;                                             // 15
  float ReceiverEndX = 0, ReceiverEndZ = 0;                         // 16, 17
  float Reserved18 = 0, Reserved19 = 0;                             // 18, 19
  float TMax = 0, DeltaT = 0;                                       // 20, 21
  float SignalPeriod = 0;                                           // 22: 1000 / nominal frequency
  std::int32_t XZScaling = 0, TimeScaling = 0;                      // 23, 24
  std::int32_t SourceType = 0, SignalType = 0;                      // 25, 26
  std::int32_t BoundaryCondition = 0, FreeSurface = 0;              // 27, 28
  std::int32_t WaveCode = 0;                                        // 29, as in the model header
  std::int32_t DimensionCode = 0;                                   // 30: 1 = 2D, 11 = 3D
  std::int32_t Reserved31 = 0;                                      // 31
  std::int32_t OutputType = 0;                                      // 32
  std::int32_t Excitation[6] = {};                                  // 33..38: EX EY EZ HX HY HZ
  std::int32_t Registration[6] = {};                                // 39..44
  float Reserved45[8] = {};                                         // 45..52
  float DeltaZ = 0, DeltaY = 0;                                     // 53, 54
  float MinFrequency = 0, MaxFrequency = 0;                         // 55, 56
  float Reserved57[16] = {};                                        // 57..72
};
static_assert(sizeof(TFDParameterRecord) == 292, "the FD record is the 292-byte tail of a model file");

// The modelling window's record; a new window starts it from zero.
inline TFDParameterRecord ModelParameters;

inline std::string ModelTimeUnitText(std::int32_t waveCode) { return waveCode > 9 ? "ms" : "ns"; }
