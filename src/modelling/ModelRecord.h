// The layered 2D model of the modelling tools as one fixed-size record, the
// exact memory image a model file holds: a 117-byte header (range, wave
// code, flags), then 501 layers of 10,102 bytes, each a boundary line of up
// to 250 points of 40 bytes that carry the parameters of the medium below
// it. Layer 0 carries no data. The older 8,102-byte layer (100 points of 20
// values) lives on only in the older file forms (modelling/ModelFiles).
// The globals of the modelling unit: the model, its one-level undo copy,
// the scratch models and the actual layer.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

inline constexpr int kModelLayers = 500;      // layers 1..500 (0 is unused)
inline constexpr int kLayerPoints = 250;      // points 1..250 of a layer
inline constexpr int kOldLayerPoints = 100;   // points of an older layer

// x, y, z, the three parameters, their vertical gradients, one reserved.
struct __attribute__((packed)) TModelPointRecord {
  float X = 0, Y = 0, Z = 0;
  float Par[3] = {};
  float Grad[3] = {};
  float Reserved = 0;
};
static_assert(sizeof(TModelPointRecord) == 40);

struct __attribute__((packed)) TModelLayerRecord {
  std::int16_t LayerNumber = 0;        // 0: only the ASCII model reader writes it
  std::int16_t BoundaryOption = 0;     // 2: electric models, kept as read
  std::int16_t RandomLayer = 0;        // 4
  std::int16_t RandomType = 0;         // 6
  std::int16_t RandomSpatial = 0;      // 8
  std::int16_t RandomDistribution = 0; // 10
  std::int16_t TransitionZone = 0;     // 12
  std::int16_t Reserved14[3] = {};
  float LowerLimit = 0, UpperLimit = 0;  // 20, 24: electric models, kept as read
  float CorrLengthX = 0, CorrLengthZ = 0; // 28, 32
  float RandomMean = 0;                   // 36
  float Variance[3] = {};                 // 40, 44, 48
  float RandomDensity = 0;                // 52
  float CorrLengthY = 0;                  // 56
  float TransitionSize = 0;               // 60
  float Reserved64[8] = {};
  std::uint8_t RandomStart = 0;           // 96
  std::uint8_t Reserved97[3] = {};
  std::int16_t Count = 0;                 // 100
  TModelPointRecord Points[kLayerPoints]; // 102: points 1..250
};
static_assert(sizeof(TModelLayerRecord) == 10102);

struct __attribute__((packed)) TModelRecord {
  float XMin = 0, XMax = 0;              // 0, 4
  float Reserved8 = 0, Reserved12 = 0;   // 8, 12
  float ZMin = 0, ZMax = 0;              // 16, 20
  std::int32_t WaveCode = 0;             // 24
  std::uint8_t Topography = 0;           // 28: layer 1 is the surface
  std::uint8_t Altitude = 0;             // 29: second axis with altitudes
  std::uint8_t Reserved30[3] = {};
  std::uint8_t Reserved33[4] = {};
  float YCoord = 0;                      // 37
  float AltitudeReference = 0;           // 41: altitude = reference - z
  std::uint8_t Reserved45[72] = {};
  TModelLayerRecord Layers[kModelLayers + 1];
};
static_assert(sizeof(TModelRecord) == 5061219);

// Point i (1..250) of a layer.
inline TModelPointRecord& Pt(TModelLayerRecord& layer, int i) { return layer.Points[i - 1]; }
inline const TModelPointRecord& Pt(const TModelLayerRecord& layer, int i) { return layer.Points[i - 1]; }

// Value k of a point in record order: 0 x, 1 y, 2 z, 3..5 parameters,
// 6..8 gradients, 9 reserved.
float PointValue(const TModelPointRecord& p, int k);
void SetPointValue(TModelPointRecord& p, int k, float v);

void ClearModelPoint(TModelPointRecord& p);
void ClearModelLayer(TModelLayerRecord& layer);

// Wave codes: below 10 the electromagnetic family (times in ns), 10..12 the
// seismic one (ms), 50 an electric model read from a file.
inline bool SeismicWaveCode(std::int32_t code) { return code >= 10 && code <= 12; }

struct TModellingGlobals {
  std::unique_ptr<TModelRecord> ModelData;
  // The model as it was before the last editing action; made on first use
  // and kept while the program runs.
  std::unique_ptr<TModelRecord> ModelUndoCopy;
  std::unique_ptr<TModelRecord> ModelWorkCopy;
  std::unique_ptr<TModelRecord> AdditionalModel;
  std::int32_t ActualLayer = 0;
  std::int32_t TableLayer = 0;
  TModelPointRecord ParameterTemplate;
  // Parameter 0..2 the image labels and the table marks " x".
  std::int32_t SelectedParameter = 0;
  // The model file last loaded (full path).
  std::string ModelFileName;
  // Set while code sets the topography box, so that no question is asked.
  bool AskBeforeTopographyRemoval = true;
};

inline TModellingGlobals Modelling;

// What the model routines ask of the windows; an unset hook does nothing.
struct TModellingHooks {
  // The point table filled anew from the actual layer (marks cleared with
  // resetMarks).
  std::function<void(bool resetMarks)> RefreshTable;
  // The point table and row 1 of the parameter grid taken back into the
  // table's layer and the parameter template.
  std::function<void()> TakeTableBack;
  // The model drawn anew (with the check for points outside the range).
  std::function<void(bool checkBounds)> RedrawModel;
};

inline TModellingHooks ModellingHooks;

// A zeroed model record on the heap.
std::unique_ptr<TModelRecord> NewModelRecord();

// Clears every layer, the y coordinate and the altitude reference of the
// model; range, wave code and flags stay. With takeUndo, or when no undo
// copy exists yet, the reset model is also copied into ModelUndoCopy.
void PushModelUndo(TModelRecord& model, bool takeUndo);

// ModelData made (and reset with an undo copy) when missing.
TModelRecord& EnsureModelData();

// Copies the model into ModelUndoCopy (made on first use).
void TakeModelUndoCopy(const TModelRecord& model);
