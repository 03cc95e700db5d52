// 1D velocity functions and their text file *.VEL: a list of depth and
// velocity nodes (1..1024 held at [1..1024], element 0 unused), the mean or
// RMS accumulation over layers, and the velocity of every sample of a trace
// on a time or depth axis.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int kMaxVelocityNodes = 1024;
using TVelocityNodes = std::array<float, kMaxVelocityNodes + 1>;

struct TVelocityFunctionGlobals {
  // Node velocities of the velocity-analysis window's model; node 1 seeds
  // the first time-axis estimate of VelocityFunctionFromModel1D (0 while no
  // model is loaded).
  TVelocityNodes ModelNodeVelocity{};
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
