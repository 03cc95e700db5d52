/*
 * Creates, clears and copies the fixed-size model records and reaches single point values by
 * index. Records are zeroed and copied as raw bytes, so the record types must stay free of
 * pointers and owning members. EnsureModelData makes the shared model on first use and seeds the
 * undo copy with it.
 */
#include "modelling/ModelRecord.h"

#include <cstring>

float PointValue(const TModelPointRecord& p, int k) {
  float v = 0;
  // The byte copy avoids a float reference into the packed record; k is unchecked and must be
  // 0..9.
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&p) + 4 * k, 4);
  return v;
}

void SetPointValue(TModelPointRecord& p, int k, float v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&p) + 4 * k, &v, 4);
}

void ClearModelPoint(TModelPointRecord& p) { p = TModelPointRecord{}; }

void ClearModelLayer(TModelLayerRecord& layer) { std::memset(static_cast<void*>(&layer), 0, sizeof layer); }

std::unique_ptr<TModelRecord> NewModelRecord() {
  auto model = std::make_unique<TModelRecord>();
  std::memset(static_cast<void*>(model.get()), 0, sizeof(TModelRecord));
  return model;
}

void TakeModelUndoCopy(const TModelRecord& model) {
  if (!Modelling.ModelUndoCopy) Modelling.ModelUndoCopy = NewModelRecord();
  std::memcpy(static_cast<void*>(Modelling.ModelUndoCopy.get()), &model, sizeof(TModelRecord));
}

void PushModelUndo(TModelRecord& model, bool takeUndo) {
  for (TModelLayerRecord& layer : model.Layers) ClearModelLayer(layer);
  model.YCoord = 0;
  model.AltitudeReference = 0;
  if (takeUndo || !Modelling.ModelUndoCopy) TakeModelUndoCopy(model);
}

TModelRecord& EnsureModelData() {
  if (!Modelling.ModelData) {
    Modelling.ModelData = NewModelRecord();
    PushModelUndo(*Modelling.ModelData, true);
  }
  return *Modelling.ModelData;
}
