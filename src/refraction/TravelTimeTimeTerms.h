// The time-term analysis of the working set: every refracted time is the sum
// of a delay at the shot, a delay at the receiver and the horizontal
// shot-receiver distance over the refractor velocity. A run numbers the
// receiver positions, fills the shot x receiver matrices, solves for the
// velocity and the terms, optionally turns the terms into depths, writes
// `<name>.TimeTerm` and keeps the terms as `TravelTimePicks`.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

// Receiver positions numbered 1..receivers by ascending receiver y, then x
// (equal positions share a number), written into the trace-number fields.
void NumberReceiverPositions(TotalLineGraphRecord& set, std::int32_t count, std::int32_t& receivers);

// A pick of the matrices: index into the set (1-based) and its cell.
struct TTimeTermCell {
  std::int32_t Pick = 0, Shot = 0, Receiver = 0;
};
// Marks (M of cell := 1, M row-major S x R, shot and receiver from 1) every
// cell whose pick has a reciprocal partner among cells: the partner's shot
// lies at the pick's receiver and its receiver at the pick's shot (each
// within 1e-5 as |dx| + |dy|), its shot not at the pick's shot.
void MarkReciprocalPairs(const TotalLineGraphRecord& set, const std::vector<TTimeTermCell>& cells,
                         std::int32_t receivers, std::vector<std::int32_t>& m);

// The least-squares solution of t = shot term + receiver term + x / velocity
// over the used cells (T != 0) of the row-major S x R matrices; the unknowns
// are the terms of the shots and receivers with used cells and 1 / velocity.
// The constant that the times leave free between the shot and the receiver
// terms is fixed so that the two agree on average at the cells of reciprocal
// pairs (M = 1), or, without such a pair, so that the shot terms take half
// the intercept; the terms of shots and receivers without a used cell are 0.
// velocity 0 when it is undefined (no used cell, no spread of the distances);
// a velocity that is not positive is returned, the terms are then those of
// the slowness 0. Split is the mean shot term over the used cells, Intercept
// the mean of t - x / velocity.
struct TTimeTermSolution {
  double Velocity = 0, Split = 0, Intercept = 0;
  std::vector<double> ShotTerms, ReceiverTerms; // [0..S-1], [0..R-1]
};
void SolveTimeTerms(std::int32_t receivers, std::int32_t shots, const std::vector<float>& t,
                    const std::vector<float>& x, const std::vector<std::int32_t>& m, TTimeTermSolution& solution);

// The first-layer velocity of every shot from the slope of its direct waves
// (|code| 1, or with layer 0 a time below maxDirectTime) into the velocity
// fields of all its picks; q is the time-unit factor; 0 for a shot with fewer
// than two direct waves.
void EstimateFirstLayerVelocities(TotalLineGraphRecord& set, std::int32_t count, std::int32_t layer,
                                  float maxDirectTime, float q);

struct TTimeTermOptions {
  std::int32_t Layer = 0;
  float MinTravelTime = 0;
  bool ShotTerms = false; // "shots"; else "receiver"
  bool ConvertToDepths = false, AutoVelocities = false;
  float FirstLayerVelocity = 0; // display unit
  float MaxTimeForFirstVelocity = 0;
};

// What the cube window gets: the range of the terms' positions and times.
struct TTimeTermRange {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0, TMin = 0, TMax = 0;
  double Velocity = 0; // refractor velocity, display unit
};

// Why a run with these options cannot give terms from the working set (a
// negative layer, a first-layer velocity that is not positive, no refracted
// pick, refracted picks all at one distance, no shot with two direct waves
// for the automatic velocities); "" when it can.
std::string TimeTermInputProblem(const TTimeTermOptions& options);

// The run on the working set into TravelTimePicks and the file (a full path;
// a write failure is shown and the run goes on). False, with the message
// shown and nothing changed beyond the receiver numbers, when the matrices do
// not fit into memory.
bool RunTimeTermAnalysis(const TTimeTermOptions& options, const std::string& file, TTimeTermRange& range);

// The path of the result file of a set name: the project folder, the name
// reduced to one component, ".TimeTerm" appended ("" for no usable name).
std::string TimeTermFileName(const std::string& setName);
