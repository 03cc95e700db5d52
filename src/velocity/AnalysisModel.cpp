/*
 * Holds a layered velocity model as node pairs and converts it to and from picks of two-way time
 * and average velocity. Layer h lies between nodes 2h-1 and 2h; the models built here have an odd
 * node count, whose last node starts the half-space, with one more node behind it as its lower
 * end. Nodes are in displayed units, while layer calculations divide by the factors of
 * CurrentModelUnits. ModelLayerVelocity is shared: ComputeLayerQuantities stores layer velocities
 * there, but the pick routines use it for averages, so it must be refilled when switching between
 * them.
 */
#include "velocity/AnalysisModel.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

TAnalysisModelGlobals& M() { return AnalysisModel; }

const char* const kImpossibleLayer = "choosen velocity too small - calculated layer velocity <= 0";

} // namespace

bool IsNanosecondUnit(const std::string& t) { return t == "NSEK" || t == "NSEC" || t == "ns" || t == "ps"; }

TModelUnits CurrentModelUnits() {
  TModelUnits u;
  std::string unit = Settings.VelocityDimension;
  GetVelocityUnitFactor(u.fv, u.ft, unit, true);
  u.fd = GetDistanceUnitsPerBaseUnit();
  // Callers divide by both factors, so a zero becomes 1.
  if (u.ft == 0) u.ft = 1;
  if (u.fd == 0) u.fd = 1;
  return u;
}

void ComputeLayerQuantities(std::int32_t h, const TModelUnits& u) {
  const auto k = static_cast<std::size_t>(h);
  M().ModelLayerVelocity[k] = 0.5f * (NodeVelocity(2 * h - 1) / u.ft + NodeVelocity(2 * h) / u.ft);
  // Nodes out of order give thickness 0 instead of a negative travel time in AccumulateLayer.
  M().ModelLayerThickness[k] = std::max(0.0f, (NodeDepth(2 * h) - NodeDepth(2 * h - 1)) / u.fd);
}

// Call from the top layer down with sums starting at 0, after ComputeLayerQuantities for the
// layer. Thicknesses 100 and 150 at 2000 and 3000 take 0.1 each: T0 is 0.2, Mean2 is 2500 squared
// (6.25 million) and Rms2 6.5 million. A layer without positive velocity adds nothing.
void AccumulateLayer(std::int32_t h, double& sumT, double& sumV, double& sumV2, TLayerAverages& out) {
  const auto k = static_cast<std::size_t>(h);
  const double v = M().ModelLayerVelocity[k];
  const double dt = v > 0 ? 2.0 * M().ModelLayerThickness[k] / v : 0.0;
  sumT += dt;
  sumV += v * dt;
  sumV2 += v * v * dt;
  out.T0 = sumT;
  out.Rms2 = sumT > 0 ? sumV2 / sumT : 0;
  const double mean = sumT > 0 ? sumV / sumT : 0;
  out.Mean2 = mean * mean;
}

void ResetOrLoadModel(bool load, double profileEnd) {
  auto& m = M();
  const bool nsUnit = IsNanosecondUnit(Header.TimeDimension);
  bool loaded = false;
  if (!load) {
    m.ModelNodeCount = 0;
  } else if (!m.VelocityModelFileName.empty() && platform::FileExists(m.VelocityModelFileName)) {
    // Read into locals, so a failed read leaves the previous model as it was.
    TVelocityNodes velocities{}, depths{};
    std::string name, label;
    std::int32_t count = 0;
    float position = m.ModelPosition, second = 0;
    bool failed = false;
    ReadVelocityFile1D(m.VelocityModelFileName, name, velocities, depths, label, count, position, second, failed,
                       false);
    if (!failed) {
      VelocityFunctions.ModelNodeVelocity = velocities;
      m.ModelNodeDepth = depths;
      // Stops one short of the limit to leave room for the node behind the last one.
      m.ModelNodeCount = std::clamp(count, 0, kMaxVelocityNodes - 1);
      m.VelocityModelName = name;
      m.VelocityModelLabel = label;
      m.ModelPosition = position;
      m.ModelSecondValue = second;
      loaded = true;
    }
  }
  if (loaded) {
    float lo = 1e20f, hi = -1e20f;
    for (std::int32_t i = 1; i <= m.ModelNodeCount; ++i) {
      lo = std::min(lo, NodeVelocity(i));
      hi = std::max(hi, NodeVelocity(i));
    }
    if (!(lo < 1e20f)) lo = hi = 0;
    const float range = hi - lo;
    lo -= 0.1f * range;
    hi += 0.1f * range;
    float step = 1;
    m.ModelMinVelocity = RoundToPowerOfTenStep(step, true, false, lo);
    m.ModelMaxVelocity = RoundToPowerOfTenStep(step, !nsUnit, true, hi);
  }
  // Without layers the model is a single half-space from depth 0 to ModelMaxDepth. Only the first
  // model sets the display ranges; later ones keep them and take half the maximum velocity.
  if (m.ModelNodeCount == 0) {
    m.ModelNodeCount = 1;
    NodeDepth(1) = 0;
    if (m.FirstModelShown) {
      const std::string& d = Header.DistanceDimension;
      const bool feet = d == "INCH" || d == "FOOT";
      const float v = nsUnit ? 0.1f : feet ? 8000.0f : 3000.0f;
      NodeVelocity(1) = NodeVelocity(2) = v;
      m.ModelMinVelocity = 0;
      m.ModelMaxVelocity = nsUnit ? 0.2f : feet ? 20000.0f : 8000.0f;
      // EnsembleEndTime must already be set: half of 500 at 3 per time unit gives 750 m, converted
      // to the distance unit.
      m.ModelMaxDepth = m.EnsembleEndTime * 0.5f * (nsUnit ? 0.1f : 3.0f) * GetDistanceUnitsPerMeter();
    } else {
      NodeVelocity(1) = NodeVelocity(2) = m.ModelMaxVelocity * 0.5f;
    }
    NodeDepth(2) = m.ModelMaxDepth;
  }
  m.ModelMinDepth = 0;
  if (m.ModelNodeCount > 1)
    m.ModelMaxDepth = static_cast<float>(platform::TruncPlus(1.1 * NodeDepth(m.ModelNodeCount), 1));
  // Stored before the VSP extension below, which is therefore not part of the initial range. A
  // negative profileEnd turns that extension off.
  m.InitialModelRange = {m.ModelMinVelocity, m.ModelMaxVelocity, m.ModelMinDepth, m.ModelMaxDepth};
  AxisPowerOfTenStep(m.ModelMinVelocity, m.ModelMaxVelocity, m.ModelVelocityTick);
  AxisPowerOfTenStep(m.ModelMinDepth, m.ModelMaxDepth, m.ModelDepthTick);
  if (m.ReflectionType == TReflectionType::Vsp && profileEnd >= 0 && m.ModelMaxDepth < profileEnd)
    m.ModelMaxDepth = static_cast<float>(profileEnd);
  m.FirstModelShown = false;
}

// Steps through the layer bottoms (even nodes), so the half-space gives no pick. The averages are
// stored in displayed units, as PickToLayerVelocity expects them.
void ComputeModelPicks() {
  auto& m = M();
  const TModelUnits u = CurrentModelUnits();
  const std::int32_t mode = m.AverageMode == TAverageMode::Mean ? 1 : 0;
  m.VelocityPickCount = 0;
  double t = 0, T = 0, dt = 0, s = 0, v = NodeVelocity(1);
  for (std::int32_t i = 2; i <= m.ModelNodeCount; i += 2) {
    const double thickness = NodeDepth(i) - NodeDepth(i - 1);
    const double z = thickness / u.fd;
    if (NodeVelocity(i) > 0) t += 2.0 * z * u.ft / NodeVelocity(i);
    AccumulateVelocity(T, dt, v, NodeVelocity(i), thickness, s, mode);
    ++m.VelocityPickCount;
    m.VelocityPickTimes[static_cast<std::size_t>(m.VelocityPickCount)] = static_cast<float>(t);
    m.ModelLayerVelocity[static_cast<std::size_t>(m.VelocityPickCount)] = static_cast<float>(v);
  }
}

void PickToLayerVelocity() {
  auto& m = M();
  const TModelUnits u = CurrentModelUnits();
  std::int32_t n = m.VelocityPickCount;
  if (n < 1) return;
  auto T = [&](std::int32_t i) -> float& { return m.VelocityPickTimes[static_cast<std::size_t>(i)]; };
  auto V = [&](std::int32_t i) -> float& { return m.ModelLayerVelocity[static_cast<std::size_t>(i)]; };
  // Converted in place and not converted back, so another call needs the velocities in displayed
  // units again.
  for (std::int32_t i = 1; i <= n; ++i) V(i) /= u.ft;
  for (std::int32_t i = 1; i < n; ++i) {
    for (std::int32_t j = i + 1; j <= n; ++j)
      if (T(j) < T(i)) {
        std::swap(T(i), T(j));
        std::swap(V(i), V(j));
      }
    if (V(i) <= 0) V(i) = 0.001f;
  }
  // Closes the gap without advancing i, so the next pick is compared with the same accepted
  // predecessor.
  const auto remove = [&](std::int32_t i) {
    platform::ShowError(kImpossibleLayer);
    for (std::int32_t j = i; j < n; ++j) {
      T(j) = T(j + 1);
      V(j) = V(j + 1);
    }
    --n;
  };
  // Down to the first pick, average and layer velocity are the same: time 0.1 at 2000 puts the
  // bottom at 100.
  NodeDepth(1) = 0;
  NodeVelocity(1) = u.ft * V(1);
  NodeDepth(2) = T(1) * 0.5f * V(1);
  NodeVelocity(2) = u.ft * V(1);
  std::int32_t k = 1;
  std::int32_t i = 2;
  // k is the top node of the last finished layer, and k + 3 would be the bottom of the next one.
  while (i <= n && k + 3 <= kMaxVelocityNodes) {
    if (m.AverageMode == TAverageMode::Rms) {
      NodeDepth(k + 2) = NodeDepth(k + 1);
      const double delta = (static_cast<double>(T(i)) - T(i - 1)) * 0.5;
      // Dix's formula with one-way times: picks (0.1, 2000) and (0.2, 2549.5) give a = 650000, b =
      // 200000 and delta = 0.05, so v is 3000 and the layer 150 thick.
      const double a = static_cast<double>(V(i)) * V(i) * 0.5 * T(i);
      const double b = static_cast<double>(V(i - 1)) * V(i - 1) * 0.5 * T(i - 1);
      // Two picks at one time leave no time for a layer between them.
      if (a <= b || delta <= 0) {
        remove(i);
        continue;
      }
      const double v = std::sqrt((a - b) / delta);
      k += 2;
      NodeDepth(k + 1) = static_cast<float>(delta * v + NodeDepth(k));
      NodeVelocity(k) = NodeVelocity(k + 1) = static_cast<float>(v * u.ft);
    } else {
      NodeDepth(k + 2) = NodeDepth(k + 1);
      // A mean velocity gives the depth directly: (0.2, 2500) lies at 250, and 150 below a bottom
      // at 100 in 0.1 is again 3000. A depth not below the previous one drops the pick.
      NodeDepth(k + 3) = T(i) * 0.5f * V(i);
      const double dz = static_cast<double>(NodeDepth(k + 3)) - NodeDepth(k + 2);
      const double dt = static_cast<double>(T(i)) - T(i - 1);
      if (dz <= 0) {
        NodeVelocity(k + 2) = 0;
        remove(i);
        continue;
      }
      // With equal times but a greater depth, the velocity of the layer above is carried on.
      const double v = dt > 0 ? 2.0 * dz / dt * u.ft : NodeVelocity(k + 1);
      NodeVelocity(k + 2) = NodeVelocity(k + 3) = static_cast<float>(v);
      k += 2;
    }
    ++i;
  }
  m.VelocityPickCount = n;
  // The half-space starts at the last bottom with that layer's velocity; two layers give k = 3 and
  // five nodes.
  m.ModelNodeCount = k + 2;
  const std::int32_t N = m.ModelNodeCount;
  NodeDepth(N) = NodeDepth(k + 1);
  NodeVelocity(N) = NodeVelocity(k + 1);
  if (N + 1 <= kMaxVelocityNodes) {
    NodeDepth(N + 1) = NodeDepth(N);
    NodeVelocity(N + 1) = NodeVelocity(N);
  }
  // Depths are scaled only now, because the loop builds each one from earlier depths in base
  // units.
  for (std::int32_t j = 1; j <= std::min(N + 1, kMaxVelocityNodes); ++j) NodeDepth(j) *= u.fd;
}

void ApplyTypedVspPositions() {
  const auto& m = M();
  if (m.ReflectionType != TReflectionType::Vsp) return;
  // An unset position leaves the loaded value; SetNewEnsembleDefaults clears both, so typed values
  // do not pass to the next ensemble.
  if (m.TypedVspShotPosition) Header.ShotPosition = *m.TypedVspShotPosition;
  if (m.TypedVspCrossStart) ProfileRange.ProfileCrossStart = *m.TypedVspCrossStart;
}
