/*
 * Turns mouse clicks and drags into changes of the node arrays. A boundary is a pair of nodes at
 * one depth: node k ends the layer above, node k + 1 starts the layer below, so inserts and
 * removals move nodes by two. InsertModelLayer leaves its node in ActiveModelNode, which
 * DragModelNodeTo relies on afterwards. Spectrum edits take another path: ComputeModelPicks
 * derives the picks from the model, one pick is edited, and PickToLayerVelocity rebuilds the
 * layers.
 */
#include "velocity/ModelEditing.h"

#include "platform/Dialogs.h"
#include "velocity/AnalysisModel.h"

#include <algorithm>
#include <cmath>

namespace {

TAnalysisModelGlobals& M() { return AnalysisModel; }
TModelEditingGlobals& E() { return ModelEditing; }

// Replaces only zero, negative or NaN values by floor; a smaller positive value passes unchanged,
// so 0.0002 with floor 0.001 stays 0.0002.
float AtLeast(double v, float floor) { return v > 0 ? static_cast<float>(v) : floor; }

} // namespace

bool InsertModelLayer(double d, double v) {
  auto& m = M();
  auto& e = E();
  const std::int32_t N = m.ModelNodeCount;
  // The insert writes nodes up to N + 2, and the model file the bottom of
  // the half-space at N + 3.
  if (e.Mode == TModelEditMode::Insert && N + 3 > kMaxVelocityNodes) {
    platform::ShowError(kMaxLayersReached);
    return false;
  }
  const bool byLayer = e.Mode == TModelEditMode::Insert ||
                       (e.Mode == TModelEditMode::Change && e.Type == TModelEditType::Velocity &&
                        e.Part == TVelocityEditPart::InLayer);
  if (byLayer) {
    e.ActiveModelNode = 0;
    for (std::int32_t i = 1; i <= N && e.ActiveModelNode == 0; ++i)
      if (NodeDepth(i) > d) e.ActiveModelNode = i;
    // A click below every node takes node N + 1, filled with the last velocity so that a drag has
    // a value to start from. The node count grows only on an insert.
    if (e.ActiveModelNode == 0 && N + 1 <= kMaxVelocityNodes) {
      e.ActiveModelNode = N + 1;
      NodeVelocity(N + 1) = N >= 1 ? NodeVelocity(N) : static_cast<float>(v);
      NodeDepth(N + 1) = static_cast<float>(d);
    }
  } else {
    e.ActiveModelNode = 0;
    double best = 0;
    // Node N closes the half-space and is no boundary, so it cannot be chosen. The margin of 0.001
    // keeps the first node of a pair selected, as its partner lies equally near.
    for (std::int32_t i = 1; i <= N - 1; ++i) {
      if (!(NodeDepth(i) > 0)) continue;
      const double distance = std::fabs(NodeDepth(i) - d);
      if (e.ActiveModelNode == 0 || distance < best - 0.001) {
        e.ActiveModelNode = i;
        best = distance;
      }
    }
  }
  const std::int32_t k = e.ActiveModelNode;
  if (k == 0) return true;
  if (e.Mode == TModelEditMode::Remove) {
    // The layer above keeps its velocities and grows down to the next boundary. With depths 0,
    // 100, 100, 300, 300, 500 and k = 2, node 2 goes to 300 and nodes 5 and 6 move to 3 and 4,
    // leaving 0, 300, 300, 500.
    if (k + 3 <= N) NodeDepth(k) = NodeDepth(k + 2);
    for (std::int32_t i = k + 1; i <= N - 2; ++i) {
      NodeVelocity(i) = NodeVelocity(i + 2);
      NodeDepth(i) = NodeDepth(i + 2);
    }
    m.ModelNodeCount = N - 2;
  } else if (e.Mode == TModelEditMode::Insert) {
    const float oldDepth = NodeDepth(k);
    // Runs from the bottom up so that no node is overwritten before it is copied. With depths 0,
    // 100, 100, 300 and d = 200, k is 4 and the result is 0, 100, 100, 200, 200, 300; the new
    // lower layer has velocity v at both ends.
    for (std::int32_t i = N + 2; i >= k + 2; --i) {
      NodeVelocity(i) = NodeVelocity(i - 2);
      NodeDepth(i) = NodeDepth(i - 2);
    }
    NodeDepth(k + 1) = static_cast<float>(d);
    NodeVelocity(k + 1) = static_cast<float>(v);
    NodeVelocity(k + 2) = static_cast<float>(v);
    NodeDepth(k + 2) = k <= N ? oldDepth : static_cast<float>(d);
    NodeDepth(k) = static_cast<float>(d);
    m.ModelNodeCount = N + 2;
  }
  return true;
}

bool DragModelNodeTo(double vm, double dm) {
  auto& e = E();
  const std::int32_t k = e.ActiveModelNode;
  if (k < 1 || k + 1 > kMaxVelocityNodes) return false;
  // Shifts both velocities of the layer ending at node k by the same amount. The difference is
  // taken before node k changes: 2000 and 2400 dragged to 2600 become 2200 and 2600.
  const auto keepGradient = [&] {
    if (k <= 1) return;
    const double delta = static_cast<double>(NodeVelocity(k)) - NodeVelocity(k - 1);
    NodeVelocity(k) = AtLeast(vm, 0.001f);
    NodeVelocity(k - 1) = AtLeast(vm - delta, 0.001f);
  };
  if (e.Type == TModelEditType::Velocity) {
    switch (e.Part) {
    case TVelocityEditPart::Upper: NodeVelocity(k) = AtLeast(vm, 0.001f); break;
    case TVelocityEditPart::Lower: NodeVelocity(k + 1) = AtLeast(vm, 0.001f); break;
    case TVelocityEditPart::AtBoundary: NodeVelocity(k) = NodeVelocity(k + 1) = AtLeast(vm, 0.001f); break;
    case TVelocityEditPart::InLayer: keepGradient(); break;
    }
    return true;
  }
  // Both nodes of the pair must move together, or the layers would overlap or leave a gap.
  NodeDepth(k) = NodeDepth(k + 1) = AtLeast(dm, 0.0001f);
  if (e.Type == TModelEditType::BoundaryAndVelocity) keepGradient();
  return true;
}

void TakeModelUndoCopy() {
  auto& e = E();
  e.UndoNodeVelocities = VelocityFunctions.ModelNodeVelocity;
  e.UndoNodeDepths = M().ModelNodeDepth;
  e.UndoNodeCount = M().ModelNodeCount;
}

// The copy is not swapped with the current model, so a second undo restores the same state and
// there is no redo.
void UndoModelEdit() {
  const auto& e = E();
  VelocityFunctions.ModelNodeVelocity = e.UndoNodeVelocities;
  M().ModelNodeDepth = e.UndoNodeDepths;
  M().ModelNodeCount = e.UndoNodeCount;
}

std::int32_t NearestVelocityPick(double t) {
  const auto& m = M();
  std::int32_t best = 0;
  double distance = 0;
  for (std::int32_t i = 1; i <= m.VelocityPickCount; ++i) {
    const double d = std::fabs(t - m.VelocityPickTimes[static_cast<std::size_t>(i)]);
    if (best == 0 || d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

bool PickOnSpectrum(double t, double v) {
  auto& m = M();
  auto& e = E();
  ComputeModelPicks();
  if (m.VelocityPickCount == 0) e.Mode = TModelEditMode::Insert;
  bool drag = false;
  if (e.Mode == TModelEditMode::Insert) {
    if (m.VelocityPickCount >= kMaxVelocityNodes / 2 - 1) {
      platform::ShowError(kMaxLayersReached);
      return false;
    }
    ++m.VelocityPickCount;
    m.VelocityPickTimes[static_cast<std::size_t>(m.VelocityPickCount)] = static_cast<float>(t);
    m.ModelLayerVelocity[static_cast<std::size_t>(m.VelocityPickCount)] = static_cast<float>(v);
  } else {
    const std::int32_t p = NearestVelocityPick(t);
    if (p == 0) return false;
    if (e.Mode == TModelEditMode::Remove) {
      for (std::int32_t i = p; i < m.VelocityPickCount; ++i) {
        m.VelocityPickTimes[static_cast<std::size_t>(i)] = m.VelocityPickTimes[static_cast<std::size_t>(i + 1)];
        m.ModelLayerVelocity[static_cast<std::size_t>(i)] = m.ModelLayerVelocity[static_cast<std::size_t>(i + 1)];
      }
      --m.VelocityPickCount;
    } else {
      m.VelocityPickTimes[static_cast<std::size_t>(p)] = static_cast<float>(t);
      m.ModelLayerVelocity[static_cast<std::size_t>(p)] = static_cast<float>(v);
      drag = true;
    }
  }
  // Without picks there is nothing to convert, so the node count is cut to at most 1, which leaves
  // no layer.
  if (m.VelocityPickCount >= 1)
    PickToLayerVelocity();
  else
    m.ModelNodeCount = std::min(m.ModelNodeCount, 1);
  return drag;
}

void DragPickOnSpectrum(double t, double v) {
  auto& m = M();
  ComputeModelPicks();
  // No pick index is kept between mouse moves; the nearest is sought anew each time. With picks at
  // 0.5 and 1.0, a move to 0.6 takes the first, a jump to 0.8 the second.
  const std::int32_t p = NearestVelocityPick(t);
  if (p == 0) return;
  m.VelocityPickTimes[static_cast<std::size_t>(p)] = static_cast<float>(t);
  m.ModelLayerVelocity[static_cast<std::size_t>(p)] = static_cast<float>(v);
  PickToLayerVelocity();
}
