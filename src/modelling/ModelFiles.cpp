/*
 * Turns the bytes of a model file into a model record and back, and builds a model between two
 * others. Reading runs from LoadModelFile through ParseModelFile, which copies the current form as
 * it stands or has ConvertOldModelFile place the older fields, then checks counts and numbers.
 * Only a scratch record that passed replaces the caller's model, after the undo push. Writing
 * builds the complete content in memory before a file is touched. The byte offsets are those of
 * the records in memory, so a changed field order or padding would change the file format.
 */
#include "modelling/ModelFiles.h"

#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Bytes of a layer before its 2-byte point count. The points follow at 102, and 102 + 100 * 80
// gives the 8102 bytes of an older layer.
constexpr std::int64_t kLayerHeaderSize = 100;
constexpr std::int64_t kOldPointSize = 80;

template <typename T> T At(std::string_view bytes, std::int64_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Copies bytes instead of storing through a cast pointer, since the older layers begin at odd
// offsets (117 + l * 8102). The caller must keep offset + sizeof v inside the string; nothing is
// checked here.
template <typename T> void Put(std::string& bytes, std::int64_t offset, T v) {
  std::memcpy(bytes.data() + offset, &v, sizeof v);
}

bool Finite(float v) { return std::isfinite(v); }

bool HeaderFinite(const TModelRecord& m) {
  for (float v : {m.XMin, m.XMax, m.ZMin, m.ZMax, m.YCoord, m.AltitudeReference})
    if (!Finite(v)) return false;
  return true;
}

// Counts within 0..maxPoints and every value a layer or its valid points
// carry is finite. Layer 0 is cleared after the read, but a file whose
// layer 0 breaks these rules is no model file (an ASCII table, say).
bool LayersValid(const TModelRecord& m, int maxPoints) {
  for (int l = 0; l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = m.Layers[l];
    // The count is checked before the points are visited because it bounds the loop below: a count
    // of 300 would lead past the places the layer has.
    if (layer.Count < 0 || layer.Count > maxPoints) return false;
    // The singles at offsets 20 to 60 are copied out byte by byte, as a layer behind the 117-byte
    // header need not lie on a float boundary.
    const unsigned char* singles = reinterpret_cast<const unsigned char*>(&layer) + 20;
    for (int k = 0; k < 11; ++k) {
      float v = 0;
      std::memcpy(&v, singles + 4 * k, 4);
      if (!Finite(v)) return false;
    }
    for (int i = 1; i <= layer.Count; ++i)
      for (int k = 0; k < 10; ++k)
        if (!Finite(PointValue(Pt(layer, i), k))) return false;
  }
  return true;
}

// The header fields and layer fields the older forms carry, older block to
// model.
void ConvertOldModelFile(std::string_view bytes, int layers, TModelRecord& model) {
  // Relies on ParseModelFile having cleared the record: header bytes, layer fields and layers that
  // are not copied here stay zero.
  unsigned char* head = reinterpret_cast<unsigned char*>(&model);
  std::memcpy(head, bytes.data(), 28);
  head[28] = static_cast<unsigned char>(bytes[28]);
  head[29] = static_cast<unsigned char>(bytes[29]);
  for (int offset : {33, 37, 41}) std::memcpy(head + offset, bytes.data() + offset, 4);
  for (int l = 0; l < layers; ++l) {
    // Layer 2, for example, starts at 117 + 2 * 8102 = 16321.
    const std::int64_t base = kModelHeaderSize + l * kOldLayerSize;
    unsigned char* layer = reinterpret_cast<unsigned char*>(&model.Layers[l]);
    for (int offset : {2, 4, 6, 8, 10, 12}) std::memcpy(layer + offset, bytes.data() + base + offset, 2);
    std::memcpy(layer + 20, bytes.data() + base + 20, 36); // singles 20..52
    std::memcpy(layer + 96, bytes.data() + base + 96, 4);
    std::memcpy(layer + 100, bytes.data() + base + 100, 2);
    // Only the first 36 of a point's 80 bytes are taken. Point 100 starts at 102 + 99 * 80 = 8022
    // within its layer, and the places above 100 stay cleared.
    for (int i = 1; i <= kOldLayerPoints; ++i)
      std::memcpy(static_cast<void*>(&Pt(model.Layers[l], i)), bytes.data() + base + 102 + (i - 1) * kOldPointSize, 36);
  }
}

} // namespace

bool ParseModelFile(std::string_view bytes, TModelRecord& model, TModelFileContent& content) {
  std::memset(static_cast<void*>(&model), 0, sizeof model);
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  std::int64_t consumed = 0;
  int maxPoints = kLayerPoints;
  const auto* old = std::find(std::begin(kOldModelFileSizes), std::end(kOldModelFileSizes), size);
  if (old != std::end(kOldModelFileSizes)) {
    // The place of the size in one table selects the layer count in the other, so both must keep
    // the same order: 1628911 is the second size, hence 201 layers, and 117 + 201 * 8102 + 292 is
    // again 1628911.
    const int layers = kOldModelLayerCounts[old - std::begin(kOldModelFileSizes)];
    ConvertOldModelFile(bytes, layers, model);
    consumed = kModelHeaderSize + layers * kOldLayerSize;
    maxPoints = kOldLayerPoints;
    // An older count beyond 100 would reach past the points the form holds.
    for (int l = 0; l < layers; ++l)
      if (model.Layers[l].Count < 0 || model.Layers[l].Count > kOldLayerPoints) return false;
  } else {
    // Input shorter than the record fills only its beginning and leaves no tail. LoadModelFile
    // turns such sizes away before they get here.
    consumed = std::min(size, kModelRecordSize);
    std::memcpy(static_cast<void*>(&model), bytes.data(), static_cast<std::size_t>(consumed));
  }
  if (!HeaderFinite(model) || !LayersValid(model, maxPoints)) return false;
  ClearModelLayer(model.Layers[0]);
  content.HasParameters = size - consumed == kFDRecordSize;
  if (content.HasParameters) std::memcpy(&content.Parameters, bytes.data() + consumed, kFDRecordSize);
  return true;
}

// A size between the bare record and the full file, such as 5061300, is refused, because it can
// only be a file whose FD record was cut.
bool IsWholeModelFileSize(std::int64_t size) {
  return size >= kModelFileSize || size == kModelRecordSize ||
         std::find(std::begin(kOldModelFileSizes), std::end(kOldModelFileSizes), size) != std::end(kOldModelFileSizes);
}

bool LoadModelFile(const std::string& fileName, bool withParameters, TModelRecord& model, bool takeUndo) {
  platform::TBinaryFile f(fileName);
  std::string bytes;
  bool read = f.OpenRead(1);
  std::int64_t fileSize = 0;
  if (read) {
    // More than one whole file cannot change what is taken: the FD tail is
    // read only when exactly 292 bytes follow the model.
    fileSize = f.SizeBytes();
    const std::int64_t size = std::min(fileSize, kModelFileSize + 1);
    bytes.resize(static_cast<std::size_t>(size));
    // A short read counts as a failed one, so a partly filled buffer is never parsed.
    read = f.ReadBytes(bytes.data(), size) == size;
  }
  f.Close();
  f.IOResult();
  if (read && !IsWholeModelFileSize(fileSize)) {
    // A cut file would fill the model only as far as it reaches.
    platform::ShowError("error during assigning model datafile " + fileName + " - the file is incomplete or of another kind (" +
                        std::to_string(fileSize) + " of " + std::to_string(kModelFileSize) + " bytes)");
    return false;
  }
  auto scratch = NewModelRecord();
  TModelFileContent content;
  if (!read || !ParseModelFile(bytes, *scratch, content)) {
    platform::ShowError("error during assigning model datafile " + fileName);
    return false;
  }
  // The undo push must come before the copy; afterwards the old model would already be
  // overwritten.
  PushModelUndo(model, takeUndo);
  std::memcpy(static_cast<void*>(&model), scratch.get(), sizeof model);
  if (withParameters && content.HasParameters) ModelParameters = content.Parameters;
  return true;
}

std::string WriteOldModelFile(const TModelRecord& model) {
  // The zero fill supplies what the loops below leave out, such as the last 44 bytes of every
  // 80-byte point.
  std::string block(static_cast<std::size_t>(kModelHeaderSize + (kModelLayers + 1) * kOldLayerSize), '\0');
  const auto* head = reinterpret_cast<const char*>(&model);
  std::memcpy(block.data(), head, 30);
  for (int offset : {33, 37, 41}) std::memcpy(block.data() + offset, head + offset, 4);
  for (int l = 0; l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = model.Layers[l];
    const auto* src = reinterpret_cast<const char*>(&layer);
    const std::int64_t base = kModelHeaderSize + l * kOldLayerSize;
    for (int offset : {2, 4, 6, 8, 10, 12}) std::memcpy(block.data() + base + offset, src + offset, 2);
    std::memcpy(block.data() + base + 20, src + 20, 36);
    std::memcpy(block.data() + base + 96, src + 96, 4);
    // Only 100 points fit: a longer layer is cut to them, so that readers
    // of this form never see a count beyond what it holds.
    const std::int16_t count = std::clamp<std::int16_t>(layer.Count, 0, kOldLayerPoints);
    Put(block, base + kLayerHeaderSize, count);
    // All 100 places are written whatever the count is, so places beyond the count carry what the
    // record holds there.
    for (int i = 1; i <= kOldLayerPoints; ++i)
      std::memcpy(block.data() + base + 102 + (i - 1) * kOldPointSize, &Pt(layer, i), 36);
  }
  return block;
}

std::string ModelFileBytes(const TModelRecord& model, const TFDParameterRecord& parameters, bool oldFormat) {
  std::string bytes = oldFormat ? WriteOldModelFile(model)
                                : std::string(reinterpret_cast<const char*>(&model), sizeof model);
  // The tail also makes the older form recognisable: its block alone has 4059219 bytes, a size
  // IsWholeModelFileSize refuses, and with the 292 bytes it has the listed 4059511.
  bytes.append(reinterpret_cast<const char*>(&parameters), sizeof parameters);
  return bytes;
}

bool SaveModelFile(const std::string& fileName, const TModelRecord& model, const TFDParameterRecord& parameters,
                   bool oldFormat) {
  if (platform::WriteFileSafely(fileName, ModelFileBytes(model, parameters, oldFormat))) return true;
  platform::ShowError("error during writing model datafile " + fileName);
  return false;
}

namespace {

// Values 2..8 (z, parameters, gradients) of a layer at position x, on the
// first segment that holds it; `last` keeps what the previous position found.
void LayerValuesAt(const TModelLayerRecord& layer, float x, float (&last)[9]) {
  for (int k = 2; k <= layer.Count; ++k) {
    const TModelPointRecord& p = Pt(layer, k - 1);
    const TModelPointRecord& q = Pt(layer, k);
    // The small tolerances let a position that rounding has put just outside a segment still match
    // it. When no segment matches, last is left as it was.
    if (p.X - 0.0001f <= x && x <= q.X + 0.00001f) {
      // With p at 10, q at 20 and x = 15, f is 0.5, so values 2 and 4 give 3. A vertical or
      // backward segment takes the values of p, which also avoids a division by zero.
      const float f = p.X >= q.X ? 0.0f : (x - p.X) / (q.X - p.X);
      for (int v = 2; v <= 8; ++v) {
        const float a = PointValue(p, v), b = PointValue(q, v);
        last[v] = a + (b - a) * f;
      }
      return;
    }
  }
}

} // namespace

void InterpolateModelAtY(TModelRecord& result, const TModelRecord& a, const TModelRecord& b, float y) {
  const float ya = a.YCoord, yb = b.YCoord;
  // The result may be the same object as a or b; copying a record onto itself is skipped, since
  // memcpy does not allow overlap.
  const auto copy = [&result](const TModelRecord& m) {
    if (&result != &m) std::memcpy(static_cast<void*>(&result), &m, sizeof result);
  };
  // Beyond a model means on its side away from the other one; two models
  // at one position have no sides.
  const bool beyondA = ya < yb ? y < ya : ya > yb && y > ya;
  const bool beyondB = ya < yb ? y > yb : ya > yb && y < yb;
  if (y == ya || beyondA) return copy(a);
  if (y == yb || beyondB) return copy(b);
  // For models at 0 and 10 and y = 2.5, s is 0.25, so first points at x 0 and 4 give a first point
  // at 1. Models at the same position give s = 0, the shape of a.
  const float s = ya == yb ? 0.0f : (y - ya) / (yb - ya);
  // Built apart from result, because result may be a or b and both are read until the last layer.
  auto out = NewModelRecord();
  std::memcpy(static_cast<void*>(out.get()), &a, sizeof a);
  out->YCoord = y;
  for (int l = 1; l <= kModelLayers; ++l) {
    const TModelLayerRecord& la = a.Layers[l];
    const TModelLayerRecord& lb = b.Layers[l];
    // The first layer number that is empty in either model ends the loop; from there on the copy
    // keeps the layers of a.
    if (la.Count < 1 || lb.Count < 1) break;
    const float a1 = Pt(la, 1).X, an = Pt(la, la.Count).X;
    const float b1 = Pt(lb, 1).X, bn = Pt(lb, lb.Count).X;
    const float x1 = a1 + (b1 - a1) * s, xn = an + (bn - an) * s;
    TModelLayerRecord& r = out->Layers[l];
    float va[9] = {0, 0, Pt(la, 1).Z}, vb[9] = {0, 0, Pt(lb, 1).Z};
    for (int j = 1; j <= kLayerPoints; ++j) {
      // Both layers are sampled at the same fraction of their own length: position 1 is the first
      // point and 250 the last. From 0 to 498 the samples lie 2 apart.
      LayerValuesAt(la, a1 + static_cast<float>(j - 1) * (an - a1) / 249.0f, va);
      LayerValuesAt(lb, b1 + static_cast<float>(j - 1) * (bn - b1) / 249.0f, vb);
      // Starts from the point of a already in this place, so whatever X and values 2 to 8 do not
      // cover is kept.
      TModelPointRecord p = Pt(r, j);
      p.X = x1 + static_cast<float>(j - 1) * (xn - x1) / 249.0f;
      for (int v = 2; v <= 8; ++v) SetPointValue(p, v, va[v] + (vb[v] - va[v]) * s);
      Pt(r, j) = p;
    }
    r.Count = kLayerPoints;
  }
  copy(*out);
  TakeModelUndoCopy(result);
}
