// Layer velocity files `<project>/ASCII/<name>.VLA`: one fixed-length line
// per output position along the profile with one velocity for every layer
// number, from velocities typed in per layer, from an amplitude calibration
// against a reference amplitude, or from the velocities stored with the
// picks (as mean velocities or turned into layer velocities by Dix's
// relation). A layer show built with the velocity-file choice reads it.
#pragma once
#include "interpretation/LayerShowFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  // "correct dip": the layer transformation follows the rays through the
  // dipping boundaries above; the dip from the pick times over +-
  // PickCorrectDipCalculateSize picks, with the largest velocity above
  // when PickCorrectDipUseMaxVelocity.
  bool PickCorrectDip = false;
  std::int32_t PickCorrectDipCalculateSize = 1;
  bool PickCorrectDipUseMaxVelocity = false;
  // "core data/1D-models": the core file the dialog's open dialog returns
  // ("" when cancelled); unset, none is chosen.
  std::function<std::string()> ChooseCoreFile;
  // "use construction change": the velocities of the two sides of every
  // construction-change marker of the primary line are kept apart, and the
  // user may type new manual velocities when the writing reaches one.
  bool UseConstructionChanges = false;
  // The positions of the construction-change markers in trace order.
  std::function<std::vector<float>()> ConstructionChanges;
  // Construction change n (from 1) is reached; the manual velocities may
  // change before the next line is written.
  std::function<void(int n)> PauseAtConstructionChange;
  // The file written is shown after a run that met construction changes.
  std::function<void(const std::string& fileName)> ShowWrittenFile;
};
inline TLayerVelocityControls LayerVelocityControls;

// Writes LayerShowInputs.LayerShowOutputName from LayerShowInputs (range,
// increment, pick files) and the per-layer choices. Stops are shown and set
// error; no file is written then and a previous one stays.
void ComputeLayerShowVelocities(bool& error);

// The layer velocity below boundary L for a boundary dipping at alpha:
// times[k - 1] the boundary times T_k (k = 1..L), velocities[k - 1] the
// layer velocities above (k = 1..L - 1) in the unit shown, fittedMean the
// fitted mean velocity down to L in data distance per data time unit (the
// shown unit divided by F); the result is in the unit shown; the rays through the layers above are bent by
// their velocity contrasts. fallback when the remainder is negative or the layer has no time extent.
double DipCorrectedLayerVelocity(const std::vector<double>& times, const std::vector<double>& velocities,
                                 double fittedMean, float F, double alpha, double fallback);
// The dip of a boundary from the pick times around centre (1-based, over
// +-halfWidth picks of the distance-sorted distances and times) and the
// velocity above it in data distance per data time unit; 0 when the window has no extent or the slope is
// beyond what the velocity allows.
double BoundaryDipAngle(const std::vector<double>& distances, const std::vector<double>& times, int centre,
                        int halfWidth, double velocity);

// The pick amplitude corrected for the recording gain curve, the
// transmission losses at the boundaries above layer and the spreading.
void CorrectPickAmplitude(float& amplitude, float time, std::array<float, 101> reflection, int layer,
                          bool transmission, bool spreading, bool gain);
