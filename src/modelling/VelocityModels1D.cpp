/*
 * Carries velocities between the layer model and 1D functions in both directions. Towards the
 * model, LayersOf1DFunctions gives a layer count that suits AppendLayersFrom1DFunctions, and
 * ConvertRadarVelocities turns radar velocities into permittivities; ModelVelocityFunctionAtX goes
 * the other way. Nodes, layers and points count from 1, and both directions rely on layer tops at
 * odd nodes and bottoms at even ones.
 */
#include "modelling/VelocityModels1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kRadarLightVelocity = 0.3f;

// Nodes a function may use: at most 1024, whatever its count says.
int Nodes(const TVelocityFunction1D& f) { return std::clamp<int>(f.Count, 0, kMaxVelocityNodes); }

// The velocity gradient of layer k (between nodes 2k - 1 and 2k).
float LayerGradient(const TVelocityFunction1D& f, int k) {
  const int i = 2 * k;
  // The last layer may have no bottom node, and a layer of no thickness would divide by zero; both
  // get gradient 0.
  if (i > Nodes(f) || f.Depths[i] <= f.Depths[i - 1]) return 0;
  return (f.Velocities[i] - f.Velocities[i - 1]) / (f.Depths[i] - f.Depths[i - 1]);
}

} // namespace

void ConvertRadarVelocities(TVelocityFunction1D& f) {
  for (int i = 1; i <= Nodes(f); ++i) {
    float& v = f.Velocities[i];
    // 0.1 becomes (0.3 / 0.1)^2 = 9; zero, negative values and values from 1 up stay.
    if (v > 0 && v < 1) v = (kRadarLightVelocity / v) * (kRadarLightVelocity / v);
  }
}

int LayersOf1DFunctions(const std::vector<TVelocityFunction1D>& functions, bool& countsDiffer) {
  countsDiffer = false;
  if (functions.empty()) return 0;
  int smallest = Nodes(functions.front());
  for (std::size_t i = 0; i < functions.size(); ++i) {
    smallest = std::min(smallest, Nodes(functions[i]));
    if (i > 0 && functions[i].Count != functions[i - 1].Count) countsDiffer = true;
  }
  // Five nodes give 2 + 1 = 3 layers, four give 2.
  return std::min(smallest / 2 + smallest % 2, kModelLayers);
}

bool AppendLayersFrom1DFunctions(TModelRecord& m, const std::vector<TVelocityFunction1D>& functions, int layers,
                                 float viewXMin, float viewXMax) {
  bool complete = true;
  layers = std::clamp(layers, 0, kModelLayers);
  const auto append = [&](int k, float x, float z, float v, float g) {
    TModelLayerRecord& layer = m.Layers[k];
    if (layer.Count >= kLayerPoints) {
      complete = false;
      return;
    }
    TModelPointRecord& p = Pt(layer, ++layer.Count);
    ClearModelPoint(p);
    p.X = x, p.Z = z, p.Par[0] = v, p.Grad[0] = g;
  };
  for (const TVelocityFunction1D& f : functions)
    for (int k = 1; k <= layers; ++k) {
      const int top = 2 * k - 1;
      append(k, f.Position, f.Depths[top], f.Velocities[top], LayerGradient(f, k));
      if (functions.size() == 1)
        append(k, f.Position >= viewXMax ? viewXMin : viewXMax, f.Depths[top], f.Velocities[top], LayerGradient(f, k));
    }
  return complete;
}

void ModelVelocityFunctionAtX(const TModelRecord& m, double x, bool radar, TVelocityFunction1D& f) {
  f.Depths.fill(0);
  f.Velocities.fill(0);
  f.Position = static_cast<float>(x);
  int found = 0;
  for (int l = 1; l <= kModelLayers && 2 * found < kMaxVelocityNodes - 1; ++l) {
    const TModelLayerRecord& layer = m.Layers[l];
    const int n = std::clamp<int>(layer.Count, 0, kLayerPoints);
    for (int k = 1; k < n; ++k) {
      const TModelPointRecord& a = Pt(layer, k);
      const TModelPointRecord& b = Pt(layer, k + 1);
      // Only the first segment that spans x is used, so a layer adds at most one top.
      if (!(a.X <= x && x <= b.X)) continue;
      const double t = b.X == a.X ? 0 : (x - a.X) / (b.X - a.X);
      const double z = a.Z + t * (b.Z - a.Z);
      const double p = a.Par[0] + t * (b.Par[0] - a.Par[0]);
      // The permittivity is interpolated first and converted after, as the velocity is not linear
      // in it.
      const double v = radar && p >= 1 ? kRadarLightVelocity / std::sqrt(p) : p;
      ++found;
      const int top = 2 * found - 1;
      f.Depths[top] = found == 1 ? 0 : static_cast<float>(z);
      f.Velocities[top] = static_cast<float>(v);
      if (found > 1) {
        // The bottom of the layer above shares this depth and repeats the velocity of its own top,
        // which makes a step at the boundary.
        f.Depths[top - 1] = static_cast<float>(z);
        f.Velocities[top - 1] = f.Velocities[top - 2];
      }
      break;
    }
  }
  // Three tops give five nodes, as the last layer has no bottom. Without a layer the count is 0
  // instead of -1.
  f.Count = std::max(0, 2 * found - 1);
}

std::string Several1DModelFileName(const std::string& folder, const std::string& model, int k) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", k);
  return folder + "/" + model + "_" + number + ".VEL";
}
