/*
 * Edits whole layers of a model: removing, shifting, merging, thinning and mirroring them, and
 * choosing a layer number. Counts taken from a record are limited to the slots that exist before
 * points are copied or changed. Merging thins its sources first when their points would not fit,
 * and ends by moving the used layers down, so layer numbers held by a caller may no longer apply.
 * Merged and mirrored points are not sorted here.
 */
#include "modelling/ModelEditing.h"

#include <algorithm>

int LastUsedLayer(const TModelRecord& m) {
  for (int l = kModelLayers; l >= 1; --l)
    if (m.Layers[l].Count > 0) return l;
  return 0;
}

// True exactly when SelectLayerNearestToPoint can find a layer from the same start, since that
// needs a segment and so two points.
bool HasChoosableLayer(const TModelRecord& m, int startLayer) {
  for (int l = std::max(1, startLayer); l <= kModelLayers; ++l)
    if (m.Layers[l].Count >= 2 && m.Layers[l].Count <= kLayerPoints) return true;
  return false;
}

void RemoveModelLayer(TModelRecord& m, int layer) {
  if (layer < 1 || layer > kModelLayers) return;
  for (int l = layer; l < kModelLayers; ++l) m.Layers[l] = m.Layers[l + 1];
  // Otherwise the last layer would stand twice, in 499 and 500.
  ClearModelLayer(m.Layers[kModelLayers]);
}

void MoveLayerPoints(TModelLayerRecord& layer, float dx, float dz) {
  const int n = std::clamp<int>(layer.Count, 0, kLayerPoints);
  for (int i = 1; i <= n; ++i) {
    Pt(layer, i).X += dx;
    Pt(layer, i).Z += dz;
  }
}

void MoveAllLayers(TModelRecord& m, float dx, float dz) {
  for (int l = 1; l <= kModelLayers; ++l)
    if (m.Layers[l].Count > 0) MoveLayerPoints(m.Layers[l], dx, dz);
}

void AppendPointsFromAdditionalLayers(TModelLayerRecord& target, const std::vector<TModelLayerRecord>& sources) {
  int total = 0;
  for (const TModelLayerRecord& s : sources) total += std::clamp<int>(s.Count, 0, kLayerPoints);
  if (total <= 0 || target.Count >= kLayerPoints) return;
  // Every (step + 1)th point of each source is taken. With 50 points in the target, 200 slots are
  // free; 500 source points give step 2, so points 3, 6, 9 and so on are copied, while 150 give
  // step 0 and all are copied.
  const int step = total / (kLayerPoints - target.Count);
  for (const TModelLayerRecord& s : sources) {
    const int n = std::clamp<int>(s.Count, 0, kLayerPoints);
    for (int d = 1; d <= n && target.Count < kLayerPoints; ++d)
      if (d % (step + 1) == 0) Pt(target, ++target.Count) = Pt(s, d);
  }
}

TLayerNumberChoice ChooseTypedLayer(const TModelRecord& m, int typed, int actual) {
  const int last = LastUsedLayer(m);
  // One past the last used layer may be chosen, to start a new one. With layer 7 the last in use,
  // typing 12 gives 8 and sets Corrected.
  const int limit = (last > 0 ? last : actual) + 1;
  TLayerNumberChoice c;
  c.Layer = typed;
  if (limit < typed) c.Layer = limit, c.Corrected = true;
  if (c.Layer < 1) c.Layer = 1, c.Corrected = true;
  if (c.Layer > kModelLayers) c.Layer = kModelLayers, c.Corrected = true;
  return c;
}

void ThinLayerPoints(TModelLayerRecord& layer, int f) {
  const int n = std::clamp<int>(layer.Count, 0, kLayerPoints);
  if (f <= 1 || n == 0) return;
  int out = 0;
  for (int start = 1; start <= n; start += f) {
    const int end = std::min(n, start + f - 1);
    double sums[10] = {};
    for (int i = start; i <= end; ++i)
      for (int k = 0; k < 10; ++k) sums[k] += PointValue(Pt(layer, i), k);
    TModelPointRecord mean;
    for (int k = 0; k < 10; ++k) SetPointValue(mean, k, static_cast<float>(sums[k] / (end - start + 1)));
    // The slot written is not beyond the start of the group just summed, so no unread point is
    // lost.
    Pt(layer, ++out) = mean;
  }
  for (int i = out + 1; i <= n; ++i) ClearModelPoint(Pt(layer, i));
  layer.Count = static_cast<std::int16_t>(out);
}

bool CombineLayers(TModelRecord& m, const std::vector<int>& layers) {
  // The first listed layer receives the points, so it must be valid; later entries out of range
  // are merely ignored.
  if (layers.empty() || layers.front() < 1 || layers.front() > kModelLayers) return false;
  const auto inRange = [](int l) { return l >= 1 && l <= kModelLayers; };
  // Each layer once, in the order listed.
  std::vector<int> listed;
  for (int l : layers)
    if (inRange(l) && std::find(listed.begin(), listed.end(), l) == listed.end()) listed.push_back(l);
  int total = 0;
  for (int l : listed) total += std::clamp<int>(m.Layers[l].Count, 0, kLayerPoints);
  if (total >= kLayerPoints)
    for (int l : listed) ThinLayerPoints(m.Layers[l], total / kLayerPoints + 1);
  TModelLayerRecord& target = m.Layers[listed.front()];
  for (std::size_t i = 1; i < listed.size(); ++i) {
    TModelLayerRecord& from = m.Layers[listed[i]];
    if (from.Count <= 0) continue;
    for (int p = 1; p <= std::min<int>(from.Count, kLayerPoints) && target.Count < kLayerPoints; ++p)
      Pt(target, ++target.Count) = Pt(from, p);
    ClearModelLayer(from);
  }
  // Close the gaps: every empty place takes the layers above it, which in
  // one pass is the used layers moved down in their order.
  int to = 1;
  for (int from = 1; from <= kModelLayers; ++from) {
    if (m.Layers[from].Count <= 0) continue;
    if (from != to) m.Layers[to] = m.Layers[from];
    ++to;
  }
  for (int l = to; l <= kModelLayers; ++l) ClearModelLayer(m.Layers[l]);
  return true;
}

// Mirrors about the middle of the range: with 0 to 100, x 30 becomes 70. Slots stay put, so a
// layer in ascending x ends up descending and needs a sort before ordered use.
void FlipModelInX(TModelRecord& m, float xMin, float xMax) {
  for (int l = 1; l <= kModelLayers; ++l) {
    TModelLayerRecord& layer = m.Layers[l];
    for (int i = 1; i <= std::clamp<int>(layer.Count, 0, kLayerPoints); ++i) Pt(layer, i).X = xMax - Pt(layer, i).X + xMin;
  }
}
