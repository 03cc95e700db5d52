// The layered 1D model of the velocity-analysis window: its nodes (depths
// here, velocities in VelocityFunctions.ModelNodeVelocity so that the plot
// engine's velocity routines see the same model), the layer quantities
// derived from them, the display ranges, the analysis parameters the
// window's boxes feed in, the reset and load of the model, and the two
// conversions between the model and velocity picks (model to picks, and
// picks to layers by the Dix formula). One instance, `AnalysisModel`.
#pragma once
#include "signal/VelocityFile1D.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Which average velocity the curves and picks use (`VelocityGroupBox`).
enum class TAverageMode { Rms = 0, Mean = 1 };
// `ReflectionTypeGroupBox`.
enum class TReflectionType { Reflection = 0, Refraction = 1, Vsp = 2 };

struct TAnalysisModelGlobals {
  // Nodes 1..N: depth in the profile's distance unit (node velocities are
  // VelocityFunctions.ModelNodeVelocity, in the displayed velocity unit).
  std::int32_t ModelNodeCount = 0;
  TVelocityNodes ModelNodeDepth{};

  // Per layer h (at [h]): interval velocity (base distance per data time
  // unit), thickness (base units), mean or RMS velocity down to its bottom,
  // vertical heterogeneity, reflector dip in degrees.
  TVelocityNodes ModelLayerVelocity{}, ModelLayerThickness{}, ModelMeanVelocity{}, ModelHeterogeneity{},
      ModelDipAngle{};

  // Picks on the spectrum: zero-offset time (data units); their velocities
  // share ModelLayerVelocity (displayed unit) until the next curve drawing.
  std::int32_t VelocityPickCount = 0;
  TVelocityNodes VelocityPickTimes{};

  // Axes of the model image, and their ranges at the last reset or load.
  float ModelMinVelocity = 0, ModelMaxVelocity = 0, ModelVelocityTick = 0;
  float ModelMinDepth = 0, ModelMaxDepth = 0, ModelDepthTick = 0;
  std::array<float, 4> InitialModelRange{};

  std::string VelocityModelFileName, VelocityModelName, VelocityModelLabel, SecondModelFileName;
  // The second header number of the model file (the first curve offset of
  // the drawing in the file's own layout).
  float ModelSecondValue = 0;

  // Analysis parameters of the window's boxes.
  float AnalysisShotPosition = 0, ModelPosition = 0, SecondLineShotPosition = 0;
  // In VSP mode the typed shot position and cross-line start stand for the
  // ensemble header's (which every re-read of it brings back) until another
  // ensemble is loaded.
  std::optional<float> TypedVspShotPosition;
  std::optional<double> TypedVspCrossStart;
  float SpectrumMinVelocity = 0, SpectrumMaxVelocity = 0, SpectrumVelocityStep = 0;
  std::int32_t AnalysisFirstTrace = 1, AnalysisLastTrace = 0, AnalysisTraceStep = 1;
  float SpectrumTimeWindow = 0, BackShiftTime = 0;
  std::array<float, 4> Model2DExtent{};
  std::array<std::int32_t, 2> RasterPointCounts{1000, 500};

  // Time of the loaded ensemble's last sample.
  float EnsembleEndTime = 0;
  // The first default model since program start is still to be made.
  bool FirstModelShown = true;

  // Options the window's controls set.
  TAverageMode AverageMode = TAverageMode::Rms;
  TReflectionType ReflectionType = TReflectionType::Reflection;
  bool LongOffsetApproximation = false; // "long offset approx."
  bool DipCorrection = false;           // "correct dip"
  bool RayBasedReflections = false;     // "ray based reflections"
  bool Multiples = false;               // "mutiples"
  bool UseSecondShotPosition = false;   // "Sec.ShotPos."
  bool UpgoingOnly = false;             // "only upgoing waves"
  bool StackConvertToDepth = false;     // "stack-convert to depths"
  float CorridorWidth = 0, CorridorTaper = 0;
};

inline TAnalysisModelGlobals AnalysisModel;

inline float& NodeVelocity(std::int32_t i) { return VelocityFunctions.ModelNodeVelocity[static_cast<std::size_t>(i)]; }
inline float& NodeDepth(std::int32_t i) { return AnalysisModel.ModelNodeDepth[static_cast<std::size_t>(i)]; }

// The unit factors of the current header: ft header time units per base
// time unit, fv data velocity per displayed velocity, fd distance units
// per base unit.
struct TModelUnits {
  float ft = 1, fv = 1, fd = 1;
};
TModelUnits CurrentModelUnits();
// A time unit of the nanosecond family ("NSEK", "NSEC", "ns", "ps").
bool IsNanosecondUnit(const std::string& timeUnit);

// Interval velocity (base distance per data time unit) and thickness (base
// units) of layer h from its two nodes, into the layer arrays.
void ComputeLayerQuantities(std::int32_t h, const TModelUnits& u);

// Running mean (Mean) or RMS velocity at the bottom of every layer: v_rms
// and v_mean from interval velocities and two-way vertical times, and t0.
struct TLayerAverages {
  double T0 = 0, Rms2 = 0, Mean2 = 0;
};
// Adds layer h (already computed by ComputeLayerQuantities) to the sums.
void AccumulateLayer(std::int32_t h, double& sumT, double& sumV, double& sumV2, TLayerAverages& out);

// The set-up of the model: load reads VelocityModelFileName (a failed read
// keeps the model); afterwards an empty model becomes a half-space, the
// axes and ticks are set (widened by a tenth and rounded outward after a
// load). profileEnd: the last trace position of a loaded VSP ensemble
// (a depth), or a negative value when none.
void ResetOrLoadModel(bool load, double profileEnd);

// Model to picks: t0 and the running mean or RMS velocity at every layer
// bottom into VelocityPickTimes and ModelLayerVelocity.
void ComputeModelPicks();

// Picks to layers: sorts the picks by time and turns them into layers by
// the Dix formula (vrms) or the depth differences (mean); a pick that would
// give an impossible layer, or two picks at the same time, is removed with
// "choosen velocity too small - calculated layer velocity <= 0".
void PickToLayerVelocity();
// In VSP mode the typed positions (TypedVspShotPosition, TypedVspCrossStart)
// into Header.ShotPosition and ProfileRange.ProfileCrossStart.
void ApplyTypedVspPositions();
