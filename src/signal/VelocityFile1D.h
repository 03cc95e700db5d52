// 1D velocity functions and their text file *.VEL: a list of depth and
// velocity nodes (1..1024 held at [1..1024], element 0 unused), the mean or
// RMS accumulation over layers, and the velocity of every sample of a trace
// on a time or depth axis.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxVelocityNodes = 1024;
using TVelocityNodes = std::array<float, kMaxVelocityNodes + 1>;
inline constexpr int kMaxModelListNames = 500;
inline constexpr int kMaxAdaptationItems = 500;

// One velocity adaptation (a picked hyperbola, line or core layer), the
// 56-byte item of an adaptation list.
#pragma pack(push, 1)
struct __attribute__((packed)) TAdaptationItemRecord {
  std::int32_t ItemType;
  std::int32_t WindowNumber;
  std::int32_t Field8;
  std::int32_t Spare12[4];
  float Velocity;
  float X;
  float T;
  float X2;
  float T2;
  float Mode1;
  float Mode2;
};
#pragma pack(pop)
static_assert(sizeof(TAdaptationItemRecord) == 56);

// Brings the two 1D model cuts that bracket a profile position, kept by the
// caller across one sweep along the profile so that each file is read at
// most once per bracket change. A sweep starts with a fresh value.
struct TModelCutBracket {
  float LeftPosition = 0, RightPosition = 0;
  std::int32_t LeftIndex = 0, RightIndex = 0;
  TVelocityNodes LeftVelocities{}, RightVelocities{}, LeftDepths{}, RightDepths{};
  std::int32_t LeftCount = 0, RightCount = 0;
  float LeftCutPosition = 0, LeftSecondValue = 0, RightCutPosition = 0, RightSecondValue = 0;
  float LeftWeight = 0, RightWeight = 0;
};

struct TVelocityFunctionGlobals {
  // Node velocities of the velocity-analysis window's model; node 1 seeds
  // the first time-axis estimate of VelocityFunctionFromModel1D (0 while no
  // model is loaded).
  TVelocityNodes ModelNodeVelocity{};
  // The 2D model list: names (at [1..500]) of 1D velocity files in the
  // project's ROHDATA folder, placed along the profile by their position.
  std::vector<std::string> TwoDModelFileNames = std::vector<std::string>(kMaxModelListNames + 1);
  std::int32_t TwoDModelFileCount = 0;
  // The 1D velocity file of the VSP corridor stack, chosen when the step
  // starts (its dialog or its flow entry's step file).
  std::string ModelFileName;
  // The velocity adaptations of the current profile: the time scale factor
  // of the list header and the items (at [0..count-1]).
  float AdaptationTimeScale = 1;
  std::vector<TAdaptationItemRecord> AdaptationItems;
};

inline TVelocityFunctionGlobals VelocityFunctions;

void ClearVelocityFunction1D(TVelocityNodes& Velocities, TVelocityNodes& Depths);

// Reads a *.VEL file: model name, label (cut to 20 characters), position
// and second header value, then one node per line (depth in metres, turned
// into the profile's distance unit; velocities that are not positive become
// 0.001; with Convert, ms and µs profiles get their velocities per data time
// unit). An empty line or the end of the file ends the nodes; Count is the
// number of node lines minus one (the last is the bottom node). A file that
// cannot be opened shows "1D-velocityfile <name> not found - velocities set
// to 0", sets Failed and leaves the cleared arrays.
void ReadVelocityFile1D(const std::string& FileName, std::string& ModelName, TVelocityNodes& Velocities,
                        TVelocityNodes& Depths, std::string& Label, std::int32_t& Count, float& Position,
                        float& SecondValue, bool& Failed, bool Convert);

// One layer step of a mean (Mode != 0) or RMS (Mode = 0) velocity; T is the
// running one-way time, S the running sum, V the result.
void AccumulateVelocity(double& T, double& Dt, double& V, double Velocity, double Thickness, double& S,
                        std::int32_t Mode);

// Result[i], i = FirstSample..LastSample (at most 65000), := the mean or RMS
// velocity down to sample i of the function, linear inside layers. Axis
// value of sample i is Start + (i - 1) x Increment, a time (TimeAxis) or a
// depth.
void VelocityFunctionFromModel1D(const TVelocityNodes& Velocities, const TVelocityNodes& Depths,
                                 std::int32_t& Count, std::int32_t FirstSample, std::int32_t LastSample,
                                 double Start, double Increment, bool TimeAxis, bool UseVelocityFactor,
                                 std::span<float> Result, std::int32_t Mode);

// Writes a *.VEL file: name, label, position and second value, then nodes
// 1..Count+1 (depths back in metres), each number as "%10.4f". With Ask an
// existing file is confirmed first ("file <name> already exists -
// overwrite?"); any answer but Yes, or a file that cannot be created,
// writes nothing. False when nothing was written.
bool WriteVelocityFile1D(const std::string& FileName, const std::string& ModelName,
                         const TVelocityNodes& Velocities, const TVelocityNodes& Depths,
                         const std::string& Label, std::int32_t& Count, float Position, float SecondValue,
                         bool Ask);

// AccumulateVelocity for a given time step Dt.
void AccumulateVelocityForTimeStep(double& T, double Dt, double& V, double Velocity, double& S,
                                   std::int32_t Mode);

// Reads a *.2DM list: a count line, then one name per line (at most 80
// characters, at most 500 names). Count is the number of names present;
// "error during opening 2D-file" or "no 1D-models found" set Failed.
void ReadModelListFile2D(std::vector<std::string>& Names, std::int32_t& Count, const std::string& FileName,
                         bool& Failed);

// The full name of a list entry: <project>/ROHDATA/<name>.
std::string ModelListFilePath(const std::string& name);

// Position and depth range of a model list, widened by a tenth (positions)
// and with depths from 0 to 1.1 x the deepest node.
void GetModel2DExtent(const std::vector<std::string>& Names, std::int32_t Count, float& MinPosition,
                      float& MaxPosition, float& MinDepth, float& MaxDepth);

// Finds and loads the cuts bracketing Position (a new search only when the
// last bracket no longer holds) and their interpolation weights.
void LoadBracketingModelCuts(const std::vector<std::string>& Names, std::int32_t Count, float Position,
                             TModelCutBracket& Bracket, bool Convert);

// Result[i], i = FirstSample..LastSample (at most 65000): the weighted mean
// (Mode != 0) or RMS velocity down to sample i of the two cuts, layers taken
// with one velocity each; 0 everywhere when no cut is loaded.
void VelocityFromModelCuts(const TModelCutBracket& Bracket, float InitialVelocity, std::int32_t FirstSample,
                           std::int32_t LastSample, double Start, double Increment, bool TimeAxis,
                           bool UseVelocityFactor, std::span<float> Result, std::int32_t Mode);
// The same with the weighted interval velocity of sample i.
void IntervalVelocityFromModelCuts(const TModelCutBracket& Bracket, float InitialVelocity,
                                   std::int32_t FirstSample, std::int32_t LastSample, double Start,
                                   double Increment, bool TimeAxis, bool UseVelocityFactor,
                                   std::span<float> Result, std::int32_t Mode);

// V := the velocity at (X, T) from the adaptation items: "ALLE" weights all
// items by inverse squared distance, "QUADRANT" the nearest item of each
// quadrant by inverse distance; distances count in DistanceScale and
// TimeScale. Any other mode, or a scale <= 0, gives 0.
void VelocityFromAdaptationItems(float X, float T, float& V, float TimeScale, float DistanceScale,
                                 const std::string& Mode);
// The nearest item in one quadrant around (X, T) (0 any, 1 below, 2 right,
// 3 above, 4 left), in trace and sample units; Index 0 when none.
void FindNearestAdaptationItemInQuadrant(float X, float T, float& ItemX, float& ItemT, float& Velocity,
                                         std::int32_t& Index, std::int32_t Quadrant);

// Length and velocity (in the displayed velocity unit) of the line between
// two picked points; a horizontal or vertical line leaves Distance and
// gives Slope 0.
void ComputeDistanceAndSlope(float& Distance, float& Slope, float X1, float T1, float X2, float T2);
