// Between the layer model and 1D velocity functions (*.VEL of the velocity
// analysis): layers whose boundaries pass through the layer tops of several
// 1D models, and the 1D function of the layer model at a position, from
// which the model is written as a row of 1D files.
#pragma once
#include "modelling/ModelRecord.h"
#include "signal/VelocityFile1D.h"

#include <string>
#include <vector>

// One 1D model as ReadVelocityFile1D holds it: nodes 1..Count (layer k has
// its top at node 2k - 1 and its bottom at node 2k), placed at Position.
struct TVelocityFunction1D {
  TVelocityNodes Depths{}, Velocities{};
  std::int32_t Count = 0;
  float Position = 0;
};

// Radar velocities (between 0 and 1 m/ns) become relative permittivities
// (0.3 / v)^2.
void ConvertRadarVelocities(TVelocityFunction1D& f);

// The number of layers all functions have: from the smallest count, a
// bottom node without its top counting as a layer; countsDiffer when a
// count differs from the one before it.
int LayersOf1DFunctions(const std::vector<TVelocityFunction1D>& functions, bool& countsDiffer);

// Appends to layers 1..layers one point per function (x its position, z and
// parameter 1 the layer top, gradient 1 the layer's velocity gradient); a
// single function gets a second point at the far edge of the view, so its
// boundaries run level. A layer takes at most 250 points: false when
// points were dropped.
bool AppendLayersFrom1DFunctions(TModelRecord& m, const std::vector<TVelocityFunction1D>& functions, int layers,
                                 float viewXMin, float viewXMax);

// The layered 1D function of the model at x: every layer whose points
// reach x gives a top (the first at depth 0) and closes the layer before
// it; velocities constant inside a layer. With radar a permittivity of at
// least 1 becomes the velocity 0.3 / sqrt(eps).
void ModelVelocityFunctionAtX(const TModelRecord& m, double x, bool radar, TVelocityFunction1D& f);

// "<folder>/<model>_<kkk>.VEL", kkk the number k with three digits.
std::string Several1DModelFileName(const std::string& folder, const std::string& model, int k);
