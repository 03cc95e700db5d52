// Layer velocity files `<project>/ASCII/<name>.VLA`: one fixed-length line
// per output position along the profile with one velocity for every layer
// number, from velocities typed in per layer, from an amplitude calibration
// against a reference amplitude, or from the velocities stored with the
// picks (as mean velocities or turned into layer velocities by Dix's
// relation). A layer show built with the velocity-file choice reads it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kVelocityFileLineWidth = 1111; // text; + CR LF = 1113 bytes
inline constexpr std::int64_t kMaxVelocityColumns = 1048576;

// Per layer number, the determination (LayerCodeTable.LayerVelocityModes).
enum TLayerVelocityMode : std::int32_t {
  kVelocityManual = 0,
  kVelocityAmplitudeCalibration = 1,
  kVelocityMultiOffset = 2,
  kVelocityCoreData = 3,
  kVelocityPickVelocities = 4,
};

// The controls of the dialog's velocity task that the computation reads.
struct TLayerVelocityControls {
  std::int32_t VelocityType = 0;    // 0 "layer velocities", 1 "mean velocities"
  std::int32_t ReferenceChoice = 0; // 0 "manual", 1 "reference picks"
  std::string ReferenceAmplitudeEdit;
  std::string ReferencePickFileName; // inside LINEDATA
  bool CorrectGainCurve = false;
  bool CorrectTransmissionLoss = false;
  bool CorrectSpreading = false;
  float ReferenceAmplitude = 0;
};
inline TLayerVelocityControls LayerVelocityControls;

// Writes LayerShowInputs.LayerShowOutputName from LayerShowInputs (range,
// increment, pick files) and the per-layer choices. Stops are shown and set
// error; no file is written then and a previous one stays.
void ComputeLayerShowVelocities(bool& error);

// The pick amplitude corrected for the recording gain curve, the
// transmission losses at the boundaries above layer and the spreading.
void CorrectPickAmplitude(float& amplitude, float time, std::array<float, 101> reflection, int layer,
                          bool transmission, bool spreading, bool gain);
